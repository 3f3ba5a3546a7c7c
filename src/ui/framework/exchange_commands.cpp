// The main window's commands that write the project into outside formats or
// read from them; the formats themselves live in the model's exchange folders.
#include "ui/framework/main_form.h"

#include "exchange/ecospold/spold_export.h"

#include <QAction>

namespace lirvo {

void TLirvoMainForm::ConnectExchangeCommands() {
  const struct {
    const char* Action;
    void (*Run)();
  } kCommands[] = {
      {"mnuEcospold", &ExportEcoSpold},
  };
  for (const auto& command : kCommands) {
    QAction* action = FindAction(QString::fromLatin1(command.Action));
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, command.Run);
  }
}

}  // namespace lirvo
