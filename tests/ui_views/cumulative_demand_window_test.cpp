// The cumulative energy and material demand window on the computed bundled
// project: its columns summarised and in detail, the three demands and their
// units, the scopes, the explanation of a cell, and what it shows when
// another scenario is computed.
#include "ui/views/results/cumulative_demand_window.h"

#include "core/context.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/cumulative_demand.h"
#include "refdata/product_collection.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/scenario_list.h"
#include "ui/views/results/fuel_balance_window.h"
#include "ui_views/result_window_support.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace lirvo {
namespace {

// The scopes this window offers as a choice. sc_Global is left out because its button stays hidden
// here, so the scope test takes that share from CumulativeSum.
constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Total};

// Each test computes a scenario first and then opens the window, since the window shows the
// results of the latest computation. Numbers are read back through the grid model and reports
// through the child windows, so the checks see what a user would see.
class CumulativeDemandWindowOnBundledProject : public resulttest::BundledProjectWindows {
 protected:
  // Null when the manager shows no window of this class, which is why the callers assert the
  // result before using it.
  TFormKEA* Open() {
    auto* window = dynamic_cast<TFormKEA*>(WindowManager().Show(TWindowKind::KEAResult));
    if (window) {
      // The window's own width when it needs more for its controls.
      const int width = std::max(900, window->minimumSizeHint().width());
      // The frame around the window, when there is one, is made 16 wider and 40 higher so that the
      // window still fits at the size set next.
      if (QWidget* frame = window->parentWidget()) frame->resize(width + 16, 300 + 40);
      window->resize(width, 300);
    }
    return window;
  }
  // Takes grid coordinates: column 0 names the option and row 1 is the first option, while the
  // model counts its rows from 0. An empty cell also reads as 0, so this cannot tell an empty cell
  // from a true zero.
  static double Shown(const TFormKEA& window, int col, int row) {
    return window.Model().index(row - 1, col).data(TGridModel::RawValueRole).toDouble();
  }
  static QString Heading(const TFormKEA& window, int col) {
    return window.Model().headerData(col, Qt::Horizontal).toString();
  }
  // The name must exist in the project, because the found object is dereferenced at once. An
  // object of another class makes the reference cast throw std::bad_cast.
  static TProzess& Process(const std::string& name) {
    return dynamic_cast<TProzess&>(*ProjectProcesses()->GetLirvoObjectByName(name));
  }
  /// The grid column of the resource named `name` in the detailed view; 0 when none.
  static int ResourceColumn(const TFormKEA& window, const std::string& name) {
    // Columns 0 and 1 hold the option and the sum, so the search starts at 2. That also leaves 0
    // free to mean not found. Columns without a resource are passed over.
    for (int col = 2; col <= window.GetColumnCount(); ++col)
      if (window.ColumnResource(col) && window.ColumnResource(col)->GetName() == name) return col;
    return 0;
  }
  // The last report in the order of the child windows, or null when none is open. Callers compare
  // it with the report before to prove that a new window came up.
  static TFormHtmlViewer* LastReport() {
    TFormHtmlViewer* last = nullptr;
    for (QWidget* window : ChildWindows())
      if (auto* report = qobject_cast<TFormHtmlViewer*>(window)) last = report;
    return last;
  }

  // Must be declared before Installed, which takes a reference to it: members are built in this
  // order and destroyed in reverse, so the installed interface never outlives its object.
  resulttest::TWindowTellingUI UI;
  TScopedUserInterface Installed{UI};
};

TEST_F(CumulativeDemandWindowOnBundledProject, SummarisedColumnsAddUpAndHoldTheCoalOfThePlant) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr) << ::testing::PrintToString(UI.Texts());
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  // Watches the model during the whole test and aborts as soon as a change of type leaves rows,
  // columns or signals inconsistent.
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(window->windowTitle(),
            QStringLiteral("Ergebnisse: Kumulierter Energie- und Rohstoffaufwand – Szenario 'Strombereitstellung'"));
  EXPECT_TRUE(window->ShowsValues());
  // The energy consumption first, summarised.
  EXPECT_EQ(window->RessourceType(), TRessourceType::rtKEV);
  EXPECT_TRUE(window->TypeButton(TRessourceType::rtKEV).isChecked());
  EXPECT_TRUE(window->ScaleButton(false).isChecked());
  // isHidden asks for the button's own state; isVisible would also be false merely because a
  // parent is not shown.
  EXPECT_TRUE(window->ScopeButton(TScope::sc_Global).isHidden());

  ASSERT_EQ(window->Model().rowCount(), 3);
  for (int row = 1; row <= 3; ++row)
    EXPECT_EQ(window->Model().headerData(row - 1, Qt::Vertical).toString().toStdString(),
              scenario->GetOptionName(row));
  ASSERT_EQ(window->Model().columnCount(), 5);
  const QString headings[] = {QStringLiteral("Option\n[TJ]"), QStringLiteral("Summe"),
                              QStringLiteral("nichterneuerbar"), QStringLiteral("erneuerbar"),
                              QStringLiteral("andere")};
  for (int col = 0; col < 5; ++col) EXPECT_EQ(Heading(*window, col), headings[col]) << col;

  // Every type: the sum column is the three kinds together.
  for (TRessourceType type : {TRessourceType::rtKEA, TRessourceType::rtKEV, TRessourceType::rtMaterial}) {
    window->SetRessourceType(type);
    for (int row = 1; row <= 3; ++row) {
      // The tolerance is relative to the sum, so it suits TJ and kg alike. For a sum of 0 it is 0
      // too, and the three kinds must then cancel exactly.
      const double sum = Shown(*window, 1, row);
      EXPECT_NEAR(Shown(*window, 2, row) + Shown(*window, 3, row) + Shown(*window, 4, row), sum,
                  1e-9 * std::fabs(sum))
          << static_cast<int>(type) << " option " << row;
    }
  }
  // 1 TJ of hard coal power burns 1 / 0.38 TJ of coal, a little more with
  // the grid power of the mine.
  window->SetRessourceType(TRessourceType::rtKEA);
  // Column 2 holds the nonrenewable kind. With a turnover of 1 TJ the cell must lie from 1 / 0.38
  // = 2.63 up to, but not including, 1.1 times that, 2.89.
  const double plant = Process("Steinkohle-Kraftwerk").GetUmsatz(1);
  EXPECT_GE(Shown(*window, 2, 1), plant / 0.38);
  EXPECT_LT(Shown(*window, 2, 1), 1.1 * plant / 0.38);
}

TEST_F(CumulativeDemandWindowOnBundledProject, RawMaterialsAreShownInMass) {
  TScenario* scenario = Compute("Grundstoffe und Endenergie");
  ASSERT_NE(scenario, nullptr);
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  // Clicked rather than set by method, so that the link from the button to the window is tested as
  // well.
  window->TypeButton(TRessourceType::rtMaterial).click();
  EXPECT_EQ(window->RessourceType(), TRessourceType::rtMaterial);
  // The heading of the option column carries the unit and has to follow the type. The limestone
  // alone gives 1000 / 0.86 = 1163 kg, a lower bound for the sum.
  EXPECT_EQ(Heading(*window, 0), QStringLiteral("Option\n[kg]"));
  // Option 2: 1 t of cement from 1000 / 0.86 kg of limestone, and some more
  // material besides.
  EXPECT_GE(Shown(*window, 1, 2), 1000 / 0.86);
  window->TypeButton(TRessourceType::rtKEV).click();
  EXPECT_EQ(Heading(*window, 0), QStringLiteral("Option\n[TJ]"));
}

TEST_F(CumulativeDemandWindowOnBundledProject, InDetailOneColumnPerResourceAndTheSumStillOfTheKinds) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  window->SetRessourceType(TRessourceType::rtKEA);
  // Read before the switch to detail, which replaces the columns; the sum in column 1 must come
  // out the same afterwards.
  const double summarisedSum = Shown(*window, 1, 1);
  window->ScaleButton(true).click();
  ASSERT_TRUE(window->Detailed());
  const int resources = ProjectProducts()->CountRessources();
  ASSERT_GE(resources, 6);
  // One column for each resource, plus the option and the sum.
  ASSERT_EQ(window->Model().columnCount(), resources + 2);
  EXPECT_EQ(Heading(*window, 1), QStringLiteral("Summe"));
  const int seam = ResourceColumn(*window, "Steinkohle-Lagerstätte");
  ASSERT_GT(seam, 0);
  EXPECT_EQ(Heading(*window, seam), QStringLiteral("Steinkohle-Lagerstätte\nnichterneuerbar"));
  EXPECT_DOUBLE_EQ(Shown(*window, 1, 1), summarisedSum);
  for (int row = 1; row <= 3; ++row) {
    double resourcesSum = 0;
    for (int col = 2; col < window->Model().columnCount(); ++col) resourcesSum += Shown(*window, col, row);
    EXPECT_NEAR(resourcesSum, Shown(*window, 1, row), 1e-9 * Shown(*window, 1, row)) << row;
  }
  // The coal of option 1 is what the Ruhr mine extracts (resources count 100 %).
  EXPECT_NEAR(Shown(*window, seam, 1), Process("Steinkohle-Bergbau").GetUmsatz(1), 1e-9);
  // A second route to the same coal: the plant's output divided by its net efficiency is the fuel
  // it burns, so the mine's extraction and the plant's need have to agree.
  auto& coalPlant = dynamic_cast<TUmwandlung&>(Process("Steinkohle-Kraftwerk"));
  EXPECT_NEAR(Shown(*window, seam, 1), coalPlant.GetUmsatz(1) / coalPlant.GetNetEta(), 1e-9);
  window->ScaleButton(false).click();
  EXPECT_EQ(window->Model().columnCount(), 5);
}

TEST_F(CumulativeDemandWindowOnBundledProject, ScopesOfAFilteredView) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  // Without a filter only the total exists.
  EXPECT_EQ(window->Scope(), TScope::sc_Total);
  EXPECT_FALSE(window->ScopeButton(TScope::sc_Local).isEnabled());

  ASSERT_TRUE(SplitScopes());
  // Showing the window again makes it take up the split. It must be the same window, which now
  // starts in the local scope.
  ASSERT_EQ(WindowManager().Show(TWindowKind::KEAResult), window);
  EXPECT_TRUE(window->ScopeButton(TScope::sc_Local).isEnabled());
  EXPECT_EQ(window->Scope(), TScope::sc_Local);
  window->SetRessourceType(TRessourceType::rtKEA);
  const double local = Shown(*window, 1, 3);
  window->SetScope(TScope::sc_Total);
  const double total = Shown(*window, 1, 3);
  // The mix burns Norwegian gas: some of its demand lies outside.
  EXPECT_LT(local, total);
  // The part outside the filter has no column to read, so it comes from CumulativeSum. Local and
  // outside together must make up the total.
  EXPECT_NEAR(local + CumulativeSum(TRessourceType::rtKEA, TScope::sc_Global, 3), total, 1e-9 * total);
  for (TScope scope : kScopes) {
    window->SetScope(scope);
    EXPECT_EQ(window->Scope(), scope);
  }
}

TEST_F(CumulativeDemandWindowOnBundledProject, ExplanationsOfTheSumAKindAndAResource) {
  TScenario* scenario = Compute("Strombereitstellung");
  ASSERT_NE(scenario, nullptr);
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  window->SetRessourceType(TRessourceType::rtKEA);
  const auto before = ChildWindows().size();
  // Heading row and option column explain nothing.
  window->Explain(0, 1);
  // Explain takes the column first, then the row.
  window->Explain(1, 0);
  EXPECT_EQ(ChildWindows().size(), before);

  window->Explain(1, 1);
  TFormHtmlViewer* sum = LastReport();
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->windowTitle().toStdString(), "Detailanzeige Ressourcenbilanz " + scenario->GetOptionName(1) + ", Summe");
  // The name is cut before its umlaut, so the check does not depend on how the report encodes that
  // letter.
  EXPECT_NE(sum->Text().find("Steinkohle-Lagerst"), std::string::npos) << sum->Text();
  EXPECT_NE(sum->Text().find("<B>Summe</B>"), std::string::npos);

  window->Explain(2, 1);
  TFormHtmlViewer* kind = LastReport();
  // A different pointer shows that a report of its own was opened, not that the earlier one is
  // being read again.
  ASSERT_NE(kind, sum);
  EXPECT_NE(kind->Text().find("<B>nichterneuerbar</B>"), std::string::npos) << kind->Text();

  window->SetDetailed(true);
  // Looked up only after the switch to detail, since the summarised columns stand for kinds and
  // not for single resources.
  const int seam = ResourceColumn(*window, "Steinkohle-Lagerstätte");
  ASSERT_GT(seam, 0);
  window->Explain(seam, 1);
  TFormHtmlViewer* resource = LastReport();
  ASSERT_NE(resource, kind);
  const std::string& text = resource->Text();
  // The working mine, not the idle Colombian one.
  EXPECT_NE(text.find("Steinkohle-Bergbau"), std::string::npos) << text;
  EXPECT_EQ(text.find("Kolumbien"), std::string::npos);
  for (const char* label : {"Achtung stofflich und energetisch genutzte Ressourcen", "Energetische Nutzung (KEV)",
                            "Energetische Nutzung (KEA)", "Stoffliche und energetische Nutzung", "Stoffliche Nutzung"})
    EXPECT_NE(text.find(label), std::string::npos) << label;
  // A division by zero in the report would show up as one of these words.
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
}

TEST_F(CumulativeDemandWindowOnBundledProject, AnotherScenarioComputedLeavesTheCellsEmptyUntilOpenedAgain) {
  TScenario* first = Compute("Strombereitstellung");
  ASSERT_NE(first, nullptr);
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  QAbstractItemModelTester tester(&window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_TRUE(window->ShowsValues());

  // The window stays bound to the first scenario while the results now belong to the second. It
  // therefore keeps the first one's option names but may show no values.
  TScenario* second = Compute("Grundstoffe und Endenergie");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(window->IsOutOfDate());
  EXPECT_FALSE(window->ShowsValues());
  EXPECT_EQ(window->BoundScenario(), first);
  for (int row = 1; row <= window->Model().rowCount(); ++row) {
    EXPECT_EQ(window->Model().headerData(row - 1, Qt::Vertical).toString().toStdString(), first->GetOptionName(row));
    // The display text is read here because Shown would turn an empty cell into 0.
    for (int col = 1; col < window->Model().columnCount(); ++col)
      EXPECT_TRUE(window->Model().index(row - 1, col).data().toString().isEmpty()) << col << ", " << row;
  }
  const auto before = ChildWindows().size();
  // The same cell would open a report while the results are current.
  window->Explain(1, 1);
  EXPECT_EQ(ChildWindows().size(), before);

  // Showing the window again binds the existing one to the scenario computed last.
  EXPECT_EQ(WindowManager().Show(TWindowKind::KEAResult), window);
  EXPECT_FALSE(window->IsOutOfDate());
  EXPECT_EQ(window->BoundScenario(), second);
  // No type was set in this test, so the window still shows its initial rtKEV. The expected sum is
  // converted to the displayed unit with the factor of UnitEnergy.
  for (int row = 1; row <= second->CountOptions(); ++row)
    EXPECT_NEAR(Shown(*window, 1, row), CumulativeSum(TRessourceType::rtKEV, window->Scope(), row) * UnitEnergy().w(),
                1e-12);
}

TEST_F(CumulativeDemandWindowOnBundledProject, TheScenarioListButtonsComputeAndOpenBothWindows) {
  auto* list = dynamic_cast<TFormScenarioList*>(WindowManager().ShowScenarios(kScenarioPageResults));
  ASSERT_NE(list, nullptr);
  Scenarios().SetActObject(dynamic_cast<TLirvoObject*>(Scenarios().GetLirvoObjectByName("Strombereitstellung")));
  // Lowers the state so that results left from before cannot satisfy the check; the click on the
  // button has to compute them.
  Q6().LowerCalcState(TCalcState::OutOfDate);
  list->ResultButton(TWindowKind::KEAResult)->click();
  EXPECT_EQ(Q6().CalcState(), TCalcState::ResultsComputed);
  auto* kea = dynamic_cast<TFormKEA*>(WindowManager().Window(TWindowKind::KEAResult));
  ASSERT_NE(kea, nullptr);
  EXPECT_TRUE(kea->ShowsValues());
  list->ResultButton(TWindowKind::FuelBalance)->click();
  auto* fuels = dynamic_cast<TFormFuelBalance*>(WindowManager().Window(TWindowKind::FuelBalance));
  ASSERT_NE(fuels, nullptr);
  EXPECT_FALSE(fuels->IsOutOfDate());
  // The first text is only read when the expectation fails, and then the list is not empty.
  EXPECT_TRUE(UI.Texts().empty()) << UI.Texts().front();
}

// Compares no numbers: it only needs the scenario to compute and the window to open, then takes
// one picture of each view.
TEST_F(CumulativeDemandWindowOnBundledProject, ScreenshotOfTheCumulativeDemand) {
  ASSERT_NE(Compute("Strombereitstellung"), nullptr);
  TFormKEA* window = Open();
  ASSERT_NE(window, nullptr);
  window->SetRessourceType(TRessourceType::rtKEA);
  Shoot(*window, "cumulative_demand.png");
  window->SetDetailed(true);
  Shoot(*window, "cumulative_demand_detailed.png");
}

}  // namespace
}  // namespace lirvo
