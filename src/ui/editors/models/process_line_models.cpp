#include "ui/editors/models/process_line_models.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/links.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/pipeline.h"
#include "processes/real_process.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "ui/framework/object_glyph.h"
#include "ui/framework/ui_text.h"

#include <QApplication>
#include <QPalette>

#include <cmath>

namespace lirvo {
namespace {

QColor WindowColour() { return QApplication::palette().color(QPalette::Base); }
QColor HhvColour() { return BgrToQColor(Q6().Settings().HhvColor()); }

const TSimpleUnit& LengthUnit() {
  return UnitTableBuilt() ? static_cast<const TSimpleUnit&>(UnitTable().Family(TUnitFamily::Length)) : UnitDash();
}

TFieldFormat Format(bool scientific) {
  TFieldFormat format;
  format.Scientific = scientific;
  format.Decimals = scientific ? 0 : 4;
  return format;
}

QString NameOf(TLirvoObject* object) { return object ? ToQString(object->GetName()) : QString(); }

/// The factor unit of a pipeline's air table.
TPhysEinheit& PipelineFactorUnit(const TPipeline& pipeline) {
  return pipeline.TypeOfTransport() == TTypeOfTransport::tofMaterial ? UnitMassFactor() : UnitEmissionFactor();
}

}  // namespace

bool ShownOnUpperHeatingValue(const TRealProzess& process) {
  return !Q6().Settings().CalcLHV() && dynamic_cast<const TBrennstoff*>(process.GetErzeugnis()) != nullptr;
}

double HhvShowFactor(const TRealProzess& process) {
  if (!ShownOnUpperHeatingValue(process)) return 1;
  const double factor = static_cast<const TBrennstoff&>(*process.GetErzeugnis()).LHVHHVFactor();
  // A factor that cannot convert leaves the amounts as they are stored.
  return std::isfinite(factor) && factor != 0 ? factor : 1;
}

void MarkProcessChanged(TRealProzess& process) {
  if (auto* collection = dynamic_cast<TLirvoCollection*>(process.OwnCollection())) collection->SetModified(true);
}

// ---- TProcessLinesModel ----

TProcessLinesModel::TProcessLinesModel(TLirvoRootObject& process, bool sum, QObject* parent)
    : TGridModel(parent), FProcess(process), FSum(sum), FEinheitMenge(&UnitDash()), FEinheitLength(&LengthUnit()) {}

TRealProzess* TProcessLinesModel::Process() const { return AsRealProzess(FProcess.Get()); }

void TProcessLinesModel::SetEinheitMenge(const TSimpleUnit& unit) {
  FEinheitMenge = &unit;
  Repaint();
}

void TProcessLinesModel::SetEinheitLength(const TSimpleUnit& unit) {
  FEinheitLength = &unit;
  Repaint();
}

void TProcessLinesModel::SetLabels(const QString& source, const QString& product) {
  FLabelSource = source;
  FLabelProduct = product;
  Repaint();
}

TGridModel::TGridShape TProcessLinesModel::WantedShape() const {
  return {5, (Process() ? Lines() : 0) + 1 + (FSum ? 1 : 0), FSum};
}

bool TProcessLinesModel::Shows(const TLirvoRootObject& object) const { return &object == FProcess.Get(); }

double TProcessLinesModel::ShownAmount(int row) const {
  const TRealProzess* process = Process();
  if (!process || row < 1 || row > Lines()) return 0;
  return Amount(*process, row) * AmountShowFactor(*process, row) * FEinheitMenge->w();
}

double TProcessLinesModel::AmountShowFactor(const TRealProzess& process, int /*row*/) const {
  return HhvShowFactor(process);
}

bool TProcessLinesModel::AmountOnUpperHeatingValue(const TRealProzess& process, int /*row*/) const {
  return ShownOnUpperHeatingValue(process);
}

QString TProcessLinesModel::ColName(int col) const {
  switch (col) {
    case 0: return FLabelSource;
    case 1: return FLabelProduct;
    case 2: return _("Menge %s").replace(QLatin1String("%s"), ToQString(FEinheitMenge->BracketName()));
    case 3: return _("Transportmittel");
    case 4:
      return _("Transportent- fernung %s").replace(QLatin1String("%s"), ToQString(FEinheitLength->BracketName()));
    default: return {};
  }
}

QString TProcessLinesModel::RowName(int row) const {
  if (IsSumRow(row)) return _("Summe");
  return QString::number(row);
}

TQ6CellInfo TProcessLinesModel::Cell(int col, int row) const {
  if (row == 0) return TQ6CellInfo::String(ColName(col));
  if (IsSumRow(row)) {
    if (col == 0) return TQ6CellInfo::String(_("Summe"));
    if (col != 2) return {};
    double sum = 0;
    for (int r = 1; r < row; ++r) sum += ShownAmount(r);
    return TQ6CellInfo::Number(sum);
  }
  const TRealProzess* process = Process();
  if (!process || row > Lines()) return col == 2 || col == 4 ? TQ6CellInfo::Number(0) : TQ6CellInfo{};
  switch (col) {
    case 0: return TQ6CellInfo::String(SourceName(*process, row));
    case 1: return TQ6CellInfo::String(ProductName(*process, row));
    case 2: return TQ6CellInfo::Number(ShownAmount(row));
    case 3: return TQ6CellInfo::String(TransportName(*process, row));
    case 4: return TQ6CellInfo::Number(Length(*process, row) * FEinheitLength->w());
    default: return {};
  }
}

TCanEdit TProcessLinesModel::EditRight(int col, int row) const {
  if (row <= 0 || IsSumRow(row) || (col != 2 && col != 4) || !Process()) return TCanEdit::ce_ReadOnly;
  return TCanEdit::ce_ReadWrite;
}

std::optional<QColor> TProcessLinesModel::Background(int col, int row, TCanEdit edit) const {
  if (edit != TCanEdit::ce_ReadWrite) return TGridModel::Background(col, row, edit);
  const TRealProzess* process = Process();
  if (col == 2 && process && row <= Lines() && AmountOnUpperHeatingValue(*process, row)) return HhvColour();
  return WindowColour();
}

TFieldFormat TProcessLinesModel::NumberFormat(int col, TColType /*ct*/) const { return Format(col != 4); }

bool TProcessLinesModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TRealProzess* process = Process();
  if (!process || !cell.IsNumber() || row < 1 || row > Lines()) return false;
  bool taken = false;
  if (col == 2) taken = SetAmount(*process, row, cell.ciFloat / FEinheitMenge->w() / AmountShowFactor(*process, row));
  if (col == 4) taken = SetLength(*process, row, cell.ciFloat / FEinheitLength->w());
  if (taken) MarkProcessChanged(*process);
  return taken;
}

int TProcessLinesModel::ColWidth(int col) const {
  static constexpr int kWidths[] = {280, 140, 80, 280, 80};
  return col >= 0 && col < 5 ? kWidths[col] : 80;
}

// ---- TAuxProductModel ----

TAuxProductModel::TAuxProductModel(TLirvoRootObject& process, QObject* parent)
    : TProcessLinesModel(process, true, parent) {
  SetLabels(_("Stofflieferant (Hilfsmaterial)"), _("Hilfsmaterial"));
  Reset();
}

int TAuxProductModel::Lines() const {
  const TRealProzess* process = Process();
  return process ? process->GetMaxHP() : 0;
}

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
  SetLabels(_("Reststoff"), _("Entsorgungsprozess"));
  Reset();
}

int TResidueModel::Lines() const {
  const TRealProzess* process = Process();
  return process ? process->CountResidual() + kBuiltInRows : 0;
}

TResidualLink* TResidueModel::Line(int row) const {
  TRealProzess* process = Process();
  if (!process || row < 1 || row > Lines()) return nullptr;
  if (row <= kBuiltInRows) return &process->GetResidualLink(row + kFirstResidueIndex - 1);
  return process->Residuals().GetResidualLink(row - kBuiltInRows - 1);
}

QString TResidueModel::LineName(int row) const {
  if (row >= 1 && row <= kBuiltInRows) return ToQString(GetEmissionName(row + kFirstResidueIndex - 1));
  TResidualLink* line = Line(row);
  return line ? ToQString(line->GetName()) : QString();
}

TCanEdit TResidueModel::EditRight(int col, int row) const {
  const TCanEdit edit = TProcessLinesModel::EditRight(col, row);
  // A fuel-driven process derives its first two residues from the fuel.
  const TRealProzess* process = Process();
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
  if (row <= 2 && process.FuelDriven()) return false;
  process.SetEF(static_cast<TEI_All>(row + kFirstResidueIndex - 1), value);
  process.ObjectChanged();  // the factor setter itself tells nobody
  return true;
}
bool TResidueModel::SetLength(TRealProzess& process, int row, double value) {
  TResidualLink* line = Line(row);
  if (!line) return false;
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
  return {2, (process ? process->CountSewage() + kBuiltInRows : 0) + 1, false};
}

bool TSewageModel::Shows(const TLirvoRootObject& object) const { return &object == FProcess.Get(); }

QString TSewageModel::Name(int row) const {
  const TRealProzess* process = Process();
  if (row <= kBuiltInRows) return ToQString(GetEmissionName(row + kEISewFirst - 1));
  return process ? ToQString(process->GetNameSewage(row - kBuiltInRows - 1)) : QString();
}

double TSewageModel::Value(int row) const {
  const TRealProzess* process = Process();
  if (!process) return 0;
  const double stored = row <= kBuiltInRows ? process->GetEF(static_cast<TEI_All>(row + kEISewFirst - 1))
                                            : process->GetUDESewage(row - kBuiltInRows - 1);
  return stored * HhvShowFactor(*process);
}

bool TSewageModel::SetValue(int row, double value) {
  TRealProzess* process = Process();
  if (!process) return false;
  const double stored = value / HhvShowFactor(*process);
  if (row <= kBuiltInRows) {
    process->SetEF(static_cast<TEI_All>(row + kEISewFirst - 1), stored);
    process->ObjectChanged();  // the factor setter itself tells nobody
  } else {
    process->SetUDESewage(row - kBuiltInRows - 1, stored);
  }
  MarkProcessChanged(*process);
  return true;
}

QColor TSewageModel::ValueColour(int row) const {
  const TRealProzess* process = Process();
  return process && ShownOnUpperHeatingValue(*process) ? HhvColour() : TOneColGridModel::ValueColour(row);
}

// ---- TPipelineAirModel ----

TPipelineAirModel::TPipelineAirModel(TLirvoRootObject& pipeline, QObject* parent)
    : TTypedGridModel(parent), FPipeline(pipeline) {
  Reset();
}

TPipeline* TPipelineAirModel::Pipeline() const { return dynamic_cast<TPipeline*>(FPipeline.Get()); }

int TPipelineAirModel::EmissionIndex(int row) {
  if (row >= 1 && row <= 9) return row;
  if (row >= 10 && row <= kBuiltInRows) return row + 2;
  return 0;
}

TGridModel::TGridShape TPipelineAirModel::WantedShape() const {
  const TPipeline* pipeline = Pipeline();
  return {3, (pipeline ? pipeline->CountAir() + kBuiltInRows : 0) + 1, false};
}

bool TPipelineAirModel::Shows(const TLirvoRootObject& object) const { return &object == FPipeline.Get(); }

QString TPipelineAirModel::ColName(int col) const {
  const TPipeline* pipeline = Pipeline();
  if (col == 1 && pipeline) return ToQString(PipelineFactorUnit(*pipeline).Name());
  if (col == 2) return ToQString(UnitMass().Name()) + QStringLiteral("/a");
  return {};
}

QString TPipelineAirModel::RowName(int row) const {
  const int ei = EmissionIndex(row);
  if (ei > 0) return ToQString(GetEmissionName(ei));
  const TPipeline* pipeline = Pipeline();
  return pipeline ? ToQString(pipeline->GetNameAir(row - kBuiltInRows - 1)) : QString();
}

TCanEdit TPipelineAirModel::EditRight(int col, int row) const {
  if (row <= 0 || col != 1) return TCanEdit::ce_ReadOnly;
  const TPipeline* pipeline = Pipeline();
  if (!pipeline) return TCanEdit::ce_ReadOnly;
  // A gas pipeline derives these from its leaks and the gas composition.
  const int ei = EmissionIndex(row);
  if (pipeline->TypeOfTransport() == TTypeOfTransport::tofGas &&
      ((ei >= 6 && ei <= 8) || ei == 12 || ei == 13))
    return TCanEdit::ce_ReadOnly;
  return TCanEdit::ce_ReadWrite;
}

void TPipelineAirModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  TPipeline* pipeline = Pipeline();
  if (!pipeline || col < 1) return;
  const int ei = EmissionIndex(row);
  const double factor = ei > 0 ? pipeline->GetEF(static_cast<TEI_All>(ei))
                               : pipeline->GetUDEAir(row - kBuiltInRows - 1);
  if (col == 1)
    cell.ciFloat = factor * PipelineFactorUnit(*pipeline).w();
  else
    cell.ciFloat = pipeline->JahresMenge(pipeline->Benutzung()) * factor * UnitMass().w();
}

bool TPipelineAirModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TPipeline* pipeline = Pipeline();
  if (!pipeline || col != 1 || !cell.IsNumber() || EditRight(col, row) != TCanEdit::ce_ReadWrite) return false;
  const double stored = cell.ciFloat / PipelineFactorUnit(*pipeline).w();
  if (const int ei = EmissionIndex(row); ei > 0) {
    pipeline->SetEF(static_cast<TEI_All>(ei), stored);
    pipeline->ObjectChanged();  // the factor setter itself tells nobody
  } else {
    pipeline->SetUDEAir(row - kBuiltInRows - 1, stored);
  }
  MarkProcessChanged(*pipeline);
  return true;
}

int TPipelineAirModel::ColWidth(int /*col*/) const { return 150; }

}  // namespace lirvo
