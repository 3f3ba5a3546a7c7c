#include "core/context.h"

#include "core/folders.h"
#include "core/safe_file.h"
#include "core/settings.h"
#include "core/ui_services.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace lirvo {

namespace context_detail {

TQ6Context* gCurrent = nullptr;

TQ6Context& ProgramContext() {
  static TQ6Context program;
  gCurrent = &program;
  return program;
}

}  // namespace context_detail

using context_detail::gCurrent;

TQ6Context::TQ6Context()
    : FHeadless(std::make_unique<THeadlessUI>()),
      FUI(FHeadless.get()),
      FClock(std::make_unique<TSystemClock>()),
      FGuids(std::make_unique<TRandomGuidGenerator>()) {}

TQ6Context::~TQ6Context() {
  // Higher layers first, newest first within a layer; a part's destructor may
  // still reach every part below it, and parts it creates on the way out are
  // torn down in turn.
  while (!FOwned.empty()) {
    auto victim = std::max_element(FOwned.begin(), FOwned.end(), [](const TOwnedPart& a, const TOwnedPart& b) {
      return a.Layer < b.Layer;
    });
    // max_element answers the first of equal layers: take the newest instead.
    for (auto it = victim; it != FOwned.end(); ++it)
      if (it->Layer == victim->Layer) victim = it;
    DestroyPart(victim->Index);
  }
}

namespace context_detail {

std::size_t NewPartIndex() {
  static std::size_t next = 0;
  return next++;
}

}  // namespace context_detail

void TQ6Context::AdoptPart(std::size_t index, TLayer layer, std::unique_ptr<TContextPart> part) {
  if (index >= FParts.size()) FParts.resize(index + 1, nullptr);
  FParts[index] = part.get();
  FOwned.push_back({index, layer, std::move(part)});
}

void TQ6Context::DestroyPart(std::size_t index) {
  auto owned = std::find_if(FOwned.begin(), FOwned.end(), [index](const TOwnedPart& p) { return p.Index == index; });
  if (owned == FOwned.end()) return;
  // Taken out of the list before it is destroyed (its destructor may create
  // other parts), but still found by its index while it goes.
  std::unique_ptr<TContextPart> part = std::move(owned->Part);
  FOwned.erase(owned);
  part.reset();
  FParts[index] = nullptr;
}

void TQ6Context::SetCalcState(TCalcState level) {
  if (FCalcState == level) return;
  FCalcState = level;
  UI().CalcStateChanged(level);
}

void TQ6Context::LowerCalcState(TCalcState level) {
  // A change counts even when the state is low already: results kept for
  // another scenario than the current one hold no longer.
  ++FModelChanges[static_cast<std::size_t>(level)];
  if (FCalcState <= level) return;
  ++FCalcStateDrops;
  SetCalcState(level);
}

void TQ6Context::ReachCalcState(TCalcState level) { SetCalcState(level); }

void TQ6Context::RestoreCalcState(TCalcState level) {
  ++FModelChanges[static_cast<std::size_t>(TCalcState::OutOfDate)];
  SetCalcState(level);
}

void TQ6Context::CurrentScenarioChanged() {
  if (FCalcState == TCalcState::OutOfDate) return;
  ++FCalcStateDrops;
  SetCalcState(TCalcState::OutOfDate);
}

std::uint64_t TQ6Context::ModelChanges(TCalcState level) const {
  std::uint64_t changes = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(level); ++i) changes += FModelChanges[i];
  return changes;
}

void TQ6Context::SetUI(IUserInterface* ui) { FUI = ui ? ui : FHeadless.get(); }

TQ6InitFile& TQ6Context::Settings() {
  if (!FSettings) {
    FSettings = std::make_unique<TQ6InitFile>(SettingsFile());
    CalcEps = FSettings->FullEps();  // the precision the settings read
  }
  return *FSettings;
}

void TQ6Context::SetSettings(std::unique_ptr<TQ6InitFile> settings) {
  FSettings = std::move(settings);
  if (FSettings) CalcEps = FSettings->FullEps();
}

void TQ6Context::ReleaseSettings() { FSettings.reset(); }

std::filesystem::path TQ6Context::SettingsFile() const {
  return FSettingsFile.empty() ? ConfigDir() / "lirvo.ini" : FSettingsFile;
}

std::filesystem::path TQ6Context::InstallDataDir() const {
  if (const char* d = std::getenv("LIRVO_DATA_DIR"); d && *d) return d;
  auto exe = ExecutableDir();
  if (std::filesystem::exists(exe / "share/lirvo")) return exe / "share/lirvo";
  if (std::filesystem::exists(exe / "../share/lirvo")) return (exe / "../share/lirvo").lexically_normal();
#ifdef LIRVO_DATA_DIR_BUILD
  return LIRVO_DATA_DIR_BUILD;
#else
  return exe / "share/lirvo";
#endif
}

std::filesystem::path TQ6Context::UserDataDir() const { return XdgFolder("XDG_DATA_HOME", ".local/share") / "lirvo"; }

std::filesystem::path TQ6Context::ConfigDir() const { return XdgFolder("XDG_CONFIG_HOME", ".config") / "Sarnwerk"; }

TBatchEdit::TBatchEdit() : FPrevious(Q6().NotifyWindows) { Q6().NotifyWindows = false; }

TBatchEdit::~TBatchEdit() { Q6().NotifyWindows = FPrevious; }

TBusyScope::TBusyScope() : FContext(Q6()) {
  if (FContext.FBusyDepth++ == 0) FContext.UI().SetBusy(true);
}

TBusyScope::~TBusyScope() {
  if (--FContext.FBusyDepth == 0) FContext.UI().SetBusy(false);
}

TScopedUserInterface::TScopedUserInterface(IUserInterface& ui) : FContext(Q6()), FPrevious(&FContext.UI()) {
  FContext.SetUI(&ui);
}

TScopedUserInterface::~TScopedUserInterface() { FContext.SetUI(FPrevious); }

TScopedContext::TScopedContext() : FContext(std::make_unique<TQ6Context>()), FPrevious(gCurrent) {
  FContext->SetGuids(std::make_unique<TSequentialGuidGenerator>());
  FContext->SetClock(std::make_unique<TFixedClock>(EncodeDate(2026, 1, 15) + 0.5));
  FSettingsFile = MakeTempFile("lirvo-settings-", ".ini");
  FContext->SetSettingsFile(FSettingsFile);
  gCurrent = FContext.get();
}

TScopedContext::~TScopedContext() {
  // Torn down while still current, so the parts' destructors (which save
  // settings, hand back trees) reach their own context.
  FContext.reset();
  gCurrent = FPrevious;
  std::error_code ec;
  std::filesystem::remove(FSettingsFile, ec);
}

}  // namespace lirvo
