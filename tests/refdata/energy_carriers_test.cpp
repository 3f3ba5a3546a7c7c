// Tests of the energy carriers and the abstract fuel: specific weights,
// biogenic share, energetic value, records old and new, the heating-value
// choice and the abstract combustion interface.
#include "refdata/energy_carriers.h"

#include "core/errors.h"
#include "core/settings.h"
#include "refdata/balance_products.h"
#include "product_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lirvo {
namespace {

using namespace producttest;

// A fuel whose heating values are its stored ones and whose flue gas is fixed.
class TTestFuel : public TBrennstoff {
 public:
  double GetHu() const override { return FHu; }
  double GetHo() const override { return FHo; }
  void SetHu(double value) override { FHu = value; }
  void SetHo(double value) override { FHo = value; }
  double Abgas() const override { return 10.0; }
};

TEST(Energietraeger, SpecificWeightsByClass) {
  TProductEnv env;
  TNichtBrennstoff coke;
  coke.FinishCreation();
  EXPECT_EQ(coke.ESpezGewichtLHV(), 29.308);
  EXPECT_DOUBLE_EQ(coke.GetSpecWeight(), 29308000.0);
  coke.SetSpecWeight(40000);
  EXPECT_DOUBLE_EQ(coke.ESpezGewichtLHV(), 0.04);
  EXPECT_DOUBLE_EQ(coke.GetSpecWeight(), 40000);

  TImmateriellerET power;
  power.FinishCreation();
  EXPECT_DOUBLE_EQ(power.GetSpecWeight(), 27777.777777777777);
  power.SetSpecWeight(5);
  EXPECT_DOUBLE_EQ(power.GetSpecWeight(), 27777.777777777777);
  EXPECT_EQ(power.GetEnergeticValue(), 2.5);
  EXPECT_EQ(power.GetFlowKind(), 3);
  EXPECT_EQ(power.GetClassCode(), "A10");

  TEnergietraeger plain;
  plain.FinishCreation();
  EXPECT_EQ(plain.GetEnergeticValue(), 1.0);
  EXPECT_EQ(plain.GetSpecWeight(), 0);
  EXPECT_EQ(plain.GetFlowKind(), 2);
  EXPECT_EQ(plain.LHVHHVFactor(), 1);
}

TEST(Energietraeger, BiogenShareIsRangeChecked) {
  TProductEnv env;
  TNichtBrennstoff wood;
  wood.FinishCreation();
  wood.SetBiogenShare(0.25);
  EXPECT_EQ(wood.FossilShare(), 0.75);
  struct TCase {
    double Value;
    const char* Text;
  };
  for (const TCase c : {TCase{-0.01, "TEnergietraeger.SetBiogenShare less then 0"},
                        TCase{1.01, "TEnergietraeger.SetBiogenShare more then 1"},
                        TCase{std::numeric_limits<double>::quiet_NaN(), "TEnergietraeger.SetBiogenShare more then 1"}}) {
    try {
      wood.SetBiogenShare(c.Value);
      FAIL() << c.Value;
    } catch (const EQ6InternalError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
    }
    EXPECT_EQ(wood.BiogenShare(), 0.25);
  }
  wood.SetBiogenShare(0.999);
  EXPECT_FALSE(wood.FullyBiogenic());
  wood.SetBiogenShare(1);
  EXPECT_TRUE(wood.FullyBiogenic());
}

TEST(Energietraeger, RecordRoundTrip) {
  TProductEnv env;
  auto coke = MakeProduct<TNichtBrennstoff>("Koks");
  coke->SetSpecWeight(33000);
  coke->SetBiogenShare(0.4);
  coke->SetEnergeticValue(1.7);
  auto back = RoundTrip(*coke);
  EXPECT_DOUBLE_EQ(back->GetSpecWeight(), 33000);
  EXPECT_EQ(back->BiogenShare(), 0.4);
  EXPECT_EQ(back->GetEnergeticValue(), 1.7);
}

// A carrier record of `version` after the product part.
std::string OldCarrier(int version, double specWeight, bool biogenic) {
  TQ6MemoryBinaryWriter w;
  WriteProductRecordAt(w, version, TOldObject{}, TOldProduct{});
  w.WriteDouble(specWeight);
  if (version > 235)
    w.WriteDouble(biogenic ? 0.5 : 0.0);
  else
    w.WriteBoolean(biogenic);
  if (version > 237) w.WriteDouble(3.0);
  return w.Data();
}

TEST(Energietraeger, OlderLayouts) {
  struct TCase {
    int Version;
    bool Biogenic;
    double Share, NonFuelValue, ImmaterialValue;
  };
  const TCase cases[] = {
      {238, true, 0.5, 3.0, 3.0},   {237, true, 0.5, 1.0, 2.5}, {236, false, 0.0, 1.0, 2.5},
      {235, true, 1.0, 1.0, 2.5},   {235, false, 0.0, 1.0, 2.5}, {200, true, 1.0, 1.0, 2.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Version) + (c.Biogenic ? " biogenic" : ""));
    TProductEnv env;
    bool consumed = false;
    auto coke = LoadAt<TNichtBrennstoff>(OldCarrier(c.Version, 0.05, c.Biogenic),
                                         static_cast<std::int16_t>(c.Version), &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(coke->BiogenShare(), c.Share);
    EXPECT_EQ(coke->GetEnergeticValue(), c.NonFuelValue);
    EXPECT_EQ(coke->ESpezGewichtLHV(), 0.05);
    auto power = LoadAt<TImmateriellerET>(OldCarrier(c.Version, 0.05, c.Biogenic),
                                          static_cast<std::int16_t>(c.Version), &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(power->GetEnergeticValue(), c.ImmaterialValue);
    EXPECT_EQ(power->ESpezGewichtLHV(), 0);  // an immaterial carrier keeps no specific weight
  }
}

TEST(Energietraeger, NonFuelWithoutSpecificWeightGetsTheDefault) {
  TProductEnv env;
  auto coke = LoadAt<TNichtBrennstoff>(OldCarrier(243, 0.0, false), 243);
  EXPECT_EQ(coke->ESpezGewichtLHV(), 29.308);
  EXPECT_NEAR(coke->Energiegehalt(), 0.034120377, 1e-9);
  EXPECT_DOUBLE_EQ(coke->Energiegehalt(), 1.0 / 29.308);
}

TEST(Brennstoff, ShownSpecificWeightFollowsTheHeatingValueChoice) {
  TProductEnv env;
  TTestFuel oil;
  oil.FinishCreation();
  oil.SetHu(40);
  oil.SetHo(50);
  oil.SetSpecWeight(25000);
  EXPECT_EQ(oil.LHVHHVFactor(), 0.8);
  Q6().Settings().SetCalcLHV(true);
  EXPECT_DOUBLE_EQ(oil.SpecWeightShown(), 25000);
  Q6().Settings().SetCalcLHV(false);  // read again at the next call
  EXPECT_DOUBLE_EQ(oil.SpecWeightShown(), 20000);

  TNichtBrennstoff coke;
  coke.FinishCreation();
  EXPECT_DOUBLE_EQ(coke.SpecWeightShown(), coke.GetSpecWeight());  // not a fuel: factor 1

  // Without a lower heating value there is no weight per upper heating
  // value: not available rather than 0 kg per TJ.
  oil.SetHu(0);
  EXPECT_TRUE(std::isnan(oil.SpecWeightShown()));
  Q6().Settings().SetCalcLHV(true);
  EXPECT_DOUBLE_EQ(oil.SpecWeightShown(), 25000);
}

TEST(Brennstoff, ShowFactorOfEveryHeatingValueCase) {
  TProductEnv env;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    double Hu, Ho;
    bool CalcLHV;
    double Factor;  // NaN: the amount cannot be shown
    bool Upper;
  };
  const TCase cases[] = {
      {40, 50, false, 0.8, true},    // an amount per MJ Hu is 0.8 of it per MJ Ho
      {45, 50, false, 0.9, true},
      {33, 44, false, 0.75, true},
      {40, 50, true, 1, false},      // the lower heating value shows what is stored
      {40, 0, false, nan, true},     // Hu / 0: no upper heating value
      {0, 50, false, nan, true},     // a ratio of 0 would show every amount as 0 or infinite
      {0, 0, false, nan, true},
      {40, 0, true, 1, false},       // the lower basis needs no ratio
      {nan, 50, false, nan, true},
  };
  for (const TCase& c : cases) {
    TTestFuel fuel;
    fuel.FinishCreation();
    fuel.SetHu(c.Hu);
    fuel.SetHo(c.Ho);
    Q6().Settings().SetCalcLHV(c.CalcLHV);
    const std::string at = std::to_string(c.Hu) + " / " + std::to_string(c.Ho) + (c.CalcLHV ? " LHV" : " HHV");
    if (std::isnan(c.Factor)) {
      EXPECT_TRUE(std::isnan(HeatingValueShowFactor(&fuel))) << at;
      EXPECT_TRUE(std::isnan(HeatingValueShowFactor(fuel.LHVHHVFactor(), c.CalcLHV))) << at;
    } else {
      EXPECT_EQ(HeatingValueShowFactor(&fuel), c.Factor) << at;
      EXPECT_EQ(HeatingValueShowFactor(&fuel, c.CalcLHV), c.Factor) << at;
    }
    // The ratio alone, on the basis the settings choose, gives the same.
    const double byRatio = HeatingValueShowFactor(fuel.LHVHHVFactor());
    if (std::isnan(c.Factor))
      EXPECT_TRUE(std::isnan(byRatio)) << at;
    else
      EXPECT_EQ(byRatio, c.Factor) << at;
    EXPECT_EQ(ShownOnUpperHeatingValue(&fuel), c.Upper) << at;
    EXPECT_EQ(ShownOnUpperHeatingValue(), c.Upper) << at;
  }
  // Anything but a fuel is shown as stored on either basis.
  TNichtBrennstoff coke;
  coke.FinishCreation();
  for (const bool lower : {false, true}) {
    Q6().Settings().SetCalcLHV(lower);
    EXPECT_EQ(HeatingValueShowFactor(&coke), 1);
    EXPECT_EQ(HeatingValueShowFactor(nullptr), 1);
    EXPECT_FALSE(ShownOnUpperHeatingValue(&coke));
    EXPECT_FALSE(ShownOnUpperHeatingValue(nullptr));
  }
}

TEST(Brennstoff, AnAmountOfTheFuelItselfIsDividedByTheShowFactor) {
  TProductEnv env;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    double Amount, Ratio;
    bool CalcLHV;
    double Shown;  // NaN: not available
  };
  const TCase cases[] = {
      {9, 0.9, true, 9},      // the lower heating value: as stored
      {9, 0.9, false, 10},    // 9 TJ on Hu are 10 TJ on Ho
      {9, 0, true, 9},        // the ratio is not needed
      {9, 0, false, nan},     // no upper heating value to show 9 TJ on
      {9, nan, false, nan},
  };
  for (const TCase& c : cases) {
    Q6().Settings().SetCalcLHV(c.CalcLHV);
    const double shown = c.Amount / HeatingValueShowFactor(c.Ratio);
    if (std::isnan(c.Shown))
      EXPECT_TRUE(std::isnan(shown)) << c.Ratio;
    else
      EXPECT_DOUBLE_EQ(shown, c.Shown) << c.Ratio << " " << c.CalcLHV;
  }
}

TEST(Brennstoff, RecordAndFlueGasPerHeatingValue) {
  TProductEnv env;
  TTestFuel oil;
  oil.FinishCreation();
  EXPECT_EQ(oil.GetHu(), 1.0);
  EXPECT_EQ(oil.GetHo(), 1.0);
  oil.SetHu(40);
  oil.SetHo(50);
  EXPECT_EQ(oil.SpAbgasLHV(), 0.25);
  EXPECT_EQ(oil.SpAbgasHHV(), 0.2);
  auto back = RoundTrip(oil);
  EXPECT_EQ(back->GetHu(), 40);
  EXPECT_EQ(back->GetHo(), 50);
}

TEST(Brennstoff, AbstractOperationsRaise) {
  TProductEnv env;
  TBrennstoff fuel;
  fuel.FinishCreation();
  EXPECT_THROW(fuel.GetHu(), EQ6InternalError);
  EXPECT_THROW(fuel.LHVHHVFactor(), EQ6InternalError);
  EXPECT_THROW(fuel.Abgas(), EQ6InternalError);
  EXPECT_THROW(fuel.BrEFCO2(), EQ6InternalError);
  EXPECT_THROW(fuel.Verbrennungsrechnung(), EQ6InternalError);
  try {
    fuel.SetHo(3);
    FAIL();
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TBrennstoff.SetHo"), std::string::npos);
  }
  EXPECT_THROW(fuel.SetHu(3), EQ6InternalError);
  // The operations with a base answer.
  EXPECT_EQ(fuel.RohHCl(), 0);
  EXPECT_EQ(fuel.BrEFHF(), 0);
  EXPECT_EQ(fuel.GetRohHm(TContentHeavyMetal::hmHg), 0);
  EXPECT_FALSE(fuel.IsLiquid());
}

}  // namespace
}  // namespace lirvo

namespace lirvo {
namespace {

TEST(ProductCaptions, HtmlAndPlainForms) {
  EXPECT_EQ(kCaptionCO2Equivalent.Html, "CO<sub>2</sub>-Äquivalent");
  EXPECT_EQ(kCaptionCO2Equivalent.Plain, "CO2-Äquivalent");
  EXPECT_EQ(kCaptionSO2Equivalent.Plain, "SO2-Äquivalent");
  EXPECT_EQ(kCaptionBiogenicCO2Share.Html, "biogener CO<sub>2</sub>-Anteil");
  EXPECT_EQ(kCaptionEmissionFactorSO2.Html, "Emissionsfaktor SO<sub>2</sub>");
  EXPECT_EQ(kCaptionEmissionFactorCO2.Plain, "Emissionsfaktor CO2");
}

}  // namespace
}  // namespace lirvo
