/// The main window's commands that write or read outside formats: one table
/// of action name and the routine that runs it.
#ifndef UI_FRAMEWORK_EXCHANGE_COMMANDS_H
#define UI_FRAMEWORK_EXCHANGE_COMMANDS_H

#include <span>

namespace lirvo {

/// A command of the main window's menus or tool bars that runs an export or
/// import of the exchange libraries.
struct TExchangeCommand {
  const char* Action;  ///< the object name of the main window's action
  void (*Run)();       ///< asks what it needs through the user-interface interface
};

/// Every exchange command the program has.
std::span<const TExchangeCommand> ExchangeCommands();

}  // namespace lirvo

#endif
