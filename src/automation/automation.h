/// Joins the automation service to the program's run: the command-line
/// options that write or remove the service file, and the server on the
/// session bus once the main window exists.
#ifndef AUTOMATION_AUTOMATION_H
#define AUTOMATION_AUTOMATION_H

#include "automation/lirvo_server.h"

#include <string>

namespace lirvo {
class TLirvoMainForm;
}

namespace lirvo::automation {

/// What the server takes from the main window `form`: a client's load first
/// closes the windows bound to the old project; the version text is the
/// window's. The hooks forget the window once it is gone.
TServerHooks MainWindowHooks(TLirvoMainForm& form);

/// Tells the user that a start by the user could not offer automation
/// (another program holds the bus name, or the bus refused): `reason` says
/// why; the program goes on without it.
void TellAutomationNotOffered(const std::string& reason);

/// Installs the hooks the program's run calls (the program's main, before
/// RunLirvo).
void RegisterAutomation();

}  // namespace lirvo::automation

#endif
