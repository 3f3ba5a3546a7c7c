// Pipelines: the compressor's demand and cost, the leak emissions of a gas,
// the kind of goods and its units, the checks, and the record at the
// current layout and at the older version gates.
#include "processes/pipeline.h"

#include "core/errors.h"
#include "core/settings.h"
#include "processes/cost_record.h"
#include "refdata/gas_fuels.h"
#include "refdata/solid_liquid_fuels.h"
#include "transport_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lirvo {
namespace {

using realtest::Headless;
using realtest::LoadAt;
using realtest::TTestRealProcess;
using transporttest::TNumberedScenario;
using transporttest::TTransportEnv;

/// A gas line: 500 km, 0.01 % loss per km, 0.5 MJ per t·km at the
/// compressor, a good of 20000 kg per TJ.
struct TGasLine {
  explicit TGasLine(TTransportEnv& env)
      : Gas(env.AddProduct(realtest::MakeCarrier("Gas", 1, 20000))),
        Power(env.AddProduct(realtest::MakeCarrier("Strom", 2, 0))),
        Field(env.Add("Gasfeld", &Gas)),
        Plant(env.Add("Kraftwerk", &Power)),
        Compressor(env.Add("Verdichter", &Power)),
        Line(env.Make<TPipeline>("Gasleitung", &Gas)) {
    Compressor.SetInputProcess(&Plant);
    Line.SetInputProcess(&Field);
    Line.SetMotor(&Compressor);
    Line.SetEntfernung(500);
    Line.SetVerlust(0.01);
    Line.SetTransportAufwand(0.5);
  }
  TProdukt& Gas;
  TProdukt& Power;
  TTestRealProcess& Field;
  TTestRealProcess& Plant;
  TTestRealProcess& Compressor;
  TPipeline& Line;
};

// ---- Compressor ----------------------------------------------------------------------------

TEST(Pipeline, CompressorIsAskedForMassTimesDistance) {
  TTransportEnv env;
  TGasLine g(env);
  env.Calculate(1, g.Line, 10);
  // 20000 kg/TJ × 10 TJ × 500 km × 0.5 MJ/t·km / 1e9 = 0.05 TJ.
  EXPECT_NEAR(g.Compressor.GetUmsatz(1), 0.05, 1e-15);
  EXPECT_NEAR(g.Plant.GetUmsatz(1), 0.05, 1e-15);  // the compressor's chain was walked
  EXPECT_NEAR(g.Field.GetUmsatz(1), 10 * 1.05, 1e-12);
  EXPECT_NEAR(g.Line.NachfrageBei(&g.Compressor, 1), 0.05, 1e-15);
  EXPECT_NEAR(g.Line.NachfrageBei(&g.Field, 1), 10.5, 1e-12);
}

TEST(Pipeline, CompressorCostIsCountedPerTransport) {
  TTransportEnv env;
  TGasLine g(env);
  g.Power.SetVarKosten(3);
  // 18 TJ a year need 0.09 TJ at the compressor, priced 3 each.
  EXPECT_NEAR(g.Line.GetCostData(5000, 500)->GetYearly(TKindOfCost::c_Transport), 0.27, 1e-12);
}

TEST(Pipeline, UnresolvedCompressorGetsNothingButTheSupplierDoes) {
  TTransportEnv env;
  TGasLine g(env);
  g.Line.MotorLink()->SetGUID(TGUID{0x0BAD, 1, 2, {}});
  env.Calculate(1, g.Line, 10);
  EXPECT_EQ(g.Compressor.GetUmsatz(1), 0);
  EXPECT_NEAR(g.Field.GetUmsatz(1), 10.5, 1e-12);
  EXPECT_TRUE(HasFlag(g.Line.Check(), TCheckFlag::NoTransportSystem));
}

TEST(Pipeline, CheckWantsACompressorOnlyWhenItUsesEnergy) {
  TTransportEnv env;
  TGasLine g(env);
  EXPECT_FALSE(HasFlag(g.Line.Check(), TCheckFlag::NoTransportSystem));
  auto& bare = env.Make<TPipeline>("Ohne Verdichter", &g.Gas);
  bare.SetInputProcess(&g.Field);
  EXPECT_FALSE(HasFlag(bare.Check(), TCheckFlag::NoTransportSystem));
  bare.SetTransportAufwand(2);
  EXPECT_TRUE(HasFlag(bare.Check(), TCheckFlag::NoTransportSystem));
}

TEST(Pipeline, CompressorIsALinkThatCanBeReplaced) {
  TTransportEnv env;
  TGasLine g(env);
  TTestRealProcess& other = env.Add("Neuer Verdichter");
  EXPECT_TRUE(g.Line.HasLinkTo(&g.Compressor));
  EXPECT_GE(g.Line.Change(&g.Compressor, &other), 1);
  EXPECT_EQ(g.Line.GetMotor(), &other);
  EXPECT_FALSE(g.Line.HasLinkTo(&g.Compressor));
}

TEST(Pipeline, AnalysisBooksTheCompressorInTwoOptions) {
  TTransportEnv env;
  TGasLine g(env);
  TNumberedScenario scenario;
  g.Line.CreateAnalysisOptions(scenario, 3, 1, 10);
  EXPECT_NEAR(scenario.Demand(3, g.Compressor), -0.05, 1e-15);
  EXPECT_NEAR(scenario.Demand(4, g.Compressor), 0.05, 1e-15);
  for (int opt : {1, 2, 5, 6, 7}) EXPECT_EQ(scenario.Demand(opt, g.Compressor), 0) << opt;
}

// ---- Kind of goods and units -------------------------------------------------------------------

TEST(Pipeline, KindOfGoodsDecidesTheUnits) {
  TTransportEnv env;
  auto& gas = env.AddProduct(realtest::MakeProduct<TGas>("Erdgas", 1));
  auto& oil = env.AddProduct(realtest::MakeProduct<TFBrennstoff>("Heizöl", 2));
  auto& sand = env.AddProduct(realtest::MakeMaterial("Sand", 3));
  auto& steam = env.AddProduct(realtest::MakeCarrier("Dampf", 4, 0));
  struct TCase {
    TLirvoObject* Output;
    TTypeOfTransport Kind;
    bool Mass;
  } const cases[] = {{&gas, TTypeOfTransport::tofGas, false},
                     {&oil, TTypeOfTransport::tofLiquid, false},
                     {&sand, TTypeOfTransport::tofMaterial, true},
                     {&steam, TTypeOfTransport::tofNone, false},
                     {nullptr, TTypeOfTransport::tofNone, false}};
  for (const TCase& c : cases) {
    auto& line = env.Make<TPipeline>("Leitung", c.Output);
    line.SetLeistung(2);
    EXPECT_EQ(line.TypeOfTransport(), c.Kind);
    EXPECT_EQ(&line.ErzeugnisEinheit(), c.Mass ? &UnitMass() : &UnitEnergy());
    // 2 t/h for 5000 h are 10 000 t = 1E7 kg; 2 MW for 5000 h are 36 TJ.
    EXPECT_DOUBLE_EQ(line.JahresMenge(5000), c.Mass ? 1e7 : 36);
  }
}

TEST(Pipeline, YearAndCostPerUnitFollowTheOutputFamily) {
  // A 10 km line of 100 t/h or 100 MW, running 8000 h, with fixed costs of
  // 8000 € per km and year: 80 000 € a year over the yearly output.
  TTransportEnv env;
  auto& sand = env.AddProduct(realtest::MakeMaterial("Sand", 1));
  auto& gas = env.AddProduct(realtest::MakeProduct<TGas>("Erdgas", 2));
  struct TCase {
    TLirvoObject* Output;
    double Year;     // kg or TJ
    double PerUnit;  // € per kg or per TJ
  } const cases[] = {
      {&sand, 8e8, 80000 / 8e8},     // 100 t/h × 8000 h = 800 000 t = 8E8 kg
      {&gas, 2880, 80000.0 / 2880},  // 100 MW × 8000 h = 800 000 MWh = 2880 TJ
  };
  for (const TCase& c : cases) {
    auto& line = env.Make<TPipeline>("Leitung", c.Output);
    line.SetLeistung(100);
    line.SetBenutzung(8000);
    line.SetEntfernung(10);
    line.SetFixKosten(8000);
    line.SetUseInputCost(false);
    EXPECT_DOUBLE_EQ(line.JahresMenge(8000), c.Year) << line.GetName();
    EXPECT_DOUBLE_EQ(line.MengeProJahr(), c.Year);
    const std::unique_ptr<TCost> r = line.GetCostData(8000, 10);
    EXPECT_DOUBLE_EQ(r->YearlyTurnover(), c.Year);
    EXPECT_DOUBLE_EQ(r->GetSpec(TKindOfCost::c_Fixed), c.PerUnit);
  }
}

TEST(Pipeline, OwnInputProductComesBeforeTheSuppliers) {
  TTransportEnv env;
  TGasLine g(env);
  EXPECT_EQ(g.Line.InputProductLink(), nullptr);
  EXPECT_EQ(g.Line.GetInputProduct(), &g.Gas);
  auto& other = env.AddProduct(realtest::MakeCarrier("Biogas", 9, 30000));
  g.Line.SetInputProduct(&other);
  EXPECT_EQ(g.Line.GetInputProduct(), &other);
  EXPECT_TRUE(g.Line.HasLinkTo(&other));
}

// ---- Leak emissions ----------------------------------------------------------------------------

TEST(PipelineLeaks, PureMethaneLeaksPerTerajoule) {
  TTransportEnv env;
  auto& methane = env.AddProduct(realtest::MakeProduct<TGas>("Methan", 1));  // a new gas is pure methane
  auto& oil = env.AddProduct(realtest::MakeProduct<TFBrennstoff>("Heizöl", 2));
  auto& line = env.Make<TPipeline>("Leitung", &methane);
  line.SetInputProduct(&oil);
  line.SetEntfernung(100);
  line.SetVerlust(0.01);  // 1 % lost on the way
  EXPECT_EQ(line.GetEF(eiCH4), 0);  // a liquid leaks nothing

  line.SetInputProduct(&methane);
  line.SetVerlust(0.01);
  // 0.01 × 1e6 / 35.885 MJ/Nm³ × 0.01 × 100 % × 0.72 kg/Nm³.
  EXPECT_NEAR(line.GetEF(eiCH4), 200.64, 0.005);
  EXPECT_DOUBLE_EQ(line.GetEF(eiCH4), 0.01 * 1e6 / 35.885 * 0.01 * 100 * 0.72);
  for (TEI_All ei : {eiCO2, eiCO, eiH2S, eiNMVOC}) EXPECT_EQ(line.GetEF(ei), 0) << int(ei);

  // The basis of the calculation does not change factors per lower heating value.
  Q6().Settings().SetCalcLHV(false);
  line.Update();
  EXPECT_DOUBLE_EQ(line.GetEF(eiCH4), 0.01 * 1e6 / 35.885 * 0.01 * 100 * 0.72);

  line.SetEntfernung(50);  // half the way, half the leak
  EXPECT_DOUBLE_EQ(line.GetEF(eiCH4), 0.005 * 1e6 / 35.885 * 0.01 * 100 * 0.72);
}

TEST(PipelineLeaks, MixedGasLeaksEveryComponent) {
  TTransportEnv env;
  auto gasOwned = realtest::MakeProduct<TGas>("Mischgas", 1);
  gasOwned->SetGasContent(TContentGas::gcCH4, 85);
  gasOwned->SetGasContent(TContentGas::gcC2H6, 5);
  gasOwned->SetGasContent(TContentGas::gcC3H8, 2);
  gasOwned->SetGasContent(TContentGas::gcCO2, 3);
  gasOwned->SetGasContent(TContentGas::gcCO, 1);
  gasOwned->SetGasContent(TContentGas::gcH2S, 1);
  gasOwned->SetGasContent(TContentGas::gcN2, 3);
  auto& gas = env.AddProduct(std::move(gasOwned));
  auto& line = env.Make<TPipeline>("Leitung", &gas);
  line.SetInputProduct(&gas);
  line.SetEntfernung(200);
  line.SetVerlust(0.01);  // 2 %
  // The lower heating value is the sum of the components' values per per cent.
  const double hu = gas.GetHu();
  EXPECT_NEAR(hu, 85 * 0.35885 + 5 * 0.64349 + 2 * 0.93213 + kGasComponents[10].LHV + kGasComponents[13].LHV, 1e-9);
  const double a = 0.02 * 1e6 / hu * 0.01;
  EXPECT_NEAR(line.GetEF(eiCH4), a * 85 * 0.72, 1e-9);
  EXPECT_NEAR(line.GetEF(eiCO2), a * 3 * 1.977, 1e-9);
  EXPECT_NEAR(line.GetEF(eiCO), a * 1 * 1.25, 1e-9);
  EXPECT_NEAR(line.GetEF(eiH2S), a * 1 * 1.538597742663657, 1e-9);
  EXPECT_NEAR(line.GetEF(eiNMVOC), a * (1.35 * 5 + 2.01 * 2), 1e-9);
}

TEST(PipelineLeaks, GasWithoutHeatingValueGivesUndefinedFactors) {
  TTransportEnv env;
  auto nitrogen = realtest::MakeProduct<TGas>("Stickstoff", 1);
  nitrogen->SetGasContent(TContentGas::gcN2, 100);
  nitrogen->SetGasContent(TContentGas::gcCH4, 0);
  auto& gas = env.AddProduct(std::move(nitrogen));
  auto& line = env.Make<TPipeline>("Leitung", &gas);
  line.SetInputProduct(&gas);
  line.SetVerlust(0.01);
  EXPECT_TRUE(std::isnan(line.GetEF(eiCH4)));
  EXPECT_FALSE(std::isinf(line.GetEF(eiCO2)));
}

// ---- Record ------------------------------------------------------------------------------------

/// The pipeline's own tail: input product link (from 235), compressor link,
/// TransportAufwand (from 161), after the transport's distance and loss.
std::string PipelineTail(int version, double km, double loss, const TGUID& product, const TGUID& compressor,
                         double aufwand) {
  TQ6MemoryBinaryWriter w;
  w.WriteDouble(km);
  w.WriteDouble(loss);
  if (version > 234) w.WriteGUID(product);
  w.WriteGUID(compressor);
  if (version > 160) w.WriteDouble(aufwand);
  return w.Data();
}

TEST(PipelineRecord, CurrentLayoutIsWrittenByteForByteAndReadBack) {
  TTransportEnv env;
  TGasLine g(env);
  g.Line.SetInputProduct(&g.Gas);
  const std::string bytes = realtest::StoredRecord(g.Line);
  const std::string tail = PipelineTail(243, 500, 0.01, g.Gas.GetGUID(), g.Compressor.GetGUID(), 0.5);
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  bool consumed = false;
  auto copy = LoadAt<TPipeline>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(realtest::StoredRecord(*copy), bytes);
  EXPECT_EQ(copy->GetMotor(), &g.Compressor);
  EXPECT_EQ(copy->GetInputProduct(), &g.Gas);
  EXPECT_EQ(copy->InputProductLink()->GetLinkObject(), &g.Gas);
  EXPECT_EQ(copy->TransportAufwand(), 0.5);

  // No links: both written as the null GUID and read as none.
  auto& bare = env.Make<TPipeline>("Ohne");
  const std::string bareBytes = realtest::StoredRecord(bare);
  EXPECT_EQ(bareBytes.substr(bareBytes.size() - 56), PipelineTail(243, 1, 0, NullGUID, NullGUID, 0));
  auto bareCopy = LoadAt<TPipeline>(bareBytes, 243);
  EXPECT_EQ(bareCopy->InputProductLink(), nullptr);
  EXPECT_EQ(bareCopy->MotorLink(), nullptr);
}

TEST(PipelineRecord, Version234HasNoInputProductLink) {
  TTransportEnv env;
  TGasLine g(env);
  g.Line.SetInputProduct(&g.Gas);
  // The record of 234 differs from the current one in the real process's
  // investment and running costs (one value each, no sectors) and in the
  // pipeline's missing input product link.
  const std::string current = realtest::StoredRecord(g.Line);
  TQ6MemoryBinaryWriter base;
  g.Line.TProzess::Store(base);
  const std::size_t prefix = base.Data().size();
  const std::size_t costs243 = nInvest * 12 + 2 * 12;
  const std::string tail243 = PipelineTail(243, 500, 0.01, g.Gas.GetGUID(), g.Compressor.GetGUID(), 0.5);
  TQ6MemoryBinaryWriter old;
  for (double v : {0.0, 0.0, 0.0}) old.WriteDouble(v);  // investment, fixed and variable cost
  const std::string record = base.Data() + old.Data() +
                             current.substr(prefix + costs243, current.size() - prefix - costs243 - tail243.size()) +
                             PipelineTail(234, 500, 0.01, g.Gas.GetGUID(), g.Compressor.GetGUID(), 0.5);
  bool consumed = false;
  auto copy = LoadAt<TPipeline>(record, 234, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(copy->InputProductLink(), nullptr);
  EXPECT_EQ(copy->GetInputProduct(), &g.Gas);  // from the supplier
  EXPECT_EQ(copy->GetMotor(), &g.Compressor);
  EXPECT_EQ(copy->TransportAufwand(), 0.5);
  EXPECT_EQ(copy->Entfernung(), 500);
}

/// A pipeline record as files of `version` (160 or 161) hold it: names
/// instead of GUIDs, the short factor block and absolute plant costs.
std::string OldPipelineRecord(int version, realtest::TRealEnv& env) {
  TQ6MemoryBinaryWriter w;
  realtest::WriteOldObjectRecord(w, version, "Altleitung", env.NextGUID());
  w.WriteBoolean(true);
  w.WriteShortString("Gas");  // output product by name
  // Real process: investment, fixed and variable cost of the whole plant.
  for (double v : {1000.0, 50.0, 5.0}) w.WriteDouble(v);
  w.WriteShortString("Gasfeld");  // main input by name
  w.WriteDouble(2);               // capacity
  w.WriteDouble(6000);
  w.WriteDouble(30);
  w.WriteInt16(0);  // no construction materials
  w.WriteDouble(0);
  for (int i = 0; i < 10; ++i) w.WriteDouble(0);  // factors 1..6, 13, 7, 14, 12
  w.WriteInt16(0);  // no user-defined air emissions
  w.WriteInt16(0);  // no user-defined residues
  w.WriteDouble(250);
  w.WriteDouble(0.02);
  w.WriteShortString("Verdichter");
  if (version > 160) w.WriteDouble(0.7);
  return w.Data();
}

TEST(PipelineRecord, OldFilesBeforeVersion161HaveNoTransportAufwand) {
  for (int version : {160, 161}) {
    SCOPED_TRACE(version);
    TTransportEnv env;
    TGasLine g(env);
    bool consumed = false;
    auto old = LoadAt<TPipeline>(OldPipelineRecord(version, env), version, &consumed);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(old->Entfernung(), 250);
    EXPECT_EQ(old->Verlust(), 0.02);
    EXPECT_EQ(old->GetMotor(), &g.Compressor);
    EXPECT_EQ(old->GetInputProcess(), &g.Field);
    EXPECT_EQ(old->InputProductLink(), nullptr);
    EXPECT_EQ(old->TransportAufwand(), version > 160 ? 0.7 : 0);
    EXPECT_EQ(old->GetInvest(0), 500);  // per unit of capacity since then
  }
}

}  // namespace
}  // namespace lirvo
