/// The residual handler (`TResidualHandler`): a product conversion that
/// treats solid residue. Real processes send their residues to it through
/// their residue lines and scenario options may demand its service directly;
/// it has no input product and no input price, and its output is no product
/// but a fixed pseudo-product that names the treated residue in exports.
#ifndef PROCESSES_RESIDUAL_HANDLER_H
#define PROCESSES_RESIDUAL_HANDLER_H

#include "processes/energy_conversion.h"

#include <string>

namespace lirvo {

/// The GUID of the treated residue, the output of every residual handler.
TGUID TreatedResidueGUID();

/// Residual handler (tag 21198, class code "A14"). Its demand and capacity
/// are counted in mass of residue taken in; everything but the input and the
/// output is the product conversion's, the record too.
class TResidualHandler : public TPUmwandlung {
  LIRVO_CLASS_NAME(TResidualHandler)
  LIRVO_CLASS_TAG(kTagTResidualHandler)

  TResidualHandler();

  /// "A14".
  std::string GetClassCode() const override;
  /// "process_residualhandler_%s".
  std::string ExcelTemplate() const override;
  /// True: the treatment is the output, though no product is linked.
  bool HasOutputProduct() const override;
  /// TreatedResidueGUID.
  TGUID GetErzeugnisGUID() const override;
  /// "behandelter Reststoff", translated.
  std::string ErzeugnisName() const override;
  /// nullptr: a new handler gets no output product.
  TLirvoObject* FirstSelectableOutput() const override;
  /// nullptr: residue comes in through the residue lines of its producers.
  TLirvoObject* GetInputProduct() const override;
  /// Ignored.
  void SetInputProduct(TLirvoObject* Value) override;
  /// 0: residue costs nothing to take in.
  TSupplyStep<double> InputCostStep() const override;
  /// A bold row "Hauptinput" and a row "unbehandelter Reststoff".
  void EnumMainInput(TQ6HtmlTable& table) const override;

  /// The product conversion's record; an output product it names is dropped.
  void Load(TQ6BinaryReader& reader) override;
  /// The product conversion's bookings: the handler books nothing of its own.
  bool CompilePush(TPushProgram& program) override;

 protected:
  /// False: residue comes from its producers, not from a main supplier.
  bool NeedsInputProcess() const override;
};

/// Registers the residual handler in the object class registry.
void RegisterResidualHandlerClasses();

}  // namespace lirvo

#endif
