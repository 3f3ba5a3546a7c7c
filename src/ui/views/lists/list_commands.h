/// The commands of the list windows beyond the edit commands: links of the
/// active object, HTML pages and collection files of the visible objects, and
/// the administration commands that set owner, source, colour and references.
/// A list window shows them from the table ListCommands().
#ifndef UI_VIEWS_LISTS_LIST_COMMANDS_H
#define UI_VIEWS_LISTS_LIST_COMMANDS_H

#include "core/guid.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace lirvo {

class TLirvoList;
class TLirvoObject;

struct TListSelection {
  TLirvoList* List = nullptr;      // the collection the window lists
  std::vector<TGUID> Visible;      // the visible objects, in row order
  TGUID Active;                    // the active object; null GUID for none
  QWidget* Window = nullptr;       // parent for dialogs; may be null
};
struct TListCommand {
  const char* Name;      // action object name, e.g. "ActShowLinks"
  const char* Caption;   // German caption, marked N_()
  const char* Hint;      // German hint or nullptr
  bool MakerOnly;        // shown in the administration submenu (maker mode only)
  std::function<bool(const TListSelection&)> Enabled;  // empty: always
  std::function<void(const TListSelection&)> Run;
};
const std::vector<TListCommand>& ListCommands();

/// The commands that only the reviewed lists (products, processes) add:
/// "Review" in the administration submenu.
const std::vector<TListCommand>& ReviewedListCommands();
/// The product list's own command in the administration submenu: "Kategorie setzen".
const std::vector<TListCommand>& ProductListCommands();

/// The command of `name` in ListCommands() or ReviewedListCommands();
/// nullptr when there is none. Borrowed from the static tables.
const TListCommand* FindListCommand(const char* name);

/// The file and folder dialogs of the commands. An empty member uses the Qt
/// dialog; tests replace them. Each answers nothing on Cancel.
struct TListFileDialogs {
  /// A folder, starting at `start`.
  std::function<std::optional<std::filesystem::path>(QWidget* owner, const QString& title,
                                                     const std::filesystem::path& start)>
      ChooseFolder;
  /// A file to write, proposing `proposal`, offering `filter`.
  std::function<std::optional<std::filesystem::path>(QWidget* owner, const QString& proposal,
                                                     const QString& filter)>
      ChooseSaveFile;
  /// A file to read, proposing `proposal`, offering `filter`.
  std::function<std::optional<std::filesystem::path>(QWidget* owner, const QString& proposal,
                                                     const QString& filter)>
      ChooseOpenFile;
};
/// Installs `dialogs` and answers the ones installed before.
TListFileDialogs SetListFileDialogs(TListFileDialogs dialogs);

/// The objects of the selection that are still in its list, in row order
/// (objects gone since the window looked are left out). Borrowed.
std::vector<TLirvoObject*> ResolveVisible(const TListSelection& selection);
/// The active object of the selection; nullptr when none or gone. Borrowed.
TLirvoObject* ResolveActive(const TListSelection& selection);

/// A file name stem for `name` (made file-name safe) that is not yet in
/// `used` (compared without regard to case, as file systems may): the safe
/// name itself, else with " (2)", " (3)" … appended. The answer is added to `used`.
std::string UniqueFileStem(const std::string& name, std::set<std::string>& used);

/// Every visible object whose class has a workbook template writes itself
/// into a workbook in `folder`, named after its display name made unique
/// (two objects of one name never write the same file). Answers the number
/// of workbooks written ("Export Excel (alle)" reports it).
int ExportVisibleToWorkbooks(const TListSelection& selection, const std::filesystem::path& folder);

/// The save dialog of "Export in Excel Datei ...", proposing the display name
/// `name` (without the characters a file name cannot hold) as a workbook in
/// the export folder. The chosen file; nothing on Cancel. The dialog does not
/// ask before replacing a file: the export asks that once itself.
std::optional<std::filesystem::path> ChooseWorkbookToWrite(QWidget* owner, const std::string& name);
/// The open dialog of "Importieren aus Excel Datei...": one or more existing
/// workbooks, in the order chosen; none on Cancel.
std::vector<std::filesystem::path> ChooseWorkbooksToRead();

/// Writes the HTML page of every visible object into `folder`, each under a
/// name of its own, with a cancellable progress window; answers the number of
/// pages written. A page that cannot be written is reported at the end and
/// the others go on.
int WriteHtmlPages(const TListSelection& selection, const std::filesystem::path& folder);

/// Writes the visible objects as a collection file `file`, asking before an
/// existing file is replaced; true when the file was written. A write error
/// shows "Schreibfehler" and leaves any previous file as it was.
bool WriteCollectionFile(const TListSelection& selection, const std::filesystem::path& file);

/// Replaces the links to the active object by `replacement` in every object
/// the user may edit, after the question, and reports the number and the
/// objects skipped because the user may not edit them. Answers the number of
/// links replaced; -1 when the user cancelled or nothing is active.
int ReplaceLinksOfActive(const TListSelection& selection, TLirvoObject& replacement);

}  // namespace lirvo

#endif
