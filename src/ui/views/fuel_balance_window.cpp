/*
 * Shows how much of each fuel every option of the active scenario takes, as a read-only table with
 * fuels in rows and options in columns. Fill computes the balance into FBalance and stores the
 * option names and the scenario's GUID beside it; the table's callbacks then read from these
 * fields. Amounts are kept unscaled and pass through Shown for display, which applies the chosen
 * heating value and the energy unit. When turnovers are computed again, the window refills itself
 * if they belong to the scenario it shows, and a replaced project empties it.
 */
#include "ui/views/fuel_balance_window.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "ui/framework/event_tables.h"
#include "ui/framework/html_viewer.h"
#include "ui/framework/object_glyph.h"
#include "ui/framework/ui_text.h"
#include "ui/framework/window_manager.h"
#include "ui/views/short_number_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace lirvo {

namespace {

// Read from the settings on each call and not stored, so values, colours and the unit label follow
// the setting at their next redraw.
bool CalcLHV() { return Q6().Settings().CalcLHV(); }

/// A value cell of the explanation, "n/a" for an undefined take.
void ValueFields(TQ6HtmlTable& table, double shown, bool bold) {
  if (std::isfinite(shown))
    table.Field(shown, TQ6Align::xalRight, bold, 9);
  else
    table.Field("n/a", TQ6Align::xalRight, bold);
  table.Field(UnitEnergy().Name(), TQ6Align::xalLeft, bold);
}

}  // namespace

TFormFuelBalance::TFormFuelBalance() {
  setObjectName(QStringLiteral("FormFuelBalance"));
  setWindowTitle(_("Brennstoffbilanz"));
  BuildControls();
}

TFormFuelBalance::~TFormFuelBalance() = default;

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

  TblFuelBalance = new TShortNumberTable(this);
  TblFuelBalance->setObjectName(QStringLiteral("TblFuelBalance"));
  TblFuelBalance->SetCanInsert(false);
  TblFuelBalance->SetCanPaste(false);
  TblFuelBalance->SetCanImport(false);
  TblFuelBalance->SetCanExport(true);
  // Every cell is read-only: the numbers are computed, and editing one would have nothing to write
  // back to.
  TblFuelBalance->OnGetCanEdit = [](int, int) { return TCanEdit::ce_ReadOnly; };
  TblFuelBalance->OnGetColType = [](int col) { return col == 0 ? TColType::ct_String : TColType::ct_Double; };
  TblFuelBalance->OnGetColWidth = [](int col, int& width) { width = col == 0 ? 200 : 80; };
  TblFuelBalance->OnGetColName = [this](int col) { return ColumnName(col); };
  TblFuelBalance->OnGetRowName = [this](int row) {
    const TFuelBalanceRow* fuel = RowOf(row);
    // A row without a fuel behind it, such as the heading row 0, gets an empty name.
    return fuel ? ToQString(fuel->FuelName) : QString();
  };
  TblFuelBalance->OnGetCellData = [this](int col, int row, TQ6CellInfo& cell) {
    const double value = CellValue(col, row);
    if (!std::isfinite(value)) {
      // A take without a divisor is no number to show.
      cell.ct = TColType::ct_String;
      cell.ciName = QStringLiteral("n/a");
      return;
    }
    cell.ciFloat = value;
  };
  TblFuelBalance->OnGetCustomColor = [this](int col, int row, QColor& colour) {
    // Value cells are tinted when amounts refer to the higher heating value, so the basis can be
    // seen in the table as well as in the label. The fuel names in column 0 keep their colour.
    if (col >= 1 && RowOf(row) && !CalcLHV()) colour = BgrToQColor(Q6().Settings().HhvColor());
  };
  TblFuelBalance->OnDoExplain = [this](int col, int row) { Explain(col, row); };
  TblFuelBalance->RebuildPopupMenu();
  layout->addWidget(TblFuelBalance, 1);
  // The 29 is the fixed height of the panel above the table, which leaves 274 for the table
  // itself.
  resize(501, 274 + 29);
  ShowUnit();
}

TGridModel& TFormFuelBalance::Model() const { return TblFuelBalance->Model(); }

// Table rows count from 1 below the heading and the balance's rows from 0: row 1 is Rows()[0].
// Null for the heading and past the end. The pointer refers into FBalance and must not be kept
// across Fill or ProjectReplaced, which replace it.
const TFuelBalanceRow* TFormFuelBalance::RowOf(int row) const {
  if (row < 1 || row > static_cast<int>(FBalance.Rows().size())) return nullptr;
  return &FBalance.Rows()[static_cast<std::size_t>(row - 1)];
}

// Converts a stored amount for display: first to the chosen heating value with the fuel's own
// factor, then to the energy unit. The result can be non-finite, which callers show as "n/a".
double TFormFuelBalance::Shown(const TFuelBalanceRow& fuel, double amount) const {
  return OnChosenHeatingValue(amount, fuel.LHVHHVFactor, CalcLHV()) * UnitEnergy().w();
}

double TFormFuelBalance::CellValue(int col, int row) const {
  const TFuelBalanceRow* fuel = RowOf(row);
  // Cells without a fuel or option yield 0 and not an error.
  if (!fuel || col < 1 || col > FBalance.Options()) return 0;
  const double amount = fuel->Amount(col);
  // A zero stays zero whatever the heating value.
  return amount == 0 ? 0 : Shown(*fuel, amount);
}

QString TFormFuelBalance::ColumnName(int col) const {
  if (col == 0) return _("Brennstoffe");
  if (col < 1 || col > static_cast<int>(FOptionNames.size())) return {};
  return ToQString(FOptionNames[static_cast<std::size_t>(col - 1)]);
}

// The basis in brackets comes from the same setting that Shown uses: Hu for the lower heating
// value, Ho for the higher one.
void TFormFuelBalance::ShowUnit() {
  const QString basis = CalcLHV() ? QStringLiteral(" (Hu)") : QStringLiteral(" (Ho)");
  LblUnit->setText(ToQString(UnitEnergy().BracketName()) + basis);
}

void TFormFuelBalance::Fill() {
  const TScenario* scenario = GetActScenario();
  const TProductCollection* products = ProjectProducts();
  const TProcessCollection* processes = ProjectProcesses();
  // Remembered as a GUID and not as a pointer, so CalcStateChanged can compare it later without
  // touching a scenario that may be gone.
  FScenario = scenario ? scenario->GetGUID() : NullGUID;
  FOptionNames.clear();
  if (scenario && products && processes) {
    FBalance = TFuelBalance::Compute(*products, *processes, scenario->CountOptions());
    // Gives FOptionNames exactly one name per option of the balance. Explain indexes the names
    // after checking only against FBalance.Options(), so the two must stay the same length.
    for (int opt = 1; opt <= FBalance.Options(); ++opt) FOptionNames.push_back(scenario->GetOptionName(opt));
  } else {
    FBalance = TFuelBalance();
  }
  // Both counts include the heading: 3 options and 10 fuels make 4 columns and a row limit of 11.
  TblFuelBalance->SetColCount(FBalance.Options() + 1);
  TblFuelBalance->SetRowLimit(static_cast<int>(FBalance.Rows().size()) + 1);
  ShowUnit();
  Model().Reset();
}

bool TFormFuelBalance::RefreshForCurrentScenario() {
  if (!GetActScenario() || !CalcBalance()) return false;  // what it shows stays, marked out of date
  // The turnovers held now are those of the scenario just computed.
  if (TurnoverScenario() != GetActScenario()) return false;
  Fill();
  return true;
}

TCalcState TFormFuelBalance::NeededCalcState() const { return TCalcState::TurnoversComputed; }

void TFormFuelBalance::CalcStateChanged(TCalcState state) {
  TResultWindow::CalcStateChanged(state);
  // Acts only on a window marked out of date, and only once the state has reached
  // TurnoversComputed. The states are compared by number, so their order in the enum matters.
  if (!IsOutOfDate() || static_cast<int>(state) < static_cast<int>(TCalcState::TurnoversComputed)) return;
  const TScenario* computed = TurnoverScenario();
  // Turnovers of a different scenario leave the window as it is, still marked out of date.
  if (computed && computed->GetGUID() == FScenario) {
    Fill();
    MarkOutOfDate(false);
  }
}

void TFormFuelBalance::Explain(int col, int row) {
  const TFuelBalanceRow* fuel = RowOf(row);
  if (!fuel || col < 1 || col > FBalance.Options()) return;
  const double value = fuel->Amount(col);
  // Tested on the stored amount, before any scaling, the same way CellValue decides that a cell is
  // zero.
  if (value == 0) {
    Q6().UI().ShowMessage(Tr("Null-Werte brauchen nicht erklärt werden"));
    return;
  }
  const std::string title = TrFormatArgs("Erkläre Wert für Brennstoffbilanz '%s' bei Option '%s'",
                                         {fuel->FuelName, FOptionNames[static_cast<std::size_t>(col - 1)]});
  // Taken before the report is built, so the lambda works on a list of its own.
  const std::vector<TFuelUse> uses = fuel->SortedUses(col);
  ShowReport(ToQString(title), THtmlStyle::hstHeader3, [&](TQ6CustomHtmlWriter& writer) {
    TQ6HtmlTable table(writer);
    double sum = 0;
    for (const TFuelUse& use : uses) {
      table.NewLine();
      table.Field(use.ProcName);
      ValueFields(table, Shown(*fuel, use.Amount), false);
      // The stored amounts are added and converted once at the end, so the heating value and unit
      // factors apply to the total exactly as they do to the table's cell.
      sum += use.Amount;
    }
    table.NewLine();
    table.Field(Tr("Summe"), TQ6Align::xalNone, true);
    ValueFields(table, Shown(*fuel, sum), true);
    table.Close();
    writer.WriteHtmlCr();
  });
}

void TFormFuelBalance::UpDateUnit(const TEinheit& unit) {
  TResultWindow::UpDateUnit(unit);
  ShowUnit();
  // A redraw is enough: FBalance does not depend on the unit, and Shown reads the current factor
  // for every cell.
  TblFuelBalance->Redraw();
}

void TFormFuelBalance::ProjectReplaced() {
  TResultWindow::ProjectReplaced();
  // Names and numbers of another project's fuels: nothing of them stays.
  FBalance = TFuelBalance();
  FScenario = NullGUID;
  FOptionNames.clear();
  // One column and one row leave just the headings.
  TblFuelBalance->SetColCount(1);
  TblFuelBalance->SetRowLimit(1);
  Model().Reset();
  MarkOutOfDate(true);
}

void RegisterFuelBalanceWindow() {
  WindowManager().SetFactory(TWindowKind::FuelBalance, []() -> std::unique_ptr<TQ6Window> {
    auto window = std::make_unique<TFormFuelBalance>();
    // Filled before it is handed over. When that fails no window is returned, so the user does not
    // get an empty one.
    if (!window->Refresh()) return nullptr;
    return window;
  });
}

}  // namespace lirvo
