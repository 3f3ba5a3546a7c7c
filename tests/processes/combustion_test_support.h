/// Test helpers of the combustion: a fuel whose composition answers are set
/// by the test, and the conversion environment with the combustion and
/// mixer classes registered and builders of plants, stages and a sorbent.
#ifndef TESTS_PROCESSES_COMBUSTION_TEST_SUPPORT_H
#define TESTS_PROCESSES_COMBUSTION_TEST_SUPPORT_H

#include "conversion_test_support.h"
#include "processes/combustion.h"
#include "processes/combustion_standards.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "refdata/balance_products.h"
#include "refdata/standards.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lirvo::combustiontest {

/// A fuel whose composition answers are set by the test: flue gas 10 and
/// air 9 Nm³ per kg, 25 MJ/kg lower and 27 upper heating value, 1000 mg SO2
/// and 500 mg fly ash per Nm³ of stoichiometric flue gas, 15 vol-% CO2.
class TKnownFuel : public TBrennstoff {
 public:
  double Abgas() const override { return A; }
  double Luft() const override { return L; }
  double GetHu() const override { return Hu; }
  double GetHo() const override { return Ho; }
  double VolCO2() const override { return 15; }
  double RohSO2() const override { return SO2; }
  double RohHCl() const override { return 0; }
  double RohHF() const override { return 0; }
  double RohFly() const override { return Fly; }
  double RohCO2() const override { return 0; }
  double BrEFCO2() const override { return 90000; }
  double BrEFSO2() const override { return 400; }
  double BrEFHCl() const override { return 0; }
  double BrEFHF() const override { return 0; }
  double A = 10, L = 9, Hu = 25, Ho = 27, SO2 = 1000, Fly = 500;
};

class TCombustionEnv : public conversiontest::TConvEnv {
 public:
  TCombustionEnv() {
    RegisterCombustionClasses();
    RegisterMixerClasses();
  }
  TKnownFuel& Fuel(const std::string& name) {
    auto fuel = std::make_unique<TKnownFuel>();
    fuel->FinishCreation();
    fuel->SetDomName(name);
    fuel->SetEngName(name);
    fuel->SetGUID(realtest::ProductGUID(++FFuels));
    return static_cast<TKnownFuel&>(AddProduct(std::move(fuel)));
  }
  /// A plant of efficiency 0.4 burning `fuel`.
  TVerbrennung& Plant(TBrennstoff& fuel) {
    auto& plant = AddKind<TVerbrennung>("Kessel");
    plant.InitValues();
    plant.SetEta(0.4);
    plant.SetInputProduct(&fuel);
    return plant;
  }
  /// A fuel mixer of two mines, one of hard coal and one of lignite (SO2
  /// 3000), in equal shares.
  TFuelMixer& CoalAndLigniteMixer() {
    auto& coal = Fuel("Steinkohle");
    auto& lignite = Fuel("Braunkohle");
    lignite.SO2 = 3000;
    auto& mixer = AddKind<TFuelMixer>("Brennstoffe");
    mixer.AddEingang(&Add("Zeche", &coal), nullptr, 1);
    mixer.AddEingang(&Add("Tagebau", &lignite), nullptr, 1);
    return mixer;
  }
  /// A treatment stage with `removal` for SO2 and dust, sorbent from `source`.
  TFilter& Stage(const std::string& name, double so2, double dust, double nox, TProzess* source) {
    auto& stage = AddKind<TFilter>(name);
    stage.SetFilterAF(1, so2);
    stage.SetFilterAF(5, dust);
    stage.SetFilterAF(2, nox);
    stage.SetStoechiometry(2);
    stage.SetSorbensSource(source);
    return stage;
  }
  /// A sorbent supplier of a material of molarity 50.
  TProzess& Lime() {
    auto& lime = dynamic_cast<TMaterial&>(Material("Kalkstein"));
    lime.SetMol(50);
    return Add("Steinbruch", &lime);
  }

 private:
  std::uint8_t FFuels = 200;
};

/// A rule of `kind` on emission `what` with limit `value`.
struct TRuleData {
  TKindOfStandard Kind;
  int What;
  double Value;
  double VolO2 = 6;
  bool OutputBased = true;
  bool Peak = true;
};

/// A regulation of `standard` for a thermal input from `from` to `to` MW with `rules`.
inline TRegulation& AddRegulation(TStandard& standard, const std::string& name, double from, double to,
                                  const std::vector<TRuleData>& rules) {
  auto made = std::make_unique<TRegulation>();
  made->FinishCreation();
  made->SetDomName(name);
  made->SetEngName(name);
  made->SetPowerFrom(from);
  made->SetPowerTo(to);
  for (const TRuleData& data : rules) {
    TRule& rule = made->NewRule(made->CountRules());
    rule.SetKind(data.Kind);
    rule.SetWhat(data.What);
    rule.SetValue(data.Value);
    rule.SetVolO2(data.VolO2);
    rule.SetOutputBased(data.OutputBased);
    rule.SetPeak(data.Peak);
  }
  return static_cast<TRegulation&>(standard.RegulationCollection().AddObject(std::move(made)));
}

inline std::unique_ptr<TStandard> MakeStandard() {
  auto standard = std::make_unique<TStandard>();
  standard->FinishCreation();
  standard->SetDomName("TA Luft");
  standard->SetEngName("TA Luft");
  return standard;
}

/// Whether `plant` keeps the one rule `data` of a regulation for every thermal input.
inline bool Keeps(const TRuleData& data, TVerbrennung& plant) {
  auto standard = MakeStandard();
  TRegulation& regulation = AddRegulation(*standard, "Alle", 0, 1e9, {data});
  return TestRule(*regulation.GetRule(0), plant, nullptr, TTestStandard::ts_None);
}

}  // namespace lirvo::combustiontest

#endif
