#include "processes/demand_push.h"

#include "core/context.h"
#include "core/restore_on_exit.h"
#include "processes/process.h"

#include <cstdint>
#include <limits>

namespace lirvo {

namespace {

/// The context's walk whose IterVorleistung is naming suppliers; nullptr otherwise.
struct TCollectingWalk final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Processes;
  TDemandPush* Walk = nullptr;
  /// The innermost scope that keeps supplier lists; nullptr outside one.
  TSupplierListScope* Lists = nullptr;
};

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

void TDemandPush::Collect(TProzess& supplier) {
  if (TDemandPush* walk = CollectingFor()) walk->FSuppliers.push_back(&supplier);
}

bool TDemandPush::CollectIfNaming(TProzess& supplier) {
  TDemandPush* walk = CollectingFor();
  if (!walk) return false;
  walk->FSuppliers.push_back(&supplier);
  return true;
}

TSupplierListScope::TSupplierListScope() : FOuter(WalkState().Lists) { WalkState().Lists = this; }

TSupplierListScope::~TSupplierListScope() {
  WalkState().Lists = FOuter;
  for (TProzess* process : FKeptProcesses)
    if (process->FKeptBy == this) process->FKeptBy = nullptr;
}

bool TSupplierListScope::RunsProgram(const TProzess& process) const {
  return process.FKeptBy == this && FKept[static_cast<std::size_t>(process.FKeptSlot)].Program != nullptr;
}

TSupplierListScope::TKept& TSupplierListScope::Kept(TProzess& process) {
  // The process carries its place, so that a step finds what is kept
  // without a lookup.
  if (process.FKeptBy == this) return FKept[static_cast<std::size_t>(process.FKeptSlot)];
  TKept kept;
  TPushProgram program;
  if (process.CompilePush(program) && program.Usable()) kept.Program = &FPrograms.emplace_back(std::move(program));
  process.FKeptBy = this;
  process.FKeptSlot = static_cast<std::int32_t>(FKept.size());
  FKeptProcesses.push_back(&process);
  return FKept.emplace_back(kept);
}

void TDemandPush::NameSuppliers(TProzess& process) {
  // Collecting is on for this IterVorleistung and back off on every way out.
  const TRestoreOnExit<TDemandPush*> collecting(CollectingFor(), this);
  process.IterVorleistung();
}

void TDemandPush::Run(TProzess& start) {
  TDemandPush push;
  TDepthGuard guard;
  push.Walk(start);
  guard.Done();
}

void TDemandPush::Step(TProzess& process) {
  TSupplierListScope* lists = WalkState().Lists;
  TSupplierListScope::TKept* kept = lists ? &lists->Kept(process) : nullptr;
  if (!process.PushStep(kept ? kept->Program : nullptr)) return;
  TQ6Context& q6 = Q6();
  if (q6.IterDepth == std::numeric_limits<std::uint16_t>::max())
    throw EIntOverflow("Integer overflow: the demand push is nested deeper than 65535 steps (at process '" +
                       process.GetName() + "')");
  if (q6.IterCount == std::numeric_limits<std::int32_t>::max())
    throw EIntOverflow("Integer overflow: the demand push took more than 2147483647 steps (at process '" +
                       process.GetName() + "')");
  ++q6.IterDepth;
  ++q6.IterCount;
  const std::size_t begin = FSuppliers.size();
  if (kept) {
    if (kept->Named) {
      const auto first = lists->FLists.begin() + kept->Begin;
      FSuppliers.insert(FSuppliers.end(), first, first + kept->Count);
    } else {
      NameSuppliers(process);
      // Kept only once the process named them all without an error.
      kept->Begin = static_cast<std::uint32_t>(lists->FLists.size());
      kept->Count = static_cast<std::uint32_t>(FSuppliers.size() - begin);
      kept->Named = true;
      lists->FLists.insert(lists->FLists.end(), FSuppliers.begin() + static_cast<std::ptrdiff_t>(begin),
                           FSuppliers.end());
    }
  } else {
    NameSuppliers(process);
  }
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
