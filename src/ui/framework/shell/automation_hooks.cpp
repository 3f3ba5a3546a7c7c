/*
 * Keeps a single hooks record in the shell state; an install replaces it whole, and readers get a
 * reference to it.
 */
#include "ui/framework/shell/automation_hooks.h"
#include "ui/framework/base/shell_state.h"

namespace lirvo {

namespace {
TAutomationHooks& Installed() { return ShellState<TAutomationHooks>(); }
}  // namespace

void InstallAutomationHooks(TAutomationHooks hooks) { Installed() = std::move(hooks); }

const TAutomationHooks& AutomationHooks() { return Installed(); }

}  // namespace lirvo
