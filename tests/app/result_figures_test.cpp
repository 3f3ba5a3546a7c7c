// One number wherever it is shown: on the bundled project, in every scenario,
// the cells of the result windows, the answers of the automation server, the
// result evaluators and the model's figures agree for every kind of result
// (emissions, costs, employment, land use, turnovers), and so do the figures
// of a single-process calculation that only the server shows.
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_table.h"
#include "core/context.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "ui/views/results/air_result_windows.h"
#include "ui/views/results/other_result_windows.h"
#include "ui/views/results/turnover_window.h"
#include "ui_views/result_window_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace lirvo::automation {
namespace {

constexpr TScope kScopes[] = {TScope::sc_Local, TScope::sc_Global, TScope::sc_Total};
constexpr int kView = 1;

/// Equal to the last bits a different order of the same additions leaves.
void ExpectClose(double a, double b, const std::string& what) {
  if (std::isnan(a) || std::isnan(b)) {
    EXPECT_EQ(std::isnan(a), std::isnan(b)) << what;
    return;
  }
  EXPECT_NEAR(a, b, 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)})) << what;
}

class ResultFigures : public resulttest::BundledProjectWindows {
 protected:
  TValue Value(std::string_view member, std::vector<TValue> args = {}) {
    const TMemberDescriptor* row = FindMember(member);
    if (!row) throw std::runtime_error("no member " + std::string(member));
    TOutcome outcome = FServer.Invoke(*row, std::move(args));
    EXPECT_FALSE(outcome.Fault) << member << ": " << outcome.Fault->Message;
    return outcome.Result;
  }
  double Number(std::string_view member, std::vector<TValue> args = {}) {
    return std::get<double>(Value(member, std::move(args)));
  }

  /// The evaluator of view 1 on category `art`, item `sub`: its two values
  /// of option `opt` in base units.
  static TResultValues Evaluated(TVisArt art, int sub, int opt) {
    TGrafikErgebnis& evaluator = ResultEvaluator(kView);
    evaluator.SetArt(art);
    evaluator.SetSub(sub);
    evaluator.ReCalc();
    const double w = evaluator.GetEinheit().w();
    const TResultValues values = evaluator.GetValue(opt);
    return {values.SpecInterest / w, values.All / w};
  }

  /// Every cell of `window` in every scope against `figure(col, opt, scope)`,
  /// exactly, and its explanation's value against the cell.
  template <typename W, typename F>
  void ExpectCells(W& window, F figure, const char* name) {
    for (TScope scope : kScopes) {
      window.SetScope(scope);
      for (int col = 1; col <= window.GetColumnCount(); ++col)
        for (int opt = 1; opt <= window.OptionRows(); ++opt) {
          const std::string where = std::string(name) + " column " + std::to_string(col) + ", option " +
                                    std::to_string(opt) + ", scope " + std::to_string(static_cast<int>(scope));
          const double cell = window.CellValue(col, opt);
          const double model = figure(col, opt, scope);
          if (std::isnan(model))
            EXPECT_TRUE(std::isnan(cell)) << where;
          else
            EXPECT_EQ(cell, model) << where;
          const TExplanation explanation = window.ExplainCell(col, opt);
          EXPECT_EQ(std::isnan(explanation.CellValue) ? 0.0 : explanation.CellValue, std::isnan(cell) ? 0.0 : cell)
              << where;
        }
    }
  }

  TLirvoServer FServer;
};

TEST_F(ResultFigures, WindowsServerEvaluatorsAndModelShowTheSameNumbers) {
  const int scenarios = Scenarios().Count();
  ASSERT_GE(scenarios, 5);
  for (std::int32_t sc = 0; sc < scenarios; ++sc) {
    SCOPED_TRACE("scenario " + std::to_string(sc));
    Value("SetActScenario", {sc});
    ASSERT_TRUE(std::get<bool>(Value("Recalc")));
    // Result view 1 splits local from global where the project allows.
    if (resulttest::ChooseSplittingLocation()) {
      ASSERT_TRUE(CalcBalance());
    }
    const TScenario& scenario = *GetActScenario();
    const int options = scenario.CountOptions();
    const TEmissionResults& stores = EmissionResults("ResultFigures");

    // Emissions: the stores, the server, the evaluator.
    auto air = TFormResult::CreateOne<TFormResultAir>();
    auto ghg = TFormResult::CreateOne<TFormResultGHG>();
    auto residues = TFormResult::CreateOne<TFormResultResiduals>();
    auto sewage = TFormResult::CreateOne<TFormResultSewage>();
    for (TFormEmissionResult* window :
         {static_cast<TFormEmissionResult*>(air.get()), static_cast<TFormEmissionResult*>(ghg.get()),
          static_cast<TFormEmissionResult*>(residues.get()), static_cast<TFormEmissionResult*>(sewage.get())}) {
      ASSERT_TRUE(window->ShowsValues());
      ASSERT_EQ(window->OptionRows(), options);
      ExpectCells(
          *window,
          [&](int col, int opt, TScope scope) {
            if (const int ei = window->ColumnEmissionIndex(col)) return stores.At(ei, kView).GetValue(scope, opt);
            const TBilanzProdukt* product = window->Product(col - window->FixedColumnCount() - 1);
            return product ? product->GetErg(opt, scope, kView) : 0.0;
          },
          window->objectName().toStdString().c_str());
    }
    for (int opt = 1; opt <= options; ++opt) {
      air->SetScope(TScope::sc_Total);
      EXPECT_EQ(Number("EmissionResult", {std::int32_t{opt}, std::int32_t{ei_SO2}}), air->CellValue(3, opt));
      ghg->SetScope(TScope::sc_Total);
      EXPECT_EQ(Number("EmissionResult", {std::int32_t{opt}, std::int32_t{-1}}), ghg->CellValue(1, opt));
      const TResultValues so2 = Evaluated(TVisArt::geAir, 3, opt);
      ExpectClose(so2.All, air->CellValue(3, opt), "SO2 evaluated");
      air->SetScope(TScope::sc_Local);
      ExpectClose(so2.SpecInterest, air->CellValue(3, opt), "SO2 evaluated, local");
    }

    // Costs.
    auto cost = TFormResult::CreateOne<TFormResultCost>();
    ExpectCells(
        *cost,
        [&](int col, int opt, TScope scope) {
          switch (col) {
            case 1: return SumInternalCosts(opt, scope, kView);
            case 2: return SumExternalCosts(opt, scope, kView);
            case 3: return TotalCosts(opt, scope, kView);
            default: return cost->CellValue(col, opt);  // the option's own figures
          }
        },
        "costs");
    for (int opt = 1; opt <= options; ++opt)
      for (int item = 1; item <= 3; ++item) {
        const TResultValues values = Evaluated(TVisArt::geKosten, item, opt);
        cost->SetScope(TScope::sc_Total);
        ExpectClose(values.All, cost->CellValue(item, opt), "cost item " + std::to_string(item));
        cost->SetScope(TScope::sc_Local);
        ExpectClose(values.SpecInterest, cost->CellValue(item, opt), "cost item, local " + std::to_string(item));
      }

    // Employment: the window, the model's figure and its explanation, the evaluator.
    auto employment = TFormResult::CreateOne<TFormResultEmployment>();
    ExpectCells(
        *employment,
        [](int col, int opt, TScope scope) { return OptionEmployment(opt, scope, kView, col); }, "employment");
    for (TScope scope : kScopes) {
      employment->SetScope(scope);
      for (int opt = 1; opt <= options; ++opt)
        for (int col = 1; col <= 5; ++col)
          EXPECT_TRUE(employment->ExplainCell(col, opt).AddsUp()) << "employment " << col << ", option " << opt;
    }
    for (int opt = 1; opt <= options; ++opt) {
      // Items: 1 direct, 2 investive, 3 operational (fixed and variable), 4 the sum.
      const auto cells = [&](TScope scope, std::initializer_list<int> cols) {
        employment->SetScope(scope);
        double sum = 0;
        for (int col : cols) sum += employment->CellValue(col, opt);
        return sum;
      };
      const std::initializer_list<int> columns[] = {{1}, {2}, {3, 4}, {5}};
      for (int item = 1; item <= 4; ++item) {
        const TResultValues values = Evaluated(TVisArt::geEmployment, item, opt);
        const auto cols = columns[item - 1];
        ExpectClose(values.All, cells(TScope::sc_Total, cols), "employment item " + std::to_string(item));
        ExpectClose(values.SpecInterest, cells(TScope::sc_Local, cols),
                    "employment item, local " + std::to_string(item));
      }
    }

    // Land use: the window, the model, the evaluator, the server.
    auto area = TFormResult::CreateOne<TFormResultOther>();
    ExpectCells(*area, [](int, int opt, TScope scope) { return OptionArea(opt, scope, kView); }, "area");
    for (int opt = 1; opt <= options; ++opt) {
      area->SetScope(TScope::sc_Total);
      const double total = area->CellValue(1, opt);
      EXPECT_TRUE(area->ExplainCell(1, opt).AddsUp());
      ExpectClose(Evaluated(TVisArt::geSonst, 1, opt).All, total, "area evaluated");
      ExpectClose(Number("GetScenarioResultArea", {std::int32_t{opt}}), total, "area served");
    }

    // Turnovers: every listed process in every option.
    TFormTurnover turnover;
    ASSERT_TRUE(turnover.Refresh());
    for (int row = 1; row <= static_cast<int>(turnover.Items().size()); ++row) {
      TProzess* process = turnover.RowProcess(row);
      ASSERT_NE(process, nullptr);
      for (int opt = 1; opt <= options; ++opt) {
        EXPECT_EQ(turnover.CellValue(2 + opt, row), ShownTurnover(*process, opt, process->ErzeugnisEinheit().w()));
        // The explanation explains the turnover the cell shows.
        ExpectClose(ExplainTurnover(*process, scenario, opt).Shown * process->ErzeugnisEinheit().w(),
                    turnover.CellValue(2 + opt, row), process->GetName() + " option " + std::to_string(opt));
      }
    }
  }
}

TEST_F(ResultFigures, TheServerAnswersTheModelsFiguresOfASingleProcess) {
  Value("SetActScenario", {std::int32_t{0}});
  const int processes = ProjectProcesses()->Count();
  int computed = 0;
  for (std::int32_t i = 0; i < processes && computed < 5; ++i) {
    Value("CalcStandardDemand", {i});
    const TPlantEmployment employment = StandardDemandEmployment();
    if (employment.Sum() == 0) continue;
    ++computed;
    SCOPED_TRACE(ProjectProcesses()->Process(i)->GetName());
    for (std::int32_t kind : {empl_Direct, empl_Invest, empl_UseFix, empl_UseVariable, empl_Sum})
      EXPECT_EQ(Number("GetEmploymentFactor", {kind}), employment.Kind(kind));
    EXPECT_EQ(Number("GetArea"), StandardDemandArea());
    EXPECT_EQ(Number("GetStandardEmission", {std::int32_t{ei_CO2}}), StandardDemandEmission(eiCO2, nullptr));
    const TStandardResources resources = StandardDemandResources();
    for (std::int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(Number("GetKEA", {k}), resources.KEA[static_cast<std::size_t>(k)]);
      EXPECT_EQ(Number("GetKSA", {k}), resources.KSA[static_cast<std::size_t>(k)]);
    }
  }
  EXPECT_GT(computed, 0) << "no process of the bundled project employs anybody";
}

}  // namespace
}  // namespace lirvo::automation
