// Tests of the result arrays: completeness of a balance entry, the stores of
// a context, and the tables that explain a cost result.
#include "project/result_arrays.h"

#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "result_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lirvo::resulttest {
namespace {

using enum TScope;
using enum TCompleteness;

// Checks balance entries, the per-context result stores and the HTML cost tables by booking known
// amounts and comparing sums, completeness marks and table text. The entry tests work on a local
// array, while the store tests switch between nested contexts. The table tests share a fixture
// that sets factors, turnovers and costs on two plants and then books option 1, so its small
// numbers determine every sum expected later. Option 2 stays unbooked and serves as the case
// without costs.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs each step list on one array, so marks and sums build on the steps before. A 0 lifts the
// mark to cpZero, another number to cpFull, and a NaN to cpPart, which later values no longer
// change. The NaN itself stays out of the sums: NaN and then 4 locally gives 4, still marked
// cpPart.
TEST(SchadArray, CompletenessTransitions) {
  struct TStep {
    TScope Scope;
    double Value;
    TCompleteness Mark;
    double Local, Global;
    // Set for bookings to sc_Total, which must throw. Local and Global then repeat the sums
    // reached so far.
    bool Refused = false;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  };
  const TCase cases[] = {
      {"none, zero, full",
       {{sc_Local, 0, cpZero, 0, 0}, {sc_Global, 0, cpZero, 0, 0}, {sc_Global, 2.5, cpFull, 0, 2.5},
        {sc_Local, 0, cpFull, 0, 2.5}, {sc_Local, -1, cpFull, -1, 2.5}}},
      {"a negative value is full", {{sc_Local, -3, cpFull, -3, 0}}},
      {"NaN is sticky",
       {{sc_Local, kNaN, cpPart, 0, 0}, {sc_Local, 4, cpPart, 4, 0}, {sc_Global, 0, cpPart, 4, 0},
        {sc_Global, 1, cpPart, 4, 1}}},
      {"NaN after values", {{sc_Global, 1, cpFull, 0, 1}, {sc_Local, kNaN, cpPart, 0, 1}}},
      {"total refused after the mark",
       {{sc_Total, 0, cpZero, 0, 0, true}, {sc_Total, 7, cpFull, 0, 0, true}, {sc_Local, 1, cpFull, 1, 0},
        {sc_Total, kNaN, cpPart, 1, 0, true}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSchadArray a;
    EXPECT_EQ(a.GetCompleteness(3), cpNone);
    for (const TStep& step : c.Steps) {
      if (step.Refused) {
        // Caught by hand because the message is compared too. ADD_FAILURE does not leave the test,
        // so the checks below run either way.
        try {
          a.AddValue(step.Scope, 3, step.Value);
          ADD_FAILURE() << "total booked";
        } catch (const EAbort& e) {
          EXPECT_STREQ(e.what(), "TSchadArray.AddValue.Total");
        }
      } else {
        a.AddValue(step.Scope, 3, step.Value);
      }
      // Also holds after a refused step: the mark changes before the exception, the sums do not.
      // Booking 7 to sc_Total leaves cpFull with both sums at 0.
      EXPECT_EQ(a.GetCompleteness(3), step.Mark);
      EXPECT_EQ(a.GetValue(sc_Local, 3), step.Local);
      EXPECT_EQ(a.GetValue(sc_Global, 3), step.Global);
      EXPECT_EQ(a.GetValue(sc_Total, 3), step.Local + step.Global);
    }
    // The other options are untouched; Clear resets everything.
    EXPECT_EQ(a.GetCompleteness(2), cpNone);
    EXPECT_EQ(a.GetValue(sc_Total, 4), 0.0);
    a.Clear();
    EXPECT_EQ(a.GetCompleteness(3), cpNone);
    EXPECT_EQ(a.GetValue(sc_Total, 3), 0.0);
  }
}

// Books at both ends of the valid range, 0 and 20, then tries the first index past it, a negative
// one and 65535, the 16-bit pattern of -1.
TEST(SchadArray, OptionsOutsideZeroToTwentyAreRefusedOnReadingAndWriting) {
  TSchadArray a;
  a.AddValue(sc_Local, 0, 1);
  a.AddValue(sc_Global, 20, 2);
  EXPECT_EQ(a.GetValue(sc_Local, 0), 1.0);
  EXPECT_EQ(a.GetValue(sc_Total, 20), 2.0);
  for (int opt : {21, -1, 65535}) {
    EXPECT_THROW(a.AddValue(sc_Local, opt, 1), ERangeError) << opt;
    EXPECT_THROW(a.GetValue(sc_Local, opt), ERangeError) << opt;
    EXPECT_THROW(a.GetCompleteness(opt), ERangeError) << opt;
  }
  // An unknown scope with a valid option is not a range error: reading gives 0, writing aborts,
  // and the 2 booked before remains.
  EXPECT_EQ(a.GetValue(static_cast<TScope>(7), 20), 0.0);
  EXPECT_THROW(a.AddValue(static_cast<TScope>(7), 20, 1), EAbort);
  EXPECT_EQ(a.GetValue(sc_Total, 20), 2.0);
}

// Stores belong to the current context, so the addresses and the value booked in the outer context
// must survive an inner one that creates its own.
TEST(ResultStores, EachContextCreatesItsOwnStores) {
  TCumulativeResults store;
  // Needs no context: the store checks its own indices. Kind 3 is refused, as are 0 and 3 as the
  // second index; 2 is used below.
  EXPECT_THROW(store.At(static_cast<TRessourceKind>(3), 1), ERangeError);
  EXPECT_THROW(store.At(TRessourceKind::trk_fos, 0), ERangeError);
  EXPECT_THROW(store.At(TRessourceKind::trk_fos, 3), ERangeError);

  TScopedContext context;
  EXPECT_THROW(EmissionResults("test"), EQ6InternalError);
  EXPECT_THROW(ResourceResults("test"), EQ6InternalError);
  CreateResultArrays();
  TEmissionResults& emissions = EmissionResults("test");
  EXPECT_EQ(&ResultStores("test").Emissions, &emissions);
  EXPECT_EQ(&ResultStores("test").Resources, &ResourceResults("test"));
  ResourceResults("test").KSA.At(TRessourceKind::trk_sec, 2).AddValue(sc_Global, 20, 1);
  CreateResultArrays();  // a second call keeps the stores
  EXPECT_EQ(&EmissionResults("test"), &emissions);
  EXPECT_EQ(ResourceResults("test").KSA.At(TRessourceKind::trk_sec, 2).GetValue(sc_Total, 20), 1.0);
  {
    TScopedContext other;  // starts without stores and makes its own
    EXPECT_THROW(EmissionResults("test"), EQ6InternalError);
    CreateResultArrays();
    EXPECT_NE(&EmissionResults("test"), &emissions);
    EXPECT_EQ(ResourceResults("test").KSA.At(TRessourceKind::trk_sec, 2).GetCompleteness(20), cpNone);
  }
  // The inner context has ended with its scope, so the accessors reach the outer stores again, the
  // booked 1 included.
  EXPECT_EQ(&EmissionResults("test"), &emissions);
  EXPECT_EQ(ResourceResults("test").KSA.At(TRessourceKind::trk_sec, 2).GetValue(sc_Total, 20), 1.0);
  // Clear empties the entries but keeps the stores; only freeing them makes the accessors throw
  // again.
  ResourceResults("test").Clear();
  EXPECT_EQ(ResourceResults("test").KSA.At(TRessourceKind::trk_sec, 2).GetCompleteness(20), cpNone);
  FreeResultArrays();
  EXPECT_THROW(EmissionResults("test"), EQ6InternalError);
  // Freeing again with nothing left must be harmless.
  FreeResultArrays();
}

// ---- Cost tables ----------------------------------------------------------------------

/// The table of one writer call as text.
template <typename F>
std::string Table(F write) {
  TQ6HtmlMemoryWriter writer;
  write(writer);
  return writer.GetText();
}

/// A plant in Germany and one in France with costs and emissions in option 1.
struct TCostFixture {
  // The members are references to objects obtained from `env`, so `env` must outlive the fixture.
  explicit TCostFixture(TResultEnv& env)
      : Smoke(env.AddProduct<TAirEmission>("Smoke")),
        Berlin(env.Add("Berlin", *env.Germany, 40)),
        Lyon(env.Add("Lyon", *env.France, 40)) {
    Smoke.SetExtKosten(0.3);
    Berlin.SetEF(eiSO2, 2);
    Berlin.SetEFAir(&Smoke, 0.5);
    Lyon.SetEF(eiSO2, 1);
    // Amounts are factor times turnover: Berlin emits 2 × 10 = 20 SO2 and 0.5 × 10 = 5 smoke, Lyon
    // 1 × 4 = 4 SO2.
    TResultEnv::SetTurnover(Berlin, 1, 10);
    TResultEnv::SetTurnover(Lyon, 1, 4);
    Berlin.AddCost(1, TKindOfCost::c_Annuity, 5);
    Berlin.AddCost(1, TKindOfCost::c_Fuel, 1);
    Lyon.AddCost(1, TKindOfCost::c_Fuel, 7);
    auto set = std::make_unique<TExternalities>();
    set->FinishCreation();
    set->SetFixFactor(eiSO2, 2.5);
    env.Ext.AddObject(std::move(set));
    // Makes Berlin the local part of view 1 and leaves Lyon outside it; sc_Total still covers
    // both.
    env.Evaluator(1).SetLocation(env.Germany);
    // Comes last, once factors, turnovers and costs are in place. Only option 1 is booked.
    env.Book(1);
  }

  TAirEmission& Smoke;
  TBookingProcess& Berlin;
  TBookingProcess& Lyon;
};

TEST(CostTables, RowsOfTheOptionsCostsAndTheirSum) {
  TResultEnv env;
  TCostFixture n(env);
  // Fixes the currency before its name is read, so the expected cell and the tables agree.
  UnitCurrency().SetInitialChoice(1);
  const std::string currency = "<td>" + EncodeHtmlChars(UnitCurrency().Name()) + "</td>";

  const std::string external = Table([](auto& w) { WriteExternalCostTable(w, 1, sc_Local, 1); });
  // The smoke 5 × 0.3, then SO2 20 × 2.5; Lyon lies outside.
  const auto smoke = external.find("Smoke");
  const auto so2 = external.find(GetEmissionName(eiSO2));
  const auto sum = external.find("Summe");
  ASSERT_NE(smoke, std::string::npos) << external;
  ASSERT_NE(so2, std::string::npos) << external;
  ASSERT_NE(sum, std::string::npos) << external;
  EXPECT_LT(smoke, so2);
  EXPECT_LT(so2, sum);
  // Searches from the sum label on, so a figure in an earlier row cannot match: 5 × 0.3 + 20 × 2.5
  // = 51.5.
  EXPECT_NE(external.find("51.5", sum), std::string::npos) << external;
  std::size_t currencies = 0;
  for (auto at = external.find(currency); at != std::string::npos; at = external.find(currency, at + 1)) ++currencies;
  // One currency cell per row: smoke, SO2 and the sum. A row for an emission without cost would
  // raise the count.
  EXPECT_EQ(currencies, 3u) << external;
  EXPECT_EQ(external.find(GetEmissionName(eiNOx)), std::string::npos);  // no cost, no row

  const std::string internal = Table([](auto& w) { WriteInternalCostTable(w, 1, sc_Total, 2); });
  EXPECT_NE(internal.find("Berlin"), std::string::npos);
  EXPECT_NE(internal.find(CostName(TKindOfCost::c_Annuity)), std::string::npos);
  EXPECT_NE(internal.find(CostName(TKindOfCost::c_Fuel)), std::string::npos);
  EXPECT_EQ(internal.find(CostName(TKindOfCost::c_Fixed)), std::string::npos);
  // The sum covers both plants: 5 + 1 + 7 = 13. Without a sum label the inner search yields npos
  // and the outer one finds nothing, so the check fails.
  EXPECT_NE(internal.find("13", internal.find("Summe")), std::string::npos) << internal;

  const std::string fuel = Table([](auto& w) { WriteFuelCostTable(w, 1, sc_Total, 1); });
  EXPECT_LT(fuel.find("Berlin"), fuel.find("Lyon"));
  // Fuel costs only, 1 + 7 = 8; Berlin's annuity of 5 stays out.
  EXPECT_NE(fuel.find("8", fuel.find("Summe")), std::string::npos) << fuel;
}

TEST(CostTables, AnOptionWithoutCostsHasTheSumRowOnly) {
  TResultEnv env;
  TCostFixture n(env);
  const auto rows = [](const std::string& html) {
    std::size_t count = 0;
    for (auto at = html.find("<tr"); at != std::string::npos; at = html.find("<tr", at + 1)) ++count;
    return count;
  };
  const std::string external = Table([](auto& w) { WriteExternalCostTable(w, 2, sc_Total, 1); });
  const std::string internal = Table([](auto& w) { WriteInternalCostTable(w, 2, sc_Total, 1); });
  const std::string fuel = Table([](auto& w) { WriteFuelCostTable(w, 2, sc_Total, 1); });
  EXPECT_EQ(rows(external), 2u) << external;  // the empty first row and the sum
  EXPECT_EQ(rows(internal), 1u) << internal;
  EXPECT_EQ(rows(fuel), 1u) << fuel;
  EXPECT_NE(external.find("Summe"), std::string::npos);
}

// The plain sum passes the failure on to its caller, whereas the table writer turns it into a row
// and carries on to the sum.
TEST(CostTables, AFailingDamageCostBecomesARowWithTheMessage) {
  TResultEnv env;
  TCostFixture n(env);
  // A set of the wrong kind among the externalities: every lookup fails.
  env.Ext.Clear();
  auto wrong = std::make_unique<TCostFactor>();
  wrong->FinishCreation();
  wrong->SetDomName("Wrong");
  env.Ext.AddObject(std::move(wrong));
  EXPECT_ANY_THROW(SumExternalCosts(1, sc_Total, 1));
  const std::string external = Table([](auto& w) { WriteExternalCostTable(w, 1, sc_Total, 1); });
  EXPECT_NE(external.find("Wrong"), std::string::npos) << external;
  // The smoke's price is set on the product itself, so it does not depend on the failing set.
  EXPECT_NE(external.find("Smoke"), std::string::npos);  // the products are still priced
  EXPECT_NE(external.find("Summe"), std::string::npos);
}

}  // namespace
}  // namespace lirvo::resulttest
