/// Which dialog each process kind shows for its design data, its costs and
/// its resource inputs, and the editor commands that open them.
#ifndef UI_EDITORS_DIALOGS_PROCESS_DIALOG_TABLE_H
#define UI_EDITORS_DIALOGS_PROCESS_DIALOG_TABLE_H

#include <cstdint>
#include <memory>

class QDialog;
class QWidget;

namespace lirvo {

class TLirvoObject;
class TRealProzess;

/// The modal dialogs in which the user edits data of one real process: its
/// design data ("Auslegung"), its costs, and the resource inputs of a service.
enum class TProcessDialog : std::uint8_t { Capacity, Cost, ResourceInputs };

/// The dialog of kind `dialog` for `process`, not yet shown; nullptr when
/// the process has none of that kind.
std::unique_ptr<QDialog> MakeProcessDialog(TProcessDialog dialog, TLirvoObject& process, QWidget* parent = nullptr);
/// Makes the dialog and shows it modally; nothing when there is none. The
/// dialog writes into the process itself, on OK only (the cost dialog also
/// on "Übernehmen").
void ShowProcessDialog(TProcessDialog dialog, TLirvoObject& process);

/// The "Auslegung" command: the design-data dialog of the process's kind.
void EditProcessCapacity(TRealProzess& process);
/// The "Kosten editieren" command: the cost dialog; a process that needs an
/// input product and has none only gets the message "Bitte zunächst Input
/// Produkt wählen" (an extraction has no input and always gets its dialog).
void EditProcessCost(TRealProzess& process);
/// The input command of a process editor: a service edits its resource list
/// in the resource-input dialog; every other process runs its own supplier
/// choice.
void SelectProcessInput(TRealProzess& process);

}  // namespace lirvo

#endif
