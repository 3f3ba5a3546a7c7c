/*
 * Shows the auxiliary materials, building materials, residues and sewage emissions of a process,
 * and the air emissions of a pipeline, as editable grids. The three line tables share one base
 * that handles the row count, the scaling and the checks, while the derived models translate a row
 * into the process's own numbering. Amounts are multiplied by a display factor on reading and
 * divided by it on storing, so both directions have to use the same factor. Nothing is cached:
 * each call resolves the object handle again, and a missing object leaves only the header and,
 * where there is one, the sum row.
 */
#include "ui/editors/models/process_line_models.h"

#include "core/context.h"
#include "core/links.h"
#include "core/settings.h"
#include "core/units.h"
#include "processes/pipeline.h"
#include "processes/real_process.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"


#include <cmath>

namespace lirvo {
namespace {


QString NameOf(TLirvoObject* object) { return object ? ToQString(object->GetName()) : QString(); }

/// The factor unit of a pipeline's air table.
TPhysEinheit& PipelineFactorUnit(const TPipeline& pipeline) {
  // Heading, display and storing of the factor column all take the unit from here, so that a typed
  // number is read in the unit the heading names.
  return pipeline.TypeOfTransport() == TTypeOfTransport::tofMaterial ? UnitMassFactor() : UnitEmissionFactor();
}

}  // namespace

// Indexes 10 and 11 are skipped: row 9 gives 9, row 10 gives 12. The result 0 is no emission
// index, and the pipeline table takes it as the sign of a user-defined row.
int AirEmissionIndex(int row) {
  if (row >= 1 && row <= 9) return row;
  if (row >= 10 && row <= kAirBuiltInRows) return row + 2;
  return 0;
}

// ---- TProcessLinesModel ----

TProcessLinesModel::TProcessLinesModel(TLirvoRootObject& process, bool sum, QObject* parent)
    : TAuxGridModel(true, parent), FProcess(process), FSum(sum) {}

TRealProzess* TProcessLinesModel::Process() const { return AsRealProzess(FProcess.Get()); }

TGridModel::TGridShape TProcessLinesModel::WantedShape() const {
  // Four lines with a sum give 4 + 1 + 1 = 6 rows; the last member tells the grid whether the
  // final row is a sum.
  return {kColumns, (Process() ? Lines() : 0) + 1 + (FSum ? 1 : 0), FSum};
}

bool TProcessLinesModel::Shows(const TLirvoRootObject& object) const { return &object == FProcess.Get(); }

// Guards the line methods below, which dereference Process() without a check. They must not be
// called for the header, the sum row or a process that is gone.
bool TProcessLinesModel::HasLine(int row) const { return Process() && row >= 1 && row <= Lines(); }

QString TProcessLinesModel::SupplierText(int row) const { return SourceName(*Process(), row); }
QString TProcessLinesModel::ProductText(int row) const { return ProductName(*Process(), row); }
QString TProcessLinesModel::TransportText(int row) const { return TransportName(*Process(), row); }

// Amount delivers the stored value. With a stored 10 and a factor of 0.9 the cell shows 9, and
// typing 18 stores 18 / 0.9 = 20.
double TProcessLinesModel::LineAmount(int row) const {
  const TRealProzess& process = *Process();
  return Amount(process, row) * AmountShowFactor(process, row);
}

double TProcessLinesModel::LineLength(int row) const { return Length(*Process(), row); }

bool TProcessLinesModel::StoreLineAmount(int row, double value) {
  TRealProzess& process = *Process();
  const double factor = AmountShowFactor(process, row);
  // An amount shown as "n/a" has no basis to be typed on.
  if (!std::isfinite(factor)) return false;
  // SetAmount receives the value on the stored basis; an override must not apply the factor a
  // second time.
  return SetAmount(process, row, value / factor);
}

bool TProcessLinesModel::StoreLineLength(int row, double value) {
  return SetLength(*Process(), row, value);
}

QColor TProcessLinesModel::EditableColour(int col, int row) const {
  if (col == kAmount && AmountOnUpperHeatingValue(*Process(), row)) return HhvColour();
  return TAuxGridModel::EditableColour(col, row);
}

// The factor depends on the product of the process itself, not on that of the line, so all lines
// share it. AmountOnUpperHeatingValue has to look at the same product, or the cell colour would
// announce another basis than the number has.
double TProcessLinesModel::AmountShowFactor(const TRealProzess& process, int /*row*/) const {
  return HeatingValueShowFactor(process.GetErzeugnis());
}

bool TProcessLinesModel::AmountOnUpperHeatingValue(const TRealProzess& process, int /*row*/) const {
  return ShownOnUpperHeatingValue(process.GetErzeugnis());
}

// ---- TAuxProductModel ----

TAuxProductModel::TAuxProductModel(TLirvoRootObject& process, QObject* parent)
    : TProcessLinesModel(process, true, parent) {
  SetLabels(_("Stofflieferant (Hilfsmaterial)"), _("Hilfsmaterial"));
  // Called here and not in the base constructor: while the base is being built, a virtual call to
  // Lines() cannot reach this class. Every model derived from TProcessLinesModel has to do this
  // itself.
  Reset();
}

int TAuxProductModel::Lines() const {
  const TRealProzess* process = Process();
  return process ? process->GetMaxHP() : 0;
}

// Auxiliary materials are addressed by the grid row as it is, from 1, unlike the building
// materials below.
QString TAuxProductModel::SourceName(const TRealProzess& process, int row) const {
  return ToQString(process.GetAPSourceName(row));
}
QString TAuxProductModel::ProductName(const TRealProzess& process, int row) const {
  return ToQString(process.GetAPProductName(row));
}
QString TAuxProductModel::TransportName(const TRealProzess& process, int row) const {
  return NameOf(process.GetAPTransportSystem(row));
}
double TAuxProductModel::Amount(const TRealProzess& process, int row) const { return process.GetAPVerbrauch(row); }
double TAuxProductModel::Length(const TRealProzess& process, int row) const { return process.GetAPLength(row); }
bool TAuxProductModel::SetAmount(TRealProzess& process, int row, double value) {
  process.SetAPVerbrauch(row, value);
  return true;
}
bool TAuxProductModel::SetLength(TRealProzess& process, int row, double value) {
  process.SetAPLength(row, value);
  return true;
}

// ---- TBuildingMaterialModel ----

TBuildingMaterialModel::TBuildingMaterialModel(TLirvoRootObject& process, QObject* parent)
    : TProcessLinesModel(process, true, parent) {
  SetLabels(_("Stofflieferant (Herstellung)"), _("Baumaterial"));
  Reset();
}

int TBuildingMaterialModel::Lines() const {
  const TRealProzess* process = Process();
  return process ? process->CountMaterial() : 0;
}

// Building materials count from 0 in the process, so each access in this model subtracts 1 from
// the row.
QString TBuildingMaterialModel::SourceName(const TRealProzess& process, int row) const {
  return ToQString(process.GetBMSourceName(row - 1));
}
QString TBuildingMaterialModel::ProductName(const TRealProzess& process, int row) const {
  return ToQString(process.GetBMProductName(row - 1));
}
QString TBuildingMaterialModel::TransportName(const TRealProzess& process, int row) const {
  return NameOf(process.GetBMTransportSystem(row - 1));
}
double TBuildingMaterialModel::Amount(const TRealProzess& process, int row) const {
  return process.GetBMBedarf(row - 1);
}
double TBuildingMaterialModel::Length(const TRealProzess& process, int row) const {
  return process.GetBMLength(row - 1);
}
bool TBuildingMaterialModel::SetAmount(TRealProzess& process, int row, double value) {
  process.SetBMBedarf(row - 1, value);
  return true;
}
bool TBuildingMaterialModel::SetLength(TRealProzess& process, int row, double value) {
  process.SetBMLength(row - 1, value);
  return true;
}

// ---- TResidueModel ----

TResidueModel::TResidueModel(TLirvoRootObject& process, QObject* parent)
    : TProcessLinesModel(process, false, parent) {
  // The two text columns of the base change their meaning here: the supplier column names the
  // residue and the product column the process that disposes of it. SourceName and ProductName
  // follow this.
  SetLabels(_("Reststoff"), _("Entsorgungsprozess"));
  Reset();
}

int TResidueModel::Lines() const {
  const TRealProzess* process = Process();
  // The built-in residues come first and are there even if the process has no residue of its own.
  return process ? process->CountResidual() + kBuiltInRows : 0;
}

// Finds the link behind a row. Row 1 is the built-in residue with index kFirstResidueIndex; the
// first row after the built-in ones is entry 0 of the user-defined list. The pointer refers to the
// process's own link, so it is borrowed, and nullptr stands for a missing process or a row out of
// range.
TResidualLink* TResidueModel::Line(int row) const {
  TRealProzess* process = Process();
  if (!process || row < 1 || row > Lines()) return nullptr;
  if (row <= kBuiltInRows) return &process->GetResidualLink(row + kFirstResidueIndex - 1);
  return process->Residuals().GetResidualLink(row - kBuiltInRows - 1);
}

// Built-in names come from the emission catalogue and need no process, so they are tested before
// Line, which would give nullptr without one.
QString TResidueModel::LineName(int row) const {
  if (row >= 1 && row <= kBuiltInRows) return ToQString(GetEmissionName(row + kFirstResidueIndex - 1));
  TResidualLink* line = Line(row);
  return line ? ToQString(line->GetName()) : QString();
}

TCanEdit TResidueModel::EditRight(int col, int row) const {
  const TCanEdit edit = TProcessLinesModel::EditRight(col, row);
  // A fuel-driven process derives its first two residues from the fuel.
  const TRealProzess* process = Process();
  // Only the amount column is locked; the other cells of these rows keep the right the base gives.
  if (col == 2 && row <= 2 && process && process->FuelDriven()) return TCanEdit::ce_ReadOnly;
  return edit;
}

QString TResidueModel::SourceName(const TRealProzess& /*process*/, int row) const {
  if (row <= kBuiltInRows) return ToQString(GetEmissionName(row + kFirstResidueIndex - 1));
  TResidualLink* line = Line(row);
  return line ? ToQString(line->GetResidualName()) : QString();
}
QString TResidueModel::ProductName(const TRealProzess& /*process*/, int row) const {
  TResidualLink* line = Line(row);
  return line ? NameOf(line->GetLinkObject()) : QString();
}
QString TResidueModel::TransportName(const TRealProzess& /*process*/, int row) const {
  TResidualLink* line = Line(row);
  return line ? NameOf(line->GetTransportSystem()) : QString();
}
double TResidueModel::Amount(const TRealProzess& process, int row) const {
  // Built-in amounts are emission factors of the process and user-defined ones sit in a list of
  // their own, so SetAmount has to branch at the same row.
  if (row <= kBuiltInRows) return process.GetEF(static_cast<TEI_All>(row + kFirstResidueIndex - 1));
  return process.GetUDEResidual(row - kBuiltInRows - 1);
}
double TResidueModel::Length(const TRealProzess& /*process*/, int row) const {
  const TResidualLink* line = Line(row);
  return line ? line->TransLength() : 0;
}
bool TResidueModel::SetAmount(TRealProzess& process, int row, double value) {
  if (row > kBuiltInRows) {
    process.SetUDEResidual(row - kBuiltInRows - 1, value);
    return true;
  }
  // Repeats the rule of EditRight for callers that store without asking for the right first.
  if (row <= 2 && process.FuelDriven()) return false;
  process.SetEF(static_cast<TEI_All>(row + kFirstResidueIndex - 1), value);
  return true;
}
bool TResidueModel::SetLength(TRealProzess& process, int row, double value) {
  TResidualLink* line = Line(row);
  if (!line) return false;
  // The length is set through the process and not on the link directly, although Length reads it
  // from the link.
  process.SetResidueLength(*line, value);
  return true;
}

// ---- TSewageModel ----

TSewageModel::TSewageModel(TLirvoRootObject& process, QObject* parent) : TOneColGridModel(parent), FProcess(process) {
  SetHeaderLeft(_("Emissionen in Abwasser"));
  SetScientific(true);
  Reset();
}

TRealProzess* TSewageModel::Process() const { return AsRealProzess(FProcess.Get()); }

TGridModel::TGridShape TSewageModel::WantedShape() const {
  const TRealProzess* process = Process();
  // The sewage emissions are the built-in ones followed by those of the process, plus the header
  // row. There is no sum.
  return {2, (process ? process->CountSewage() + kBuiltInRows : 0) + 1, false};
}

bool TSewageModel::Shows(const TLirvoRootObject& object) const { return &object == FProcess.Get(); }

QString TSewageModel::Name(int row) const {
  const TRealProzess* process = Process();
  // Row 1 is index kEISewFirst. The name of a built-in row is available without a process, that of
  // a user-defined row is not.
  if (row <= kBuiltInRows) return ToQString(GetEmissionName(row + kEISewFirst - 1));
  return process ? ToQString(process->GetNameSewage(row - kBuiltInRows - 1)) : QString();
}

// Both kinds of row are scaled by the heating-value factor of the process's product. If that
// factor is not finite, the result is not finite either, and SetValue refuses input for it.
double TSewageModel::Value(int row) const {
  const TRealProzess* process = Process();
  if (!process) return 0;
  const double stored = row <= kBuiltInRows ? process->GetEF(static_cast<TEI_All>(row + kEISewFirst - 1))
                                            : process->GetUDESewage(row - kBuiltInRows - 1);
  return stored * HeatingValueShowFactor(process->GetErzeugnis());
}

bool TSewageModel::SetValue(int row, double value) {
  TRealProzess* process = Process();
  if (!process) return false;
  const double factor = HeatingValueShowFactor(process->GetErzeugnis());
  if (!std::isfinite(factor)) return false;  // shown as "n/a": no basis to type on
  // Undoes the factor from Value before the row decides where the number goes, so built-in and
  // user-defined entries are stored on the same basis.
  const double stored = value / factor;
  if (row <= kBuiltInRows) {
    process->SetEF(static_cast<TEI_All>(row + kEISewFirst - 1), stored);
  } else {
    process->SetUDESewage(row - kBuiltInRows - 1, stored);
  }
  return true;
}

QColor TSewageModel::ValueColour(int row) const {
  const TRealProzess* process = Process();
  // Tests the product that also gives the factor in Value, so colour and number refer to one
  // basis.
  return process && ShownOnUpperHeatingValue(process->GetErzeugnis()) ? HhvColour() : TOneColGridModel::ValueColour(row);
}

// ---- TPipelineAirModel ----

TPipelineAirModel::TPipelineAirModel(TLirvoRootObject& pipeline, QObject* parent)
    : TTypedGridModel(parent), FPipeline(pipeline) {
  Reset();
}

TPipeline* TPipelineAirModel::Pipeline() const { return dynamic_cast<TPipeline*>(FPipeline.Get()); }

TGridModel::TGridShape TPipelineAirModel::WantedShape() const {
  const TPipeline* pipeline = Pipeline();
  return {3, (pipeline ? pipeline->CountAir() + kBuiltInRows : 0) + 1, false};
}

bool TPipelineAirModel::Shows(const TLirvoRootObject& object) const { return &object == FPipeline.Get(); }

QString TPipelineAirModel::ColName(int col) const {
  const TPipeline* pipeline = Pipeline();
  // The heading depends on what the pipeline carries; without a pipeline no unit can be chosen and
  // it stays empty.
  if (col == 1 && pipeline) return ToQString(PipelineFactorUnit(*pipeline).Name());
  if (col == 2) return ToQString(UnitMass().Name()) + QStringLiteral("/a");
  return {};
}

QString TPipelineAirModel::RowName(int row) const {
  const int ei = AirEmissionIndex(row);
  if (ei > 0) return ToQString(GetEmissionName(ei));
  const TPipeline* pipeline = Pipeline();
  return pipeline ? ToQString(pipeline->GetNameAir(row - kBuiltInRows - 1)) : QString();
}

TCanEdit TPipelineAirModel::EditRight(int col, int row) const {
  if (row <= 0 || col != 1) return TCanEdit::ce_ReadOnly;
  const TPipeline* pipeline = Pipeline();
  if (!pipeline) return TCanEdit::ce_ReadOnly;
  // A gas pipeline derives these from its leaks and the gas composition.
  const int ei = AirEmissionIndex(row);
  // In rows these are 6 to 8, 10 and 11, since indexes 12 and 13 follow directly after row 9.
  // User-defined rows have index 0 and stay editable for gas as well.
  if (pipeline->TypeOfTransport() == TTypeOfTransport::tofGas &&
      ((ei >= 6 && ei <= 8) || ei == 12 || ei == 13))
    return TCanEdit::ce_ReadOnly;
  return TCanEdit::ce_ReadWrite;
}

// Both number columns start from the same stored factor. The yearly column multiplies it by the
// yearly quantity at the pipeline's utilisation: 1000 units at a factor of 0.5 give 500, then
// scaled to the display mass unit. It uses the unscaled factor, so the display unit of column 1
// does not affect it.
void TPipelineAirModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  TPipeline* pipeline = Pipeline();
  if (!pipeline || col < 1) return;
  const int ei = AirEmissionIndex(row);
  const double factor = ei > 0 ? pipeline->GetEF(static_cast<TEI_All>(ei))
                               : pipeline->GetUDEAir(row - kBuiltInRows - 1);
  if (col == 1)
    cell.ciFloat = factor * PipelineFactorUnit(*pipeline).w();
  else
    cell.ciFloat = pipeline->JahresMenge(pipeline->Benutzung()) * factor * UnitMass().w();
}

bool TPipelineAirModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TPipeline* pipeline = Pipeline();
  // Column 2 is a result and cannot be typed. Asking EditRight again also keeps the derived gas
  // values from being overwritten.
  if (!pipeline || col != 1 || !cell.IsNumber() || EditRight(col, row) != TCanEdit::ce_ReadWrite) return false;
  // Divides by the weight FillCell multiplied with, which brings the entry back to the stored unit
  // for both kinds of row.
  const double stored = cell.ciFloat / PipelineFactorUnit(*pipeline).w();
  if (const int ei = AirEmissionIndex(row); ei > 0) {
    pipeline->SetEF(static_cast<TEI_All>(ei), stored);
  } else {
    pipeline->SetUDEAir(row - kBuiltInRows - 1, stored);
  }
  return true;
}

int TPipelineAirModel::ColWidth(int /*col*/) const { return 150; }

}  // namespace lirvo
