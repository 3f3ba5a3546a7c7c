/*
 * Reads back the demand that a balance run has booked and finds the lines that explain a figure.
 * The requested type selects either a cumulative store or the turnover kind a resource books
 * under, and values, sums and completeness are then read from that place in the one fixed view.
 * The two line builders walk the project's product and process collections afresh on each call and
 * skip zero entries. Nothing is booked here, so the result stores must exist before a cumulative
 * value is asked for.
 */
#include "project/cumulative_demand.h"

#include "core/unit_table.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/extraction.h"
#include "processes/process_collection.h"
#include "refdata/product_collection.h"

#include <array>

namespace lirvo {

namespace {

// The sums run over this list. If the count grew without a new entry here, the array would still
// compile, with its last element value-initialised to the kind numbered 0, which could then be
// added twice.
constexpr std::array<TRessourceKind, kRessourceKindCount> kKinds{TRessourceKind::trk_fos, TRessourceKind::trk_ren,
                                                                 TRessourceKind::trk_sec};

}  // namespace

const TCumulativeResults& CumulativeStore(TRessourceType type) {
  const TResourceResults& results = ResourceResults("CumulativeStore");
  switch (type) {
    case TRessourceType::rtKEA: return results.KEA;
    case TRessourceType::rtKEV: return results.KEV;
    case TRessourceType::rtMaterial: break;
  }
  // The raw materials leave the switch by break and land here, so the function returns a store for
  // any value of the enum.
  return results.KSA;
}

TRessourceUmsatz ResourceTurnoverKind(TRessourceType type) {
  switch (type) {
    case TRessourceType::rtKEA: return TRessourceUmsatz::tru_KEA;
    case TRessourceType::rtKEV: return TRessourceUmsatz::tru_KEV;
    case TRessourceType::rtMaterial: break;
  }
  return TRessourceUmsatz::tru_Material;
}

TPhysEinheit& CumulativeUnit(TRessourceType type) {
  return type == TRessourceType::rtMaterial ? UnitMass() : UnitEnergy();
}

double CumulativeKindValue(TRessourceType type, TRessourceKind kind, TScope scope, int opt) {
  return CumulativeStore(type).At(kind, kCumulativeView).GetValue(scope, opt);
}

double CumulativeSum(TRessourceType type, TScope scope, int opt) {
  double sum = 0;
  for (TRessourceKind kind : kKinds) sum += CumulativeKindValue(type, kind, scope, opt);
  return sum;
}

TCompleteness CumulativeKindCompleteness(TRessourceType type, TRessourceKind kind, int opt) {
  return CumulativeStore(type).At(kind, kCumulativeView).GetCompleteness(opt);
}

// A partial kind decides at once, whatever the others say; the rest is settled after the loop.
// Full, zero and none together give full; zero and none give zero.
TCompleteness CumulativeSumCompleteness(TRessourceType type, int opt) {
  bool full = false, zero = false;
  for (TRessourceKind kind : kKinds) {
    switch (CumulativeKindCompleteness(type, kind, opt)) {
      case TCompleteness::cpPart: return TCompleteness::cpPart;
      case TCompleteness::cpFull: full = true; break;
      case TCompleteness::cpZero: zero = true; break;
      case TCompleteness::cpNone: break;
    }
  }
  if (full) return TCompleteness::cpFull;
  return zero ? TCompleteness::cpZero : TCompleteness::cpNone;
}

double ResourceValue(const TRessource& resource, TRessourceType type, TScope scope, int opt) {
  return resource.GetUmsatz(scope, ResourceTurnoverKind(type), opt, kCumulativeView);
}

std::vector<TDemandLine> ResourceLines(TRessourceType type, std::optional<TRessourceKind> kind, TScope scope,
                                       int opt) {
  std::vector<TDemandLine> lines;
  const TProductCollection* products = ProjectProducts();
  if (!products) return lines;
  for (int i = 0; i < products->CountRessources(); ++i) {
    // An entry that is no TRessource yields nullptr and is skipped.
    const auto* resource = dynamic_cast<const TRessource*>(products->GetFilteredRessource(i));
    if (!resource || (kind && resource->Kind() != *kind)) continue;
    const double value = ResourceValue(*resource, type, scope, opt);
    // Only an exact 0 is dropped, so negative values are listed too.
    if (value != 0) lines.push_back({resource->GetName(), value});
  }
  return lines;
}

std::vector<TExtractionLine> ExtractionLines(const TRessource& resource, int opt) {
  std::vector<TExtractionLine> lines;
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return lines;
  processes->ForEachProcess([&](TProzess& process) {
    const auto* extraction = dynamic_cast<const TGewinnung*>(&process);
    // The resource is compared by address, so another object with the same name does not match.
    if (!extraction || extraction->Ressource() != &resource) return;
    const double turnover = process.GetUmsatz(opt);
    if (turnover != 0) lines.push_back({process.GetName(), turnover, &process.ErzeugnisEinheit()});
  });
  return lines;
}

}  // namespace lirvo
