/*
 * Pairs the names of menu actions with export routines in a constant table and hands callers a
 * view of it.
 */
#include "ui/framework/exchange_commands.h"

#include "exchange/ecospold/spold_export.h"
#include "exchange/html/html_export.h"

namespace lirvo {
namespace {

constexpr TExchangeCommand kExchangeCommands[] = {
    {"MnuExportHtml", &ExportProjectHtml},
    {"mnuEcospold", &ExportEcoSpold},
};

}  // namespace

std::span<const TExchangeCommand> ExchangeCommands() { return kExchangeCommands; }

}  // namespace lirvo
