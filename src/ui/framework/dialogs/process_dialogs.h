/// The hooks through which the editors library shows the modal dialogs of a
/// process's own data (design data, costs, resource inputs) and the views
/// library the process choice, when the model asks for one.
#ifndef UI_FRAMEWORK_DIALOGS_PROCESS_DIALOGS_H
#define UI_FRAMEWORK_DIALOGS_PROCESS_DIALOGS_H

#include "core/ui_services.h"

#include <functional>

namespace lirvo {

class TLirvoObject;

/// Shows the dialog of one kind for one process, modally.
using TProcessDialogRunner = std::function<void(TProcessDialog, TLirvoObject&)>;

/// Makes `runner` the one that shows process dialogs (an empty one removes
/// it) and answers the one it replaces.
TProcessDialogRunner SetProcessDialogRunner(TProcessDialogRunner runner);
/// Shows the dialog through the installed runner; nothing without one.
void RunProcessDialog(TProcessDialog dialog, TLirvoObject& process);

/// Runs the process choice ("Wähle Prozess", which the views library owns).
using TProcessChoiceRunner = std::function<TChoiceResult(TProcessChoice&)>;
/// Makes `runner` the process choice (an empty one removes it) and answers
/// the one it replaces.
TProcessChoiceRunner SetProcessChoiceRunner(TProcessChoiceRunner runner);
/// The process choice through the installed runner; Cancel without one.
TChoiceResult RunProcessChoice(TProcessChoice& choice);

}  // namespace lirvo

#endif
