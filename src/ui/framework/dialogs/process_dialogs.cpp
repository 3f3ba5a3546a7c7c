/*
 * Keeps two replaceable callbacks, each in a function-local static that is built at its first use,
 * so a runner may be installed or asked for at any moment, even during static initialisation;
 * running with no callback installed is valid and does not throw.
 */
#include "ui/framework/dialogs/process_dialogs.h"

#include <utility>

namespace lirvo {
namespace {

TProcessDialogRunner& InstalledRunner() {
  static TProcessDialogRunner runner;
  return runner;
}

TProcessChoiceRunner& InstalledChoice() {
  static TProcessChoiceRunner runner;
  return runner;
}

}  // namespace

TProcessChoiceRunner SetProcessChoiceRunner(TProcessChoiceRunner runner) {
  return std::exchange(InstalledChoice(), std::move(runner));
}

TChoiceResult RunProcessChoice(TProcessChoice& choice) {
  const TProcessChoiceRunner& runner = InstalledChoice();
  return runner ? runner(choice) : TChoiceResult::Cancel;
}

TProcessDialogRunner SetProcessDialogRunner(TProcessDialogRunner runner) {
  return std::exchange(InstalledRunner(), std::move(runner));
}

void RunProcessDialog(TProcessDialog dialog, TLirvoObject& process) {
  if (const TProcessDialogRunner& runner = InstalledRunner()) runner(dialog, process);
}

}  // namespace lirvo
