/// The window manager: one opener per kind of list and result window, each of
/// which creates its window on first use, remembers it, and brings it to the
/// front on every later call. The libraries that build the windows put their
/// factory in place of the kind's; until then the opener says the window is
/// not available yet.
#ifndef UI_FRAMEWORK_WINDOWS_WINDOW_MANAGER_H
#define UI_FRAMEWORK_WINDOWS_WINDOW_MANAGER_H

#include "ui/framework/windows/child_window.h"

#include <QPointer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lirvo {

/// The kinds of window that exist at most once.
enum class TWindowKind : std::uint8_t {
  Products,
  Processes,
  References,
  Standards,
  CostFactors,
  GHGFactors,
  Externalities,
  Categories,
  Locations,
  Owners,
  Sources,
  Scenarios,
  AirResult,
  GHGResult,
  CostResult,
  AreaResult,
  ResidualsResult,
  SewageResult,
  EmploymentResult,
  KEAResult,
  Turnover,
  FuelBalance,
};
inline constexpr std::size_t kWindowKindCount = 22;

/// True for the kinds that show results of the balance (opening one that
/// exists refreshes it).
bool IsResultKind(TWindowKind kind);

/// Pages of the scenario hub that the commands open.
enum TScenarioPage : int {
  /// The page the user left the hub on (the edit page for a new hub).
  kScenarioPageAsLeft = -1,
  kScenarioPageEdit = 0,
  kScenarioPageResults = 3,
  kScenarioPageGraph = 4,
  kScenarioPageComparison = 5,
  kScenarioPageContribution = 6,
  kScenarioPageTradeOff = 7,
};

/// Makes the window of a kind for the collections and the scenario of the
/// moment; nullptr when it cannot.
using TWindowFactory = std::function<std::unique_ptr<TQ6Window>()>;

/// The holders and factories of the single-instance windows. A holder is a
/// QPointer: it empties itself when its window is deleted, so the next
/// opening creates a new window.
class TWindowManager {
 public:
  /// Makes `factory` the maker of `kind`'s window (an empty one removes it)
  /// and answers the one it replaces. An open window stays.
  TWindowFactory SetFactory(TWindowKind kind, TWindowFactory factory);
  bool HasFactory(TWindowKind kind) const;
  /// The window of `kind` open now; nullptr when none (or it is closing). Borrowed.
  TQ6Window* Window(TWindowKind kind) const;

  /// The opener: creates the window when none is open (the location tree with
  /// the program busy meanwhile), refreshes an open result window, and shows
  /// the window in front, restored when minimised. Without a factory it says
  /// the window is not available yet. Answers the window; nullptr when none.
  TQ6Window* Show(TWindowKind kind);
  /// Show(Scenarios), then turns the hub to `page`, whether new or not;
  /// kScenarioPageAsLeft keeps the page of an open hub.
  TQ6Window* ShowScenarios(int page);
  /// How many result windows are open.
  int OpenResultWindows() const;

 private:
  std::array<QPointer<TQ6Window>, kWindowKindCount> FHolders;
  std::array<TWindowFactory, kWindowKindCount> FFactories;
};

/// The window manager of the current context: a new session starts with no
/// window and no factory. A window outliving its session is only forgotten
/// (its holder empties itself), never reached.
TWindowManager& WindowManager();

/// Says that the window a command opens is not available yet.
void ShowNotYetAvailable();

// The openers of the program's window manager.
void ShowProducts();
void ShowProcesses();
void ShowReferences();
void ShowStandards();
void ShowCostFactors();
void ShowGHGFactors();
void ShowExternalities();
void ShowCategories();
void ShowLocations();
void ShowOwners();
void ShowSources();
void ShowScenarios(int page);
void ShowAirResult();
void ShowGHGResult();
void ShowCostResult();
void ShowAreaResult();
void ShowResidualsResult();
void ShowSewageResult();
void ShowEmploymentResult();
void ShowKEAResult();
void ShowTurnover();
void ShowFuelBalance();

/// A main-window command that opens a window: the action's object name,
/// whether it needs a loaded project ("Kein Projekt geladen" otherwise), and
/// the opener.
struct TOpenerCommand {
  const char* Action;
  bool NeedsProject;
  std::function<void()> Open;
};
/// The window commands of the Data and Scenario menus.
const std::vector<TOpenerCommand>& OpenerCommands();
/// Runs the command: checks the project when it needs one, then opens.
void RunOpenerCommand(const TOpenerCommand& command);

}  // namespace lirvo

#endif
