/*
 * Fills the grids over one scenario: a read-only table of its options, the same table widened by
 * demand sums, and an editable table of one demand group of the current option. The scenario is
 * looked up through its handle on each call, so the readers test for a missing one before they
 * touch data. In the demand table an amount goes out as the stored value divided by ShowFactor and
 * comes back as the typed value times that same factor; both directions have to keep using this
 * one function, or an edit would store another amount than the user sees.
 */
#include "ui/editors/models/scenario_grid_models.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/links.h"
#include "core/ui_services.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "processes/process.h"
#include "project/scenario.h"
#include "refdata/energy_carriers.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>

namespace lirvo {
namespace {

/// A change of a demand this small is no change: it is what the round trip
/// through the display unit and the shown digits leaves.
constexpr double kDemandTolerance = 1e-10;

/// The demand groups in the columns 2..7 of the options table.
constexpr std::array<TLirvoDemand, kDemandGroupCount> kOptionColumns{
    TLirvoDemand::gdEnergy, TLirvoDemand::gdMaterial,  TLirvoDemand::gdPerson,
    TLirvoDemand::gdGoods,  TLirvoDemand::gdResiduals, TLirvoDemand::gdMoney,
};

// Columns 0 and 1 hold number and name, so column 2 maps to the first array entry, gdEnergy, and
// column 7 to the last, gdMoney. The test also keeps the array index in range.
std::optional<TLirvoDemand> GroupOfCol(int col) {
  if (col < 2 || col >= 2 + kDemandGroupCount) return std::nullopt;
  return kOptionColumns[static_cast<std::size_t>(col - 2)];
}

// ShowFactor converts these two groups by the supplier's GetBeladung().
bool IsTransport(TLirvoDemand group) { return group == TLirvoDemand::gdPerson || group == TLirvoDemand::gdGoods; }

/// The supplying process of entry `i` of `group`; nullptr when none. Borrowed.
TProzess* SupplierOf(const TLirvoScenarioOption& option, TLirvoDemand group, int i) {
  // The link may be missing or may lead to an object that is no process; both end in nullptr, so
  // callers need a single test.
  TIOLink* link = option.GetDemandInput(group, i);
  return link ? dynamic_cast<TProzess*>(link->GetLinkObject()) : nullptr;
}

/// Whether `object` is `scenario` or one of its options.
bool IsScenarioOrOption(const TLirvoRootObject& object, const TScenario* scenario) {
  if (scenario == nullptr) return false;
  if (&object == scenario) return true;
  const auto* option = dynamic_cast<const TScenarioOption*>(&object);
  return option != nullptr && option->OptionOwner() == scenario;
}

}  // namespace

// ---- TScenarioGridModel ----

TScenarioGridModel::TScenarioGridModel(TLirvoRootObject& scenario, QObject* parent)
    : TTypedGridModel(parent), FScenario(scenario) {}

// The cast gives nullptr too when the handle leads to an object of another class.
TScenario* TScenarioGridModel::Scenario() const { return dynamic_cast<TScenario*>(FScenario.Get()); }

void TScenarioGridModel::SetActOpt(int n) {
  FActOpt = n;
  Refresh();
}

// An unchanged flag causes no repaint. The language alters names but not the number of rows or
// columns, so repainting is enough.
void TScenarioGridModel::SetShowEnglish(bool english) {
  if (english == FShowEnglish) return;
  FShowEnglish = english;
  Repaint();
}

bool TScenarioGridModel::Shows(const TLirvoRootObject& object) const {
  return IsScenarioOrOption(object, Scenario());
}

// ---- TScenarioOptionsModel ----

TScenarioOptionsModel::TScenarioOptionsModel(TLirvoRootObject& scenario, QObject* parent)
    : TScenarioGridModel(scenario, parent) {
  Reset();
}

TGridModel::TGridShape TScenarioOptionsModel::WantedShape() const {
  const TScenario* scenario = Scenario();
  // Options count from 1 and row 0 holds none, so three options need four rows.
  return {2, scenario ? scenario->CountOptions() + 1 : 1, false};
}

TColType TScenarioOptionsModel::ColType(int col) const {
  return col <= 1 ? TColType::ct_String : TColType::ct_Double;
}

QString TScenarioOptionsModel::ColName(int col) const { return col == 0 ? QStringLiteral("#") : _("Optionen"); }

QString TScenarioOptionsModel::RowName(int row) const { return QString::number(row); }

TCanEdit TScenarioOptionsModel::EditRight(int /*col*/, int /*row*/) const { return TCanEdit::ce_ReadOnly; }

void TScenarioOptionsModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const TScenario* scenario = Scenario();
  if (col == 1 && scenario && row <= scenario->CountOptions()) cell.ciName = ToQString(scenario->GetOptionName(row));
}

// ---- TLirvoOptionsModel ----

TGridModel::TGridShape TLirvoOptionsModel::WantedShape() const {
  // Keeps the base table's rows and replaces the column count: 2 + 6 groups = 8.
  TGridShape shape = TScenarioOptionsModel::WantedShape();
  shape.Cols = 2 + kDemandGroupCount;
  return shape;
}

QString TLirvoOptionsModel::ColName(int col) const {
  if (col <= 1) return TScenarioOptionsModel::ColName(col);
  const auto group = GroupOfCol(col);
  if (!group) return {};
  // The blank before the unit lets ColWidth treat the unit as a word of its own.
  return ToQString(DemandHeader(*group) + " " + DemandUnit(*group).BracketName());
}

int TLirvoOptionsModel::ColWidth(int col) const {
  if (col == 0) return 32;
  if (col == 1) return 160;
  // Measures in the bold header font. A longest word of 90 pixels gives 90 + 16 = 106; one of 50
  // gives 66 and the column stays at the minimum of 80.
  QFont font = QApplication::font("QHeaderView");
  font.setBold(true);
  const QFontMetrics metrics(font);
  int width = 80;
  for (const QString& word : ColName(col).split(' ', Qt::SkipEmptyParts))
    width = std::max(width, metrics.horizontalAdvance(word) + 16);
  return width;
}

void TLirvoOptionsModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const auto* scenario = dynamic_cast<const TLirvoScenario*>(Scenario());
  // A scenario that is not generic fails the cast above, and a row beyond the current count finds
  // no option; in both cases the cell is left as it came.
  const TLirvoScenarioOption* option =
      scenario && row <= scenario->CountOptions() ? scenario->GenericOption(row) : nullptr;
  if (option == nullptr) return;
  if (col == 1) {
    cell.ciName = ToQString(ShowEnglish() ? option->EngName() : option->DomName());
  } else if (const auto group = GroupOfCol(col)) {
    // The column's unit: a stage's Nm³ are not added to the treatments' kg.
    cell.ciFloat = option->GetSum(*group) * DemandUnit(*group).w();
  }
}

// ---- TDemandGridModel ----

TDemandGridModel::TDemandGridModel(TLirvoRootObject& scenario, TLirvoDemand group, QObject* parent)
    : TOneColGridModel(parent), FScenario(scenario), FGroup(group) {
  SetShowSum(true);
  Reset();
}

TLirvoScenarioOption* TDemandGridModel::Option() const {
  const auto* scenario = dynamic_cast<const TLirvoScenario*>(FScenario.Get());
  // SetActOpt stores its number unchecked and options can disappear later, so the range is tested
  // at each lookup. Outside it the table has no demand lines.
  if (scenario == nullptr || FActOpt < 1 || FActOpt > scenario->CountOptions()) return nullptr;
  return scenario->GenericOption(FActOpt);
}

void TDemandGridModel::SetActOpt(int n) {
  FActOpt = n;
  Refresh();
}

// Changes how transport demands are shown and how typed ones are converted; the stored demands
// stay untouched.
void TDemandGridModel::SetSpecificInput(bool specific) {
  FSpecInput = specific;
  Refresh();
}

TGridModel::TGridShape TDemandGridModel::WantedShape() const {
  const TLirvoScenarioOption* option = Option();
  const int lines = option ? option->GetCountDemands(FGroup) : 0;
  // The two extra rows are the heading and the sum, so three demands need five rows.
  return {2, lines + 2, true};
}

bool TDemandGridModel::Shows(const TLirvoRootObject& object) const {
  return IsScenarioOrOption(object, dynamic_cast<const TScenario*>(FScenario.Get()));
}

QString TDemandGridModel::Name(int row) const {
  const TLirvoScenarioOption* option = Option();
  if (!option) return {};
  // Grid rows count from 1 below the heading, demand entries from 0, hence the row - 1 here and in
  // the other row methods.
  QString name = ToQString(option->GetDemandName(FGroup, row - 1));
  // The column's unit is the table's: a row of another one says its own.
  if (const TSimpleUnit& unit = RowEinheit(row); &unit != &Einheit()) name += " " + ToQString(unit.BracketName());
  return name;
}

const TSimpleUnit& TDemandGridModel::RowEinheit(int row) const {
  const TLirvoScenarioOption* option = Option();
  const TProzess* supplier = option ? SupplierOf(*option, FGroup, row - 1) : nullptr;
  const TSimpleUnit& unit = DemandRowUnit(FGroup, supplier);
  // Units are told apart by address. For the group's own unit this returns the very object
  // Einheit() gives, so that Name sees no difference and adds no unit to the row's name.
  return &unit == &DemandUnit(FGroup) ? Einheit() : unit;
}

double TDemandGridModel::Value(int row) const { return ShownDemand(row - 1); }

bool TDemandGridModel::SetValue(int row, double value) { return EnterDemand(row - 1, value); }

QColor TDemandGridModel::ValueColour(int row) const {
  if (FGroup != TLirvoDemand::gdEnergy) return TOneColGridModel::ValueColour(row);
  return IsShownOnUpperHeatingValue(row - 1) ? HhvColour() : QColor(Qt::white);
}

// A true answer also means that the entry has a supplier; ShowFactor relies on this when it uses
// the supplier without a test of its own.
bool TDemandGridModel::IsShownOnUpperHeatingValue(int i) const {
  if (FGroup != TLirvoDemand::gdEnergy) return false;
  const TLirvoScenarioOption* option = Option();
  const TProzess* supplier = option ? SupplierOf(*option, FGroup, i) : nullptr;
  return supplier != nullptr && ShownOnUpperHeatingValue(supplier->GetErzeugnis());
}

// The factor is the heating-value factor for fuels on the upper heating value, the supplier's
// loading for transport without specific input, and otherwise 1. With a loading of 1.5 a stored
// 300 is shown as 200, and a typed 220 is stored as 330.
double TDemandGridModel::ShowFactor(int i) const {
  const TLirvoScenarioOption* option = Option();
  if (option == nullptr) return 1;
  // A fuel without heating-value ratio has no basis to show its demand on:
  // NaN, the cell shows "n/a".
  if (IsShownOnUpperHeatingValue(i)) return HeatingValueShowFactor(SupplierOf(*option, FGroup, i)->GetErzeugnis());
  // The heating-value case has returned by now, so its NaN is not turned into 1 by the finiteness
  // test below.
  double factor = 1;
  if (IsTransport(FGroup) && !FSpecInput)
    if (const TProzess* supplier = SupplierOf(*option, FGroup, i)) factor = supplier->GetBeladung();
  // A loading that cannot convert leaves the value as it is stored.
  return std::isfinite(factor) && factor != 0 ? factor : 1;
}

double TDemandGridModel::ShownDemand(int i) const {
  const TLirvoScenarioOption* option = Option();
  if (option == nullptr) return 0;
  // A NaN factor makes the quotient NaN as well, which is how a fuel without a ratio reaches the
  // cell.
  return option->GetDemand(FGroup, i) / ShowFactor(i);
}

bool TDemandGridModel::EnterDemand(int i, double shown) {
  TLirvoScenarioOption* option = Option();
  // Refuses the heading, which arrives as entry -1, and the sum row, which arrives as the count
  // itself, before the index is used.
  if (option == nullptr || i < 0 || i >= option->GetCountDemands(FGroup)) return false;
  const double stored = shown * ShowFactor(i);
  if (!std::isfinite(stored)) return false;  // shown as "n/a": no basis to type on
  // Compared in stored terms: 300 coming back as 300.00000000005 differs by 5e-11, so nothing is
  // written, yet the entry counts as accepted.
  if (std::abs(stored - option->GetDemand(FGroup, i)) <= kDemandTolerance) return true;
  // One value changes: the other windows need not hear of every entry.
  const TBatchEdit quiet;
  // Only EInvalidValue becomes a message and a false answer; other exceptions pass on to the
  // caller.
  try {
    option->SetDemand(FGroup, i, stored);
  } catch (const EInvalidValue& e) {
    // A number the balance could not go on with: the demand stays as it was.
    Q6().UI().ShowMessage(e.what(), TMsgKind::Error);
    return false;
  }
  return true;
}

}  // namespace lirvo
