#include "ui/views/list_commands.h"

namespace lirvo {

// Stands in until the table of commands joins this library.
const std::vector<TListCommand>& ListCommands() {
  static const std::vector<TListCommand> commands;
  return commands;
}

}  // namespace lirvo
