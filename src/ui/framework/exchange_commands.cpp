#include "ui/framework/exchange_commands.h"

#include "exchange/html/html_export.h"

namespace lirvo {
namespace {

constexpr TExchangeCommand kExchangeCommands[] = {
    {"MnuExportHtml", &ExportProjectHtml},
};

}  // namespace

std::span<const TExchangeCommand> ExchangeCommands() { return kExchangeCommands; }

}  // namespace lirvo
