/// The cumulative demand of primary energy and raw materials as the balance
/// booked it in result view 1: per resource kind (the cumulative stores) and
/// per resource (the resources' own turnovers), and what explains a value:
/// the resources behind a kind or the sum, the extractions behind a resource.
#ifndef PROJECT_CUMULATIVE_DEMAND_H
#define PROJECT_CUMULATIVE_DEMAND_H

#include "refdata/balance_products.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class TCumulativeResults;
class TPhysEinheit;

/// Which demand is read: the cumulative energy demand (primary energy with
/// its material use), the cumulative energy consumption (energy use only) or
/// the raw materials in mass.
enum class TRessourceType : std::uint8_t { rtKEA, rtKEV, rtMaterial };

/// The result view the cumulative demand is read from.
inline constexpr int kCumulativeView = 1;

/// The store of a type: KEA, KEV or KSA of the context's result stores.
/// Borrowed; EQ6InternalError when the stores were not created.
const TCumulativeResults& CumulativeStore(TRessourceType type);
/// The turnover kind a resource books the type in: tru_KEA, tru_KEV, tru_Material.
TRessourceUmsatz ResourceTurnoverKind(TRessourceType type);
/// The unit family of a type: energy for the two energy demands, mass for
/// the raw materials. Borrowed from the unit table.
TPhysEinheit& CumulativeUnit(TRessourceType type);

/// The value of resource kind `kind` in option `opt`, scope `scope` (the
/// local, the global or for sc_Total their sum), base units.
double CumulativeKindValue(TRessourceType type, TRessourceKind kind, TScope scope, int opt);
/// The sum of the three kinds.
double CumulativeSum(TRessourceType type, TScope scope, int opt);
/// The completeness of a kind; of the sum, what the three together say: a
/// kind with an undefined part makes it partial, else one with a value full,
/// else one with a booked 0 zero, else nothing was booked.
TCompleteness CumulativeKindCompleteness(TRessourceType type, TRessourceKind kind, int opt);
TCompleteness CumulativeSumCompleteness(TRessourceType type, int opt);
/// The value `resource` booked for the type in option `opt`, `scope`.
double ResourceValue(const TRessource& resource, TRessourceType type, TScope scope, int opt);

/// One line of an explanation, in base units.
struct TDemandLine {
  std::string Name;
  double Amount = 0;
};

/// The filtered resources of the product collection (of kind `kind`, of
/// every kind without one) whose value for the type in `scope` and option
/// `opt` is not 0, in list order; none without a product collection.
std::vector<TDemandLine> ResourceLines(TRessourceType type, std::optional<TRessourceKind> kind, TScope scope,
                                       int opt);

/// One extraction of a resource with its turnover in the base unit of its output.
struct TExtractionLine {
  std::string Name;
  double Turnover = 0;
  /// The unit family of the extraction's output (borrowed).
  const TPhysEinheit* Unit = nullptr;
};

/// The extractions of the process collection whose resource is `resource`
/// and whose turnover in option `opt` is not 0, in collection order.
std::vector<TExtractionLine> ExtractionLines(const TRessource& resource, int opt);

}  // namespace lirvo

#endif
