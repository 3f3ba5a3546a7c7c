#include "processes/demand_push.h"

#include "core/context.h"
#include "core/restore_on_exit.h"
#include "core/translate.h"
#include "core/utilities.h"
#include "processes/post_iteration.h"
#include "processes/process.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

/// The context's walk whose IterVorleistung is naming suppliers; nullptr otherwise.
struct TCollectingWalk final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Processes;
  TDemandPush* Walk = nullptr;
  /// The innermost scope that keeps supplier lists; nullptr outside one.
  TSupplierListScope* Lists = nullptr;
  /// The innermost running walk; nullptr outside one.
  TDemandPush* Running = nullptr;
};

/// Whether `x` is a finite number, without a branch.
bool IsFiniteNumber(double x) { return std::fabs(x) <= std::numeric_limits<double>::max(); }

/// How many steps over the arrays pass between two calls that let the user
/// interface process its messages.
constexpr std::uint32_t kStepsPerMessages = 256;

[[noreturn, gnu::noinline]] void ThrowWalkOverflow(const TProzess& process) {
  throw EIntOverflow(TrFormat(
      "Ganzzahlüberlauf: die Nachfrageweitergabe ist tiefer als 65535 Schritte verschachtelt (bei Prozess '%s')",
      process.GetName()));
}

/// Counts a step whose suppliers are walked, one level deeper; more than
/// 65535 nested steps raise EIntOverflow. `process` gives the stepping
/// process, asked for only then. The step count is a 64-bit number: no
/// network reaches its end (at a billion steps a second, centuries).
template <class TProcessOf>
void CountWalkingStep(TQ6Context& q6, TProcessOf&& process) {
  if (q6.IterDepth == std::numeric_limits<std::uint16_t>::max()) [[unlikely]]
    ThrowWalkOverflow(process());
  ++q6.IterDepth;
  ++q6.IterCount;
}

TCollectingWalk& WalkState() { return Q6().Part<TCollectingWalk>(); }
TDemandPush*& CollectingFor() { return WalkState().Walk; }

/// Puts the depth counter back to its value on entry when a step raises.
class TDepthGuard {
 public:
  TDepthGuard() : FDepth(Q6().IterDepth) {}
  ~TDepthGuard() {
    if (!FDone) Q6().IterDepth = FDepth;
  }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;
  void Done() { FDone = true; }

 private:
  std::uint16_t FDepth;
  bool FDone = false;
};

}  // namespace

bool TDemandPush::Collecting() { return CollectingFor() != nullptr; }

double TDemandPush::Eps() {
  const TDemandPush* running = WalkState().Running;
  return running ? running->FEps : Q6().CalcEps;
}

void TDemandPush::Collect(TProzess& supplier) {
  if (TDemandPush* walk = CollectingFor()) walk->FSuppliers.push_back(&supplier);
}

bool TDemandPush::CollectIfNaming(TProzess& supplier) {
  TDemandPush* walk = CollectingFor();
  if (!walk) return false;
  walk->FSuppliers.push_back(&supplier);
  return true;
}

TSupplierListScope::TSupplierListScope()
    : FContext(&Q6()), FIncludeTransport(Q6().IncludeTransport), FOuter(WalkState().Lists) {
  WalkState().Lists = this;
  if (FOuter) {
    FOuter->FShadowed = true;
    FOuter->ForgetAll();
  }
}

TSupplierListScope::~TSupplierListScope() {
  WalkState().Lists = FOuter;
  for (TProzess* process : FProcesses)
    if (process->FKeptBy == this) process->FKeptBy = nullptr;
  // The outer scope's slots of the processes this one took over stand again,
  // so that no process has two.
  for (auto taken = FTakenOver.rbegin(); taken != FTakenOver.rend(); ++taken) {
    taken->Process->FKeptBy = taken->By;
    taken->Process->FKeptSlot = taken->Slot;
  }
}

void TSupplierListScope::ForgetAll() {
  // What the walks changed reaches the processes before the copies go.
  WriteBack();
  for (TSlot& slot : FSlots) slot.Copy = TCopy::None;
  FLoaded.clear();
}

bool TSupplierListScope::RunsProgram(const TProzess& process) const {
  if (process.FKeptBy != this) return false;
  const auto s = static_cast<std::size_t>(process.FKeptSlot);
  return FSlots[s].Flat || FSlotPrograms[s] != nullptr;
}

bool TSupplierListScope::RunsFlat(const TProzess& process) const {
  return process.FKeptBy == this && FSlots[static_cast<std::size_t>(process.FKeptSlot)].Flat;
}

std::int32_t TSupplierListScope::SlotOf(TProzess& process) {
  // The process carries its place, so that a step finds it without a lookup.
  if (process.FKeptBy == this) return process.FKeptSlot;
  const auto slot = static_cast<std::int32_t>(FSlots.size());
  FSlots.emplace_back();
  FProcesses.push_back(&process);
  FSlotPrograms.push_back(nullptr);
  if (process.FKeptBy) FTakenOver.push_back({&process, process.FKeptBy, process.FKeptSlot});
  process.FKeptBy = this;
  process.FKeptSlot = slot;
  return slot;
}

void TSupplierListScope::Compile(std::int32_t slot) {
  const auto s = static_cast<std::size_t>(slot);
  FSlots[s].Compiled = true;
  FCompiling.Clear();
  TProzess& process = *FProcesses[s];
  // A process compiles on its first step, its object still far from the
  // cache: what the program reads is asked for in one go.
  process.PrefetchPushData();
  if (!process.CompilePush(FCompiling) || !FCompiling.Usable()) return;
  ++FCompiledPrograms;
  const std::optional<TLaidOut> laidOut = LayOut(slot, FCompiling);
  if (!laidOut) {
    // The object way runs the program; laid out flat, the process's own push
    // serves its object steps, with the same numbers.
    FSlotPrograms[s] = &FPrograms.emplace_back(std::move(FCompiling));
    return;
  }
  TSlot& flat = FSlots[s];  // LayOut may have added slots
  flat.Flat = true;
  flat.CodeBegin = laidOut->Begin;
  flat.BookingCount = static_cast<std::uint16_t>(laidOut->Count);
  flat.Plain = laidOut->Plain;
  ++FFlatPrograms;
  if (FPending.size() < laidOut->Count) {
    FPending.resize(laidOut->Count);
    FReplaced.resize(laidOut->Count);
  }
}

std::optional<TSupplierListScope::TLaidOut> TSupplierListScope::LayOut(std::int32_t slot,
                                                                       const TPushProgram& program) {
  // Longer programs are stepped the object way.
  if (program.Size() > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  const std::size_t start = FCode.size();
  TLaidOut laidOut{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(program.Size())};
  double bound = 0;
  FCode.push_back({.Factor = bound});
  for (std::size_t i = 0; i < program.Size(); ++i) {
    const TPushChain& chain = program.Chain(i);
    TPushFactor factors[TPushChain::kMaxFactors];
    std::size_t count = 0;
    TBooking booking{kCheckOnly, TShape::General, 0, 0, TConvert::None};
    for (std::size_t f = 0; f < chain.Size(); ++f) {
      if (chain.Factor(f).Value == 1) continue;
      if (chain.Factor(f).Divide) booking.DivideMask |= static_cast<std::uint8_t>(1u << count);
      factors[count++] = chain.Factor(f);
    }
    booking.FactorCount = static_cast<std::uint8_t>(count);
    WidenBound(bound, factors, count);
    double converter = 1;
    if (ILinkedProcess* target = program.Target(i)) {
      auto* process = LinkedProzess(target);
      const TReceiveRule rule = process ? process->ReceiveRule() : TReceiveRule::Refused();
      if (rule.Kind == TReceiveRule::TKind::Refuse) {
        FCode.resize(start);
        return std::nullopt;
      }
      if (rule.Kind == TReceiveRule::TKind::Drop) {
        booking.Target = kDropped;
      } else {
        booking.Target = SlotOf(*process);
        if (rule.Converts && rule.Factor.Value != 1) {
          booking.Convert = rule.Factor.Divide ? TConvert::Divide : TConvert::Multiply;
          converter = rule.Factor.Value;
        }
      }
    }
    laidOut.Plain = laidOut.Plain && booking.Target >= 0 && booking.Target != slot;
    const std::size_t head = FCode.size();
    FCode.push_back({.Head = booking});
    if (booking.Convert == TConvert::None && count <= 1) {
      FCode[head].Head.Shape = booking.DivideMask ? TShape::Over : TShape::Times;
      FCode.push_back({.Factor = count == 1 ? factors[0].Value : 1.0});
      continue;
    }
    if (booking.Convert != TConvert::Divide) {
      if (count <= 2 && booking.DivideMask == 0) {
        FCode[head].Head.Shape = TShape::Short;
        for (std::size_t f = 0; f < 2; ++f) FCode.push_back({.Factor = f < count ? factors[f].Value : 1.0});
        FCode.push_back({.Factor = converter});
        continue;
      }
      if (LayOutLong(factors, count, converter)) {
        FCode[head].Head.Shape = TShape::Long;
        continue;
      }
    }
    for (std::size_t f = 0; f < count; ++f) FCode.push_back({.Factor = factors[f].Value});
    if (booking.Convert != TConvert::None) FCode.push_back({.Factor = converter});
  }
  FCode[start].Factor = bound;
  return laidOut;
}

void TSupplierListScope::WidenBound(double& bound, const TPushFactor* factors, std::size_t count) {
  // The largest size a number takes on the way through the factors, per
  // unit of remainder; a factor that is not a finite number, or a divisor
  // so small that its inverse isn't, leaves no bound. Written so that a
  // bound that is not a number stays one.
  double size = 1;
  double largest = 1;
  for (std::size_t f = 0; f < count; ++f) {
    const double magnitude = std::fabs(factors[f].Value);
    size *= factors[f].Divide ? 1 / magnitude : magnitude;
    if (!(size <= largest)) largest = size;
  }
  if (!(largest <= bound)) bound = largest;
}

bool TSupplierListScope::LayOutLong(const TPushFactor* factors, std::size_t count, double converter) {
  // Each factor takes the next place of the long shape that applies it the
  // same way; the places it passes by get 1.
  double laidOut[std::size(kLongDivides)];
  std::size_t place = 0;
  for (std::size_t f = 0; f < count; ++f, ++place) {
    while (place < std::size(kLongDivides) && kLongDivides[place] != factors[f].Divide) laidOut[place++] = 1;
    if (place == std::size(kLongDivides)) return false;
    laidOut[place] = factors[f].Value;
  }
  for (; place < std::size(kLongDivides); ++place) laidOut[place] = 1;
  for (const double factor : laidOut) FCode.push_back({.Factor = factor});
  FCode.push_back({.Factor = converter});
  return true;
}

void TSupplierListScope::Load(std::int32_t slot, TSlot& q) {
  const TProzess& process = *FProcesses[static_cast<std::size_t>(slot)];
  q.Rest = process.FRestMenge;
  q.Umges = process.FUmgesMenge;
  q.Copy = TCopy::Held;
  if (FShadowed) FLoaded.push_back(slot);
}

void TSupplierListScope::Acquire(TSlot& q) {
  const auto slot = static_cast<std::int32_t>(&q - FSlots.data());
  if (q.Copy == TCopy::None) Load(slot, q);
  MarkDirty(slot, q);
}

void TSupplierListScope::Release(std::int32_t slot) {
  TSlot& q = FSlots[static_cast<std::size_t>(slot)];
  if (q.Copy == TCopy::Changed) {
    // Still in FDirty; WriteBack passes over it.
    TProzess& process = *FProcesses[static_cast<std::size_t>(slot)];
    process.FRestMenge = q.Rest;
    process.FUmgesMenge = q.Umges;
    if (process.FWatch) NoteQuantitiesChanged(*process.FWatch, process.FWatchSlot);
  }
  q.Copy = TCopy::None;
}

void TSupplierListScope::Cleared(std::int32_t slot) {
  // An outer scope shadowed by an inner one keeps copies only within a walk.
  if (FShadowed) return Release(slot);
  TSlot& q = FSlots[static_cast<std::size_t>(slot)];
  // A changed copy is still in FDirty; WriteBack passes over it once held.
  q.Rest = 0;
  q.Umges = 0;
  q.Copy = TCopy::Held;
}

void TSupplierListScope::WriteBack() {
  for (const std::int32_t slot : FDirty) {
    TSlot& q = FSlots[static_cast<std::size_t>(slot)];
    if (q.Copy != TCopy::Changed) continue;
    TProzess& process = *FProcesses[static_cast<std::size_t>(slot)];
    process.FRestMenge = q.Rest;
    process.FUmgesMenge = q.Umges;
    q.Copy = TCopy::Held;
    // The process's own notice would make the scope forget the copy it
    // has just written.
    if (process.FWatch) NoteQuantitiesChanged(*process.FWatch, process.FWatchSlot);
  }
  FDirty.clear();
  if (FShadowed) {
    for (const std::int32_t slot : FLoaded) FSlots[static_cast<std::size_t>(slot)].Copy = TCopy::None;
    FLoaded.clear();
  }
}

bool TSupplierListScope::ObjectStep(std::int32_t slot) {
  // The process reads and books through its objects: it takes back its
  // own quantities and those of every process it books on. An outer scope
  // shadowed by an inner one doesn't hear of that: it writes back first.
  if (FShadowed) WriteBack();
  const auto s = static_cast<std::size_t>(slot);
  return FProcesses[s]->PushStep(FEps, FSlotPrograms[s]);
}

std::size_t TSupplierListScope::Words(const TBooking& booking) {
  switch (booking.Shape) {
    case TShape::Times:
    case TShape::Over: return kSingleWords;
    case TShape::Short: return kShortWords;
    case TShape::Long: return kLongWords;
    case TShape::General: break;
  }
  return 1 + booking.FactorCount + (booking.Convert != TConvert::None ? 1 : 0);
}

[[gnu::always_inline]] inline double TSupplierListScope::Amount(const TCodeWord*& at, double rest, bool& finite) {
  const TBooking& booking = at->Head;
  if (booking.Shape == TShape::Times || booking.Shape == TShape::Over) [[likely]] {
    const double x = booking.Shape == TShape::Times ? rest * at[1].Factor : rest / at[1].Factor;
    finite &= IsFiniteNumber(x);
    at += kSingleWords;
    return x;
  }
  if (booking.Shape == TShape::Short) {
    const double x = rest * at[1].Factor * at[2].Factor;
    finite &= IsFiniteNumber(x);
    const double converted = x * at[3].Factor;
    at += kShortWords;
    return converted;
  }
  if (booking.Shape == TShape::Long) {
    const double x = rest * at[1].Factor * at[2].Factor / at[3].Factor * at[4].Factor * at[5].Factor;
    finite &= IsFiniteNumber(x);
    const double converted = x * at[6].Factor;
    at += kLongWords;
    return converted;
  }
  ++at;
  double x = rest;
  for (std::uint32_t i = 0, mask = booking.DivideMask; i < booking.FactorCount; ++i, mask >>= 1)
    x = (mask & 1u) ? x / at[i].Factor : x * at[i].Factor;
  at += booking.FactorCount;
  finite &= IsFiniteNumber(x);
  if (booking.Convert == TConvert::Multiply) x *= (at++)->Factor;
  else if (booking.Convert == TConvert::Divide) x /= (at++)->Factor;
  return x;
}

template <bool Checked>
[[gnu::always_inline]] inline bool TSupplierListScope::BookPlain(const TSlot& kept, double rest) {
  // Each amount is booked as soon as it is worked out, the value it replaced
  // kept: when one is not a finite number, every target gets its value back
  // and the process's own step reports it.
  double* const replaced = FReplaced.data();
  TSlot* const slots = FSlots.data();
  const TCodeWord* const code = FCode.data();
  const TCodeWord* at = code + kept.CodeBegin + 1;
  bool finite = true;
  const std::uint32_t count = kept.BookingCount;
  for (std::uint32_t b = 0; b < count; ++b) {
    TSlot& target = slots[at->Head.Target];
    if (target.Copy != TCopy::Changed) [[unlikely]] Acquire(target);
    const double x = Amount(at, rest, finite);
    if constexpr (Checked) replaced[b] = target.Rest;
    target.Rest += x;
    // The target is most often walked next: its program is on its way.
    __builtin_prefetch(code + target.CodeBegin);
  }
  if (!Checked || finite) [[likely]] return true;
  Unbook(kept);
  return false;
}

void TSupplierListScope::Unbook(const TSlot& kept) {
  std::vector<std::int32_t> targets;
  const TCodeWord* at = FCode.data() + kept.CodeBegin + 1;
  for (std::uint32_t b = 0; b < kept.BookingCount; ++b) {
    targets.push_back(at->Head.Target);
    at += Words(at->Head);
  }
  // In reverse order, so that a target booked twice ends where it began.
  for (std::size_t b = targets.size(); b-- > 0;) FSlots[static_cast<std::size_t>(targets[b])].Rest = FReplaced[b];
}

bool TSupplierListScope::BookChecked(std::int32_t slot, const TSlot& kept, double rest, double& self) {
  // First every amount, so that nothing is booked when one is not a finite
  // number.
  TPending* const pending = FPending.data();
  bool finite = true;
  const TCodeWord* at = FCode.data() + kept.CodeBegin + 1;
  const std::uint32_t count = kept.BookingCount;
  for (std::uint32_t b = 0; b < count; ++b) {
    const std::int32_t to = at->Head.Target;
    pending[b] = {to, Amount(at, rest, finite)};
  }
  if (!finite) return false;
  // Demand the process books on itself becomes its next remainder.
  for (const TPending* p = pending; p != pending + count; ++p) {
    if (p->Target == slot) {
      self += p->Amount;
    } else if (p->Target >= 0) {
      TSlot& target = FSlots[static_cast<std::size_t>(p->Target)];
      Acquire(target);
      target.Rest += p->Amount;
      __builtin_prefetch(FCode.data() + target.CodeBegin);
    }
  }
  return true;
}

[[gnu::always_inline]] inline bool TSupplierListScope::FlatStep(std::int32_t slot) {
  TSlot& kept = Touch(slot);
  const double rest = kept.Rest;
  // The common step: a plain program whose bound keeps every amount of this
  // remainder finite. A remainder that is not a finite number fails the
  // test, also against a bound of 0.
  constexpr double kSafe = std::numeric_limits<double>::max() / 4;
  if (kept.Plain && std::fabs(rest) * FCode[kept.CodeBegin].Factor <= kSafe) [[likely]] {
    BookPlain<false>(kept, rest);
    return Booked(slot, kept, rest, 0);
  }
  return CheckedStep(slot);
}

bool TSupplierListScope::CheckedStep(std::int32_t slot) {
  TSlot& kept = FSlots[static_cast<std::size_t>(slot)];
  const double rest = kept.Rest;
  // A remainder or an amount that is not a finite number: the process's own
  // step reports it.
  if (!std::isfinite(rest)) return ObjectStep(slot);
  double self = 0;
  if (!(kept.Plain ? BookPlain<true>(kept, rest) : BookChecked(slot, kept, rest, self))) return ObjectStep(slot);
  return Booked(slot, kept, rest, self);
}

[[gnu::always_inline]] inline bool TSupplierListScope::Booked(std::int32_t slot, TSlot& kept, double rest,
                                                              double self) {
  // Touch never adds slots: `kept` still stands.
  const double throughput = kept.Umges + rest;
  kept.Umges = throughput;
  kept.Rest = self;
  MarkDirty(slot, kept);
  // The walk writes back before the error leaves it.
  if (!std::isfinite(throughput) || !std::isfinite(self)) [[unlikely]]
    throw FProcesses[static_cast<std::size_t>(slot)]->NonFiniteThroughputError();
  return TProzess::WalksOn(rest, throughput, FEps);
}

void TSupplierListScope::OpenFrame(std::int32_t slot) {
  const TSlot& walked = FSlots[static_cast<std::size_t>(slot)];
  FFrames.push_back({walked.ListBegin, walked.ListBegin + walked.ListCount});
}

void TSupplierListScope::Name(std::int32_t slot, TDemandPush& push) {
  push.FSuppliers.clear();
  push.NameSuppliers(*FProcesses[static_cast<std::size_t>(slot)]);
  // Kept only once the process named them all without an error.
  const auto begin = static_cast<std::uint32_t>(FLists.size());
  for (TProzess* supplier : push.FSuppliers) FLists.push_back(SlotOf(*supplier));
  TSlot& named = FSlots[static_cast<std::size_t>(slot)];
  named.ListBegin = begin;
  named.ListCount = static_cast<std::uint32_t>(FLists.size()) - begin;
  named.Named = true;
  push.FSuppliers.clear();
}

bool TSupplierListScope::Step(std::int32_t slot, TDemandPush& push) {
  const auto s = static_cast<std::size_t>(slot);
  // A process laid out flat on its first step runs over the arrays from
  // that step on.
  if (!FSlots[s].Compiled) [[unlikely]] Compile(slot);
  const bool walks = FSlots[s].Flat ? FlatStep(slot) : ObjectStep(slot);
  if (!walks) return false;
  // The walk writes back if it raises.
  CountWalkingStep(*FContext, [&]() -> const TProzess& { return *FProcesses[s]; });
  // What the base AddVorleistung does besides booking, now and then: the
  // user interface keeps its own pace.
  if (++FStepsSinceMessages == kStepsPerMessages) [[unlikely]] {
    FStepsSinceMessages = 0;
    ProcessMessages();
  }
  if (!FSlots[s].Named) Name(slot, push);
  OpenFrame(slot);
  return true;
}

void TSupplierListScope::Walk(TProzess& start, TDemandPush& push) {
  const TRestoreOnExit<double> eps(FEps, push.FEps);
  const std::size_t base = FFrames.size();
  try {
    // The frames this walk added and not yet finished: a step that walks
    // adds one (a walk nested in a step leaves as many as it found).
    std::size_t open = Step(SlotOf(start), push);
    while (open > 0) open = RunSteps(open, push);
  } catch (...) {
    FFrames.resize(base);
    WriteBack();
    throw;
  }
  if (FBatches == 0 || FShadowed) WriteBack();
}

std::size_t TSupplierListScope::RunSteps(std::size_t open, TDemandPush& push) {
  // The common step, a plain flat program of a changed copy whose bound
  // keeps every amount finite, runs here with the tables in locals; any
  // other step goes the general way, after which the tables are read again
  // (a step may compile programs and name suppliers, which grows them).
  // Few values stay live across a step's bookings: the slot's number is
  // worked out from its place when needed, the context read again.
  TSlot* const slots = FSlots.data();
  const TCodeWord* const code = FCode.data();
  const double eps = FEps;
  constexpr double kSafe = std::numeric_limits<double>::max() / 4;
  while (open > 0) {
    TFrame& frame = FFrames.back();
    if (frame.Next == frame.End) {
      FFrames.pop_back();
      --open;
      --FContext->IterDepth;
      continue;
    }
    TSlot& kept = slots[FLists[frame.Next++]];
    const auto slotOfKept = [&] { return static_cast<std::int32_t>(&kept - slots); };
    const double rest = kept.Rest;
    if (!(kept.Plain && kept.Copy == TCopy::Changed && std::fabs(rest) * code[kept.CodeBegin].Factor <= kSafe))
        [[unlikely]]
      return open + Step(slotOfKept(), push);
    // BookPlain<false> over the tables in locals.
    const TCodeWord* at = code + kept.CodeBegin + 1;
    bool finite = true;  // known: the bound keeps every amount finite
    for (std::uint32_t b = kept.BookingCount; b > 0; --b) {
      TSlot& target = slots[at->Head.Target];
      if (target.Copy != TCopy::Changed) [[unlikely]] Acquire(target);
      // Most bookings are one factor times the remainder: one test for them.
      double x;
      if (at->Head.Shape == TShape::Times) [[likely]] {
        x = rest * at[1].Factor;
        at += kSingleWords;
      } else {
        x = Amount(at, rest, finite);
      }
      target.Rest += x;
      // The target is most often walked next: its program is on its way.
      __builtin_prefetch(code + target.CodeBegin);
    }
    // The copy is changed already: nothing to note.
    const double throughput = kept.Umges + rest;
    kept.Umges = throughput;
    kept.Rest = 0;
    if (!std::isfinite(throughput)) [[unlikely]]
      throw FProcesses[static_cast<std::size_t>(slotOfKept())]->NonFiniteThroughputError();
    if (!TProzess::WalksOn(rest, throughput, eps)) continue;
    // The walk writes back if it raises.
    CountWalkingStep(*FContext,
                     [&]() -> const TProzess& { return *FProcesses[static_cast<std::size_t>(slotOfKept())]; });
    if (++FStepsSinceMessages == kStepsPerMessages) [[unlikely]] {
      FStepsSinceMessages = 0;
      ProcessMessages();
    }
    ++open;
    if (!kept.Named) [[unlikely]] {
      // Naming runs the process's own code and grows the lists.
      const std::int32_t slot = slotOfKept();
      Name(slot, push);
      OpenFrame(slot);
      return open;
    }
    FFrames.push_back({kept.ListBegin, kept.ListBegin + kept.ListCount});
  }
  return open;
}

void TDemandPush::NameSuppliers(TProzess& process) {
  // Collecting is on for this IterVorleistung and back off on every way out.
  const TRestoreOnExit<TDemandPush*> collecting(CollectingFor(), this);
  process.IterVorleistung();
}

void TDemandPush::Run(TProzess& start, double eps) {
  TDemandPush push(eps);
  const TRestoreOnExit<TDemandPush*> running(WalkState().Running, &push);
  TDepthGuard guard;
  TSupplierListScope* lists = WalkState().Lists;
  // Receive rules read under another transport setting would book wrongly.
  if (lists && lists->FIncludeTransport == Q6().IncludeTransport)
    lists->Walk(start, push);
  else
    push.Walk(start);
  guard.Done();
}

void TDemandPush::Step(TProzess& process) {
  if (!process.PushStep(FEps)) return;
  CountWalkingStep(Q6(), [&]() -> const TProzess& { return process; });
  const std::size_t begin = FSuppliers.size();
  NameSuppliers(process);
  FFrames.push_back({begin, FSuppliers.size(), begin});
}

void TDemandPush::Walk(TProzess& start) {
  Step(start);
  while (!FFrames.empty()) {
    TFrame& frame = FFrames.back();
    if (frame.Next < frame.End) {
      TProzess& supplier = *FSuppliers[frame.Next++];
      Step(supplier);  // may add a frame; `frame` is not used after this
      continue;
    }
    FSuppliers.resize(frame.Begin);
    FFrames.pop_back();
    --Q6().IterDepth;
  }
}

}  // namespace lirvo
