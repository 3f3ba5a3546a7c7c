/*
 * Builds a window around one grid whose model keeps a balance bound to a single scenario. The
 * figures enter through Fill: both refresh methods calculate first and then call it, while
 * CalcStateChanged calls it on turnovers that are already there. Fill accepts a scenario only
 * while the processes hold that scenario's turnovers, so the calculation has to come before it.
 * Explain breaks a cell down into the uses behind it, and the registered factory hands out a
 * window only if its first refresh succeeded.
 */
#include "ui/views/results/fuel_balance_window.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/results/fuel_balance_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace lirvo {

namespace {

/// A value cell of the explanation, "n/a" for an undefined take.
void ValueFields(TQ6HtmlTable& table, double shown, bool bold) {
  // NaN and both infinities take the text branch. Either branch writes one field and the unit
  // follows in both cases, so the rows keep the same number of fields.
  if (std::isfinite(shown))
    table.Field(shown, TQ6Align::xalRight, bold, 9);
  else
    table.Field("n/a", TQ6Align::xalRight, bold);
  table.Field(UnitEnergy().Name(), TQ6Align::xalLeft, bold);
}

}  // namespace

TFormFuelBalance::TFormFuelBalance() {
  setObjectName(QStringLiteral("FormFuelBalance"));
  SetTitle(_("Brennstoffbilanz"));
  BuildControls();
}

TFormFuelBalance::~TFormFuelBalance() = default;

// The widgets are created with the window or its panel as Qt parent, which deletes them; the
// members are plain borrowed pointers. ShowUnit comes last because it writes to LblUnit.
void TFormFuelBalance::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFixedHeight(29);
  auto* panelRow = new QHBoxLayout(panel);
  panelRow->setContentsMargins(200, 0, 8, 0);
  LblUnit = new QLabel(panel);
  LblUnit->setObjectName(QStringLiteral("LblUnit"));
  panelRow->addWidget(LblUnit);
  panelRow->addStretch(1);
  layout->addWidget(panel);
  // Which processes count: a fuel burnt in an energy conversion or passed on
  // by a mixer is not in the balance, and a zero there is no fault.
  LblScope = new QLabel(_("Gezählt wird der Brennstoff der Verbrennungsanlagen (Kraftwerke, Heizkessel, "
                          "Heizkraftwerke) und der Verkehrsmittel; Energieumwandlungen und Mixer zählen nicht."),
                        this);
  LblScope->setObjectName(QStringLiteral("LblScope"));
  LblScope->setWordWrap(true);
  LblScope->setContentsMargins(8, 0, 8, 4);
  layout->addWidget(LblScope);

  // The table takes ownership of the model. BalanceModel relies on this concrete type.
  TblFuelBalance = new TQ6BasicTable(std::make_unique<TFuelBalanceModel>(), this);
  TblFuelBalance->setObjectName(QStringLiteral("TblFuelBalance"));
  TblFuelBalance->SetCanInsert(false);
  TblFuelBalance->SetCanImport(false);
  TblFuelBalance->SetCanExport(true);
  TblFuelBalance->SetHeaderLines(1);
  TblFuelBalance->AddPopupMenuItem(_("Erkläre Wert"), _("Beschreibe den Rechengang für das angezeigte Ergebnis"),
                                   QStringLiteral("MenuExplain"), [this] {
                                     // The cell is read when the menu item is chosen, x being the
                                     // column and y the row.
                                     const QPoint at = TblFuelBalance->ActiveCell();
                                     Explain(at.x(), at.y());
                                   });
  layout->addWidget(TblFuelBalance, 1);
  // The 29 repeats the panel's fixed height, so both have to change together. The label's own
  // height is added so that its text takes no room from the grid.
  resize(501, 274 + 29 + LblScope->sizeHint().height());
  ShowUnit();
}

TGridModel& TFormFuelBalance::Model() const { return TblFuelBalance->Model(); }

TFuelBalanceModel& TFormFuelBalance::BalanceModel() const {
  // The cast is unchecked and holds because BuildControls gives the table a TFuelBalanceModel.
  return static_cast<TFuelBalanceModel&>(TblFuelBalance->Model());
}

const TFuelBalance& TFormFuelBalance::Balance() const { return BalanceModel().Balance(); }
const TGUID& TFormFuelBalance::BoundScenario() const { return BalanceModel().BoundScenario(); }
double TFormFuelBalance::CellValue(int col, int row) const { return BalanceModel().CellValue(col, row); }

void TFormFuelBalance::ShowUnit() {
  // The text depends on two settings, the energy unit and the heating value, so it is composed
  // anew on each fill and each unit change.
  const QString basis = QStringLiteral(" ") + HeatingValueBasis(!ShownOnUpperHeatingValue());
  LblUnit->setText(ToQString(UnitEnergy().BracketName()) + basis);
}

TScenario* TFormFuelBalance::OwnScenario() const {
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  // The caption is composed before the table exists.
  if (!scenarios || !TblFuelBalance || BoundScenario().IsNull()) return nullptr;
  // The scenario is looked up by GUID on each call instead of being kept as a pointer, so a
  // deleted scenario yields nullptr and not a dangling pointer.
  return dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(BoundScenario()));
}

const TLirvoRootObject* TFormFuelBalance::ShownScenario() const { return OwnScenario(); }

bool TFormFuelBalance::Fill(const TScenario& scenario) {
  // The balance is formed from the turnovers the processes hold.
  if (HeldTurnoverScenario() != &scenario) return false;
  BalanceModel().Fill(&scenario);
  ShowUnit();
  return true;
}

bool TFormFuelBalance::RefreshForCurrentScenario() {
  TScenario* current = GetActScenario();
  if (!current || !CalcBalance()) return false;  // what it shows stays, marked out of date
  return Fill(*current);
}

bool TFormFuelBalance::RefreshForOwnScenario() {
  TScenario* own = OwnScenario();
  if (!own) return RefreshForCurrentScenario();
  // Calculating first makes this scenario the holder of the turnovers, which Fill checks.
  if (!CalcBalanceOf(*own)) return false;
  return Fill(*own);
}

TCalcState TFormFuelBalance::NeededCalcState() const { return TCalcState::TurnoversComputed; }

void TFormFuelBalance::CalcStateChanged(TCalcState /*state*/) {
  // Another scenario made current leaves the turnovers held for this one.
  const TScenario* held = HeldTurnoverScenario();
  if (!held || held->GetGUID() != BoundScenario()) {
    MarkOutOfDate(true);
    return;
  }
  // Figures that are not marked out of date are left alone, and the mark goes away only after a
  // successful fill.
  if (IsOutOfDate() && Fill(*held)) MarkOutOfDate(false);
}

void TFormFuelBalance::Explain(int col, int row) {
  const TFuelBalanceModel& model = BalanceModel();
  const TFuelBalanceRow* fuel = model.RowOf(row);
  // Column 0 holds the headings, so options count from 1 up to and including Options().
  if (!fuel || col < 1 || col > model.Balance().Options()) return;
  const double value = fuel->Amount(col);
  // A NaN compares unequal to 0 and therefore goes on to the report, where it appears as "n/a".
  if (value == 0) {
    Q6().UI().ShowMessage(Tr("Null-Werte brauchen nicht erklärt werden"));
    return;
  }
  const std::string title = TrFormatArgs("Erkläre Wert für Brennstoffbilanz '%s' bei Option '%s'",
                                         {fuel->FuelName, model.OptionName(col)});
  const std::vector<TFuelUse> uses = fuel->SortedUses(col);
  ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
    TQ6HtmlTable table(writer);
    double sum = 0;
    for (const TFuelUse& use : uses) {
      table.NewLine();
      table.Field(use.ProcName);
      ValueFields(table, model.Shown(*fuel, use.Amount), false);
      // Stored amounts are added and converted only for display: uses of 2 and 3 give 5, and Shown
      // is applied to that 5 as it was to the single rows.
      sum += use.Amount;
    }
    table.NewLine();
    table.Field(Tr("Summe"), TQ6Align::xalNone, true);
    ValueFields(table, model.Shown(*fuel, sum), true);
    table.Close();
    writer.WriteHtmlCr();
  });
}

void TFormFuelBalance::UpDateUnit(const TEinheit& unit) {
  TResultWindow::UpDateUnit(unit);
  ShowUnit();
  // A redraw is enough, because the balance itself does not depend on the display unit.
  TblFuelBalance->Redraw();
}

void TFormFuelBalance::ProjectReplaced() {
  TResultWindow::ProjectReplaced();
  // Names and numbers of another project's fuels: nothing of them stays.
  BalanceModel().Clear();
  MarkOutOfDate(true);
}

void RegisterFuelBalanceWindow() {
  WindowManager().SetFactory(TWindowKind::FuelBalance, []() -> std::unique_ptr<TQ6Window> {
    auto window = std::make_unique<TFormFuelBalance>();
    // On a failed refresh the unique_ptr destroys the window and the caller gets null instead of
    // an empty window.
    if (!window->Refresh()) return nullptr;
    return window;
  });
}

}  // namespace lirvo
