/// Which dialog each process kind shows for its design data, its costs and
/// its resource inputs, and the runner that the editors install for the
/// model's calls.
#ifndef UI_EDITORS_DIALOGS_PROCESS_DIALOG_TABLE_H
#define UI_EDITORS_DIALOGS_PROCESS_DIALOG_TABLE_H

#include "core/ui_services.h"

#include <memory>

class QDialog;
class QWidget;

namespace lirvo {

class TLirvoObject;

/// The dialog of kind `dialog` for `process`, not yet shown; nullptr when
/// the process has none of that kind.
std::unique_ptr<QDialog> MakeProcessDialog(TProcessDialog dialog, TLirvoObject& process, QWidget* parent = nullptr);
/// Makes the dialog and shows it modally; nothing when there is none.
void ShowProcessDialog(TProcessDialog dialog, TLirvoObject& process);
/// Installs ShowProcessDialog as the framework's process dialog runner.
void RegisterProcessDialogs();

}  // namespace lirvo

#endif
