/// The engine of the demand push: runs the demand steps of a process and of
/// the suppliers its walk names, depth first, in exactly the order a
/// recursive walk takes, on an explicit work stack instead of the machine
/// stack.
#ifndef PROCESSES_DEMAND_PUSH_H
#define PROCESSES_DEMAND_PUSH_H

#include "core/huge_pages.h"
#include "core/push_program.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace lirvo {

class TProzess;
class TQ6Context;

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
/// TProzess). Inside a TSupplierListScope the scope runs the walk.
class TDemandPush {
 public:
  /// Runs the step of `start` and the walk below it, every step cutting off
  /// at precision `eps` (TProzess::WalksOn). More than 65535 nested steps
  /// raise EIntOverflow; the depth counter is back at its value on entry
  /// also when a step raises.
  static void Run(TProzess& start, double eps);
  /// The precision of the running walk; outside one the context's (CalcEps,
  /// the precision of the settings).
  static double Eps();
  /// True while an IterVorleistung of the running walk names suppliers.
  static bool Collecting();
  /// Records `supplier` for the walk (only while Collecting).
  static void Collect(TProzess& supplier);
  /// Records `supplier` when an IterVorleistung is naming suppliers; false
  /// (nothing recorded) otherwise.
  static bool CollectIfNaming(TProzess& supplier);

 private:
  friend class TSupplierListScope;
  struct TFrame {
    std::size_t Begin;  ///< first recorded supplier of this walk
    std::size_t End;    ///< one past the last
    std::size_t Next;   ///< the next one to step
  };

  explicit TDemandPush(double eps) : FEps(eps) {}
  void Step(TProzess& process);
  void Walk(TProzess& start);

  void NameSuppliers(TProzess& process);

  double FEps;
  std::vector<TProzess*> FSuppliers;
  std::vector<TFrame> FFrames;
};

/// Runs the walks of one stretch of the balance in which no process's data
/// changes (the turnovers of one option) over data laid out for them.
///
/// On its first step in the scope a process's bookings are compiled into a
/// program (TProzess::CompilePush) and, where every target's AddNachfrage
/// can be expressed (TProzess::ReceiveRule), laid out as flat bookings on
/// supplier slots with the conversion each target applies; the suppliers its
/// IterVorleistung names are kept on its first step that walks on. Its steps
/// then run over arrays of remainders and throughputs, with the same
/// arithmetic in the same order, so every number stays the same, bit for
/// bit; only the lookups of links and suppliers, the virtual calls and the
/// cache misses of the objects are saved. Suppliers and bookings follow from
/// the process's data (the contract of TProzess), so what was kept stays
/// right while the scope lasts. A process that can't be laid out steps the
/// object way, running its program where it has one.
///
/// The objects hold the quantities between walks: a walk loads a process's
/// quantities into the arrays when it first needs them and writes those it
/// changed back when it ends, raises, or steps a process the object way (a
/// kind that can't be laid out, an amount that is not a finite number, which
/// the object way reports). The copies stay for later walks until the
/// process's quantities change another way (a demand booked on it, a clear,
/// an object step): the process first asks the scope to write back and let
/// go of its copy. Within a TBatch the walks don't write back. Scopes nest;
/// the innermost one is used. A scope must not outlive the processes it kept
/// (it marks them).
class TSupplierListScope {
 public:
  TSupplierListScope();
  ~TSupplierListScope();
  TSupplierListScope(const TSupplierListScope&) = delete;
  TSupplierListScope& operator=(const TSupplierListScope&) = delete;

  /// How many processes run a compiled program in this scope.
  std::size_t CompiledPrograms() const { return FCompiledPrograms; }
  /// How many of them run over the arrays.
  std::size_t FlatPrograms() const { return FFlatPrograms; }
  /// Whether `process` stepped in this scope and runs a compiled program.
  bool RunsProgram(const TProzess& process) const;
  /// Whether `process` stepped in this scope and runs over the arrays.
  bool RunsFlat(const TProzess& process) const;
  /// The process in `slot` is about to change its quantities outside a flat
  /// step: the scope writes back its copy if newer and lets go of it
  /// (TProzess::TakeBackQuantities calls it).
  void Release(std::int32_t slot);
  /// The process in `slot` sets its quantities to zero (TProzess::ClearMenge
  /// calls it): the scope's copy becomes zero too, so that the next walk
  /// doesn't load it again.
  void Cleared(std::int32_t slot);

  /// While a batch lasts, walks leave what they changed in the scope's
  /// copies instead of writing it back each time; the batch writes it back
  /// when it ends. Only for stretches in which nothing but the processes'
  /// own steps reads the quantities (the demands of an option, before its
  /// post-iteration).
  class TBatch {
   public:
    explicit TBatch(TSupplierListScope& scope) : FScope(scope) { ++FScope.FBatches; }
    ~TBatch() {
      if (--FScope.FBatches == 0) FScope.WriteBack();
    }
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

   private:
    TSupplierListScope& FScope;
  };

 private:
  friend class TDemandPush;

  /// The head of a booking of a flat program, in the code word before its
  /// factors. Factors of 1 are left out (multiplying or dividing by 1 leaves
  /// every number as it is), and the common bookings are laid out in shapes
  /// that run without a branch per factor: the remainder times one factor
  /// (Times) or over one factor (Over); a short booking multiplies it by two
  /// factors, a long one by two, divides by one and multiplies by two more,
  /// the factors a booking lacks padded with 1; then the amount is checked
  /// and, in the short and long shapes, converted by one more factor as the
  /// target receives it. Any other booking lists its factors applied in
  /// turn (bit f of DivideMask: factor f divides), the amount checked, then
  /// converted by one more factor unless its Convert is None.
  enum class TShape : std::uint8_t { Times, Over, Short, Long, General };
  enum class TConvert : std::uint8_t { None, Multiply, Divide };
  struct TBooking {
    std::int32_t Target;  ///< slot; kCheckOnly or kDropped books nothing
    TShape Shape;
    std::uint8_t FactorCount;
    std::uint8_t DivideMask;
    TConvert Convert;
  };
  /// A word of the code: a booking's head or one of its factors. A slot's
  /// code begins with one factor, the bound: no number a booking works out
  /// on the way to its amount is larger than the remainder's size times the
  /// bound (not a number when that can't be told).
  union TCodeWord {
    TBooking Head;
    double Factor;
  };
  static_assert(sizeof(TCodeWord) == sizeof(double));
  static constexpr std::int32_t kCheckOnly = -1;
  static constexpr std::int32_t kDropped = -2;
  /// How many words a booking of one factor takes.
  static constexpr std::size_t kSingleWords = 2;
  /// How many words a short booking takes: its head and three factors.
  static constexpr std::size_t kShortWords = 4;
  /// How many words a long booking takes: its head and six factors.
  static constexpr std::size_t kLongWords = 7;
  /// The operations of a long booking's factors before the conversion.
  static constexpr bool kLongDivides[] = {false, false, true, false, false};
  /// An amount of a step, worked out and converted, before it is booked.
  struct TPending {
    std::int32_t Target;
    double Amount;
  };

  /// What the scope holds of a process's quantities.
  enum class TCopy : std::uint8_t {
    None,     ///< nothing: the process holds them
    Held,     ///< Rest and Umges are the process's
    Changed,  ///< held, and changed since the process was written
  };
  /// What a step reads and writes of its slot, in one place: the running
  /// quantities while the scope holds them, and where the slot's bookings
  /// and suppliers lie. Aligned to its size, so that a booking on it
  /// touches one cache line.
  struct alignas(32) TSlot {
    double Rest = 0;
    double Umges = 0;
    std::uint32_t CodeBegin = 0;  ///< its flat bookings in FCode
    std::uint32_t ListBegin = 0;  ///< its suppliers in FLists
    std::uint32_t ListCount = 0;
    std::uint16_t BookingCount = 0;
    TCopy Copy = TCopy::None;
    bool Compiled : 1 = false;  ///< CompilePush was asked
    bool Named : 1 = false;     ///< the supplier list is kept
    bool Flat : 1 = false;      ///< the program is laid out as flat bookings
    /// Every booking goes to another process: none to itself, none only
    /// checked or dropped.
    bool Plain : 1 = false;
  };
  static_assert(sizeof(TSlot) == 32);

  struct TFrame {
    std::uint32_t Next;
    std::uint32_t End;
  };

  /// The slot of `process`, given on first sight.
  std::int32_t SlotOf(TProzess& process);
  void Compile(std::int32_t slot);
  /// Where a program was laid out in FCode.
  struct TLaidOut {
    std::uint32_t Begin = 0;
    std::uint32_t Count = 0;
    bool Plain = true;
  };
  /// Lays out the program of `slot`; nothing when a target refuses or the
  /// program has more bookings than a slot counts.
  std::optional<TLaidOut> LayOut(std::int32_t slot, const TPushProgram& program);
  /// Lays out the factors of a long booking and its conversion; false, with
  /// nothing laid out, when the chain doesn't fit the long shape.
  bool LayOutLong(const TPushFactor* factors, std::size_t count, double converter);

  void Walk(TProzess& start, TDemandPush& push);
  /// Runs the walk's steps while `open` (> 0) of its frames are unfinished,
  /// the common ones itself; hands back after a step that went the general
  /// way or named suppliers (the tables may have grown), answering how many
  /// frames are still open then, 0 once the walk is done.
  std::size_t RunSteps(std::size_t open, TDemandPush& push);
  /// Pushes the frame of the suppliers of `slot`, which are kept.
  void OpenFrame(std::int32_t slot);
  /// One step; pushes the frame of its suppliers when they are walked, and
  /// says whether it did.
  bool Step(std::int32_t slot, TDemandPush& push);
  /// Keeps the suppliers the process of `slot` names.
  void Name(std::int32_t slot, TDemandPush& push);
  /// The step the process's own way; true when its suppliers are walked.
  bool ObjectStep(std::int32_t slot);
  /// The step over the arrays (the slot is laid out flat); true when
  /// its suppliers are walked.
  bool FlatStep(std::int32_t slot);
  /// A flat step whose amounts are checked: its remainder or the slot's
  /// bound leaves some amount perhaps beyond the numbers, or the program
  /// isn't plain.
  [[gnu::noinline]] bool CheckedStep(std::int32_t slot);
  /// The end of a flat step that booked `rest`, `self` of it on the slot
  /// itself; true when its suppliers are walked.
  bool Booked(std::int32_t slot, TSlot& kept, double rest, double self);
  /// The amount of the booking at `at` from `rest`, converted as its target
  /// receives it; `finite` falls when the amount before the conversion is
  /// not a finite number. `at` moves past the booking.
  static double Amount(const TCodeWord*& at, double rest, bool& finite);
  /// How many code words `booking` takes, its head included.
  static std::size_t Words(const TBooking& booking);
  /// Books the amounts of a flat step of a plain slot from `rest`; false,
  /// with nothing booked, when one is not a finite number. Unchecked, for
  /// a remainder whose amounts are all finite by the slot's bound.
  template <bool Checked>
  bool BookPlain(const TSlot& kept, double rest);
  /// The bound of a booking's factors (see TCodeWord), folded into `bound`.
  static void WidenBound(double& bound, const TPushFactor* factors, std::size_t count);
  /// Gives the targets of a plain slot's step back what it booked on them.
  void Unbook(const TSlot& kept);
  /// Books the amounts of a flat step of `slot` from `rest`, adding those
  /// it books on itself to `self`; false, with nothing booked, when one is
  /// not a finite number.
  bool BookChecked(std::int32_t slot, const TSlot& kept, double rest, double& self);
  /// The slot's quantities, loaded when the scope doesn't hold them.
  TSlot& Touch(std::int32_t slot) {
    TSlot& q = FSlots[static_cast<std::size_t>(slot)];
    if (q.Copy == TCopy::None) Load(slot, q);
    return q;
  }
  void Load(std::int32_t slot, TSlot& q);
  /// Notes that the walk changed the slot's quantities.
  void MarkDirty(std::int32_t slot, TSlot& q) {
    if (q.Copy == TCopy::Changed) return;
    q.Copy = TCopy::Changed;
    FDirty.push_back(slot);
  }
  /// Loads the quantities of slot `q` (one of FSlots) if need be and notes
  /// that the walk changes them.
  void Acquire(TSlot& q);
  /// Writes the quantities the walk changed back to their processes.
  void WriteBack();
  /// Writes back what the walks changed; every held copy is then out of date.
  void ForgetAll();

  // The tables a walk reads at random.
  std::vector<TSlot, THugePageAllocator<TSlot>> FSlots;
  std::vector<TProzess*> FProcesses;               ///< per slot
  std::vector<const TPushProgram*> FSlotPrograms;  ///< per slot; nullptr: the process's own push
  std::vector<std::int32_t> FDirty;
  /// An inner scope kept processes for a while, and their changes since
  /// reach this scope no more: it holds copies only within one walk.
  bool FShadowed = false;
  std::vector<std::int32_t> FLoaded;  ///< the held slots, while shadowed
  /// A process an outer scope kept, and where, while this one keeps it.
  struct TTakenOver {
    TProzess* Process;
    TSupplierListScope* By;
    std::int32_t Slot;
  };
  std::vector<TTakenOver> FTakenOver;

  std::vector<std::int32_t, THugePageAllocator<std::int32_t>> FLists;  ///< the supplier lists one after the other
  /// The flat bookings of every slot, each a TBooking word followed by its
  /// factors, so that a step reads its program from one place.
  std::vector<TCodeWord, THugePageAllocator<TCodeWord>> FCode;
  std::vector<TPending> FPending;  ///< scratch of FlatStep
  std::vector<double> FReplaced;   ///< scratch of BookPlain
  std::vector<TFrame> FFrames;
  /// The programs run the object way, those that can't be laid out flat.
  std::deque<TPushProgram> FPrograms;
  TPushProgram FCompiling;  ///< a process's program while it is laid out
  TQ6Context* FContext;
  /// The precision of the walk the scope runs.
  double FEps = 0;
  std::size_t FCompiledPrograms = 0;
  std::size_t FFlatPrograms = 0;
  int FBatches = 0;
  std::uint32_t FStepsSinceMessages = 0;
  bool FIncludeTransport;  ///< as the receive rules were read
  TSupplierListScope* FOuter;
};

}  // namespace lirvo

#endif
