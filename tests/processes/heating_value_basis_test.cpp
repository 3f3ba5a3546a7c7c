// The heating-value basis at every place of the calculation that turns
// amounts of a fuel between its lower (stored) and upper (shown) heating
// value: a fuel of Hu 40 and Ho 50 MJ/kg on both bases, and a fuel without a
// lower heating value on the upper one.
#include "combustion_test_support.h"
#include "core/check_flags.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "processes/combustion.h"
#include "processes/extraction.h"
#include "refdata/balance_products.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lirvo {
namespace {

using combustiontest::TCombustionEnv;
using combustiontest::TKnownFuel;

/// The combustion environment with the extraction classes.
class TFuelEnv : public TCombustionEnv {
 public:
  TFuelEnv() { RegisterExtractionClasses(); }
};

/// A gas field (η 0.8) extracting the fuel from a deposit, and a boiler
/// (η 0.4) burning it.
struct TFuelSites {
  TFuelSites() {
    Fuel.Hu = 40;
    Fuel.Ho = 50;
    Fuel.SetSpecWeight(2000);
    Field.SetEta(0.8);
    Field.SetLeistung(10);
    Field.SetBenutzung(5000);
    UnitEnergy().SetNo(0);
    Q6().Resources100 = false;  // the field's efficiency counts
  }
  TFuelEnv Env;
  TRessource& Deposit = Env.AddProduct(realtest::MakeProduct<TRessource>("Erdgaslagerstätte", 90));
  TKnownFuel& Fuel = Env.Fuel("Erdgas");
  TPEGewinnung& Field = Env.AddKind<TPEGewinnung>("Erdgasförderung", &Fuel);
  TVerbrennung& Boiler = Env.Plant(Fuel);
};

double Kea(const TRessource& deposit) { return deposit.GetUmsatz(TScope::sc_Local, TRessourceUmsatz::tru_KEA, 1, 1); }

TEST(HeatingValueBasis, EveryPlaceOfTheCalculationTurnsTheSameFigures) {
  struct TCase {
    bool Lhv;
    double Kea, Yield, Demand, CO2;
  } const cases[] = {
      // 10 TJ demanded of the field take 10 / 0.8 = 12.5 TJ of the deposit on
      // Hu; 10 MW for 5000 h are 180 TJ a year; a demand of 3 TJ; 90000 kg
      // CO2 per TJ of fuel through η 0.4 are 225000 kg per TJ of output.
      {true, 12.5, 180, 3, 225000},
      // On Ho: 12.5 / 0.8, 180 / 0.8, 3 TJ on Ho are 2.4 TJ on Hu, and the
      // fuel's 90000 kg per TJ on Ho are 112500 per TJ on Hu, / 0.4.
      {false, 15.625, 225, 2.4, 281250},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lhv ? "lower heating value" : "upper heating value");
    TFuelSites s;
    ASSERT_EQ(UnitEnergy().w(), 1);
    Q6().Settings().SetCalcLHV(c.Lhv);
    s.Env.Calculate(1, s.Field, 10);
    s.Field.AddSchadstoffe(1, 1);
    EXPECT_DOUBLE_EQ(Kea(s.Deposit), c.Kea);
    EXPECT_DOUBLE_EQ(s.Field.CapacityFigures().Yield, c.Yield);
    EXPECT_DOUBLE_EQ(s.Field.DemandToOutputUnits(false, 3), c.Demand);
    s.Boiler.VerbrennungsRechnung();
    EXPECT_DOUBLE_EQ(s.Boiler.GetEF(12), c.CO2);
    EXPECT_EQ(HasFlag(s.Field.Check(), TCheckFlag::FaultyOutput), false);
  }
}

// A fuel without a lower heating value has no ratio of its heating values;
// on the upper basis no amount of it can be turned. Dividing by that ratio
// gave infinite energy demands and CO2 factors, and a demand of 0; now the
// extraction's check names the process before a balance and a one-unit run
// stops with an error instead of an empty result.
TEST(HeatingValueBasis, AFuelWithoutRatioStopsTheCalculationOnTheUpperBasis) {
  for (const bool lhv : {true, false}) {
    SCOPED_TRACE(lhv ? "lower heating value" : "upper heating value");
    TFuelSites s;
    s.Fuel.Hu = 0;
    Q6().Settings().SetCalcLHV(lhv);
    EXPECT_EQ(HasFlag(s.Field.Check(), TCheckFlag::FaultyOutput), !lhv);
    if (lhv) {
      EXPECT_DOUBLE_EQ(s.Field.DemandToOutputUnits(false, 3), 3);  // the lower basis needs no ratio
      continue;
    }
    EXPECT_TRUE(std::isnan(s.Field.DemandToOutputUnits(false, 3)));
    EXPECT_THROW(s.Field.CalcStandardDemand(1, false), EQ6Error);
    EXPECT_TRUE(std::isnan(s.Field.CapacityFigures().Yield));
    s.Boiler.VerbrennungsRechnung();
    EXPECT_FALSE(std::isinf(s.Boiler.GetEF(12)));
  }
}

}  // namespace
}  // namespace lirvo
