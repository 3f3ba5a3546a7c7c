/// The criteria by which the process browser narrows its list beyond those of
/// every reviewed list: the kind of process, a capacity range, categories,
/// location, NACE and SNAP codes, an emission standard, technology status,
/// time reference and allocation; kept in the view-state store beside the
/// list's own keys.
#ifndef UI_FRAMEWORK_CONTROLS_PROCESS_FILTER_H
#define UI_FRAMEWORK_CONTROLS_PROCESS_FILTER_H

#include "core/guid.h"

#include <cstdint>
#include <string>

namespace lirvo {

class TLirvoObject;
class TLirvoRootObject;
class TProzess;
class TQ6Location;
class TQ6ProjectStore;

/// The process types of the browser's type choice, in its order.
enum TProcessTypeFilter : int {
  kProcAll = 0,
  kProcCombustion,
  kProcEnergyConversion,
  kProcMaterialConversion,
  kProcTransport,
  kProcPipeline,
  kProcImmaterialTransport,
  kProcExtraction,
  kProcPrimaryEnergy,
  kProcPrimaryProduct,
  kProcMixer,
  kProcEnergyMixer,
  kProcMaterialMixer,
  kProcVehicleMixer,
  kProcEmissionControl,
  kProcGoodsTransport,
  kProcPassengerTransport,
  kProcResidueTreatment,
  kProcMonetaryService,
  kProcOtherService,
  kProcCHP,
};
inline constexpr int kProcessTypeCount = 21;

/// The German texts of the type choice (marked for translation), in its order.
const char* ProcessTypeText(int type);
/// Whether `process` is of the type `type` (TProcessTypeFilter); every process for kProcAll.
bool IsOfProcessType(const TProzess& process, int type);
/// The size class of a type of the choice (0 to 6).
int ProcessTypeSizeClass(int type);

/// The time-reference buckets, in the order of their choice: 0 every year,
/// 1 unknown (1899), 2 before 1985 (1984), 3 1985-1999, then the decades to 2050.
inline constexpr int kTimeRefBucketCount = 10;
const char* TimeRefBucketText(int bucket);
/// Whether the reference year `year` lies in `bucket` (bounds inclusive).
bool InTimeRefBucket(int year, int bucket);

/// The test shared by the browser and the process selection: categories,
/// location (the root of the tree counts as none) and, for a combustion, the
/// emission standard. Any argument may be null.
bool MatchesProcessFilter(const TProzess& process, const TLirvoObject* inputCat, const TLirvoObject* outputCat,
                          const TLirvoObject* technologyCat, const TQ6Location* location,
                          const TLirvoObject* standard);

/// The browser's own criteria. Objects are held by GUID and looked up at each
/// test (null GUID: any), so a replaced project never leaves it dangling.
struct TProcessFilter {
  int Type = kProcAll;
  /// The capacity range of the type's size class, in the family's base unit.
  double SizeFrom = 0;
  double SizeTo = 1E99;
  TGUID InputCat;
  TGUID OutputCat;
  TGUID TechnologyCat;
  TGUID Location;
  TGUID Standard;
  /// NaceCodeToInt of the code; -1 any. The code 0 stands for "all" as well.
  std::int32_t Nace = -1;
  /// The packed SNAP code; -1 any.
  std::int32_t Snap = -1;
  /// 0 any, 1 to 4 the technology status tsOld … tsBat.
  int TecStatus = 0;
  /// The time-reference bucket (0 any).
  int TimeRef = 0;
  /// TAllocation ordinal 1 to 7 required; -1 any.
  int Allocation = -1;

  /// The test of the browser's criteria; an object that is not a process fails.
  bool Matches(const TLirvoRootObject& object) const;
  /// Reads the criteria from `section`; objects the project no longer holds read as any.
  void Load(const TQ6ProjectStore& store, const std::string& section);
  void Store(TQ6ProjectStore& store, const std::string& section) const;
};

}  // namespace lirvo

#endif
