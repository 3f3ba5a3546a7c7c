/// The turnover list of a process: the converted quantity of every process of
/// its supply chain per unit of its output, as the last single-process
/// calculation found it, so that a later demand can be booked by scaling.
#ifndef PROCESSES_TURNOVER_LIST_H
#define PROCESSES_TURNOVER_LIST_H

#include "core/clock.h"
#include "core/guid.h"

#include <cstdint>
#include <vector>

namespace lirvo {

class TProzess;
class TQ6BinaryReader;
class TQ6BinaryWriter;

/// One cached turnover: the process by GUID and its quantity per unit of the
/// base process's output.
struct TQ6Turnover {
  TGUID GUID;
  double Turnover = 0;
};

/// The cached chain of one process (owned by that process).
///
/// Entries name their processes by GUID only and are looked up in the
/// project's process collection at every use, so an entry never refers to a
/// freed process: an entry whose process is gone (deleted, another project
/// loaded) is skipped by AddTurnover and makes Check false.
///
/// Besides the change of a cached process (its last change after the build),
/// the list becomes invalid when the calculation state dropped since the
/// build (any change of the model), and when a calculation switch or the
/// heating-value basis differs from the build.
class TQ6TurnoverList {
 public:
  /// An empty list: time stamp 0, not linked.
  TQ6TurnoverList() = default;

  /// Refills the list from the processes of the project's collection whose
  /// UmgesMenge is not 0, in collection order, with Turnover = UmgesMenge ×
  /// aFactor; stamps the time and the calculation inputs. Nothing is cached
  /// while no process collection is loaded.
  void Build(double aFactor);
  /// Adds Factor × Turnover to the UmgesMenge of each cached process that
  /// still exists (its AddTurnover), in list order; nothing is pushed.
  void AddTurnover(double Factor);
  /// True while the list may be used (see the class comment); an empty list
  /// built under the current inputs is valid, a list never built is not.
  bool Check() const;
  /// Looks every entry up in the project's collection; answers how many
  /// entries have no process there.
  int Relink() const;

  int Count() const { return static_cast<int>(FArray.size()); }
  /// Entry i (0-based); ERangeError out of range.
  const TQ6Turnover& Entry(int i) const;
  /// The process of entry i in the current collection; nullptr when it is
  /// gone. ERangeError out of range. Borrowed.
  TProzess* EntryProcess(int i) const;

  /// Writes the list's record: Int32 0x1E1E1E1E, the base GUID, the time
  /// stamp, Int32 count, per entry the GUID and the Double turnover, Int32
  /// 0x0F0F0F0F.
  void Save(TQ6BinaryWriter& writer) const;
  /// Reads a record written by Save. A wrong start or end marker raises
  /// EQ6InternalError "TQ6TurnoverList.Load 1" / "TQ6TurnoverList.Load 2"; a
  /// count the data cannot hold raises EQ6Error naming the source. The list
  /// read was built under unknown inputs: Check answers false until it is
  /// built again.
  void Load(TQ6BinaryReader& reader);

  const TGUID& BaseGUID() const { return FBaseGUID; }
  void SetBaseGUID(const TGUID& guid) { FBaseGUID = guid; }
  TDateTime LastCalculation() const { return FLastCalculation; }

 private:
  /// What turnovers depend on beside the model objects.
  struct TCalcInputs {
    std::uint64_t CalcStateDrops = 0;
    bool IncludeMaterialInputs = true;
    bool IncludeTransport = true;
    bool Resources100 = true;
    bool ExcludeTreatedResiduals = true;
    bool CalcLHV = true;
    friend bool operator==(const TCalcInputs&, const TCalcInputs&) = default;
  };
  static TCalcInputs CurrentInputs();
  /// The process with `guid` in the project's collection; nullptr when none.
  static TProzess* Find(const TGUID& guid);

  TGUID FBaseGUID;
  TDateTime FLastCalculation = 0;
  bool FBuilt = false;
  std::vector<TQ6Turnover> FArray;
  TCalcInputs FInputs;
};

}  // namespace lirvo

#endif
