// Lirvo: life-cycle inventories of energy, material and transport systems.
#include "automation/automation.h"
#include "ui/editors/editor_windows.h"
#include "ui/exchange/exchange_registration.h"
#include "ui/framework/shell/application.h"
#include "ui/views/view_windows.h"

int main(int argc, char** argv) {
  lirvo::RegisterViewWindows();
  lirvo::RegisterEditorWindows();
  lirvo::RegisterExchangeCommands();
  lirvo::automation::RegisterAutomation();
  return lirvo::RunLirvo(argc, argv);
}
