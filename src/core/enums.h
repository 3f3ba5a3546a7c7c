/// Enumerations shared by every model object.
#ifndef CORE_ENUMS_H
#define CORE_ENUMS_H

#include <bitset>
#include <cstdint>

namespace lirvo {

/// Co-product allocation kind; the values are stored in files and settings.
enum class TAllocation : std::uint8_t {
  allocDefault,
  allocNone,
  allocCredit,
  allocMass,
  allocEnergy,
  allocEnergyContent,
  allocMoney,
  allocFW309,
};
inline constexpr int kAllocationCount = 8;

/// The set of allocation kinds a process permits (bit n = kind n).
using TSetAllocation = std::bitset<kAllocationCount>;

enum class TReviewStatus : std::uint8_t { rsNotReviewed, rsInProgress, rsFinished, rsRevoked };

enum class TDataQuality : std::uint8_t { dqProvisional, dqVeryGood, dqGood, dqModerate, dqRoughEstimate };

/// Parts of an object description that can be left out.
enum class nEnumExclude : std::uint8_t {
  ExcludeName,
  ExcludeReference,
  ExcludeCapacity,
  ExcludeDetails,
  ExcludeData,
  ExcludeCosts,
  ExcludeMeta,
  ExcludeEmissions,
  ExcludeLinks,
  IncludeResult,
  ExcludeGUID,
};
inline constexpr int kEnumExcludeCount = 11;

/// A set of nEnumExclude values.
class TEnumExclude {
 public:
  TEnumExclude() = default;
  TEnumExclude(std::initializer_list<nEnumExclude> items) {
    for (auto i : items) Include(i);
  }
  bool Contains(nEnumExclude e) const { return FBits.test(static_cast<std::size_t>(e)); }
  void Include(nEnumExclude e) { FBits.set(static_cast<std::size_t>(e)); }
  void Exclude(nEnumExclude e) { FBits.reset(static_cast<std::size_t>(e)); }
  bool Empty() const { return FBits.none(); }
  friend bool operator==(const TEnumExclude&, const TEnumExclude&) = default;

 private:
  std::bitset<kEnumExcludeCount> FBits;
};

}  // namespace lirvo

#endif
