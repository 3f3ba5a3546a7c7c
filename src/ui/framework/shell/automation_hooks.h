/// The seam through which a layer above the framework (the automation
/// service) joins the program's run without the framework knowing it: the
/// program's main installs the hooks, RunProgram calls them.
#ifndef UI_FRAMEWORK_SHELL_AUTOMATION_HOOKS_H
#define UI_FRAMEWORK_SHELL_AUTOMATION_HOOKS_H

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace lirvo {

struct TCommandLine;
class TLirvoMainForm;

struct TAutomationHooks {
  /// Runs after the command line was read and before anything starts; an
  /// answer ends the program with that exit status (the options that only
  /// write or remove a file).
  std::function<std::optional<int>(const TCommandLine&)> BeforeStart;
  /// Runs once the main window exists; what it answers lives until the
  /// window is gone. May answer nullptr.
  std::function<std::unique_ptr<QObject>(const TCommandLine&, TLirvoMainForm&)> Start;
};

/// Installs the hooks of the program's run (empty members: nothing).
void InstallAutomationHooks(TAutomationHooks hooks);
/// The hooks installed.
const TAutomationHooks& AutomationHooks();

}  // namespace lirvo

#endif
