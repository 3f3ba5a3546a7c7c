/// The commands of the outside formats take their places in the program:
/// the main window's export and import commands, the workbook export of
/// every table, the model's workbook exchange and the data raster's step of
/// the start-up.
#ifndef UI_EXCHANGE_EXCHANGE_REGISTRATION_H
#define UI_EXCHANGE_EXCHANGE_REGISTRATION_H

namespace lirvo {

class TExchangeCommands;
class TLirvoMainForm;

/// Installs every command of this library: on the main windows that exist and
/// on those built later. Calling it again changes nothing.
void RegisterExchangeCommands();

/// The database commands of `form`; nullptr before RegisterExchangeCommands. Borrowed.
TExchangeCommands* ExchangeCommandsOf(const TLirvoMainForm& form);

}  // namespace lirvo

#endif
