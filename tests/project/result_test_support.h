// What the result tests share: a project with processes in two countries,
// user-defined emissions, factor sets, the result stores and the two result
// evaluators of its context; a real process kind that books what it is given.
#ifndef TESTS_PROJECT_RESULT_TEST_SUPPORT_H
#define TESTS_PROJECT_RESULT_TEST_SUPPORT_H

#include "core/class_registry.h"
#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "processes/real_process_test_support.h"
#include "project/result_arrays.h"
#include "project/result_evaluator.h"
#include "refdata/balance_products.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "refdata/snap.h"

#include <memory>
#include <string>

namespace lirvo::resulttest {

/// A real process that books only what the test sets: turnovers, factors and
/// costs. Its plant: 1 MW for 5000 h (18 TJ a year), 20 years.
class TBookingProcess : public TRealProzess {
 public:
  void SetInputCost(double) override {}
};

/// A NACE code of a division alone.
inline TNaceCode Division(int division) {
  TNaceCode code;
  code.Division = static_cast<std::uint8_t>(division);
  return code;
}

/// The real-process model base (classes, units, location and SNAP trees)
/// with the project's products, sources, processes, cost factor and
/// externality sets in their slots, the result stores and the two evaluators,
/// whose filters are the processes' result views.
/// Two countries: Germany (evaluator 1's usual filter) and France.
class TResultEnv : public realtest::TRealModelBase {
 public:
  TResultEnv() {
    Germany = LocationTree().FindOrCreateCountry(LettersToCountryCode("DE"));
    France = LocationTree().FindOrCreateCountry(LettersToCountryCode("FR"));
    UnitMass().SetInitialChoice(1);  // kg
    UnitEnergy().SetInitialChoice(1);  // TJ
    CreateResultArrays();
    CreateResultEvaluators();
    InstallEvaluatorViews();  // the project layer's part of registering
  }

  TProductCollection Products;
  TSourceCollection Sources;
  TProcessCollection Processes;
  TCostCollection Cost;
  TExternalitiesCollection Ext;

  TQ6Location* Germany = nullptr;
  TQ6Location* France = nullptr;

  /// A new booking process in `location` with NACE `division`, added to the
  /// collection.
  TBookingProcess& Add(const std::string& name, const TQ6Location& location, int division) {
    auto process = std::make_unique<TBookingProcess>();
    process->FinishCreation();
    process->SetDomName(name);
    process->SetEngName(name);
    process->SetLocation(location);
    process->SetNaceCode(Division(division));
    process->SetLeistung(1);
    process->SetBenutzung(5000);
    process->SetLebensdauer(20);
    return static_cast<TBookingProcess&>(Processes.AddObject(std::move(process)));
  }

  /// Takes `product` into the product collection (refiltered) and answers it.
  template <typename T>
  T& AddProduct(const std::string& name) {
    auto product = std::make_unique<T>();
    product->FinishCreation();
    product->SetDomName(name);
    product->SetEngName(name);
    T& added = static_cast<T&>(Products.AddObject(std::move(product)));
    Products.FilterUD();
    return added;
  }

  /// Freezes `u` as the turnover of `process` in option `Opt`.
  static void SetTurnover(TProzess& process, int Opt, double u) {
    process.ClearMenge();
    process.AddTurnover(u);
    process.SetUmsatz(Opt);
  }

  /// Books option `Opt` of every process in both views, as the balance does.
  void Book(int Opt) {
    for (int ge = 1; ge <= 2; ++ge)
      for (int i = 0; i < Processes.Count(); ++i) Processes.Process(i)->AddSchadstoffe(Opt, ge);
  }

  TResultStores& Stores() { return ResultStores("TResultEnv"); }
  TGrafikErgebnis& Evaluator(int ge) { return ResultEvaluator(ge); }

 private:
  TScopedProjectCollection FProductSlot{TCollectionSlot::Products, &Products};
  TScopedProjectCollection FSourceSlot{TCollectionSlot::Sources, &Sources};
  TScopedProjectCollection FProcessSlot{TCollectionSlot::Processes, &Processes};
  TScopedProjectCollection FCostSlot{TCollectionSlot::CostFactors, &Cost};
  TScopedProjectCollection FExtSlot{TCollectionSlot::Externalities, &Ext};
};

}  // namespace lirvo::resulttest

#endif
