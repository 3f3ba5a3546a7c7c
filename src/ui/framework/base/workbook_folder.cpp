/*
 * Getter and setter reach the same ShellState record, so the reference the getter returns shows a
 * folder set later too.
 */
#include "ui/framework/base/workbook_folder.h"

#include "ui/framework/base/shell_state.h"

namespace lirvo {

namespace {

struct TLastWorkbookFolder {
  std::filesystem::path Folder;
};

}  // namespace

const std::filesystem::path& LastWorkbookFolder() { return ShellState<TLastWorkbookFolder>().Folder; }

void SetLastWorkbookFolder(const std::filesystem::path& folder) { ShellState<TLastWorkbookFolder>().Folder = folder; }

}  // namespace lirvo
