/// The engine of the demand push: runs the demand steps of a process and of
/// the suppliers its walk names, depth first, in exactly the order a
/// recursive walk takes, on an explicit work stack instead of the machine
/// stack.
#ifndef PROCESSES_DEMAND_PUSH_H
#define PROCESSES_DEMAND_PUSH_H

#include "core/push_program.h"

#include <cstddef>
#include <cstdint>
#include <deque>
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
/// instead of asking the process again; likewise the process's bookings,
/// compiled on its first step into a program (TProzess::CompilePush) that
/// later steps run instead of AddVorleistung. Suppliers and bookings follow
/// from the process's data (the contract of TProzess), which stays as it is
/// while the scope lasts (the turnovers of one option), so the walk and every
/// number stay the same, bit for bit; only the lookups of links and
/// suppliers and the walks over empty slots at every step are saved. A kind
/// that can't be compiled keeps its own push. Scopes nest; the innermost one
/// is used. A scope must not outlive the processes it kept (it marks them).
class TSupplierListScope {
 public:
  TSupplierListScope();
  ~TSupplierListScope();
  TSupplierListScope(const TSupplierListScope&) = delete;
  TSupplierListScope& operator=(const TSupplierListScope&) = delete;

  /// How many processes run a compiled program in this scope.
  std::size_t CompiledPrograms() const { return FPrograms.size(); }
  /// Whether `process` stepped in this scope and runs a compiled program.
  bool RunsProgram(const TProzess& process) const;

 private:
  friend class TDemandPush;
  struct TKept {
    std::uint32_t Begin = 0;
    std::uint32_t Count = 0;
    bool Named = false;                     ///< the supplier list is kept
    const TPushProgram* Program = nullptr;  ///< nullptr: the process's own push
  };
  /// What is kept of `process`, its program compiled on first use.
  TKept& Kept(TProzess& process);

  std::vector<TKept> FKept;
  std::vector<TProzess*> FKeptProcesses;  ///< the process of each entry of FKept
  std::vector<TProzess*> FLists;  ///< the lists one after the other
  std::deque<TPushProgram> FPrograms;
  TSupplierListScope* FOuter;
};

}  // namespace lirvo

#endif
