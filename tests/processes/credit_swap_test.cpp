// The duplicate of a conversion with main product and co-product swapped:
// which conversions can be swapped, the values of the swapped plant by hand,
// and the round trip of swapping twice.
#include "processes/credit_swap.h"

#include "core/errors.h"
#include "processes/conversion_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace lirvo {
namespace {

using conversiontest::TConvEnv;
using realtest::TTestRealProcess;

/// A heating plant delivering power with 0.5 units of heat per unit of power,
/// capacity 10 (range 2 to 40), with one value of every kind the swap scales.
struct TJointPlant {
  explicit TJointPlant(TConvEnv& env)
      : Power(env.Electricity()),
        Heat(env.Electricity("Fernwärme")),
        Lime(env.Material("Kalk")),
        Steel(env.Material("Stahl")),
        Dust(env.AddProduct(realtest::MakeAirEmission("Staub", 211, 0))),
        Grid(env.Add("Netz", &Power)),
        Quarry(env.Add("Steinbruch", &Lime)),
        Mill(env.Add("Walzwerk", &Steel)),
        Network(env.Add("Wärmenetz", &Heat)),
        Plant(env.AddKind<TEUmwandlung>("Heizkraftwerk", &Power)) {
    env.Products().FilterUD();
    Plant.NewCredit();
    Plant.SetCreditProduct(0, &Heat);
    Plant.SetCreditValue(0, 0.5);
    Plant.SetCreditProcess(0, &Network);
    Plant.SetEta(0.4);
    Plant.SetLeistung(10);
    Plant.SetLeistungVon(2);
    Plant.SetLeistungBis(40);
    Plant.SetBenutzung(5000);
    Plant.SetVarKosten(3);
    Plant.SetFixKosten(60);
    for (int ni = 0; ni < nInvest; ++ni) Plant.SetInvest(ni, 100.0 * (ni + 1));
    Plant.SetEF(2, 7);    // a factor every real process stores
    Plant.SetEF(35, 1.5);  // the amount of a built-in residue line
    Plant.SetEFAir(&Dust, 0.25);
    Plant.SetAESource(1, &Grid);
    Plant.SetAEVerbrauch(1, 0.1);
    Plant.SetAPSource(1, &Quarry);
    Plant.SetAPVerbrauch(1, 0.3);
    auto& steel = static_cast<TTransportLink&>(*Plant.Material().Add(std::make_unique<TTransportLink>()));
    steel.SetLinkObject(&Mill);
    steel.SetValue(1000);
    Plant.SetFlaeche(800);
  }

  std::unique_ptr<TUmwandlung> Duplicate() const {
    std::unique_ptr<TLirvoObject> copy = Plant.Duplicate();
    return std::unique_ptr<TUmwandlung>(dynamic_cast<TUmwandlung*>(copy.release()));
  }

  TEnergietraeger& Power;
  TEnergietraeger& Heat;
  TProdukt& Lime;
  TProdukt& Steel;
  TProdukt& Dust;
  TTestRealProcess& Grid;
  TTestRealProcess& Quarry;
  TTestRealProcess& Mill;
  TTestRealProcess& Network;
  TEUmwandlung& Plant;
};

TEST(CreditSwap, OnlyOneUsableCreditCanBeSwapped) {
  struct TCase {
    const char* What;
    int Credits;       // credits of the plant (the first as in the fixture)
    double Amount;     // amount of the first credit
    bool MassProduct;  // the first credit is a material instead of heat
    TCreditSwapCheck Expected;
  };
  const TCase cases[] = {
      {"one credit of heat", 1, 0.5, false, TCreditSwapCheck::Possible},
      {"no credit", 0, 0.5, false, TCreditSwapCheck::NotOneCredit},
      {"two credits", 2, 0.5, false, TCreditSwapCheck::NotOneCredit},
      {"an amount of 0", 1, 0, false, TCreditSwapCheck::UnusableCredit},
      {"an amount that is no number", 1, std::nan(""), false, TCreditSwapCheck::UnusableCredit},
      {"a co-product in mass units", 1, 0.5, true, TCreditSwapCheck::UnusableCredit},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TConvEnv env;
    TJointPlant joint(env);
    joint.Plant.SetCreditValue(0, c.Amount);
    if (c.MassProduct) joint.Plant.SetCreditProduct(0, &joint.Lime);
    if (c.Credits == 0) joint.Plant.DeleteCredit(0);
    if (c.Credits == 2) {
      joint.Plant.SetCreditProduct(1, &joint.Heat);
      joint.Plant.SetCreditValue(1, 0.1);
    }
    EXPECT_EQ(CheckCreditSwap(joint.Plant), c.Expected);
    if (c.Expected == TCreditSwapCheck::Possible) continue;
    std::unique_ptr<TUmwandlung> copy = joint.Duplicate();
    EXPECT_THROW(SwapCredit(joint.Plant, *copy), EQ6InternalError);
    EXPECT_EQ(copy->GetErzeugnis(), &joint.Power);  // unchanged
    EXPECT_EQ(copy->GetLeistung(), 10);
  }
}

TEST(CreditSwap, TheSamePlantDescribedPerUnitOfTheCoProduct) {
  TConvEnv env;
  TJointPlant joint(env);
  std::unique_ptr<TUmwandlung> swapped = joint.Duplicate();
  SwapCredit(joint.Plant, *swapped);

  // c = 0.5: the plant of 10 MW power makes 5 MW of heat.
  EXPECT_DOUBLE_EQ(swapped->GetLeistung(), 5);
  EXPECT_DOUBLE_EQ(swapped->LeistungVon(), 1);
  EXPECT_DOUBLE_EQ(swapped->LeistungBis(), 20);
  EXPECT_DOUBLE_EQ(swapped->Eta(), 0.2);  // 0.4 units of power per unit of fuel are 0.2 units of heat
  // Per unit of output (heat) and per MW of heat: twice as much.
  EXPECT_DOUBLE_EQ(swapped->VarKosten(), 6);
  EXPECT_DOUBLE_EQ(swapped->FixKosten(), 120);
  for (int ni = 0; ni < nInvest; ++ni) EXPECT_DOUBLE_EQ(swapped->GetInvest(ni), 200.0 * (ni + 1)) << ni;
  EXPECT_DOUBLE_EQ(swapped->GetEF(2), 14);
  EXPECT_DOUBLE_EQ(swapped->GetEF(35), 3);
  EXPECT_EQ(swapped->GetEF(10), 0);
  EXPECT_DOUBLE_EQ(swapped->GetEFAir(&joint.Dust), 0.5);
  EXPECT_DOUBLE_EQ(swapped->GetAEVerbrauch(1), 0.2);
  EXPECT_DOUBLE_EQ(swapped->GetAPVerbrauch(1), 0.6);
  EXPECT_DOUBLE_EQ(swapped->GetBMBedarf(0), 2000);
  EXPECT_DOUBLE_EQ(swapped->Flaeche(), 1600);
  // The plant's own totals are those of the original: land, cost of a
  // plant, construction material, the yearly throughput of fuel.
  EXPECT_DOUBLE_EQ(swapped->Flaeche() * swapped->GetLeistung(), 8000);
  EXPECT_DOUBLE_EQ(swapped->FixKosten() * swapped->GetLeistung(), 600);
  EXPECT_DOUBLE_EQ(swapped->GetBMBedarf(0) * swapped->GetLeistung(), 10000);
  EXPECT_DOUBLE_EQ(swapped->MengeProJahr() / swapped->Eta(), joint.Plant.MengeProJahr() / joint.Plant.Eta());
  // Heat is delivered, with 2 units of power per unit of heat, to nobody in particular.
  EXPECT_EQ(swapped->GetErzeugnis(), &joint.Heat);
  ASSERT_EQ(swapped->CountCredit(), 1);
  EXPECT_EQ(swapped->GetCreditProduct(0), &joint.Power);
  EXPECT_DOUBLE_EQ(swapped->GetCreditValue(0), 2);
  EXPECT_EQ(swapped->GetCreditProcess(0), nullptr);
  // The original is untouched.
  EXPECT_EQ(joint.Plant.GetLeistung(), 10);
  EXPECT_EQ(joint.Plant.GetErzeugnis(), &joint.Power);
  EXPECT_EQ(joint.Plant.GetCreditValue(0), 0.5);
}

TEST(CreditSwap, SwappingTwiceGivesTheOriginalValuesBack) {
  TConvEnv env;
  TJointPlant joint(env);
  std::unique_ptr<TUmwandlung> once = joint.Duplicate();
  SwapCredit(joint.Plant, *once);
  std::unique_ptr<TLirvoObject> copy = once->Duplicate();
  auto* twice = dynamic_cast<TUmwandlung*>(copy.get());
  ASSERT_NE(twice, nullptr);
  ASSERT_EQ(CheckCreditSwap(*once), TCreditSwapCheck::Possible);
  SwapCredit(*once, *twice);
  const TUmwandlung& p = joint.Plant;
  EXPECT_EQ(twice->GetErzeugnis(), p.GetErzeugnis());
  EXPECT_EQ(twice->GetCreditProduct(0), p.GetCreditProduct(0));
  EXPECT_DOUBLE_EQ(twice->GetCreditValue(0), p.GetCreditValue(0));
  EXPECT_DOUBLE_EQ(twice->GetLeistung(), p.GetLeistung());
  EXPECT_DOUBLE_EQ(twice->LeistungBis(), p.LeistungBis());
  EXPECT_DOUBLE_EQ(twice->Eta(), p.Eta());
  EXPECT_DOUBLE_EQ(twice->FixKosten(), p.FixKosten());
  EXPECT_DOUBLE_EQ(twice->GetEF(2), p.GetEF(2));
  EXPECT_DOUBLE_EQ(twice->GetAPVerbrauch(1), p.GetAPVerbrauch(1));
  EXPECT_DOUBLE_EQ(twice->Flaeche(), p.Flaeche());
}

}  // namespace
}  // namespace lirvo
