// Mixers in the network: how they split a demand on their suppliers and the
// transports of carried inputs, their plausibility check, the walks over their
// suppliers (also where mixers supply each other), the kinds' own answers,
// and the demand push through mixers inside loops against the exact solution.
#include "processes/mixer.h"

#include "core/check_flags.h"
#include "core/errors.h"
#include "core/settings.h"
#include "mixer_test_support.h"
#include "processes/process_collection_commands.h"
#include "processes/transport.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/locations.h"

#include <Eigen/SparseCore>
#include <Eigen/SparseLU>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using mixertest::TAnsweringProcess;
using mixertest::TMixerEnv;

bool Faulty(TDispatcher& mixer) { return HasFlag(mixer.Check(), TCheckFlag::FaultyMixer); }

// ---- Demand ---------------------------------------------------------------------------------

TEST(Mixer, SplitsADemandByTheWeightsOfItsInputsOnEitherBasis) {
  struct TCase {
    const char* Name;
    bool Shares;
    double First, Second;
  };
  for (const TCase& c : {TCase{"shares", true, 0.6, 0.4}, TCase{"absolute amounts", false, 3, 2}}) {
    SCOPED_TRACE(c.Name);
    TMixerEnv env;
    auto& mixer = env.Make<TEDispatcher>("Mix");
    TAnsweringProcess& a = env.Supplier("A");
    TAnsweringProcess& b = env.Supplier("B");
    mixer.SetProzentBezug(c.Shares);
    mixer.AddEingang(&a, nullptr, c.First);
    mixer.AddEingang(&b, nullptr, c.Second);
    mixer.AddNachfrage(10);
    mixer.BestimmeVorleistung();
    EXPECT_NEAR(a.GetUmsatz(0), 6, 1e-12);
    EXPECT_NEAR(b.GetUmsatz(0), 4, 1e-12);
    EXPECT_NEAR(mixer.GetUmsatz(0), 10, 1e-12);
  }
}

TEST(Mixer, PassesTheFreightOfACarriedInputToItsTransportWhileTransportsCount) {
  // Share 0.5, 100 km, 1 kg per unit: 1 × 10 × 0.001 × 0.5 × 100 = 0.5 for a demand of 10.
  for (bool transports : {true, false}) {
    SCOPED_TRACE(transports ? "transports on" : "transports off");
    TMixerEnv env;
    Q6().IncludeTransport = transports;
    auto& gravel = env.Make<TMaterial>("Kies");
    auto& mixer = env.Make<TPDispatcher>("Mix");
    TAnsweringProcess& pit = env.Supplier("Grube", &gravel);
    TAnsweringProcess& other = env.Supplier("Grube 2", &gravel);
    TAnsweringProcess& truck = env.Supplier("Lkw");
    mixer.AddEingang(&pit, &truck, 0.5);
    mixer.SetTransportLength(0, 100);
    mixer.AddEingang(&other, nullptr, 0.5);
    mixer.AddNachfrage(10);
    mixer.BestimmeVorleistung();
    EXPECT_NEAR(pit.GetUmsatz(0), 5, 1e-12);
    EXPECT_NEAR(truck.GetUmsatz(0), transports ? 0.5 : 0, 1e-12);
  }
}

TEST(Mixer, AsksNothingOfItsSuppliersWhileTheCalculationIsOutOfDate) {
  TMixerEnv env;
  auto& mixer = env.Make<TEDispatcher>("Mix");
  TAnsweringProcess& a = env.Supplier("A");
  TAnsweringProcess& b = env.Supplier("B");
  mixer.AddEingang(&a, nullptr, 0.75);
  mixer.AddEingang(&b, nullptr, 0.25);
  mixer.AddNachfrage(8);
  mixer.SetUmsatz(1);
  Q6().ReachCalcState(TCalcState::TurnoversComputed);
  EXPECT_DOUBLE_EQ(mixer.NachfrageBei(&a, 1), 6);
  EXPECT_DOUBLE_EQ(mixer.NachfrageBei(&b, 1), 2);
  mixer.SetInputValue(1, 0.25);  // any edit puts the calculation out of date
  EXPECT_EQ(mixer.NachfrageBei(&a, 1), 0);
}

// ---- Check ------------------------------------------------------------------------------------

TEST(Mixer, CheckFlagsUnbalancedEmptyAndSelfSupplyingMixers) {
  struct TCase {
    const char* Name;
    bool Shares;
    std::vector<double> Values;
    double Eps;
    bool Faulty;
  };
  const TCase cases[] = {
      {"shares 0.5 + 0.4999 at the coarse cut-off", true, {0.5, 0.4999}, 0.001, false},
      {"shares 0.5 + 0.4999 at a fine cut-off", true, {0.5, 0.4999}, 1e-5, true},
      {"shares adding up to one", true, {0.25, 0.75}, 1e-12, false},
      {"absolute amounts", false, {3, 2}, 0.001, false},
      {"absolute amounts adding up to zero", false, {2, -2}, 0.001, true},
      {"an empty list of shares", true, {}, 0.001, true},
      {"an empty list of amounts", false, {}, 0.001, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMixerEnv env;
    Q6().CalcEps = c.Eps;
    auto& mixer = env.Make<TEDispatcher>("Mix");
    mixer.SetProzentBezug(c.Shares);
    TAnsweringProcess& a = env.Supplier("A");
    if (c.Values.empty()) {  // a list that exists but holds nothing
      mixer.AddEingang(&a, nullptr, 1);
      mixer.DeleteEingang(0);
      EXPECT_FALSE(mixer.MatchesNaceCode(TNaceCode{}));
      EXPECT_FALSE(mixer.MatchesSnap(-1));
      EXPECT_EQ(mixer.Sum(), 0);
    }
    for (double v : c.Values) mixer.AddEingang(&a, nullptr, v);
    EXPECT_EQ(Faulty(mixer), c.Faulty);
  }
}

TEST(Mixer, ASelfSupplyIsFlaggedAndRefusedWhenAnInputIsRepointed) {
  TMixerEnv env;
  auto& mixer = env.Make<TEDispatcher>("Mix");
  EXPECT_TRUE(Faulty(mixer));  // no list at all
  TAnsweringProcess& a = env.Supplier("A");
  mixer.AddEingang(&a, nullptr, 1);
  EXPECT_FALSE(Faulty(mixer));
  mixer.SetNthInputProcess(0, &mixer);
  EXPECT_EQ(mixer.GetNthInputProcess(0), &a);
  mixer.AddEingang(&mixer, nullptr, 0);  // the list takes it; the check finds it
  EXPECT_TRUE(Faulty(mixer));
  EXPECT_TRUE(mixer.InSupplierCircle());
}

TEST(Mixer, PreparingTheCheckTakesTheFirstSuppliersNaceCodeAndTheSharedLocationOfAnOldMixer) {
  TMixerEnv env;
  auto& mixer = env.Make<TEDispatcher>("Mix");
  TAnsweringProcess& a = env.Supplier("A");
  TAnsweringProcess& b = env.Supplier("B");
  TNaceCode code;
  code.Division = 40;
  code.Group = 1;
  a.SetNaceCode(code);
  TQ6Location& germany = *LocationTree().FindOrCreateCountry(LettersToCountryCode("DE"));
  a.SetLocation(germany);
  b.SetLocation(germany);
  mixer.SetLocation(*LocationTree().FindOrCreateCountry(kUnknownCountryCode));
  mixer.AddEingang(&a, nullptr, 0.5);
  mixer.AddEingang(&b, nullptr, 0.5);
  // The check only reports.
  const TNaceCode before = mixer.GetNaceCode();
  (void)mixer.Check();
  EXPECT_EQ(mixer.GetNaceCode(), before);
  EXPECT_NE(&mixer.GetLocation(), &germany);
  mixer.PrepareCheck();
  EXPECT_EQ(mixer.GetNaceCode(), code);
  EXPECT_EQ(&mixer.GetLocation(), &germany);

  // A mixer with a location of its own keeps it.
  TQ6Location& france = *LocationTree().FindOrCreateCountry(LettersToCountryCode("FR"));
  mixer.SetLocation(france);
  mixer.PrepareCheck();
  EXPECT_EQ(&mixer.GetLocation(), &france);
}

TEST(Mixer, RefusedSettersNameThemselvesAndLinksWithoutInputsAreSkipped) {
  TMixerEnv env;
  auto& mixer = env.Make<TEDispatcher>("Mix");
  try {
    mixer.SetEFRes(nullptr, 1);
    ADD_FAILURE() << "no error";
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TDispatcher.SetEFRes"), std::string::npos) << e.what();
  }
  // Without an input list neither a link test nor a replacement touches a link.
  TAnsweringProcess& a = env.Supplier("A");
  EXPECT_FALSE(mixer.HasLinkTo(&a));
  EXPECT_EQ(mixer.Change(&a, nullptr), 0);
}

// ---- Values derived from the suppliers --------------------------------------------------------

TEST(Mixer, CostsAndEfficiencyComeFromTheSuppliersByTheirWeights) {
  TMixerEnv env;
  auto& mixer = env.Make<TEDispatcher>("Mix");
  TAnsweringProcess& a = env.Supplier("A");
  TAnsweringProcess& b = env.Supplier("B");
  a.Cost = 10;
  b.Cost = 40;
  a.Eta = 0.4;
  b.Eta = 0.5;
  a.CostNoInput = 2;
  b.CostNoInput = 6;
  mixer.SetProzentBezug(false);
  mixer.AddEingang(&a, nullptr, 3);
  mixer.AddEingang(&b, nullptr, 1);
  mixer.AddEingang(nullptr, nullptr, 4);  // no supplier: draws nothing, costs nothing
  // Everything weighs by value / basis 8, as the push does: the input without
  // supplier delivers nothing and adds nothing, to the cost neither.
  EXPECT_DOUBLE_EQ(mixer.GetErzeugnisKosten(), (3 * 10 + 1 * 40) / 8.0);
  EXPECT_DOUBLE_EQ(mixer.GetNetEta(), (3 * 0.4 + 1 * 0.5) / 8);
  EXPECT_DOUBLE_EQ(mixer.GetProcessCostNoInput(), (3 * 2 + 1 * 6) / 8.0);
  const std::unique_ptr<TCost> record = mixer.GetCostData(1, 1);
  EXPECT_DOUBLE_EQ(record->ProcessVar, (3 * 10 + 1 * 40) / 8.0);
  // Re-booking by the weights: 8 × 3 / 8 and 8 × 1 / 8.
  mixer.KeaUmbuchung(8, 1, 1);
  EXPECT_DOUBLE_EQ(a.Kea, 3);
  EXPECT_DOUBLE_EQ(b.Kea, 1);
}

/// Supplier A (10 €/TJ, η 0.4, 2 €/TJ without input) and B (20 €/TJ, η 0.5,
/// 6 €/TJ without input) mixed 30 : 70, as shares or as absolute amounts.
struct TMixBasis {
  const char* Name;
  bool Shares;
  double A, B;
};
constexpr TMixBasis kThirtySeventy[] = {
    {"shares 0.3 + 0.7", true, 0.3, 0.7},
    {"30 + 70 TJ", false, 30, 70},
    {"300 + 700 TJ", false, 300, 700},
};

TEST(Mixer, AbsoluteAmountsGiveTheSameFiguresPerUnitOfOutputAsShares) {
  for (const TMixBasis& c : kThirtySeventy) {
    SCOPED_TRACE(c.Name);
    TMixerEnv env;
    auto& mixer = env.Make<TEDispatcher>("Mix");
    TAnsweringProcess& a = env.Supplier("A");
    TAnsweringProcess& b = env.Supplier("B");
    a.Cost = 10;
    b.Cost = 20;
    a.Eta = 0.4;
    b.Eta = 0.5;
    a.CostNoInput = 2;
    b.CostNoInput = 6;
    mixer.SetProzentBezug(c.Shares);
    mixer.AddEingang(&a, nullptr, c.A);
    mixer.AddEingang(&b, nullptr, c.B);
    // Weights 0.3 and 0.7 whatever the basis:
    // cost 0.3 × 10 + 0.7 × 20 = 17, η 0.3 × 0.4 + 0.7 × 0.5 = 0.47,
    // without input 0.3 × 2 + 0.7 × 6 = 4.8.
    EXPECT_NEAR(mixer.GetErzeugnisKosten(), 17, 1e-12);
    EXPECT_NEAR(mixer.GetCostData(1, 1)->ProcessVar, 17, 1e-12);
    EXPECT_NEAR(mixer.GetNetEta(), 0.47, 1e-12);
    EXPECT_NEAR(mixer.GetProcessCostNoInput(), 4.8, 1e-12);
  }
}

/// A contribution analysis that keeps the demands of every option by number.
class TAnalysisRecorder : public IAnalysisScenario {
 public:
  struct TOption : IAnalysisOption {
    void SetNames(const std::string& domName, const std::string& /*engName*/) override { Name = domName; }
    void AddDemand(TProzess* aProc, double Value) override { Demands[aProc] += Value; }
    std::string Name;
    std::map<const TProzess*, double> Demands;
  };
  IAnalysisOption& InsertOption(int Opt) override { return Options[Opt]; }
  std::map<int, TOption> Options;
};

TEST(Mixer, TheContributionAnalysisDemandsTheWeightsOfTheInputs) {
  for (const TMixBasis& c : kThirtySeventy) {
    SCOPED_TRACE(c.Name);
    TMixerEnv env;
    auto& gravel = env.Make<TMaterial>("Kies");  // 1 t per t
    auto& mixer = env.Make<TPDispatcher>("Mix");
    TAnsweringProcess& pit = env.Supplier("Grube", &gravel);
    TAnsweringProcess& quarry = env.Supplier("Steinbruch", &gravel);
    TAnsweringProcess& truck = env.Supplier("Lkw");
    mixer.SetProzentBezug(c.Shares);
    mixer.AddEingang(&pit, &truck, c.A);
    mixer.SetTransportLength(0, 100);
    mixer.AddEingang(&quarry, nullptr, c.B);
    TAnalysisRecorder analysis;
    mixer.CreateAnalysisOptions(analysis, 2, 1, 2);
    // For 2 t of the mix: 2 × 0.3 = 0.6 t from the pit, carried
    // 0.6 × 100 km × 1 / 1000 = 0.06, and 2 × 0.7 = 1.4 t from the quarry.
    ASSERT_EQ(analysis.Options.size(), 2u);
    EXPECT_EQ(analysis.Options[2].Name, "Grube");
    EXPECT_NEAR(analysis.Options[2].Demands[&pit], 0.6, 1e-12);
    EXPECT_NEAR(analysis.Options[2].Demands[&truck], 0.06, 1e-12);
    EXPECT_EQ(analysis.Options[3].Name, "Steinbruch");
    EXPECT_NEAR(analysis.Options[3].Demands[&quarry], 1.4, 1e-12);
  }
}

TEST(Mixer, AMixerWithoutSuppliersCostsNothing) {
  TMixerEnv env;
  auto& mixer = env.Make<TEDispatcher>("Mix");
  EXPECT_EQ(mixer.GetErzeugnisKosten(), 0);
  mixer.AddEingang(nullptr, nullptr, 1);
  EXPECT_EQ(mixer.GetErzeugnisKosten(), 0);  // a value sum of 0 counts as 1e99
}

// ---- Mixers supplying each other ---------------------------------------------------------------

/// Mixers A = ½ B + ½ P and B = ½ A + ½ Q.
struct TMixerCircle {
  explicit TMixerCircle(TMixerEnv& env)
      : A(env.Make<TEDispatcher>("A")), B(env.Make<TEDispatcher>("B")), P(env.Supplier("P")), Q(env.Supplier("Q")) {
    A.AddEingang(&B, nullptr, 0.5);
    A.AddEingang(&P, nullptr, 0.5);
    B.AddEingang(&A, nullptr, 0.5);
    B.AddEingang(&Q, nullptr, 0.5);
    P.Cost = 10;
    Q.Cost = 20;
    P.Eta = 0.4;
    Q.Eta = 0.6;
    P.CostNoInput = 4;
    Q.CostNoInput = 8;
  }
  TEDispatcher& A;
  TEDispatcher& B;
  TAnsweringProcess& P;
  TAnsweringProcess& Q;
};

TEST(MixerCircle, EveryWalkEndsWithTheInnerMixerAnsweringNeutrally) {
  TMixerEnv env;
  TMixerCircle c(env);
  // The inner visit of the asking mixer adds nothing:
  // cost(A) = ½ cost(B) + ½ · 10 with cost(B) = ½ · 0 + ½ · 20 = 10.
  EXPECT_DOUBLE_EQ(c.A.GetErzeugnisKosten(), 10);
  EXPECT_DOUBLE_EQ(c.A.GetErzeugnisKosten(), 10);  // the guard is down again
  EXPECT_DOUBLE_EQ(c.B.GetErzeugnisKosten(), 0.5 * 5 + 0.5 * 20);
  // η(A) = ½ η(B) + ½ · 0.4 with η(B) = ½ · 0 + ½ · 0.6.
  EXPECT_DOUBLE_EQ(c.A.GetNetEta(), 0.5 * 0.3 + 0.5 * 0.4);
  EXPECT_DOUBLE_EQ(c.A.GetProcessCostNoInput(), 0.5 * (0.5 * 8) + 0.5 * 4);
  EXPECT_DOUBLE_EQ(c.A.GetCostData(1, 1)->ProcessVar, 0.5 * 12.5 + 0.5 * 10);
  // What a buyer pays beyond the price ends its walk too: nothing is carried.
  EXPECT_DOUBLE_EQ(c.A.CarriedFreightCostStep().Run(), 0);
  // Re-booking 1 on A: ½ on P, ½ on B of which ¼ reaches Q; the way back to A ends.
  c.A.KeaUmbuchung(1, 1, 1);
  EXPECT_DOUBLE_EQ(c.P.Kea, 0.5);
  EXPECT_DOUBLE_EQ(c.Q.Kea, 0.25);
  // Matching: nobody matches, or Q does.
  EXPECT_FALSE(c.A.MatchesSnap(7));
  c.Q.Snap = 7;
  EXPECT_TRUE(c.A.MatchesSnap(7));
  TNaceCode mining;
  mining.Division = 10;
  EXPECT_FALSE(c.A.MatchesNaceCode(mining));
  c.Q.SetNaceCode(mining);
  EXPECT_TRUE(c.A.MatchesNaceCode(mining));
  EXPECT_FALSE(c.A.CheckInputCategory(nullptr));  // no supplier has an output product
  // The unit through the first inputs comes back to A: the kind's own family.
  EXPECT_EQ(&c.A.ErzeugnisEinheit(), &UnitEnergy());
  // And both are flagged, so no balance runs with them.
  EXPECT_TRUE(Faulty(c.A));
  EXPECT_TRUE(Faulty(c.B));
}

TEST(MixerCircle, MaterialAndVehicleMixersAnswerWithTheirOwnFamiliesAndNeutralFleets) {
  TMixerEnv env;
  auto& m1 = env.Make<TPDispatcher>("M1");
  auto& m2 = env.Make<TPDispatcher>("M2");
  m1.AddEingang(&m2, nullptr, 1);
  m2.AddEingang(&m1, nullptr, 1);
  EXPECT_EQ(&m1.ErzeugnisEinheit(), &UnitMass());
  auto& v1 = env.Make<TVDispatcher>("V1");
  auto& v2 = env.Make<TVDispatcher>("V2");
  v1.AddEingang(&v2, nullptr, 1);
  v2.AddEingang(&v1, nullptr, 1);
  EXPECT_TRUE(v1.GoodsTransport());
  EXPECT_EQ(v1.GetBeladung(), 0);
  EXPECT_EQ(&v1.ErzeugnisEinheit(), &UnitGoodsTransport());
  EXPECT_TRUE(Faulty(v1));
}

// ---- The kinds ---------------------------------------------------------------------------------

TEST(MixerKinds, AnswerTheirUnitWeightAndKindCode) {
  TMixerEnv env;
  struct TCase {
    TDispatcher* Mixer;
    TPhysEinheit* Unit;
    double Weight;
    int Kind;
  };
  const TCase cases[] = {
      {&env.Make<TEDispatcher>("E"), &UnitEnergy(), kEnergyWeightFactor, 33},
      {&env.Make<TPDispatcher>("P"), &UnitMass(), 1, 34},
      {&env.Make<TVDispatcher>("V"), &UnitPersonTransport(), 10, 35},
      {&env.Make<TFuelMixer>("F"), &UnitEnergy(), kEnergyWeightFactor, 36},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mixer->GetName());
    EXPECT_EQ(&c.Mixer->EingangEinheit(), c.Unit);
    EXPECT_EQ(c.Mixer->GetWeightFactor(), c.Weight);
    EXPECT_EQ(c.Mixer->KindOfInput(), c.Kind);
    EXPECT_EQ(c.Mixer->GetClassCode(), "A15");
    EXPECT_THROW(c.Mixer->SetEF(eiCO2, 1), EQ6InternalError);
    EXPECT_THROW(c.Mixer->SetSnapCode(1), EQ6InternalError);
    EXPECT_THROW(c.Mixer->SetInputProcess(nullptr), EQ6InternalError);
  }
}

/// A freight or passenger vehicle with a load factor: processes of the
/// vehicle classes are told apart by their class tag.
template <std::int16_t Tag>
class TTestVehicle : public TAnsweringProcess {
 public:
  std::int16_t RegID() const override { return Tag; }
  double GetBeladung() const override { return Load; }
  double Load = 1;
};

TEST(MixerKinds, AVehicleMixerFollowsItsFirstSupplier) {
  TMixerEnv env;
  auto& fleet = env.Make<TVDispatcher>("Flotte");
  // Without suppliers: goods transport.
  EXPECT_TRUE(fleet.GoodsTransport());
  EXPECT_EQ(&fleet.ErzeugnisEinheit(), &UnitGoodsTransport());
  EXPECT_EQ(fleet.ErzeugnisName(), "Gütertransport-Dienstleistung");
  EXPECT_EQ(fleet.GetErzeugnisGUID(), GoodsTransportGUID());

  auto& car = env.Make<TTestVehicle<kTagTPersonenVerkehr>>("Pkw");
  auto& truck = env.Make<TTestVehicle<kTagTGueterVerkehr>>("Lkw");
  car.Load = 1.5;
  truck.Load = 10;
  fleet.AddEingang(&car, nullptr, 0.75);
  fleet.AddEingang(&truck, nullptr, 0.25);
  EXPECT_FALSE(fleet.GoodsTransport());
  EXPECT_EQ(&fleet.ErzeugnisEinheit(), &UnitPersonTransport());
  EXPECT_EQ(fleet.ErzeugnisName(), "Personentransport-Dienstleistung");
  EXPECT_EQ(fleet.GetErzeugnisGUID(), PassengerTransportGUID());
  EXPECT_DOUBLE_EQ(fleet.GetBeladung(), 0.75 * 1.5 + 0.25 * 10);
  EXPECT_TRUE(fleet.HasOutputProduct());

  // A fleet of fleets asks the inner one; other suppliers carry no load.
  auto& fleets = env.Make<TVDispatcher>("Flotten");
  TAnsweringProcess& other = env.Supplier("Sonstiges");
  fleets.AddEingang(&fleet, nullptr, 1);
  fleets.AddEingang(&other, nullptr, 1);
  EXPECT_FALSE(fleets.GoodsTransport());
  // Weights ½ and ½ (values 1 and 1 over the basis 2); the other adds nothing.
  EXPECT_DOUBLE_EQ(fleets.GetBeladung(), 0.5 * fleet.GetBeladung());
}

TEST(MixerKinds, AVehicleMixersLoadFactorWeighsItsVehiclesOnEitherBasis) {
  struct TCase {
    const char* Name;
    bool Shares;
    double Van, Truck;
  };
  const TCase cases[] = {
      {"shares 0.25 + 0.75", true, 0.25, 0.75},
      {"250 + 750 tkm", false, 250, 750},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMixerEnv env;
    auto& fleet = env.Make<TVDispatcher>("Flotte");
    auto& van = env.Make<TTestVehicle<kTagTGueterVerkehr>>("Transporter");
    auto& truck = env.Make<TTestVehicle<kTagTGueterVerkehr>>("Lkw");
    van.Load = 4;
    truck.Load = 20;
    fleet.SetProzentBezug(c.Shares);
    fleet.AddEingang(&van, nullptr, c.Van);
    fleet.AddEingang(&truck, nullptr, c.Truck);
    // 0.25 × 4 t + 0.75 × 20 t = 16 t.
    EXPECT_NEAR(fleet.GetBeladung(), 16, 1e-12);
  }
}

TEST(MixerKinds, AFuelMixerNamesItsMixtureWithoutAnOutputProduct) {
  TMixerEnv env;
  auto& mixer = env.Make<TFuelMixer>("Kessel");
  EXPECT_FALSE(mixer.IsOutputSelectable());
  EXPECT_TRUE(mixer.HasOutputProduct());
  EXPECT_EQ(mixer.ErzeugnisName(), "Brennstoffmischung Kessel");
  auto& coal = env.Make<TFBrennstoff>("Kohle");
  mixer.SetErzeugnis(&coal);
  EXPECT_EQ(mixer.ErzeugnisName(), "Kohle");
}

TEST(MixerKinds, AnEnergyMixerWithOneInputTakesItsProductWhateverItIs) {
  TMixerEnv env;
  auto& power = env.Make<TImmateriellerET>("Strom");
  auto& mixer = env.Make<TEDispatcher>("Mix");
  mixer.AddEingang(&env.Supplier("Kraftwerk", &power), nullptr, 1);
  mixer.SetEnergyMix(TEnergyMix::emSolid);  // the output follows the inputs
  EXPECT_EQ(mixer.GetErzeugnis(), &power);
}

TEST(MixerKinds, ConvertingToLowerHeatingValuesScalesAbsoluteValuesOnly) {
  TMixerEnv env;
  auto& gas = env.Make<TGas>("Erdgas");
  auto& coal = env.Make<TFBrennstoff>("Kohle");
  for (bool shares : {true, false}) {
    SCOPED_TRACE(shares ? "shares" : "absolute amounts");
    auto& mixer = env.Make<TEDispatcher>("Mix");
    mixer.SetErzeugnis(&coal);
    mixer.SetProzentBezug(shares);
    mixer.AddEingang(&env.Supplier("Gasfeld", &gas), nullptr, 0.5);
    mixer.ConvertToLHV();
    const double expected = shares ? 0.5 : 0.5 * gas.LHVHHVFactor() / coal.LHVHHVFactor();
    EXPECT_DOUBLE_EQ(mixer.GetInputValue(0), expected);
  }
  EXPECT_NE(gas.LHVHHVFactor(), coal.LHVHHVFactor());  // the case above tells them apart
}

// ---- The process collection's commands ----------------------------------------------------------

TEST(MixerCommands, LinksToMaterialTransportsBecomeCarriedInputs) {
  TMixerEnv env;
  auto& gravel = env.Make<TMaterial>("Kies");
  TAnsweringProcess& pit = env.Supplier("Grube", &gravel);
  TAnsweringProcess& truck = env.Supplier("Lkw");
  auto& haul = env.Make<TMatTransport>("Kiestransport");
  haul.SetErzeugnis(&gravel);
  haul.SetInputProcess(&pit);
  haul.SetMotor(&truck);
  haul.SetEntfernung(80);
  auto& mixer = env.Make<TPDispatcher>("Kiesmix");
  mixer.AddEingang(&haul, nullptr, 0.5);
  mixer.AddEingang(&pit, nullptr, 0.5);
  auto& fleet = env.Make<TVDispatcher>("Flotte");  // vehicle mixers are not looked at
  fleet.AddEingang(&haul, nullptr, 1);
  modeltest::Headless().ScriptAnswers({TMsgResult::All});
  EXPECT_EQ(ReplaceTransportInputLinks(env.Processes()), 1);
  EXPECT_EQ(mixer.GetNthInputProcess(0), &pit);
  EXPECT_EQ(mixer.GetTransportSystem(0), &truck);
  EXPECT_EQ(mixer.GetTransportLength(0), 80);
  EXPECT_EQ(mixer.GetNthInputProcess(1), &pit);
  EXPECT_EQ(mixer.GetTransportSystem(1), nullptr);
  EXPECT_EQ(fleet.GetNthInputProcess(0), &haul);
}

// ---- Against the exact solution ---------------------------------------------------------------

/// The turnovers that a demand of one unit on `start` needs, solved exactly:
/// with an infinite cut-off each process passes one unit of remainder to its
/// suppliers without walking them, which reads off what one unit asks of
/// whom; then x = e_start + A x is solved.
Eigen::VectorXd ExactTurnovers(const std::vector<TProzess*>& processes, std::size_t start) {
  const auto n = static_cast<Eigen::Index>(processes.size());
  const double savedEps = Q6().CalcEps;
  Q6().CalcEps = 1e300;
  std::vector<Eigen::Triplet<double>> entries;
  for (Eigen::Index j = 0; j < n; ++j) {
    for (TProzess* p : processes) p->ClearMenge();
    processes[static_cast<std::size_t>(j)]->AddNachfrage(1);
    processes[static_cast<std::size_t>(j)]->BestimmeVorleistung();
    entries.emplace_back(j, j, 1.0);
    for (Eigen::Index i = 0; i < n; ++i)
      if (i != j)
        if (const double asked = processes[static_cast<std::size_t>(i)]->RestMenge(); asked != 0)
          entries.emplace_back(i, j, -asked);
  }
  for (TProzess* p : processes) p->ClearMenge();
  Q6().CalcEps = savedEps;
  Eigen::SparseMatrix<double> m(n, n);
  m.setFromTriplets(entries.begin(), entries.end());
  Eigen::SparseLU<Eigen::SparseMatrix<double>> solver;
  solver.compute(m);
  EXPECT_EQ(solver.info(), Eigen::Success);
  Eigen::VectorXd demand = Eigen::VectorXd::Zero(n);
  demand(static_cast<Eigen::Index>(start)) = 1;
  return solver.solve(demand);
}

/// Compares the push of one unit on processes[0] with the exact solution at
/// every precision.
void ExpectPushMeetsExactSolve(const std::vector<TProzess*>& processes) {
  const Eigen::VectorXd exact = ExactTurnovers(processes, 0);
  for (int digits = 0; digits <= 3; ++digits) {
    SCOPED_TRACE("precision " + std::to_string(digits));
    GetInitFile().SetStellen(digits);
    processes[0]->CalcStandardDemand(1, false);
    const double tolerance = GetInitFile().FullEps() * exact.cwiseAbs().maxCoeff();
    for (std::size_t i = 0; i < processes.size(); ++i)
      EXPECT_NEAR(processes[i]->GetUmsatz(0), exact(static_cast<Eigen::Index>(i)), tolerance)
          << processes[i]->GetName();
  }
}

TEST(MixerPush, AMixerInsideLoopsMeetsTheExactSolution) {
  TMixerEnv env;
  Q6().IncludeTransport = true;
  auto& gravel = env.Make<TMaterial>("Kies");
  auto& mixer = env.Make<TEDispatcher>("Mix");
  TAnsweringProcess& p1 = env.Supplier("P1");
  TAnsweringProcess& p2 = env.Supplier("P2", &gravel);
  TAnsweringProcess& truck = env.Supplier("Lkw");
  mixer.AddEingang(&p1, nullptr, 0.6);
  mixer.AddEingang(&p2, &truck, 0.4);
  mixer.SetTransportLength(1, 80);  // 0.4 × 80 / 1000 t·km of freight per unit
  p1.AddInput(mixer, 0.3);          // the loop through the mixer
  p1.AddInput(p2, 0.2);
  p2.AddInput(p1, 0.1);
  truck.AddInput(mixer, 0.05);
  ExpectPushMeetsExactSolve({&mixer, &p1, &p2, &truck});
}

TEST(MixerPush, AnAbsoluteMixerInALoopMeetsTheExactSolution) {
  TMixerEnv env;
  auto& mixer = env.Make<TPDispatcher>("Mix");
  TAnsweringProcess& p1 = env.Supplier("P1");
  TAnsweringProcess& p2 = env.Supplier("P2");
  mixer.SetProzentBezug(false);
  mixer.AddEingang(&p1, nullptr, 3);
  mixer.AddEingang(&p2, nullptr, 1);
  p1.AddInput(mixer, 0.5);
  ExpectPushMeetsExactSolve({&mixer, &p1, &p2});
}

TEST(MixerPush, TwoMixersSupplyingEachOtherMeetTheExactSolution) {
  TMixerEnv env;
  TMixerCircle c(env);
  // a = 1 + ½ b, b = ½ a: a = 4/3, b = 2/3; P = ½ a, Q = ½ b.
  const Eigen::VectorXd exact = ExactTurnovers({&c.A, &c.B, &c.P, &c.Q}, 0);
  EXPECT_NEAR(exact(0), 4.0 / 3, 1e-12);
  EXPECT_NEAR(exact(1), 2.0 / 3, 1e-12);
  EXPECT_NEAR(exact(2), 2.0 / 3, 1e-12);
  EXPECT_NEAR(exact(3), 1.0 / 3, 1e-12);
  ExpectPushMeetsExactSolve({&c.A, &c.B, &c.P, &c.Q});
}

}  // namespace
}  // namespace lirvo
