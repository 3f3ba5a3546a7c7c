// What the scenario tests share: a project with sources, scenarios, products
// and stand-in processes in their slots, and helpers to build and store
// scenarios.
#ifndef TESTS_PROJECT_SCENARIO_TEST_SUPPORT_H
#define TESTS_PROJECT_SCENARIO_TEST_SUPPORT_H

#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/link_test_doubles.h"
#include "core/model_test_support.h"
#include "core/sources.h"
#include "core/unit_table.h"
#include "project/generic_scenario.h"
#include "project/scenario_collection.h"

#include <memory>
#include <string>

namespace lirvo::scenariotest {

/// A fresh context with the model, source and scenario classes registered, a
/// unit table, and sources, scenarios, products and processes in their slots.
class TScenarioProject {
 private:
  TScopedContext FContext;

 public:
  TScenarioProject() {
    BuildUnitTable();
    RegisterObjectModelClasses();
    RegisterSourceClasses();
    RegisterScenarioClasses();
  }

  TSourceCollection Sources;
  TScenarioCollection Scenarios;

 private:
  TScopedProjectCollection FSourceSlot{TCollectionSlot::Sources, &Sources};
  TScopedProjectCollection FScenarioSlot{TCollectionSlot::Scenarios, &Scenarios};

 public:
  /// Products and processes in their slots.
  linktest::TTestProject Net;
};

/// A new generic scenario with names, locale 1031, a fixed GUID and `options`
/// options (default names); not added to a collection.
inline std::unique_ptr<TLirvoScenario> MakeScenario(const std::string& name, int options, std::uint8_t n = 1) {
  auto scenario = std::make_unique<TLirvoScenario>();
  scenario->FinishCreation();
  scenario->SetGUID(modeltest::TestGUID(0x5CE7A210, n));
  scenario->SetDomName(name);
  scenario->SetEngName(name + " (en)");
  scenario->SetLocale(1031);
  for (int i = 1; i <= options; ++i) scenario->InsertOption(i);
  return scenario;
}

/// Loads an object of class T from `bytes` as a file of `version` holds it.
template <typename T>
std::unique_ptr<T> LoadAs(const std::string& bytes, int version, std::size_t* left = nullptr) {
  return modeltest::LoadRecordAt<T>(bytes, version, "proj.szn", left);
}

}  // namespace lirvo::scenariotest

#endif
