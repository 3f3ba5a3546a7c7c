// Tests of the result evaluators: items and their stores and units, values
// inside and outside the filter, costs, resource use, employment and its
// per-process factors, display units, filter changes and the processes' scope.
#include "project/result_evaluator.h"

#include "core/errors.h"
#include "core/units.h"
#include "project/generic_scenario.h"
#include "project/scenario_collection.h"
#include "result_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace lirvo::resulttest {
namespace {

using enum TVisArt;
using enum TResultStore;

// ---- Items ------------------------------------------------------------------------------

TEST(ResultEvaluator, ItemsReadTheirStoreIndexAndUnit) {
  TResultEnv env;
  // Names the expected unit of a row, because the unit accessors return references to shared
  // objects and the table should not have to hold those references itself.
  enum class U { Mass, Area, Currency, Specific, Employment, Energy };
  struct TRow {
    TVisArt Art;
    int Sub;
    TResultSource Source;
    U Unit;
  };
  // The rows sit at the edges of each category, where the index arithmetic changes. Air items 3 to
  // 11 read emission Sub - 2, so 3 gives 1 and 11 gives 9, and item 12 starts again at product 0.
  // GHG items from 2 on are shifted by +10 (24 gives 34), resources by +34 (5 gives 39) and sewage
  // by +39 (6 gives 45). Every category with products continues at product 0 directly after its
  // last emission.
  const TRow rows[] = {
      {geAir, 0, {Emission, 0}, U::Mass},       {geAir, 1, {Emission, -2}, U::Mass},
      {geAir, 2, {Emission, -3}, U::Mass},      {geAir, 3, {Emission, 1}, U::Mass},
      {geAir, 11, {Emission, 9}, U::Mass},      {geAir, 12, {Product, 0}, U::Mass},
      {geAir, 13, {Product, 1}, U::Mass},       {geGHG, 0, {Invalid, 0}, U::Mass},
      {geGHG, 1, {Emission, -1}, U::Mass},      {geGHG, 2, {Emission, 12}, U::Mass},
      {geGHG, 24, {Emission, 34}, U::Mass},     {geGHG, 25, {Product, 0}, U::Mass},
      {geRes, 0, {Emission, 0}, U::Mass},       {geRes, 1, {Emission, 35}, U::Mass},
      {geRes, 5, {Emission, 39}, U::Mass},      {geRes, 6, {Product, 0}, U::Mass},
      {geSew, 1, {Emission, 40}, U::Mass},      {geSew, 6, {Emission, 45}, U::Mass},
      {geSew, 7, {Product, 0}, U::Mass},        {geSonst, 0, {Invalid, 0}, U::Area},
      {geSonst, 1, {Area, 0}, U::Area},         {geSonst, 2, {Invalid, 0}, U::Area},
      {geKosten, 0, {Invalid, 0}, U::Currency}, {geKosten, 1, {InternalCosts, 0}, U::Currency},
      {geKosten, 2, {ExternalCosts, 0}, U::Currency}, {geKosten, 3, {TotalCosts, 0}, U::Currency},
      {geKosten, 4, {InvestCosts, 0}, U::Currency}, {geKosten, 5, {SpecificCosts, 0}, U::Specific},
      {geKosten, 6, {Invalid, 0}, U::Currency}, {geEmployment, 0, {None, 0}, U::Employment},
      {geEmployment, 1, {Employment, 1}, U::Employment}, {geEmployment, 4, {Employment, 4}, U::Employment},
      {geEmployment, 5, {None, 0}, U::Employment}, {geRessourceUse, 0, {None, 0}, U::Mass},
      {geRessourceUse, 1, {KEA, 0}, U::Energy}, {geRessourceUse, 2, {KEV, 0}, U::Energy},
      {geRessourceUse, 3, {KSA, 0}, U::Mass},   {geRessourceUse, 4, {None, 0}, U::Mass},
      {geKeine, 1, {Factors, 0}, U::Mass},
  };
  // One evaluator serves all rows, so each row sets both category and item and depends on nothing
  // a previous row left behind.
  TGrafikErgebnis& e = env.Evaluator(1);
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.Art)) + "/" + std::to_string(row.Sub));
    e.SetArt(row.Art);
    e.SetSub(row.Sub);
    EXPECT_EQ(e.Source(), row.Source);
    const TSimpleUnit& unit = e.GetEinheit();
    switch (row.Unit) {
      case U::Mass:
        // The addresses are compared, not the contents: the item must hand out the shared unit
        // object itself, so that a change of the display unit also reaches the results.
        EXPECT_EQ(&unit, &UnitMass());
        break;
      case U::Area:
        EXPECT_EQ(&unit, &UnitArea());
        break;
      case U::Currency:
        EXPECT_EQ(&unit, &UnitCurrency());
        break;
      case U::Employment:
        EXPECT_EQ(&unit, &UnitEmployment());
        break;
      case U::Energy:
        EXPECT_EQ(&unit, &UnitEnergy());
        break;
      case U::Specific:
        // The unit of specific cost is a quotient of two others and has no shared object to
        // compare with, so its name and its scale are checked instead.
        EXPECT_EQ(unit.Name(), DivUnitName(UnitCurrency(), UnitEnergyForCosts()));
        EXPECT_DOUBLE_EQ(unit.w(), UnitCurrency().w() / UnitEnergyForCosts().w());
        break;
    }
    // A source of None is a permitted item that reads as zero. This differs from Invalid, for
    // which the next test expects GetValue to throw.
    if (row.Source.Store == None) {
      EXPECT_EQ(e.GetValue(1).All, 0.0);
    }
  }
}

// Separates the points at which a wrong item is refused: a negative index already fails in SetSub,
// while an index the category lacks is accepted there and fails only when a value, a name or a
// factor is asked for.
TEST(ResultEvaluator, ItemsACategoryDoesNotHaveAreRefused) {
  TResultEnv env;
  TGrafikErgebnis& e = env.Evaluator(1);
  struct TRow {
    TVisArt Art;
    int Sub;
    const char* Error;
  };
  const TRow rows[] = {
      {geGHG, 0, "TGrafikErgebnis.GetValue (GHG)"},
      {geSonst, 2, "TGrafikErgebnis.GetValue (Other"},
      {geKosten, 6, "TGrafikErgebnis.GetValue (Cost)"},
  };
  for (const TRow& row : rows) {
    e.SetArt(row.Art);
    e.SetSub(row.Sub);
    // The exception is caught by hand because the message has to name the category; EXPECT_THROW
    // would check the type alone. ADD_FAILURE covers the case that GetValue returns normally.
    try {
      e.GetValue(1);
      ADD_FAILURE() << row.Error;
    } catch (const EQ6InternalError& error) {
      EXPECT_NE(std::string(error.what()).find(row.Error), std::string::npos) << error.what();
    }
  }
  e.SetArt(geKeine);
  EXPECT_THROW(e.ReCalc(), EAbort);
  EXPECT_THROW(e.GetErgebnisName(), EQ6InternalError);
  EXPECT_EQ(e.GetValue(1).All, 0.0);  // no process with turnover asks for a factor
  // With a turnover in option 1 the evaluator has to ask this process for its factor, which the
  // category geKeine cannot supply, so the call that has just answered zero now throws.
  TBookingProcess& plant = env.Add("Plant", *env.Germany, 40);
  TResultEnv::SetTurnover(plant, 1, 2);
  EXPECT_THROW(e.GetValue(1), EQ6InternalError);
  EXPECT_THROW(e.SetSub(-1), ERangeError);
}

// ---- A fixture of two plants in two countries -------------------------------------------

/// A plant in Germany (10 units in option 1) and one in France (4 units).
struct TTwoCountries {
  // The members are references to objects owned by the collections of `env`, so `env` must outlive
  // this object. They are initialised in the order of their declaration: smoke, Berlin, Lyon.
  explicit TTwoCountries(TResultEnv& env)
      : Smoke(env.AddProduct<TAirEmission>("Smoke")),
        Berlin(env.Add("Berlin", *env.Germany, 40)),
        Lyon(env.Add("Lyon", *env.France, 40)) {
    // External cost per unit of smoke. Berlin emits 0.5 × 10 = 5 units, which adds 1.5 to its
    // external cost.
    Smoke.SetExtKosten(0.3);
    Berlin.SetEF(eiSO2, 2);
    Berlin.SetEF(eiNOx, 1);
    Berlin.SetEFAir(&Smoke, 0.5);
    Lyon.SetEF(eiSO2, 1);
    TResultEnv::SetTurnover(Berlin, 1, 10);
    TResultEnv::SetTurnover(Lyon, 1, 4);
    using enum TKindOfCost;
    // The first four kinds add up to Berlin's internal cost of 11. The investment of 50 is large
    // enough to show at once if it slipped into that sum.
    Berlin.AddCost(1, c_Annuity, 5);
    Berlin.AddCost(1, c_Fixed, 3);
    Berlin.AddCost(1, c_Var, 2);
    Berlin.AddCost(1, c_Fuel, 1);
    Berlin.AddCost(1, c_Invest, 50);  // not an internal cost
    Lyon.AddCost(1, c_Annuity, 7);

    // Only SO2 and NOx get a factor here; the smoke brings its external cost along as a property
    // of the product.
    auto set = std::make_unique<TExternalities>();
    set->FinishCreation();
    set->SetFixFactor(eiSO2, 2.5);
    set->SetFixFactor(eiNOx, 2.0);
    env.Ext.AddObject(std::move(set));

    // The filter has to be set before booking, because the emissions are stored by scope: in view
    // 1 Berlin's go to the local part and Lyon's to the global part. With the two calls swapped,
    // all of them would be booked as local.
    env.Evaluator(1).SetLocation(env.Germany);
    env.Book(1);
  }

  TAirEmission& Smoke;
  TBookingProcess& Berlin;
  TBookingProcess& Lyon;
};

// The two views are independent: the location filter of evaluator 1 leaves view 2 alone, and the
// NACE filter of evaluator 2 is checked on view 2. A process that fails the filter is global, not
// left out.
TEST(ResultEvaluator, ProcessesTakeTheirScopeFromTheEvaluatorsFilters) {
  TResultEnv env;
  TTwoCountries n(env);
  EXPECT_EQ(n.Berlin.GetScope(1), TScope::sc_Local);
  EXPECT_EQ(n.Lyon.GetScope(1), TScope::sc_Global);
  EXPECT_EQ(n.Lyon.GetScope(2), TScope::sc_Local);  // view 2 filters nothing
  // Berlin has division 40, so a filter on 41 puts it outside and a filter on 40 takes it back in.
  // GetScope follows the filter at once, without a new booking.
  env.Evaluator(2).SetNaceCode(Division(41));
  EXPECT_EQ(n.Berlin.GetScope(2), TScope::sc_Global);
  env.Evaluator(2).SetNaceCode(Division(40));
  EXPECT_EQ(n.Berlin.GetScope(2), TScope::sc_Local);
}

// Checks the same costs at three levels: the plain sums, the evaluator's values in the display
// unit, and the factors per unit of turnover.
TEST(ResultEvaluator, LocalAndGlobalCostsAddUpToTheTotal) {
  TResultEnv env;
  TTwoCountries n(env);
  using enum TScope;
  struct TRow {
    int ge;
    double Local, Global;
  };
  // Internal: Berlin 5 + 3 + 2 + 1, Lyon 7. External: Berlin SO2 20 × 2.5 +
  // NOx 10 × 2 + smoke 5 × 0.3, Lyon SO2 4 × 2.5. View 2 has no filter.
  const TRow internal[] = {{1, 11, 7}, {2, 18, 0}};
  // Berlin's 50 + 20 + 1.5 gives 71.5 and Lyon adds 10. View 2 has no filter, so the whole 81.5 is
  // local and nothing remains for the global part.
  const TRow external[] = {{1, 71.5, 10}, {2, 81.5, 0}};
  // The sums are compared without any unit scale; only the values from GetValue further down are
  // multiplied by `w`.
  for (const TRow& row : internal) {
    EXPECT_DOUBLE_EQ(SumInternalCosts(1, sc_Local, row.ge), row.Local) << row.ge;
    EXPECT_DOUBLE_EQ(SumInternalCosts(1, sc_Global, row.ge), row.Global) << row.ge;
    EXPECT_DOUBLE_EQ(SumInternalCosts(1, sc_Total, row.ge), row.Local + row.Global) << row.ge;
  }
  for (const TRow& row : external) {
    EXPECT_DOUBLE_EQ(SumExternalCosts(1, sc_Local, row.ge), row.Local) << row.ge;
    EXPECT_DOUBLE_EQ(SumExternalCosts(1, sc_Global, row.ge), row.Global) << row.ge;
    EXPECT_DOUBLE_EQ(SumExternalCosts(1, sc_Total, row.ge), row.Local + row.Global) << row.ge;
  }

  TGrafikErgebnis& e = env.Evaluator(1);
  e.SetArt(geKosten);
  const double w = UnitCurrency().w();
  struct TItem {
    int Sub;
    double Specific, All;
  };
  // Item 3 is the sum of the first two: 11 + 71.5 = 82.5 inside the filter and 18 + 81.5 = 99.5
  // for all processes.
  for (const TItem& item : {TItem{1, 11, 18}, TItem{2, 71.5, 81.5}, TItem{3, 82.5, 99.5}}) {
    e.SetSub(item.Sub);
    const TResultValues v = e.GetValue(1);
    EXPECT_DOUBLE_EQ(v.SpecInterest, item.Specific * w) << item.Sub;
    EXPECT_DOUBLE_EQ(v.All, item.All * w) << item.Sub;
  }
  // Per unit of turnover: internal cost 11 / 10, investment 50 / 10.
  e.SetSub(1);
  // The last argument limits the factor to processes inside the filter. With true, Lyon answers 0
  // although it has costs; with false, it answers its own 7 / 4 = 1.75.
  EXPECT_DOUBLE_EQ(e.GetFaktor(n.Berlin, 1, true), 1.1);
  EXPECT_EQ(e.GetFaktor(n.Lyon, 1, true), 0.0);
  EXPECT_DOUBLE_EQ(e.GetFaktor(n.Lyon, 1, false), 7.0 / 4);
  // No turnover was set for option 0, and the factor is then zero instead of a division by zero.
  EXPECT_EQ(e.GetFaktor(n.Berlin, 0, false), 0.0);
  e.SetSub(4);
  EXPECT_DOUBLE_EQ(e.GetFaktor(n.Berlin, 1, false), 5.0);
  // SetSub accepts an item beyond the last cost item; asking for its factor is what aborts.
  e.SetSub(7);
  EXPECT_THROW(e.GetFaktor(n.Berlin, 1, false), EAbort);
}

TEST(ResultEvaluator, EmissionCategoriesWithoutFilterCountEveryProcessLocal) {
  TResultEnv env;
  TTwoCountries n(env);
  struct TRow {
    int ge;
    TVisArt Art;
    int Sub;
    double Specific, All;
  };
  // View 1 filters on Germany and view 2 on nothing, so the same item differs only in its specific
  // part: SO2 is 2 × 10 = 20 from Berlin plus 1 × 4 from Lyon. The last two rows show that an item
  // without a product or without bookings reads as zero.
  const TRow rows[] = {
      {2, geAir, 3, 24, 24},     // SO2 without filter
      {1, geAir, 3, 20, 24},     // SO2 of the plant in Germany
      {2, geAir, 12, 5, 5},      // the smoke, a product item, without filter
      {1, geAir, 12, 5, 5},      // only the German plant emits it
      {2, geAir, 4, 10, 10},     // NOx
      {2, geAir, 13, 0, 0},      // no second air-emission product
      {2, geSew, 1, 0, 0},
  };
  for (const TRow& row : rows) {
    TGrafikErgebnis& e = env.Evaluator(row.ge);
    e.SetArt(row.Art);
    e.SetSub(row.Sub);
    const TResultValues v = e.GetValue(1);
    EXPECT_DOUBLE_EQ(v.SpecInterest, row.Specific) << row.ge << "/" << row.Sub;
    EXPECT_DOUBLE_EQ(v.All, row.All) << row.ge << "/" << row.Sub;
  }
  // A new evaluator reads the SO2 equivalent of its own view.
  TGrafikErgebnis fresh(2);
  // Written straight into the store for view 2, under the global scope and in option 3, which
  // nothing else uses. All must include it even though no process booked it.
  env.Stores().Emissions.At(eiSO2Equ, 2).AddValue(TScope::sc_Global, 3, 1.25);
  EXPECT_EQ(fresh.Source(), (TResultSource{Emission, eiSO2Equ}));
  EXPECT_DOUBLE_EQ(fresh.GetValue(3).All, 1.25);

  // Factors: the process's emission factor, and for a product item its
  // factor of that product (a process without it contributes nothing).
  TGrafikErgebnis& e = env.Evaluator(1);
  e.SetArt(geAir);
  e.SetSub(12);
  EXPECT_DOUBLE_EQ(e.GetFaktor(n.Berlin, 1, false), 0.5);
  EXPECT_EQ(e.GetFaktor(n.Lyon, 1, false), 0.0);
  // Item 0 has a store index, as the item table shows, but no factor for a single process, so
  // GetFaktor throws instead of answering zero.
  e.SetSub(0);
  EXPECT_THROW(e.GetFaktor(n.Berlin, 1, false), EQ6InternalError);
}

// Values are converted when they are read, so a changed display unit takes effect without a new
// booking. Factors stay in the base unit: 2 per unit of turnover before and after.
TEST(ResultEvaluator, DisplayUnitScalesValuesNotFactors) {
  TResultEnv env;
  TTwoCountries n(env);
  TGrafikErgebnis& e = env.Evaluator(2);
  e.SetArt(geAir);
  e.SetSub(3);  // SO2
  EXPECT_DOUBLE_EQ(e.GetValue(1).All, 24);
  EXPECT_DOUBLE_EQ(e.GetFaktor(n.Berlin, 1, false), 2);
  // An assertion that ends the test, because the expectations below mean nothing if the unit did
  // not change. From here 24 kg reads as 0.024 t.
  ASSERT_TRUE(UnitMass().Change("t"));
  EXPECT_DOUBLE_EQ(e.GetValue(1).All, 0.024);
  EXPECT_DOUBLE_EQ(e.GetValue(1).SpecInterest, 0.024);
  EXPECT_DOUBLE_EQ(e.GetFaktor(n.Berlin, 1, false), 2);
}

// ---- Resource use -----------------------------------------------------------------------

TEST(ResultEvaluator, ResourceUseSplitsByKindWithoutFilterAndByLocationWithIt) {
  TResultEnv env;
  using enum TScope;
  using enum TRessourceKind;
  // The amounts go directly into the store, so no process or booking is involved. Evaluator 1
  // reads index 1, and the four KEA entries add up to 5 + 2 + 3 + 1 = 11 in option 2.
  TCumulativeResults& kea = env.Stores().Resources.KEA;
  kea.At(trk_fos, 1).AddValue(sc_Local, 2, 5);
  kea.At(trk_fos, 1).AddValue(sc_Global, 2, 2);
  kea.At(trk_ren, 1).AddValue(sc_Local, 2, 3);
  kea.At(trk_sec, 1).AddValue(sc_Global, 2, 1);
  env.Stores().Resources.KEV.At(trk_ren, 1).AddValue(sc_Global, 2, 9);  // another store

  TGrafikErgebnis& e = env.Evaluator(1);
  e.SetArt(geRessourceUse);
  e.SetSub(1);
  const double w = UnitEnergy().w();
  // HasFilter decides what SpecInterest means for this category. Without a filter it is the
  // renewable and other part over both scopes, since a split by location would say nothing.
  EXPECT_FALSE(e.HasFilter());
  TResultValues v = e.GetValue(2);
  EXPECT_DOUBLE_EQ(v.SpecInterest, (3 + 1) * w);  // renewable and other
  EXPECT_DOUBLE_EQ(v.All, 11 * w);                // All - SpecInterest: the non-renewable 7

  // The stored amounts stay as they are; the filter alone switches the reading from kinds to
  // scopes. The local entries are 5 fossil and 3 renewable, so the specific part changes from 4 to
  // 8 while All remains 11.
  e.SetLocation(env.Germany);
  EXPECT_TRUE(e.HasFilter());
  v = e.GetValue(2);
  EXPECT_DOUBLE_EQ(v.SpecInterest, (5 + 3) * w);  // the local part of every kind
  EXPECT_DOUBLE_EQ(v.All, 11 * w);

  // A null location removes that filter. The NACE code alone must also count as a filter and give
  // the same split by scope.
  e.SetLocation(nullptr);
  e.SetNaceCode(Division(40));
  EXPECT_TRUE(e.HasFilter());
  EXPECT_DOUBLE_EQ(e.GetValue(2).SpecInterest, 8 * w);

  // The 9 booked in KEV appears only here, which shows that the KEA readings above did not pick it
  // up.
  e.SetSub(2);
  EXPECT_DOUBLE_EQ(e.GetValue(2).All, 9 * w);
  // This item changes the unit from energy to mass and, with nothing booked in its store, reads as
  // zero.
  e.SetSub(3);
  EXPECT_EQ(&e.GetEinheit(), &UnitMass());
  EXPECT_EQ(e.GetValue(2).All, 0.0);
}

// ---- Employment -------------------------------------------------------------------------

TEST(ResultEvaluator, EmploymentCountsEachCostWithTheFactorOfItsOwnSector) {
  TResultEnv env;
  auto set = std::make_unique<TCostFactor>();
  set->FinishCreation();
  // Factors are given per million of cost, so 4 works as 4e-6 and 10 as 10e-6. The two sectors
  // differ so that a cost counted with the wrong one gives a visibly different result.
  set->SetEmploymentFactor(40, 4);
  set->SetEmploymentFactor(45, 10);
  // AddObject takes over the set and returns a reference to it. The selection has to go through
  // that reference, since `set` is empty after the move.
  static_cast<TCostFactor&>(env.Cost.AddObject(std::move(set))).SetSelected(true);

  // The plant is an energy supplier (40); its investment goes to building
  // (45), its variable cost to energy (40); the fixed cost names no sector
  // and counts with the factor of division 29 (8.4 in a new set).
  TBookingProcess& plant = env.Add("Kraftwerk", *env.Germany, 40);
  plant.SetInvest(0, 1000);
  plant.SetNaceInvest(0, Division(45));
  plant.SetFixKosten(20);
  plant.SetVarKosten(2);
  plant.SetNaceVar(Division(40));
  TResultEnv::SetTurnover(plant, 1, 9);

  TGrafikErgebnis& e = env.Evaluator(1);
  e.SetArt(geEmployment);
  // Works out the employment figures that GetErgEmployment reads. Its last argument picks the
  // part: 2 is investment, 3 fixed cost and 4 variable cost.
  e.ReCalc();
  // 18 TJ a year, 20 years, 9 units of turnover.
  EXPECT_NEAR(e.GetErgEmployment(TScope::sc_Total, 1, 2), 1000 * 10e-6 * 9 / (18 * 20), 1e-15);
  EXPECT_NEAR(e.GetErgEmployment(TScope::sc_Total, 1, 3), 20 * 8.4e-6 * 9 / 18, 1e-15);
  EXPECT_NEAR(e.GetErgEmployment(TScope::sc_Total, 1, 4), 2 * 4e-6 * 9, 1e-15);
  // The factors of the analyses follow the same sectors.
  e.SetSub(2);
  // A factor is per unit of turnover, so 9 times the factor must give the investment part above:
  // 0.01 / 360 × 9 = 2.5e-4.
  EXPECT_NEAR(9 * e.GetFaktor(plant, 1, false), 1000 * 10e-6 * 9 / (18 * 20), 1e-15);
}

// Holds two independent ways to the same number against each other: the values of the evaluator
// and the sum of turnover × factor over the processes. A change to one calculation has to be made
// in the other as well.
TEST(ResultEvaluator, EmploymentItemsAndTheirFactorsAgree) {
  TResultEnv env;
  auto set = std::make_unique<TCostFactor>();
  set->FinishCreation();
  set->SetEmploymentFactor(40, 4);  // persons per million of cost
  static_cast<TCostFactor&>(env.Cost.AddObject(std::move(set))).SetSelected(true);

  // A plant of 1 MW, 5000 h (18 TJ a year), 20 years; every cost in
  // division 40: factor a = 4e-6.
  TBookingProcess& berlin = env.Add("Berlin", *env.Germany, 40);
  // Both investment positions are in the same division and are added, so 1500 × 4e-6 = 0.006 is
  // spread over 18 × 20 = 360 TJ. Times 9 this gives 1.5e-4.
  berlin.SetInvest(0, 1000);
  berlin.SetInvest(1, 500);
  berlin.SetFixKosten(20);
  berlin.SetVarKosten(2);
  berlin.SetNaceInvest(0, Division(40));
  berlin.SetNaceInvest(1, Division(40));
  berlin.SetNaceFix(Division(40));
  berlin.SetNaceVar(Division(40));
  berlin.SetEmployees(1, 3);
  // Lyon has employees but no costs, so it adds to direct employment and to the total and leaves
  // the cost-based items unchanged.
  TBookingProcess& lyon = env.Add("Lyon", *env.France, 40);
  lyon.SetEmployees(1, 6);
  TResultEnv::SetTurnover(berlin, 1, 9);
  TResultEnv::SetTurnover(lyon, 1, 4);
  berlin.AddArea(1, 7);
  lyon.AddArea(1, 2);

  TGrafikErgebnis& e = env.Evaluator(1);
  // The location comes before ReCalc so that the figures are worked out with Berlin as local and
  // Lyon as global.
  e.SetLocation(env.Germany);
  e.SetArt(geEmployment);
  e.ReCalc();

  // Per unit: direct 3 / 18, investive 1500 × a / (18 × 20), fixed a × 20 / 18,
  // variable a × 2; Berlin's 9 units: 1.5, 1.5e-4, 4e-5, 7.2e-5. Lyon: 6 / 18 × 4.
  const double direct = 1.5, invest = 1.5e-4, fixed = 4e-5, var = 7.2e-5, lyonDirect = 4.0 / 3;
  struct TRow {
    int Sub;
    double Specific, All;
  };
  // Item 3 joins two stored parts, fixed and variable, and item 4 is the sum of the three items
  // before it. Item 5 has no store behind it and is zero throughout.
  const TRow rows[] = {
      {1, direct, direct + lyonDirect},
      {2, invest, invest},
      {3, fixed + var, fixed + var},  // operational: fixed-cost and variable-cost employment
      {4, direct + invest + fixed + var, direct + invest + fixed + var + lyonDirect},
      {5, 0, 0},
  };
  // Changing the item needs no new ReCalc: all five are read from the one calculation above.
  for (const TRow& row : rows) {
    e.SetSub(row.Sub);
    const TResultValues v = e.GetValue(1);
    EXPECT_NEAR(v.SpecInterest, row.Specific, 1e-15) << row.Sub;
    EXPECT_NEAR(v.All, row.All, 1e-15) << row.Sub;
    // The analyses' factors give the same values: turnover × factor, summed.
    const double sum = 9 * e.GetFaktor(berlin, 1, false) + 4 * e.GetFaktor(lyon, 1, false);
    EXPECT_NEAR(sum, row.All, 1e-15) << row.Sub;
    // With the filter applied Lyon's factor is 0, so the same sum now gives the specific part
    // only.
    EXPECT_NEAR(9 * e.GetFaktor(berlin, 1, true) + 4 * e.GetFaktor(lyon, 1, true), row.Specific, 1e-15) << row.Sub;
  }
  // Reads the two parts of item 3 separately. The tolerance is tighter than above because the
  // numbers are only about 1e-5.
  EXPECT_NEAR(e.GetErgEmployment(TScope::sc_Local, 1, 3), fixed, 1e-18);
  EXPECT_NEAR(e.GetErgEmployment(TScope::sc_Local, 1, 4), var, 1e-18);
  // No turnover was set for option 2, so its employment is zero.
  EXPECT_EQ(e.GetErgEmployment(TScope::sc_Global, 2, 0), 0.0);

  // Area, read from the same recalculation.
  e.SetArt(geSonst);
  e.SetSub(1);
  e.ReCalc();
  EXPECT_DOUBLE_EQ(e.GetErgArea(TScope::sc_Global, 1), 2);
  const double w = UnitArea().w();
  // An area belongs to the option as a whole and is not multiplied by turnover: 7 in Germany and 7
  // + 2 in all. The factor therefore divides by turnover, 7 / 9 for Berlin.
  EXPECT_DOUBLE_EQ(e.GetValue(1).SpecInterest, 7 * w);
  EXPECT_DOUBLE_EQ(e.GetValue(1).All, 9 * w);
  EXPECT_DOUBLE_EQ(e.GetFaktor(berlin, 1, false), 7.0 / 9);
  // An option without any area is reported as zero, a state of its own in the completeness.
  EXPECT_EQ(e.ErgArea().GetCompleteness(2), TCompleteness::cpZero);
}

// A lifetime of zero leaves the investment part undefined, because it is divided by yearly output
// × lifetime. The factor passes this on as NaN, while the sum leaves the part out, so that one
// plant cannot turn the whole result into NaN.
TEST(ResultEvaluator, EmploymentOfAPlantWithoutLifetimeIsMarkedIncomplete) {
  TResultEnv env;
  auto set = std::make_unique<TCostFactor>();
  set->FinishCreation();
  set->SetEmploymentFactor(40, 4);
  static_cast<TCostFactor&>(env.Cost.AddObject(std::move(set))).SetSelected(true);
  TBookingProcess& plant = env.Add("Plant", *env.Germany, 40);
  plant.SetInvest(0, 1000);
  plant.SetLebensdauer(0);
  TBookingProcess& idle = env.Add("Idle", *env.Germany, 40);
  idle.SetLeistung(0);  // no yearly output, but no turnover either: not reported
  TResultEnv::SetTurnover(plant, 1, 9);

  TGrafikErgebnis& e = env.Evaluator(1);
  e.SetArt(geEmployment);
  e.SetSub(2);
  e.ReCalc();
  // The recalculation must not put a message before the user for either plant. The cast to a
  // reference throws if the installed UI is not the headless one.
  EXPECT_TRUE(dynamic_cast<THeadlessUI&>(Q6().UI()).Texts().empty());
  EXPECT_TRUE(std::isnan(e.GetFaktor(plant, 1, false)));
  EXPECT_EQ(e.GetValue(1).All, 0.0);  // the undefined part is not added
  // The plant has no employees set, so direct employment is zero here for want of input, not
  // because of the lifetime.
  e.SetSub(1);
  EXPECT_EQ(e.GetValue(1).All, 0.0);
}

// ---- Costs of the options -----------------------------------------------------------------

/// A generic option that answers investment and specific costs.
class TCostedOption : public TLirvoScenarioOption {
 public:
  // The local answer differs from the one for the other scopes, so a mix-up of SpecInterest (100)
  // and All (250) shows.
  double InvestCost(TScope Scope) const override { return Scope == TScope::sc_Local ? 100 : 250; }
  // The result depends on `ge`, which proves that the evaluator passes its own number on:
  // evaluator 2 must get 2 and 20.
  double GetSpecificCost(TScope Scope, int ge) const override { return Scope == TScope::sc_Local ? ge : 10.0 * ge; }
  std::optional<double> EnergyDemandTJ() const override { return DemandTJ; }
  // Empty until a test sets it. An option without a demand is treated differently from one whose
  // demand is zero.
  std::optional<double> DemandTJ;
};

TEST(ResultEvaluator, InvestmentAndSpecificCostsComeFromTheCurrentScenariosOptions) {
  TResultEnv env;
  TScenarioCollection scenarios;
  // Declared after the collection it points to, so it is destroyed first and the slot does not
  // outlive the collection.
  TScopedProjectCollection slot(TCollectionSlot::Scenarios, &scenarios);
  auto scenario = std::make_unique<TLirvoScenario>();
  scenario->FinishCreation();
  scenario->SetDomName("Scenario");
  auto costed = std::make_unique<TCostedOption>();
  costed->FinishCreation();
  // `costed` is empty after the move, so the option is reached through the returned pointer. The
  // reference stays usable after the scenario itself is moved into the collection, since only
  // ownership changes hands.
  TCostedOption& energy = static_cast<TCostedOption&>(*scenario->InsertOption(1, std::move(costed)));
  energy.DemandTJ = 3;
  auto other = std::make_unique<TCostedOption>();
  other->FinishCreation();
  scenario->InsertOption(2, std::move(other));  // not an energy-system option
  scenario->InsertOption(3);                    // a plain generic option
  scenarios.AddObject(std::move(scenario));

  TBookingProcess& plant = env.Add("Plant", *env.Germany, 40);
  // All three options get the same turnover and the same internal cost of 6 + 5 = 11, so
  // differences between their factors can come only from the options themselves.
  for (int Opt = 1; Opt <= 3; ++Opt) {
    TResultEnv::SetTurnover(plant, Opt, 10);
    plant.AddCost(Opt, TKindOfCost::c_Annuity, 6);
    plant.AddCost(Opt, TKindOfCost::c_Var, 5);
  }

  TGrafikErgebnis& e = env.Evaluator(2);  // costs from creation
  EXPECT_EQ(e.Art(), geKosten);
  const double w = UnitCurrency().w();
  e.SetSub(4);
  EXPECT_DOUBLE_EQ(e.GetValue(1).SpecInterest, 100 * w);
  EXPECT_DOUBLE_EQ(e.GetValue(1).All, 250 * w);
  EXPECT_EQ(e.GetValue(3).All, 0.0);  // an option kind without investment

  e.SetSub(5);
  EXPECT_DOUBLE_EQ(e.GetValue(1).SpecInterest, 2 * e.GetEinheit().w());
  EXPECT_DOUBLE_EQ(e.GetValue(1).All, 20 * e.GetEinheit().w());
  EXPECT_EQ(e.GetValue(3).All, 0.0);  // a generic option without demands costs nothing

  // Specific cost per unit: internal cost 11 over demand 3 TJ × turnover 10.
  EXPECT_DOUBLE_EQ(e.GetFaktor(plant, 1, false), 11.0 / 30);
  // Options 2 and 3 name no energy demand, so there is nothing to relate the cost to and the
  // factor is zero despite the internal cost of 11.
  EXPECT_EQ(e.GetFaktor(plant, 2, false), 0.0);
  EXPECT_EQ(e.GetFaktor(plant, 3, false), 0.0);
  // A demand of zero is present but cannot serve as a divisor; the factor is then the undivided
  // internal cost of 11.
  energy.DemandTJ = 0;
  EXPECT_DOUBLE_EQ(e.GetFaktor(plant, 1, false), 11.0);
}

// ---- Filter and calculation state -------------------------------------------------------

TEST(ResultEvaluator, ChangingTheFilterMakesTheResultsOutOfDate) {
  TResultEnv env;
  TGrafikErgebnis& e = env.Evaluator(1);
  using enum TCalcState;
  struct TRow {
    const char* Change;
    TCalcState Before;
    // The change is stored as a function and run later in the loop, after the state before it has
    // been reached. The lambdas capture by reference, so `env` and `e` must still exist then.
    std::function<void()> Apply;
    TCalcState After;
  };
  // The order of the rows matters, since each one starts from the filter the previous one left:
  // "same location" is only the same because Germany was set just before. Setting an equal filter
  // or changing the category keeps the results, a real change falls back to the turnovers, and a
  // state already below that is not raised.
  const TRow rows[] = {
      {"location set", ResultsComputed, [&] { e.SetLocation(env.Germany); }, TurnoversComputed},
      {"same location", ResultsComputed, [&] { e.SetLocation(env.Germany); }, ResultsComputed},
      {"other location", ResultsComputed, [&] { e.SetLocation(env.France); }, TurnoversComputed},
      {"location cleared", ResultsComputed, [&] { e.SetLocation(nullptr); }, TurnoversComputed},
      {"NACE set", ResultsComputed, [&] { e.SetNaceCode(Division(40)); }, TurnoversComputed},
      {"same NACE", ResultsComputed, [&] { e.SetNaceCode(Division(40)); }, ResultsComputed},
      {"NACE on a lower state", ProductListsFiltered, [&] { e.SetNaceCode(Division(41)); }, ProductListsFiltered},
      {"category", ResultsComputed, [&] { e.SetArt(geGHG); }, ResultsComputed},
  };
  for (const TRow& row : rows) {
    // Brings the state back before every row, because the previous change may have lowered it.
    Q6().ReachCalcState(row.Before);
    row.Apply();
    EXPECT_EQ(Q6().CalcState(), row.After) << row.Change;
  }
}

TEST(ResultEvaluator, ALocationTheTreeLostHoldsNoProcess) {
  TResultEnv env;
  TQ6Location* site = env.Germany->CreateChildLocation(env.Germany->CountryCode(), "Site");
  // Ends the test on a null pointer, as the next line dereferences the site.
  ASSERT_NE(site, nullptr);
  TBookingProcess& plant = env.Add("Plant", *site, 40);
  TGrafikErgebnis& e = env.Evaluator(1);
  e.SetLocation(site);
  EXPECT_EQ(plant.GetScope(1), TScope::sc_Local);
  EXPECT_EQ(e.GetLocationName(), "Site");
  // Another project's tree without the site.
  std::unique_ptr<TQ6Location> previous = SetLocationTree(BuildLocationTree());
  // `previous` now owns the old tree, so the site still exists although the current tree does not
  // contain it. The filter is not dropped silently: it stays set and matches no process, which
  // turns the plant from local to global.
  EXPECT_NE(e.Location(), nullptr);
  EXPECT_TRUE(e.HasFilter());
  EXPECT_EQ(plant.GetScope(1), TScope::sc_Global);
  (void)SetLocationTree(std::move(previous));
}

// ---- Names ---------------------------------------------------------------------------------

TEST(ResultEvaluator, NamesOfItemsAndScopes) {
  TResultEnv env;
  // The only air-emission product, so item 12 has a name and item 13, the second product, has an
  // empty one.
  env.AddProduct<TAirEmission>("Smoke");
  TGrafikErgebnis& e = env.Evaluator(1);
  struct TRow {
    TVisArt Art;
    int Sub;
    std::string Name;
  };
  // Unlike GetValue, the name of an item without a store does not throw: GHG item 0 and item 2 of
  // geSonst both answer a text, the latter an empty one.
  const TRow rows[] = {
      {geAir, 1, GetEmissionName(eiSO2Equ)},
      {geAir, 12, "Smoke"},
      {geAir, 13, ""},
      {geGHG, 0, GetEmissionName(eiNone)},
      {geSonst, 1, "Fläche"},
      {geSonst, 2, ""},
      {geKosten, 5, "Spez.Kosten"},
      {geEmployment, 3, "betriebliche Beschäftigungseffekte"},
      {geRessourceUse, 3, "Kumulierter Stoff-Aufwand"},
  };
  for (const TRow& row : rows) {
    e.SetArt(row.Art);
    e.SetSub(row.Sub);
    EXPECT_EQ(e.GetErgebnisName(), row.Name);
  }

  // Without a filter there is no name for the local part, so its text is empty; the other two
  // scopes have fixed texts.
  EXPECT_EQ(e.ScopeText(TScope::sc_Local), "");
  EXPECT_EQ(e.ScopeText(TScope::sc_Global), "alle anderen");
  EXPECT_EQ(e.ScopeText(TScope::sc_Total), "alle");
  e.SetLocation(env.France);
  EXPECT_EQ(e.GetScopeName(), env.France->GetName());
  e.SetArt(geSonst);
  e.SetSub(1);
  // The full name is put together from item, scope text and bracketed unit. For the total scope
  // the text stays "alle" even though a location is now set.
  EXPECT_EQ(e.GetFullErgebnisName(TScope::sc_Total), "Fläche alle " + UnitArea().BracketName());

  e.SetArt(geKosten);
  struct TCostRow {
    int Sub;
    TScope Scope;
    std::string Group1, Group2;
  };
  // For items 1 and 2 a single scope needs one group, and the total is split into a local and an
  // other group. Item 3 already uses its two groups for internal and external cost, so the scope
  // moves into the text of both.
  const TCostRow costRows[] = {
      {1, TScope::sc_Local, "I.Kosten lokal", ""},
      {2, TScope::sc_Global, "E.Kosten andere", ""},
      {1, TScope::sc_Total, "I.Kosten lokal", "I.Kosten andere"},
      {2, TScope::sc_Total, "E.Kosten lokal", "E.Kosten andere"},
      {3, TScope::sc_Total, "I.Kosten total", "E.Kosten total"},
      {3, TScope::sc_Local, "I.Kosten lokal", "E.Kosten lokal"},
  };
  for (const TCostRow& row : costRows) {
    e.SetSub(row.Sub);
    // GetCostName depends on item and scope together, so both are set before either group is read.
    e.SetScope(row.Scope);
    EXPECT_EQ(e.GetCostName(1), row.Group1) << row.Sub;
    EXPECT_EQ(e.GetCostName(2), row.Group2) << row.Sub;
  }
}

}  // namespace
}  // namespace lirvo::resulttest
