/// Joins the automation service to the program's run: the command-line
/// options that write or remove the service file, and the server on the
/// session bus once the main window exists.
#ifndef AUTOMATION_AUTOMATION_H
#define AUTOMATION_AUTOMATION_H

namespace lirvo::automation {

/// Installs the hooks the program's run calls (the program's main, before
/// RunLirvo).
void RegisterAutomation();

}  // namespace lirvo::automation

#endif
