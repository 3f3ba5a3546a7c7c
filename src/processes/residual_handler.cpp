// The residual handler.
#include "processes/residual_handler.h"

#include "core/class_registry.h"
#include "core/html_writer.h"
#include "core/translate.h"

namespace lirvo {

TGUID TreatedResidueGUID() {
  return TGUID{0x5504F8B9, 0x1F14, 0x4A0A, {0x82, 0xD1, 0x1B, 0x60, 0xEF, 0x05, 0xAC, 0xD7}};
}

TResidualHandler::TResidualHandler() = default;

std::string TResidualHandler::GetClassCode() const { return "A14"; }

std::string TResidualHandler::ExcelTemplate() const { return "process_residualhandler_%s"; }

bool TResidualHandler::HasOutputProduct() const { return true; }

TGUID TResidualHandler::GetErzeugnisGUID() const { return TreatedResidueGUID(); }

std::string TResidualHandler::ErzeugnisName() const { return Tr("behandelter Reststoff"); }

TLirvoObject* TResidualHandler::FirstSelectableOutput() const { return nullptr; }

TLirvoObject* TResidualHandler::GetInputProduct() const { return nullptr; }

void TResidualHandler::SetInputProduct(TLirvoObject* /*Value*/) {}

TSupplyStep<double> TResidualHandler::InputCostStep() const { return SupplyValue(0.0); }

// Takes the place of the real process's version, which would stop at the missing input link or
// product. It fills only the first of the six columns, as there is no single supplier, demand or
// transport to name.
void TResidualHandler::EnumMainInput(TQ6HtmlTable& table) const {
  table.NewLine();
  table.Field(Tr("Hauptinput"), TQ6Align::xalLeft, true);
  table.NewLine();
  table.Field(Tr("unbehandelter Reststoff"), TQ6Align::xalLeft);
}

void TResidualHandler::Load(TQ6BinaryReader& reader) {
  // The base class has to read its whole record first, including any output link, so that the
  // reader ends up behind it. Only then can the link be dropped; in the other order, loading could
  // set it again.
  TPUmwandlung::Load(reader);
  DropErzeugnisLink();
}

bool TResidualHandler::NeedsInputProcess() const { return false; }

bool TResidualHandler::CompilePush(TPushProgram& program) {
  // If PushKind reports another type, the answer is false and no conversion pushes are compiled
  // here.
  return PushKind() == typeid(TResidualHandler) && CompileProductConversionPushes(program);
}

void RegisterResidualHandlerClasses() { RegisterObjectClass<TResidualHandler>(); }

}  // namespace lirvo
