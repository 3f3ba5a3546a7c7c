/*
 * Presents an energy-management scenario as four editable grids: its options with their demands,
 * and for the current option the losses, the plants and the balance with the outer grids. Scenario
 * and option are looked up anew on every call, so a missing one ends in read-only, unfilled cells.
 * WantedShape fixes the rows, and the row arithmetic in EditRight, RowName, FillCell and StoreEdit
 * must agree with it. Quantities stay in base units in the option: FillCell multiplies by the
 * display factor and StoreEdit divides by the same one. The balance grid alone keeps data, the
 * GUID lists BuildChoices fills, which must be built before a process can be picked.
 */
#include "ui/editors/models/em_grid_models.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "refdata/energy_carriers.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"

#include <array>

namespace lirvo {
namespace {

/// The demand kinds of columns 2..5 of the options table and 3..6 of the
/// transport and generation tables.
constexpr std::array<TDemandTyp, kDemandTypCount> kKinds = kAllDemandTyps;

// Together with IsElectric this splits the kinds two ways: dtMWEl passes both tests, dtMWTh only
// this one, dtTJEl only the other. Power or not decides the unit, electric or not the "el."/"th."
// mark and the balance row.
bool IsPower(TDemandTyp dt) { return dt == TDemandTyp::dtMWEl || dt == TDemandTyp::dtMWTh; }
bool IsElectric(TDemandTyp dt) { return dt == TDemandTyp::dtMWEl || dt == TDemandTyp::dtTJEl; }
/// Display units per base unit of a kind.
double Factor(TDemandTyp dt) { return IsPower(dt) ? UnitPower().w() : UnitEnergy().w(); }
QString UnitName(TDemandTyp dt) { return ToQString(IsPower(dt) ? UnitPower().Name() : UnitEnergy().Name()); }

/// "elektrische Leistung [MW]" and the like.
QString KindHeading(TDemandTyp dt) {
  // The kind itself is the index below, so the names must stand in the numeric order of
  // TDemandTyp. N_ only marks the texts for translation; the lookup is done by _ on each call.
  static constexpr std::array<const char*, kDemandTypCount> kNames{
      N_("elektrische Leistung"), N_("elektrische Arbeit"), N_("thermische Leistung"), N_("thermische Arbeit")};
  return _(kNames[static_cast<std::size_t>(dt)]) + " [" + UnitName(dt) + "]";
}

/// The kind of column `col` counted from `first`; nullopt outside.
std::optional<TDemandTyp> KindOfCol(int col, int first) {
  // Counted from 3, columns 3..6 give a kind and column 7 gives nothing. Callers use the empty
  // result as their test for "not a quantity column".
  if (col < first || col >= first + kDemandTypCount) return std::nullopt;
  return kKinds[static_cast<std::size_t>(col - first)];
}

/// "Verlustleistung [el.] [MW]" and the like; `what` "Verlustleistung", "Verlustarbeit" or "Restbedarf".
QString LossHeading(const char* what, TDemandTyp dt) {
  // For "Restbedarf", dtMWEl and a power unit named MW this gives "Restbedarf [el.] [MW]". `what`
  // is translated here, so callers pass the untranslated German text.
  return _(what) + " [" + (IsElectric(dt) ? QStringLiteral("el.") : QStringLiteral("th.")) + "] [" + UnitName(dt) +
         "]";
}

/// Whether `process` may be a grid of the kind: no co-products and an output of that kind.
bool FitsGrid(const TProzess& process, bool electric) {
  // Only a TRealProzess is asked for credits; a process of another class is judged by its output
  // alone.
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process); real && real->CountCredit() > 0) return false;
  const TLirvoObject* product = process.GetErzeugnis();
  // A process without a product fits neither grid, because dynamic_cast of a null pointer yields
  // null.
  if (electric) return dynamic_cast<const TImmateriellerET*>(product) != nullptr;
  return dynamic_cast<const TNichtBrennstoff*>(product) != nullptr;
}

// Row numbers are option numbers from 1. Row 0, a row past the last option and a null scenario all
// give nullptr, so callers need to test only the result.
TEMScenarioOption* OptionOf(const TEMScenario* scenario, int row) {
  return scenario && row >= 1 && row <= scenario->CountOptions() ? scenario->EMOption(row) : nullptr;
}

}  // namespace

// Does not compare `row` with the number of options; callers make sure beforehand that the option
// exists.
bool EMDemandEditable(const TEMScenario* scenario, int row) {
  return scenario && (!scenario->SameDemand() || row == 1);
}

// ---- TEMGridModel ----

TEMScenario* TEMGridModel::EMScenario() const { return dynamic_cast<TEMScenario*>(Scenario()); }

// A current option number outside the scenario ends as nullptr too, so the tables treat "no
// option" and "scenario gone" alike.
TEMScenarioOption* TEMGridModel::EMOption() const { return OptionOf(EMScenario(), ActOpt()); }

// ---- TEMOptionsModel ----

TEMOptionsModel::TEMOptionsModel(TLirvoRootObject& scenario, QObject* parent)
    : TScenarioOptionsModel(scenario, parent) {
  // Done in this constructor because virtual calls reach this class's overrides only once the base
  // constructors have finished. The other models do the same.
  Reset();
}

// The rows come from the base; only the columns differ: 0 and 1 are texts, 2..5 the demands, 6 the
// tick for a closed balance.
TGridModel::TGridShape TEMOptionsModel::WantedShape() const {
  TGridShape shape = TScenarioOptionsModel::WantedShape();
  shape.Cols = 7;
  return shape;
}

TColType TEMOptionsModel::ColType(int col) const {
  if (col <= 1) return TColType::ct_String;
  return col == 6 ? TColType::ct_CheckBox : TColType::ct_Double;
}

QString TEMOptionsModel::ColName(int col) const {
  if (col <= 1) return TScenarioOptionsModel::ColName(col);
  if (const auto dt = KindOfCol(col, 2)) return KindHeading(*dt);
  return QStringLiteral("OK");
}

// The row is checked first since EMDemandEditable knows no upper limit. The tick in column 6 is
// computed and stays read-only.
TCanEdit TEMOptionsModel::EditRight(int col, int row) const {
  const auto* scenario = dynamic_cast<const TEMScenario*>(Scenario());
  if (!scenario || row < 1 || row > scenario->CountOptions()) return TCanEdit::ce_ReadOnly;
  return KindOfCol(col, 2) && EMDemandEditable(scenario, row) ? TCanEdit::ce_ReadWrite : TCanEdit::ce_ReadOnly;
}

void TEMOptionsModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  TEMScenarioOption* option = OptionOf(dynamic_cast<const TEMScenario*>(Scenario()), row);
  if (!option) return;
  if (col == 1) cell.ciName = ToQString(ShowEnglish() ? option->EngName() : option->DomName());
  if (const auto dt = KindOfCol(col, 2)) cell.ciFloat = option->GetDemand(*dt) * Factor(*dt);
  if (col == 6) cell.ciChecked = option->OKAll();
}

// Refuses columns outside 2..5 and rows without an option. An option found implies a scenario,
// which is why `scenario` is used below without a test of its own.
bool TEMOptionsModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  auto* scenario = dynamic_cast<TEMScenario*>(Scenario());
  const auto dt = KindOfCol(col, 2);
  TEMScenarioOption* option = OptionOf(scenario, row);
  if (!option || !dt) return false;
  option->SetDemand(*dt, cell.ciFloat / Factor(*dt));
  // The first option's demand is the one the others share when SameDemand is set, so the scenario
  // checks demands after that row has its new value, not before.
  if (row == 1) scenario->CheckDemand();
  return true;
}

// ---- TEMTransportModel ----

TEMTransportModel::TEMTransportModel(TLirvoRootObject& scenario, QObject* parent)
    : TEMGridModel(scenario, parent) {
  Reset();
}

// Row 0, the demand, one row per system and the demand with losses make n + 3. With two systems
// that is 5: demand in row 1, systems in rows 2 and 3, the total in row 4. Without an option only
// row 0 is left.
TGridModel::TGridShape TEMTransportModel::WantedShape() const {
  const TEMScenarioOption* option = EMOption();
  return {7, option ? option->AnzahlTD() + 3 : 1, false};
}

int TEMTransportModel::ColWidth(int col) const { return col == 0 ? 200 : 90; }

QString TEMTransportModel::ColName(int col) const {
  switch (col) {
    case 0: return _("Transport und Verteilung");
    // The unit is put in after the translation, so the text looked up does not change with the
    // chosen length unit.
    case 1: return _("Länge [%s]").replace("%s", ToQString(UnitLength().Name()));
    case 2: return _("Anteil [%]");
    default: break;
  }
  const auto dt = KindOfCol(col, 3);
  if (!dt) return {};
  return LossHeading(IsPower(*dt) ? "Verlustleistung" : "Verlustarbeit", *dt);
}

TColType TEMTransportModel::ColType(int col) const {
  if (col == 0) return TColType::ct_String;
  return col <= 2 ? TColType::ct_Fix : TColType::ct_Double;
}

// Length and share belong to systems, so the two demand rows hide those cells. Losses and the
// total are computed; of the quantities only the demand in row 1 can be typed, and with a shared
// demand only while option 1 is the current one.
TCanEdit TEMTransportModel::EditRight(int col, int row) const {
  const TEMScenarioOption* option = EMOption();
  if (!option) return TCanEdit::ce_ReadOnly;
  const int n = option->AnzahlTD();
  const bool demandRow = row == 1 || row == n + 2;
  if (col == 1 || col == 2) return demandRow ? TCanEdit::ce_Hidden : TCanEdit::ce_ReadWrite;
  if (row == 1 && col >= 3 && EMDemandEditable(EMScenario(), ActOpt())) return TCanEdit::ce_ReadWrite;
  return TCanEdit::ce_ReadOnly;
}

// System k stands in row k + 1, below the demand, hence the row - 1 here and in FillCell and
// StoreEdit.
QString TEMTransportModel::RowName(int row) const {
  const TEMScenarioOption* option = EMOption();
  if (!option) return {};
  if (row == 1) return _("Bedarf");
  if (row == option->AnzahlTD() + 2) return _("Bedarf inkl. Verluste");
  return ToQString(option->GetTDName(row - 1));
}

void TEMTransportModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const TEMScenarioOption* option = EMOption();
  if (!option || col == 0) return;
  const int n = option->AnzahlTD();
  if (row >= 2 && row <= n + 1) {
    if (col == 1) cell.ciFloat = option->GetTDLength(row - 1) * UnitLength().w();
    // The share is held as a fraction: 0.25 is shown as 25, and StoreEdit turns a typed 25 back
    // into 0.25.
    if (col == 2) cell.ciFloat = option->GetTDShare(row - 1) * 100;
  }
  const auto dt = KindOfCol(col, 3);
  if (!dt) return;
  // Read in base units whichever kind of row it is, then scaled once at the end. The last branch
  // relies on the row being a system row, 2..n + 1.
  double value = 0;
  if (row == 1)
    value = option->GetDemand(*dt);
  else if (row == n + 2)
    value = option->GetFullDemand(*dt);
  else
    value = option->TDLoss(row - 1, *dt);
  cell.ciFloat = value * Factor(*dt);
}

// Inverse of FillCell for the cells EditRight opens. A system row takes only length and share; its
// loss columns store nothing.
bool TEMTransportModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TEMScenarioOption* option = EMOption();
  TEMScenario* scenario = EMScenario();
  if (!option || !scenario) return false;
  const int n = option->AnzahlTD();
  if (row == 1) {
    if (const auto dt = KindOfCol(col, 3)) option->SetDemand(*dt, cell.ciFloat / Factor(*dt));
    scenario->CheckDemand();
  } else if (row >= 2 && row <= n + 1) {
    if (col == 1) option->SetTDLength(row - 1, cell.ciFloat / UnitLength().w());
    if (col == 2) option->SetTDShare(row - 1, cell.ciFloat / 100);
  }
  return true;
}

// ---- TEMSupplyModel ----

TEMSupplyModel::TEMSupplyModel(TLirvoRootObject& scenario, QObject* parent) : TEMGridModel(scenario, parent) {
  Reset();
}

// Row 0, one row per plant and the sum make m + 2; with three plants the sum is in row 4.
TGridModel::TGridShape TEMSupplyModel::WantedShape() const {
  const TEMScenarioOption* option = EMOption();
  return {7, option ? option->AnzahlPP() + 2 : 1, false};
}

int TEMSupplyModel::ColWidth(int col) const { return col == 0 ? 200 : 90; }

QString TEMSupplyModel::ColName(int col) const {
  switch (col) {
    case 0: return _("Erzeugung");
    case 1: return _("Anzahl");
    case 2: return _("Auslastung") + " [h/a]";
    default: break;
  }
  const auto dt = KindOfCol(col, 3);
  return dt ? KindHeading(*dt) : QString();
}

TColType TEMSupplyModel::ColType(int col) const {
  if (col == 0) return TColType::ct_String;
  if (col == 1) return TColType::ct_Long;
  return col == 2 ? TColType::ct_Fix : TColType::ct_Double;
}

// A count or utilisation has no sum, so the last row hides both. Generation is read-only in every
// row.
TCanEdit TEMSupplyModel::EditRight(int col, int row) const {
  const TEMScenarioOption* option = EMOption();
  if (!option) return TCanEdit::ce_ReadOnly;
  const bool sumRow = row == option->AnzahlPP() + 1;
  if (col == 1 || col == 2) return sumRow ? TCanEdit::ce_Hidden : TCanEdit::ce_ReadWrite;
  return TCanEdit::ce_ReadOnly;
}

// Plant k stands in row k, without the shift of the transport table, because no demand row comes
// first.
QString TEMSupplyModel::RowName(int row) const {
  const TEMScenarioOption* option = EMOption();
  if (!option) return {};
  return row == option->AnzahlPP() + 1 ? _("Summe") : ToQString(option->GetPPName(row));
}

void TEMSupplyModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const TEMScenarioOption* option = EMOption();
  if (!option || col == 0) return;
  const int m = option->AnzahlPP();
  // The sum row is added up on each call from the plants' generation in base units and scaled
  // once. Without plants it is row 1 and shows 0.
  if (row > m) {
    if (const auto dt = KindOfCol(col, 3)) {
      double sum = 0;
      for (int i = 1; i <= m; ++i) sum += option->GetPPGeneration(*dt, i);
      cell.ciFloat = sum * Factor(*dt);
    }
    return;
  }
  if (col == 1) cell.ciLong = option->GetPPCount(row);
  if (col == 2) cell.ciFloat = option->GetPPHours(row);
  if (const auto dt = KindOfCol(col, 3)) cell.ciFloat = option->GetPPGeneration(*dt, row) * Factor(*dt);
}

// The range check keeps the sum row, m + 1, from being taken for a plant number.
bool TEMSupplyModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TEMScenarioOption* option = EMOption();
  if (!option || row < 1 || row > option->AnzahlPP()) return false;
  if (col == 1) option->SetPPCount(row, cell.ciLong);
  if (col == 2) option->SetPPHours(row, cell.ciFloat);
  return true;
}

// ---- TEMBalanceModel ----

TEMBalanceModel::TEMBalanceModel(TLirvoRootObject& scenario, QObject* parent) : TEMGridModel(scenario, parent) {
  Reset();
}

// Fixed, whether or not there is an option: row 0, the electric balance in row 1, the thermal one
// in row 2. The columns are name, process and the four kinds.
TGridModel::TGridShape TEMBalanceModel::WantedShape() const { return {6, 3, false}; }

// Clears both lists first, so a second call replaces the choices, and a project without processes
// leaves them empty. GUIDs are kept rather than pointers, so a process that has since gone is
// noticed at the next lookup.
void TEMBalanceModel::BuildChoices() {
  FGridEl.clear();
  FGridTh.clear();
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  if (!processes) return;
  for (int i = 0; i < processes->Count(); ++i) {
    const auto* process = dynamic_cast<const TProzess*>(processes->Object(i));
    if (!process) continue;
    if (FitsGrid(*process, true)) FGridEl.push_back(process->GetGUID());
    if (FitsGrid(*process, false)) FGridTh.push_back(process->GetGUID());
  }
}

QStringList TEMBalanceModel::GridChoices(bool electric) const {
  QStringList items{_("keine Anbindung")};
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  for (const TGUID& guid : electric ? FGridEl : FGridTh) {
    // A process no longer found still gets an empty entry. Leaving it out would shift the later
    // items against the GUID list that ChooseGrid indexes.
    const TLirvoRootObject* process = processes ? processes->GetLirvoObjectByGUID(guid) : nullptr;
    items << (process ? ToQString(process->GetName()) : QString());
  }
  return items;
}

void TEMBalanceModel::ChooseGrid(bool electric, int index) {
  TEMScenarioOption* option = EMOption();
  if (!option) return;
  const std::vector<TGUID>& choices = electric ? FGridEl : FGridTh;
  TProzess* grid = nullptr;
  // Item 0 is "keine Anbindung", so item k is element k - 1. Index 0 or one past the list leaves
  // `grid` null, and that is what the option is given.
  if (index >= 1 && index <= static_cast<int>(choices.size())) {
    const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
    grid = processes ? AsProzess(processes->GetLirvoObjectByGUID(choices[static_cast<std::size_t>(index - 1)]))
                     : nullptr;
  }
  if (electric)
    option->SetGridEl(grid);
  else
    option->SetGridTh(grid);
}

int TEMBalanceModel::ColWidth(int col) const {
  if (col == 0) return 160;
  if (col == 1) return 220;
  return TEMGridModel::ColWidth(col);
}

QString TEMBalanceModel::ColName(int col) const {
  if (col == 0) return _("Netzankopplung");
  if (col == 1) return _("Prozess");
  const auto dt = KindOfCol(col, 2);
  return dt ? LossHeading("Restbedarf", *dt) : QString();
}

TColType TEMBalanceModel::ColType(int col) const {
  if (col == 0) return TColType::ct_String;
  return col == 1 ? TColType::ct_ComboBox : TColType::ct_Double;
}

TCanEdit TEMBalanceModel::EditRight(int col, int row) const {
  if (!EMOption()) return TCanEdit::ce_ReadOnly;
  if (col == 1) return TCanEdit::ce_ReadWrite;
  const auto dt = KindOfCol(col, 2);
  // Hides the kinds of the other sort: in row 1 dtMWTh is not electric while the row is, so its
  // cell is hidden; in row 2 it is shown.
  if (dt && IsElectric(*dt) != (row == 1)) return TCanEdit::ce_Hidden;
  return TCanEdit::ce_ReadOnly;
}

QString TEMBalanceModel::RowName(int row) const {
  return row == 1 ? _("elektrischer Ausgleich") : _("thermischer Ausgleich");
}

QStringList TEMBalanceModel::ComboItems(int /*col*/, int row) const { return GridChoices(row == 1); }

void TEMBalanceModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const TEMScenarioOption* option = EMOption();
  if (!option) return;
  const bool electric = row == 1;
  if (col == 1) {
    const TProzess* grid = electric ? option->GridEl() : option->GridTh();
    const std::vector<TGUID>& choices = electric ? FGridEl : FGridTh;
    cell.ciLong = 0;
    // Turns the grid into its item number, list position plus one. A grid that is not among the
    // choices keeps number 0, yet its own name is still shown.
    for (std::size_t i = 0; grid && i < choices.size(); ++i)
      if (choices[i] == grid->GetGUID()) cell.ciLong = static_cast<std::int32_t>(i + 1);
    cell.ciName = grid ? ToQString(grid->GetName()) : _("keine Anbindung");
  }
  if (const auto dt = KindOfCol(col, 2)) cell.ciFloat = option->GetGridEx(*dt) * Factor(*dt);
}

// The combo box's item number arrives in ciLong, counted as GridChoices lists the items, with 0
// for no grid.
bool TEMBalanceModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  if (col != 1) return false;
  ChooseGrid(row == 1, cell.ciLong);
  return true;
}

}  // namespace lirvo
