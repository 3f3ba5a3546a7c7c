/*
 * Opens the program's list and result windows and holds each kind to one window at a time. Two
 * arrays share one index, the kind: weak holders for the windows that are open and factories that
 * make new ones. The opener functions and the command table lead through WindowManager() to
 * TWindowManager::Show, which reuses the held window or asks the factory. A factory must therefore
 * be set before a kind can open. RunOpenerCommand puts the project check in front of the openers
 * that need one.
 */
#include "ui/framework/windows/window_manager.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "project/project.h"
#include "ui/framework/windows/result_window.h"
#include "ui/framework/base/shell_state.h"

#include <optional>
#include <utility>

namespace lirvo {

namespace {

// The enumerators run from 0 without gaps, so the value is the slot in both arrays: Products is 0
// and FuelBalance 21, the last of kWindowKindCount = 22. A kind added to the enumeration needs
// that count raised, or its slot lies past the end.
std::size_t IndexOf(TWindowKind kind) { return static_cast<std::size_t>(kind); }

}  // namespace

// A result kind missing from this list falls to the default: Show would neither refresh it nor
// place it beside its opener, and OpenResultWindows would leave it out.
bool IsResultKind(TWindowKind kind) {
  switch (kind) {
    case TWindowKind::AirResult:
    case TWindowKind::GHGResult:
    case TWindowKind::CostResult:
    case TWindowKind::AreaResult:
    case TWindowKind::ResidualsResult:
    case TWindowKind::SewageResult:
    case TWindowKind::EmploymentResult:
    case TWindowKind::KEAResult:
    case TWindowKind::Turnover:
    case TWindowKind::FuelBalance:
      return true;
    default:
      return false;
  }
}

// The old factory is moved out as the new one moves in, so a caller can keep it and put it back
// later.
TWindowFactory TWindowManager::SetFactory(TWindowKind kind, TWindowFactory factory) {
  return std::exchange(FFactories[IndexOf(kind)], std::move(factory));
}

bool TWindowManager::HasFactory(TWindowKind kind) const { return static_cast<bool>(FFactories[IndexOf(kind)]); }

// The holder is null once the window is deleted; the IsClosing test covers the time between the
// accepted close and the deletion.
TQ6Window* TWindowManager::Window(TWindowKind kind) const {
  TQ6Window* window = FHolders[IndexOf(kind)].data();
  return window && !window->IsClosing() ? window : nullptr;
}

TQ6Window* TWindowManager::Show(TWindowKind kind) {
  QPointer<TQ6Window>& holder = FHolders[IndexOf(kind)];
  // A window that accepted its close is deleted soon: it counts as gone.
  if (holder && holder->IsClosing()) holder.clear();
  // A new result window opens beside the window whose button asked for it
  // (the active one), so that the next button stays within reach.
  const QPointer<TQ6Window> opener = IsResultKind(kind) && !holder ? ActiveChildWindow() : nullptr;
  if (holder) {
    if (IsResultKind(kind))
      if (auto* result = qobject_cast<TResultWindow*>(holder.data())) result->Refresh();
  } else {
    // A missing factory and a factory that answers null both end in nullptr, but just the first
    // tells the user; the holder stays empty, so a later call tries again.
    const TWindowFactory& factory = FFactories[IndexOf(kind)];
    if (!factory) {
      ShowNotYetAvailable();
      return nullptr;
    }
    std::unique_ptr<TQ6Window> window;
    {
      // Building the location tree takes a while.
      std::optional<TBusyScope> busy;
      // The scope ends with this block, so the busy state is over before the window is shown.
      if (kind == TWindowKind::Locations) busy.emplace();
      window = factory();
    }
    if (!window) return nullptr;
    holder = window.release();  // Qt owns it from here: deleted when it closes
    // The opener is held weakly: should it be gone by the time the factory returns, the new window
    // is shown the plain way.
    if (opener) {
      // The new window is in its holder already and counts itself, hence the minus one: with two
      // result windows open before, the count is 3 and 2 is passed.
      ShowChildWindowFrom(holder.data(), opener.data(), OpenResultWindows() - 1);
      return holder.data();
    }
  }
  ShowChildWindow(holder.data());
  return holder.data();
}

// Asking Window rather than the holder leaves closing windows out of the count.
int TWindowManager::OpenResultWindows() const {
  int open = 0;
  for (std::size_t i = 0; i < kWindowKindCount; ++i)
    if (IsResultKind(static_cast<TWindowKind>(i)) && Window(static_cast<TWindowKind>(i))) ++open;
  return open;
}

TQ6Window* TWindowManager::ShowScenarios(int page) {
  // This must be asked before Show, after which a new hub can't be told from one that was open.
  const bool open = Window(TWindowKind::Scenarios) != nullptr;
  TQ6Window* hub = Show(TWindowKind::Scenarios);
  // With kScenarioPageAsLeft (-1) an open hub is left alone and a new one turns to page 0; with
  // page 4 both turn to page 4.
  if (hub && (page != kScenarioPageAsLeft || !open)) hub->ShowPage(page == kScenarioPageAsLeft ? kScenarioPageEdit : page);
  return hub;
}

void ShowNotYetAvailable() { Q6().UI().ShowMessage(Tr("Dieses Fenster ist noch nicht verfügbar.")); }

TWindowManager& WindowManager() { return ShellState<TWindowManager>(); }

void ShowProducts() { WindowManager().Show(TWindowKind::Products); }
void ShowProcesses() { WindowManager().Show(TWindowKind::Processes); }
void ShowReferences() { WindowManager().Show(TWindowKind::References); }
void ShowStandards() { WindowManager().Show(TWindowKind::Standards); }
void ShowCostFactors() { WindowManager().Show(TWindowKind::CostFactors); }
void ShowGHGFactors() { WindowManager().Show(TWindowKind::GHGFactors); }
void ShowExternalities() { WindowManager().Show(TWindowKind::Externalities); }
void ShowCategories() { WindowManager().Show(TWindowKind::Categories); }
void ShowLocations() { WindowManager().Show(TWindowKind::Locations); }
void ShowOwners() { WindowManager().Show(TWindowKind::Owners); }
void ShowSources() { WindowManager().Show(TWindowKind::Sources); }
void ShowScenarios(int page) { WindowManager().ShowScenarios(page); }
void ShowAirResult() { WindowManager().Show(TWindowKind::AirResult); }
void ShowGHGResult() { WindowManager().Show(TWindowKind::GHGResult); }
void ShowCostResult() { WindowManager().Show(TWindowKind::CostResult); }
void ShowAreaResult() { WindowManager().Show(TWindowKind::AreaResult); }
void ShowResidualsResult() { WindowManager().Show(TWindowKind::ResidualsResult); }
void ShowSewageResult() { WindowManager().Show(TWindowKind::SewageResult); }
void ShowEmploymentResult() { WindowManager().Show(TWindowKind::EmploymentResult); }
void ShowKEAResult() { WindowManager().Show(TWindowKind::KEAResult); }
void ShowTurnover() { WindowManager().Show(TWindowKind::Turnover); }
void ShowFuelBalance() { WindowManager().Show(TWindowKind::FuelBalance); }

const std::vector<TOpenerCommand>& OpenerCommands() {
  // The table is built on the first call and lasts until the program ends, so references to its
  // entries stay valid.
  static const std::vector<TOpenerCommand> commands{
      {"ActProducts", true, ShowProducts},
      {"ActProcesses", true, ShowProcesses},
      {"ActReferences", true, ShowReferences},
      {"ActStandards", true, ShowStandards},
      {"ActCosts", false, ShowCostFactors},
      {"ActGHG", false, ShowGHGFactors},
      {"ActExternalities", false, ShowExternalities},
      {"ActLocations", false, ShowLocations},
      {"MnuSources", true, ShowSources},
      {"MnuCategories", true, ShowCategories},
      {"MnuUsers", false, ShowOwners},
      // The list button brings the hub back as the user left it; the menu
      // commands turn it to their page.
      {"ActScenarios", true, [] { ShowScenarios(kScenarioPageAsLeft); }},
      {"MnuScenarioEdit", true, [] { ShowScenarios(kScenarioPageEdit); }},
      {"MnuScenarioResults", true, [] { ShowScenarios(kScenarioPageResults); }},
      {"ActGraph", true, [] { ShowScenarios(kScenarioPageGraph); }},
      {"MnuScenarioComparison", true, [] { ShowScenarios(kScenarioPageComparison); }},
      {"MnuScenarioContribution", true, [] { ShowScenarios(kScenarioPageContribution); }},
      {"MnuScenarioTradeOff", true, [] { ShowScenarios(kScenarioPageTradeOff); }},
  };
  return commands;
}

void RunOpenerCommand(const TOpenerCommand& command) {
  if (command.NeedsProject && !CheckProjectLoaded()) return;
  command.Open();
}

}  // namespace lirvo
