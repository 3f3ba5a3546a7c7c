// Building blocks of the default project: fixed GUIDs, names, plant data,
// scenario options. The project is built in parts (one file a part under
// tools/default_project/); each part finds the objects of earlier parts by
// their fixed GUID.
#pragma once

#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/guid.h"
#include "core/lirvo_collection.h"
#include "core/links.h"
#include "core/owners.h"
#include "core/project_slots.h"
#include "core/settings.h"
#include "core/sources.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/chp.h"
#include "processes/combustion.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/transport.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "project/project_io.h"
#include "project/scenario.h"
#include "refdata/balance_products.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"
#include "refdata/energy_carriers.h"
#include "refdata/factor_sets.h"
#include "refdata/gas_fuels.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"
#include "refdata/references.h"
#include "refdata/solid_liquid_fuels.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace lirvo::default_project {

/// Object GUIDs {4C49525F-0000-0000-0000-0000000000NN}: fixed, so that the
/// shipped files do not change from one build to the next.
inline TGUID DefaultGUID(std::uint8_t n) {
  TGUID g;
  g.D1 = 0x4C49525F;
  g.D4[7] = n;
  return g;
}

/// The electricity and the heat product carry the GUIDs by which a new CHP
/// plant finds its two products.
inline TGUID ElectricityGUID() { return StringToGUID(kElectricityProductGUID); }
inline TGUID HeatGUID() { return StringToGUID(kHeatProductGUID); }

/// German and English name and comment of an object.
struct TTexts {
  const char* DomName;
  const char* EngName;
  const char* DomComment;
  const char* EngComment;
};

inline void Describe(TLirvoObject& object, const TTexts& texts) {
  object.SetDomName(texts.DomName);
  object.SetEngName(texts.EngName);
  object.SetCommentDom(texts.DomComment);
  object.SetCommentEng(texts.EngComment);
}

/// Creates an object of class T with its initial values, names and comments,
/// a fixed GUID, the data set's language and its first owner.
template <typename T>
std::unique_ptr<T> Made(const TGUID& guid, const TTexts& texts) {
  auto object = std::make_unique<T>();
  object->FinishCreation();
  object->SetGUID(guid);
  Describe(*object, texts);
  object->SetLocale(1031);
  object->SetOwnerGUID(OwnerList()->Owner(0).GetGUID());
  return object;
}

/// Made, added to the current project's collection in `slot` and answered
/// (owned by the collection).
template <typename T>
T& Add(TCollectionSlot slot, const TGUID& guid, const TTexts& texts) {
  auto object = Made<T>(guid, texts);
  T& added = *object;
  CurrentProject().Collection(slot)->AddObject(std::move(object));
  return added;
}

/// Add with the fixed GUID number `n`.
template <typename T>
T& Add(TCollectionSlot slot, std::uint8_t n, const TTexts& texts) {
  return Add<T>(slot, DefaultGUID(n), texts);
}

// ---- Products -------------------------------------------------------------------------

/// Composition of a solid or liquid fuel as received, mass % (carbon is the rest).
struct TFuelContents {
  double H, N, O, S, Cl, W, A;
};

inline void SetContents(TFBrennstoff& fuel, const TFuelContents& c) {
  using S = TContentSolidFuel;
  for (auto [content, value] : {std::pair{S::sCH, c.H}, std::pair{S::sCN, c.N}, std::pair{S::sCO, c.O},
                                std::pair{S::sCS, c.S}, std::pair{S::sCCl, c.Cl}, std::pair{S::sCW, c.W},
                                std::pair{S::sCA, c.A}})
    fuel.SetSfContent(content, value);
  // Each content set on its own pulls the heating value just inside ±3 % of
  // what the composition then gives, so what is left depends on the order the
  // contents came in (a bound, not the fuel's value). The fuel is given the
  // heating value of its whole composition, as the program works it out.
  if (Q6().Settings().CalcLHV())
    fuel.SetHu(fuel.GetHuRech());
  else
    fuel.SetHo(fuel.GetHoRech());
}

inline void SetLiquid(TFBrennstoff& fuel, double density) {
  fuel.SetIsLiquid(true);
  fuel.SetDensity(density);
}

inline TRessource& Deposit(std::uint8_t n, const TTexts& texts) {
  auto& deposit = Add<TRessource>(TCollectionSlot::Products, n, texts);
  deposit.SetKind(TRessourceKind::trk_fos);
  return deposit;
}

// ---- Processes ------------------------------------------------------------------------

/// Plant and cost data of a real process. Size units are MW for energy
/// output, t/h for mass output and km for transports; money is in euros of
/// 2020, output units are TJ or kg.
struct TPlantData {
  double Capacity;           ///< MW or t/h (a transport: the capacity it carries, MW)
  double Hours;              ///< full-load hours a year
  double Lifetime;           ///< years
  double Invest;             ///< € per size unit
  double ConstructionShare;  ///< share of the investment spent on construction, the rest on machinery
  double Fixed;              ///< € per size unit and year
  double Var;                ///< € per output unit
  double Employees;          ///< direct employees of one plant
  const char* Nace;          ///< NACE Rev. 1.1 code of the activity
  double Area;               ///< m² per size unit
};

inline void SetPlant(TRealProzess& p, const TPlantData& d) {
  const TNaceCode own = TextToNaceCode(d.Nace);
  p.SetLeistung(d.Capacity);
  p.SetBenutzung(d.Hours);
  p.SetLebensdauer(d.Lifetime);
  p.SetInvest(0, d.Invest * (1 - d.ConstructionShare));
  p.SetNaceInvest(0, TextToNaceCode("29"));  // machinery and equipment
  p.SetInvest(1, d.Invest * d.ConstructionShare);
  p.SetNaceInvest(1, TextToNaceCode("45"));  // construction
  p.SetFixKosten(d.Fixed);
  p.SetNaceFix(own);
  p.SetVarKosten(d.Var);
  p.SetNaceVar(own);
  p.SetEmployees(1, d.Employees);
  p.SetNaceCode(own);
  p.SetFlaeche(d.Area);
  p.SetTimeRef(2020);
}

/// Sets emission factors given per unit of fuel (or input) as factors per
/// unit of output: each value divided by the efficiency `eta`.
inline void SetFactors(TProzess& p, double eta, std::initializer_list<std::pair<TEI_All, double>> factors) {
  for (auto [ei, value] : factors) p.SetEF(ei, value / eta);
}

/// Links the deposit an extraction takes its energy carrier or material from.
inline void SetDeposit(TGewinnung& extraction, TRessource& deposit) {
  if (!extraction.RessourceLink()) throw EQ6InternalError("default project: no resource link");
  extraction.RessourceLink()->SetLinkObject(&deposit);
}

/// Adds auxiliary energy `slot` of `consumer`: `amount` of the supplier's
/// output per unit of the consumer's output.
inline void AuxEnergy(TUmwandlung& consumer, int slot, TProzess& supplier, double amount) {
  consumer.SetAESource(slot, &supplier);
  consumer.SetAEVerbrauch(slot, amount);
}

/// Adds co-product `product`, `amount` per unit of main output, allocated by `rule`.
inline void CoProduct(TUmwandlung& process, TLirvoObject& product, double amount, TAllocation rule) {
  process.SetCreditProduct(0, &product);
  process.SetCreditValue(0, amount);
  process.SetAllocation(rule);
}

// ---- Categories -----------------------------------------------------------------------

/// A category of `kind` for the selectable positions `positions` (every
/// position when empty).
inline TCategory& Category(TCategoryOC kind, std::uint8_t n, const TTexts& texts, std::initializer_list<int> positions) {
  auto& category = Add<TCategory>(TCollectionSlot::Categories, n, texts);
  category.SetGeneralOC(kind);
  if (positions.size() == 0)
    for (int position = 1; position <= category.MaxSelectable(); ++position) category.SetSelectable(position, true);
  for (int position : positions) category.SetSelectable(position, true);
  return category;
}

// ---- Scenarios ------------------------------------------------------------------------

/// Option `opt` of `scenario`, named and commented.
inline TLirvoScenarioOption& Option(TLirvoScenario& scenario, int opt, const TTexts& texts) {
  TLirvoScenarioOption& option = *scenario.GenericOption(opt);
  Describe(option, texts);
  return option;
}

/// Adds a demand of `value` (TJ, or kg for materials) on `process` to `option`.
inline void Demand(TLirvoScenarioOption& option, TLirvoObject& process, double value) {
  if (!option.AddDemand(&process, value))
    throw EQ6InternalError("default project: no demand group for " + process.GetName());
}

/// The object of class T with `guid` that an earlier part added to the
/// collection in `slot`.
template <typename T>
T& Existing(TCollectionSlot slot, const TGUID& guid) {
  auto* object = dynamic_cast<T*>(CurrentProject().Collection(slot)->GetLirvoObjectByGUID(guid));
  if (!object) throw EQ6InternalError("default project: no object " + GUIDToString(guid));
  return *object;
}

/// Existing with the fixed GUID number `n`.
template <typename T>
T& Existing(TCollectionSlot slot, std::uint8_t n) {
  return Existing<T>(slot, DefaultGUID(n));
}

}  // namespace lirvo::default_project
