/*
 * Feeds the grids for a conversion's auxiliary energies, air emissions and greenhouse gases.
 * Values are stored on one basis and may be shown on another: reading multiplies by a show factor,
 * and in the two emission models SetValue divides by the same factor before storing. The auxiliary
 * energies hand their factor to the base class through AmountShowFactor. The process is looked up
 * anew for each call, so a model whose process is gone yields empty rows or zeros and refuses
 * emission edits.
 */
#include "ui/editors/models/conversion_models.h"

#include "core/context.h"
#include "core/settings.h"
#include "processes/conversion.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"

#include <cmath>

namespace lirvo {
namespace {

/// The output product of the supplier of auxiliary-energy line `n`.
const TLirvoObject* SupplierOutput(const TUmwandlung& conversion, int n) {
  // A line without a supplier yields nullptr, which the callers pass on to the heating value
  // helpers.
  const TProzess* supplier = conversion.GetAESource(n);
  return supplier ? supplier->GetErzeugnis() : nullptr;
}

}  // namespace

// One of the two products is enough, since an amount relates the supplier's energy to the
// conversion's output and either side can change the basis.
bool AuxEnergyOnUpperHeatingValue(const TUmwandlung& conversion, int n) {
  return ShownOnUpperHeatingValue(conversion.GetErzeugnis()) ||
         ShownOnUpperHeatingValue(SupplierOutput(conversion, n));
}

double AuxEnergyShowFactor(const TUmwandlung& conversion, int n) {
  if (!AuxEnergyOnUpperHeatingValue(conversion, n)) return 1;
  // An amount is supplier energy per unit of output, so the supplier's ratio divides and the
  // output's ratio multiplies. With 0.9 for the output and 0.75 for the supplier the factor is
  // 1.2, and a stored 5 is shown as 6.
  return HeatingValueShowFactor(conversion.GetErzeugnis()) / HeatingValueShowFactor(SupplierOutput(conversion, n));
}

// ---- TAuxEnergyModel ----

TAuxEnergyModel::TAuxEnergyModel(TLirvoRootObject& process, QObject* parent)
    : TProcessLinesModel(process, true, parent) {
  SetLabels(_("Energielieferant (Hilfsenergie)"), _("Hilfsenergie"));
  // Called in this constructor because overrides such as Lines() cannot be reached while the base
  // constructor is still running.
  Reset();
}

TUmwandlung* TAuxEnergyModel::Conversion() const { return dynamic_cast<TUmwandlung*>(Process()); }

// A process that is gone or is no conversion has no lines.
int TAuxEnergyModel::Lines() const {
  const TUmwandlung* conversion = Conversion();
  return conversion ? conversion->GetMaxHE() : 0;
}

QString TAuxEnergyModel::SourceName(const TRealProzess& process, int row) const {
  return ToQString(process.GetAESourceName(row));
}
QString TAuxEnergyModel::ProductName(const TRealProzess& process, int row) const {
  return ToQString(process.GetAEProductName(row));
}
QString TAuxEnergyModel::TransportName(const TRealProzess& process, int row) const {
  const TProzess* transport = process.GetAETransportSystem(row);
  return transport ? ToQString(transport->GetName()) : QString();
}
double TAuxEnergyModel::Amount(const TRealProzess& process, int row) const { return process.GetAEVerbrauch(row); }
double TAuxEnergyModel::Length(const TRealProzess& process, int row) const { return process.GetAELength(row); }
bool TAuxEnergyModel::SetAmount(TRealProzess& process, int row, double value) {
  process.SetAEVerbrauch(row, value);
  return true;
}
bool TAuxEnergyModel::SetLength(TRealProzess& process, int row, double value) {
  process.SetAELength(row, value);
  return true;
}

// A process that is no conversion keeps its amounts unscaled.
double TAuxEnergyModel::AmountShowFactor(const TRealProzess& process, int row) const {
  const auto* conversion = dynamic_cast<const TUmwandlung*>(&process);
  return conversion ? AuxEnergyShowFactor(*conversion, row) : 1;
}

bool TAuxEnergyModel::AmountOnUpperHeatingValue(const TRealProzess& process, int row) const {
  const auto* conversion = dynamic_cast<const TUmwandlung*>(&process);
  return conversion && AuxEnergyOnUpperHeatingValue(*conversion, row);
}

// ---- TConversionAirModel ----

TConversionAirModel::TConversionAirModel(TLirvoRootObject& process, QObject* parent)
    : TOneColGridModel(parent), FProcess(process) {
  SetHeaderLeft(_("Schadstoff"));
  SetScientific(true);
  Reset();
}

TRealProzess* TConversionAirModel::Process() const { return AsRealProzess(FProcess.Get()); }

TGridModel::TGridShape TConversionAirModel::WantedShape() const {
  const TRealProzess* process = Process();
  // The row count is one more than the emission rows, which are numbered from 1. Two user-defined
  // emissions give 2 + 9 + 1 = 12 rows; without a process a single row is left.
  return {2, (process ? process->CountAir() + kBuiltInRows : 0) + 1, false};
}

bool TConversionAirModel::Shows(const TLirvoRootObject& object) const { return &object == FProcess.Get(); }

// The classic names come from the emission catalogue and need no process, whereas the user-defined
// names are held by the process.
QString TConversionAirModel::Name(int row) const {
  if (row <= kBuiltInRows) return ToQString(GetEmissionName(row));
  const TRealProzess* process = Process();
  return process ? ToQString(process->GetNameAir(row - kBuiltInRows - 1)) : QString();
}

double TConversionAirModel::Value(int row) const {
  const TRealProzess* process = Process();
  if (!process) return 0;
  // Classic rows double as the emission index, but user-defined entries count from 0, so row 10
  // reads entry 0 and row 12 entry 2.
  const double stored = row <= kBuiltInRows ? process->GetEF(static_cast<TEI_All>(row))
                                            : process->GetUDEAir(row - kBuiltInRows - 1);
  return stored * HeatingValueShowFactor(process->GetErzeugnis());
}

// Reverses Value: with a factor of 0.9 a typed 1.8 is stored as 2 and shown as 1.8 again. The row
// selects the same store that Value reads from.
bool TConversionAirModel::SetValue(int row, double value) {
  TRealProzess* process = Process();
  if (!process) return false;
  const double factor = HeatingValueShowFactor(process->GetErzeugnis());
  if (!std::isfinite(factor)) return false;  // shown as "n/a": no basis to type on
  const double stored = value / factor;
  if (row <= kBuiltInRows) {
    process->SetEF(static_cast<TEI_All>(row), stored);
  } else {
    process->SetUDEAir(row - kBuiltInRows - 1, stored);
  }
  return true;
}

// The colour marks values shown on the upper heating value, by the same product that determines
// the factor in Value.
QColor TConversionAirModel::ValueColour(int row) const {
  const TRealProzess* process = Process();
  return process && ShownOnUpperHeatingValue(process->GetErzeugnis()) ? HhvColour() : TOneColGridModel::ValueColour(row);
}

// ---- TConversionGhgModel ----

TConversionGhgModel::TConversionGhgModel(TLirvoRootObject& process, QObject* parent)
    : TOneColGridModel(parent), FProcess(process) {
  SetHeaderLeft(_("Treibhausgas"));
  SetScientific(true);
  Reset();
}

TRealProzess* TConversionGhgModel::Process() const { return AsRealProzess(FProcess.Get()); }

// The number of gases is fixed, so the shape changes only when the process appears or disappears.
TGridModel::TGridShape TConversionGhgModel::WantedShape() const { return {2, (Process() ? kRows : 0) + 1, false}; }

bool TConversionGhgModel::Shows(const TLirvoRootObject& object) const { return &object == FProcess.Get(); }

QString TConversionGhgModel::Name(int row) const { return ToQString(GetEmissionName(EmissionIndex(row))); }

// All rows map to catalogue indexes through EmissionIndex, so unlike the air model there is no
// second store: row 1 reads index 12.
double TConversionGhgModel::Value(int row) const {
  const TRealProzess* process = Process();
  if (!process) return 0;
  return process->GetEF(static_cast<TEI_All>(EmissionIndex(row))) * HeatingValueShowFactor(process->GetErzeugnis());
}

// The typed number is on the shown basis and is divided by the factor before it reaches the
// process.
bool TConversionGhgModel::SetValue(int row, double value) {
  TRealProzess* process = Process();
  if (!process) return false;
  const double factor = HeatingValueShowFactor(process->GetErzeugnis());
  if (!std::isfinite(factor)) return false;  // shown as "n/a": no basis to type on
  process->SetEF(static_cast<TEI_All>(EmissionIndex(row)), value / factor);
  return true;
}

QColor TConversionGhgModel::ValueColour(int row) const {
  const TRealProzess* process = Process();
  return process && ShownOnUpperHeatingValue(process->GetErzeugnis()) ? HhvColour() : TOneColGridModel::ValueColour(row);
}

}  // namespace lirvo
