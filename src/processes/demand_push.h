/// The engine of the demand push: runs the demand steps of a process and of
/// the suppliers its walk names, depth first, in exactly the order a
/// recursive walk takes, on an explicit work stack instead of the machine
/// stack.
#ifndef PROCESSES_DEMAND_PUSH_H
#define PROCESSES_DEMAND_PUSH_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace lirvo {

class TProzess;

/// The depth-first walk of BestimmeVorleistung.
///
/// A step of process P passes its remainder on (TProzess::PushStep); when the
/// suppliers are to be walked, the depth counter rises and P's
/// IterVorleistung runs in collecting mode: each BestimmeVorleistung it calls
/// (directly or through links) only records the supplier. The recorded
/// suppliers are then stepped one after the other, each with its own walk
/// finished before the next starts, and the depth falls when P's list is
/// done. That is the order of the recursive walk as long as IterVorleistung
/// chooses its suppliers from data, not from amounts (the contract of
/// TProzess).
class TDemandPush {
 public:
  /// Runs the step of `start` and the walk below it. More than 65535 nested
  /// steps or 2^31 - 1 steps raise EIntOverflow; the depth counter is back at
  /// its value on entry also when a step raises.
  static void Run(TProzess& start);
  /// True while an IterVorleistung of the running walk names suppliers.
  static bool Collecting();
  /// Records `supplier` for the walk (only while Collecting).
  static void Collect(TProzess& supplier);
  /// Records `supplier` when an IterVorleistung is naming suppliers; false
  /// (nothing recorded) otherwise.
  static bool CollectIfNaming(TProzess& supplier);

 private:
  struct TFrame {
    std::size_t Begin;  ///< first recorded supplier of this walk
    std::size_t End;    ///< one past the last
    std::size_t Next;   ///< the next one to step
  };

  TDemandPush() = default;
  void Step(TProzess& process);
  void Walk(TProzess& start);

  void NameSuppliers(TProzess& process);

  std::vector<TProzess*> FSuppliers;
  std::vector<TFrame> FFrames;
};

/// Keeps, for its lifetime, the suppliers each process's IterVorleistung
/// named on its first step, and lets every later step walk that list
/// instead of asking the process again. The suppliers follow from the
/// process's data (the contract of TProzess), which stays as it is while the
/// scope lasts (the turnovers of a balance), so the walk and every number
/// stay the same; only the lookups of links and suppliers at every step are
/// saved. Scopes nest; the innermost one is used.
class TSupplierListScope {
 public:
  TSupplierListScope();
  ~TSupplierListScope();
  TSupplierListScope(const TSupplierListScope&) = delete;
  TSupplierListScope& operator=(const TSupplierListScope&) = delete;

 private:
  friend class TDemandPush;
  struct TRange {
    std::uint32_t Begin;
    std::uint32_t Count;
  };
  std::unordered_map<const TProzess*, TRange> FRanges;
  std::vector<TProzess*> FLists;  ///< the lists one after the other
  TSupplierListScope* FOuter;
};

}  // namespace lirvo

#endif
