/*
 * Holds the extra commands of the list windows' popup menus as tables of name, caption, condition
 * and function, together with the work behind them. A command receives a TListSelection made of
 * GUIDs and turns it into objects with ResolveActive or ResolveVisible when it runs. Commands that
 * ask the user do so first and then pass the resolved objects to ForEachObject or to one of the
 * public functions, which carry out exports, file writing and link replacement. The file choosers
 * go through one replaceable set of dialogs, so their answers can also be supplied by code.
 */
#include "ui/views/lists/list_commands.h"

#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/part_file.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"
#include "core/workbook_exchange.h"
#include "exchange/workbook/data_raster.h"
#include "refdata/categories.h"
#include "ui/framework/richtext/format_bar.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/reports/report_services.h"
#include "ui/framework/base/ui_text.h"
#include "ui/views/lists/selection_dialogs.h"
#include "ui/framework/base/shell_state.h"
#include "ui/framework/base/workbook_folder.h"

#include <QDir>
#include <QFileDialog>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace lirvo {
namespace {

// Returns a reference to one shared set, so an exchange in SetListFileDialogs takes effect for
// every chooser below. A member left empty means the real dialog is opened.
TListFileDialogs& FileDialogs() { return ShellState<TListFileDialogs>(); }

std::optional<std::filesystem::path> ChooseFolder(QWidget* owner, const QString& title,
                                                  const std::filesystem::path& start) {
  if (FileDialogs().ChooseFolder) return FileDialogs().ChooseFolder(owner, title, start);
  // `folder` goes in as the starting directory and comes back as the chosen one. nullopt stands
  // for a cancelled dialog, as in the other choosers.
  QString folder = QString::fromStdString(start.string());
  if (!BrowseForFolder(folder, owner, title)) return std::nullopt;
  return std::filesystem::path(folder.toStdString());
}

std::optional<std::filesystem::path> ChooseSaveFile(QWidget* owner, const QString& proposal, const QString& filter) {
  if (FileDialogs().ChooseSaveFile) return FileDialogs().ChooseSaveFile(owner, proposal, filter);
  // The writer asks before replacing a file, so the dialog does not.
  const QString file =
      QFileDialog::getSaveFileName(owner, {}, proposal, filter, nullptr, QFileDialog::DontConfirmOverwrite);
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

std::optional<std::filesystem::path> ChooseOpenFile(QWidget* owner, const QString& proposal, const QString& filter) {
  if (FileDialogs().ChooseOpenFile) return FileDialogs().ChooseOpenFile(owner, proposal, filter);
  const QString file = QFileDialog::getOpenFileName(owner, {}, proposal, filter);
  // Qt returns an empty name when the dialog is cancelled.
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

// Null when the selection has no list, and also when the list is of a type other than
// TLirvoCollection. Commands that need files, links or clean-up test this first.
TLirvoCollection* CollectionOf(const TListSelection& selection) {
  return dynamic_cast<TLirvoCollection*>(selection.List);
}

bool HasActive(const TListSelection& selection) { return ResolveActive(selection) != nullptr; }

/// The answer of the No/All question: the objects a command acts on (the
/// active one, or every visible one); empty on Cancel.
std::vector<TLirvoObject*> ActiveOrAll(const TListSelection& selection, const std::string& question) {
  switch (Q6().UI().Ask(question, TMsgButtons::NoCancelAll)) {
    // "No" declines only the "all" in the question: the command still runs, on the active object
    // alone. With no active object nothing is changed.
    case TMsgResult::No:
      if (TLirvoObject* active = ResolveActive(selection)) return {active};
      return {};
    case TMsgResult::All: return ResolveVisible(selection);
    default: return {};
  }
}

/// Calls `act` on each object, letting pending events run between them.
template <typename TAct>
void ForEachObject(const std::vector<TLirvoObject*>& objects, TAct&& act) {
  // The set of objects is fixed before the loop begins, so rows that appear or vanish while events
  // are handled do not change it. The pointers are not looked up again and must stay valid until
  // the loop ends.
  for (TLirvoObject* object : objects) {
    act(*object);
    Q6().UI().ProcessMessages();
  }
}


QString FileFilterOf(const TLirvoCollection& collection) {
  // The extension has to bring its own dot, since only a star is put before it: "Liste" and ".xyz"
  // give the filter "Liste (*.xyz)".
  const QString ext = QString::fromStdString(collection.DefaultExt());
  return QString::fromStdString(collection.Bezeichnung()) + QStringLiteral(" (*") + ext + QStringLiteral(")");
}

// ---- The commands -------------------------------------------------------------

void ShowLinks(const TListSelection& selection) {
  TLirvoCollection* collection = CollectionOf(selection);
  TLirvoObject* active = ResolveActive(selection);
  // The menu condition was evaluated when the menu was built or shown, so list and object are
  // checked again here.
  if (!collection || !active) return;
  ShowReport(ToQString(TrFormat("Verknüpfungen auf '%s'", active->GetName())), THtmlStyle::hstHeader2,
             [&](TQ6CustomHtmlWriter& writer) { collection->ListInUse(active, false, writer); });
}

void ReplaceLinks(const TListSelection& selection) {
  TLirvoObject* active = ResolveActive(selection);
  if (!active) return;
  // Null both when no replacement was chosen and when the chosen object is not a TLirvoObject. The
  // confirmation follows in ReplaceLinksOfActive.
  auto* replacement = dynamic_cast<TLirvoObject*>(AskReplaceLink(*active));
  if (!replacement) return;
  ReplaceLinksOfActive(selection, *replacement);
}

void WriteHtml(const TListSelection& selection) {
  const std::optional<std::filesystem::path> folder =
      ChooseFolder(selection.Window, _("Export im HTML Format"), std::filesystem::current_path());
  if (!folder) return;
  const int written = WriteHtmlPages(selection, *folder);
  Q6().UI().ShowMessage(TrFormat("Es wurden %d HTML-Dateien geschrieben.", std::to_string(written)));
}

void ImportFile(const TListSelection& selection) {
  TLirvoCollection* collection = CollectionOf(selection);
  if (!collection) return;
  const QString ext = QString::fromStdString(collection->DefaultExt());
  const std::optional<std::filesystem::path> file =
      ChooseOpenFile(selection.Window, QStringLiteral("*") + ext, FileFilterOf(*collection));
  // The path may come from a supplied dialog and not from Qt's own, so the file's existence is
  // checked here.
  if (!file || !std::filesystem::exists(*file)) return;
  // The number of imported records is found by comparing the collection's size before and after:
  // 120 objects before and 135 after are reported as 15.
  const int before = collection->Count();
  {
    // The inner block ends the progress window's life before the result message appears.
    const std::unique_ptr<IProgress> progress =
        Q6().UI().CreateProgressWindow("Please wait while importing", 1, false);
    collection->AppendFromFile(file->string());
  }
  const int added = collection->Count() - before;
  if (added == 0)
    Q6().UI().ShowMessage(Tr("No records imported"));
  else
    Q6().UI().ShowMessage(std::to_string(added) + " records imported");
}

void CleanUp(const TListSelection& selection) {
  TLirvoCollection* collection = CollectionOf(selection);
  if (!collection) return;
  collection->Aufraeumen();
  collection->CheckActObject(true);
}

void TestObjects(const TListSelection& selection) {
  const std::vector<TLirvoObject*> objects = ResolveVisible(selection);
  ShowReport(QStringLiteral("Test"), THtmlStyle::hstHeader2, [&](TQ6CustomHtmlWriter& writer) {
    for (TLirvoObject* object : objects) {
      const TCheckFlags findings = object->Check();
      // Objects without findings leave no trace in the report, so an empty report means that no
      // visible object had any.
      if (findings == TCheckFlags{}) continue;
      writer.Headline(THtmlStyle::hstHeader3, object->GetName());
      WriteCheckErrorsHtml(findings, writer, true);
      writer.WriteHtmlCr();
    }
  });
}

void SetOwnerCommand(const TListSelection& selection) {
  TQ6Ownerlist* owners = OwnerList();
  if (!owners) return;
  // SelectObject returns false on cancel; on true, `chosen` may still be null if no object was
  // picked.
  TLirvoRootObject* chosen = nullptr;
  if (!SelectObject(*owners, {}, _("Dateneingabe durch"), chosen)) return;
  auto* owner = dynamic_cast<TQ6Owner*>(chosen);
  ForEachObject(ActiveOrAll(selection, "Set owner for all visible objects?"), [owner](TLirvoObject& object) {
    if (!owner) return;
    object.SetOwner(owner);
  });
}

void SetSourceCommand(const TListSelection& selection) {
  TLirvoCollection* sources = ProjectCollection(TCollectionSlot::Sources);
  if (!sources) return;
  TLirvoRootObject* chosen = nullptr;
  if (!SelectObject(*sources, {}, QStringLiteral("Source"), chosen)) return;
  auto* source = dynamic_cast<TLirvoObject*>(chosen);
  // Without a source the command ends before the question about active or all objects is asked.
  if (!source) return;
  ForEachObject(ActiveOrAll(selection, "Set source for all visible objects?"), [source](TLirvoObject& object) {
    object.SetSource(source);
  });
}

void SetColourCommand(const TListSelection& selection) {
  const std::optional<TColor> colour = SelectColor(0);
  if (!colour) return;
  // The colour and the system flag are set together: colour 0 clears the flag, any other colour
  // sets it. The wording of the question follows from the same test.
  const bool system = *colour != 0;
  const char* question =
      system ? "Set color/system flag for all visible objects?" : "Reset color/system flag for all visible objects?";
  ForEachObject(ActiveOrAll(selection, question), [&](TLirvoObject& object) {
    object.SetProtected(system, *colour);
  });
}

void WriteFileCommand(const TListSelection& selection) {
  TLirvoCollection* collection = CollectionOf(selection);
  if (!collection) return;
  const QString ext = QString::fromStdString(collection->DefaultExt());
  const std::optional<std::filesystem::path> file =
      ChooseSaveFile(selection.Window, QStringLiteral("*") + ext, FileFilterOf(*collection));
  if (!file) return;
  // The result is not needed here, because WriteCollectionFile itself reports a write error to the
  // user.
  WriteCollectionFile(selection, *file);
}

void TestLanguage(const TListSelection& selection) {
  constexpr TLocaleId kEnglish = 9;
  ForEachObject(ResolveVisible(selection), [](TLirvoObject& object) {
    // Asks only about objects whose two names are equal and whose language is not yet English. The
    // mask keeps the low six bits of the locale, so regional variants count too: 0x0409 and 0x0809
    // both give 9 and are skipped, while 0x0407 gives 7 and leads to the question.
    if (object.EngName() != object.DomName() || (object.Locale() & 0x3F) == kEnglish) return;
    const std::string question = "Set language of '" + object.GetName() + "' to english?";
    if (Q6().UI().Ask(question, TMsgButtons::YesNo) == TMsgResult::Yes) object.SetLocale(kEnglish);
  });
}

/// The reference chosen for the reference commands; nullptr on Cancel or none.
TLirvoObject* ChooseReference() {
  TLirvoCollection* references = ProjectCollection(TCollectionSlot::References);
  if (!references) return nullptr;
  TLirvoRootObject* chosen = nullptr;
  // "Cancelled" and "nothing picked" both become nullptr, so the two reference commands need a
  // single test.
  if (!SelectObject(*references, {}, _("Referenz"), chosen)) return nullptr;
  return dynamic_cast<TLirvoObject*>(chosen);
}

void AddReference(const TListSelection& selection) {
  TLirvoObject* reference = ChooseReference();
  if (!reference) return;
  ForEachObject(ResolveVisible(selection), [reference](TLirvoObject& object) {
    // Objects that already hold the reference are passed over, so repeating the command adds no
    // duplicates and does not touch them.
    if (object.HasReference(reference)) return;
    object.AddRef(reference);
  });
}

void RemoveReference(const TListSelection& selection) {
  TLirvoObject* reference = ChooseReference();
  if (!reference) return;
  ForEachObject(ResolveVisible(selection), [reference](TLirvoObject& object) {
    // Only objects that hold the reference are changed.
    if (!object.HasReference(reference)) return;
    object.SubRef(reference);
  });
}

}  // namespace

// Returns the number of workbooks written, which can be lower than the number of visible objects:
// classes without a template are skipped and failed exports are not counted. Without a workbook
// exchange the result is 0 and no progress window is opened.
int ExportVisibleToWorkbooks(const TListSelection& selection, const std::filesystem::path& folder) {
  IWorkbookExchange* exchange = WorkbookExchange();
  if (exchange == nullptr) return 0;
  const std::vector<TLirvoObject*> objects = ResolveVisible(selection);
  const auto progress =
      Q6().UI().CreateProgressWindow(Tr("Daten werden exportiert"), static_cast<int>(objects.size()), false);
  // Two objects of one display name get files of their own; only workbooks
  // actually written count.
  std::set<std::string> taken;
  int exported = 0;
  for (TLirvoObject* object : objects) {
    // TemplateFile is called only for the exception it throws when there is no template; the path
    // it returns is dropped. The test comes before UniqueFileStem so that a skipped object does
    // not use up a file name.
    try {
      (void)exchange->TemplateFile(*object);
    } catch (const EQ6Error&) {
      continue;  // no template for this class
    }
    const auto file = folder / (UniqueFileStem(object->GetName(), taken) + ".xlsx");
    // The progress window is handed on as a plain pointer; this function keeps ownership of it.
    if (object->ExportToExcel(file, true, true, progress.get())) ++exported;
    if (progress) progress->IncPosition();
  }
  return exported;
}

namespace {

void ExportExcelAll(const TListSelection& selection) {
  // One message for a missing raster, not one per object.
  if (WorkbookExchange() == nullptr || !CheckDataRasterLoaded()) return;
  // The workbooks go where the workbook dialogs open, and the next one
  // opens where they went.
  const auto folder = ChooseFolder(selection.Window, QStringLiteral("Wähle Verzeichnis (vorhandene Dateien werdenen überschrieben)"),
                                   WorkbookFolder().toStdString());
  if (!folder) return;
  // Remembered as soon as the folder is chosen, even if no workbook gets written afterwards.
  SetLastWorkbookFolder(*folder);
  const int exported = ExportVisibleToWorkbooks(selection, *folder);
  // Nothing is announced when no workbook was written.
  if (exported > 0) Q6().UI().ShowMessage(TrFormat("%d  Objects exported to Excel", std::to_string(exported)));
}

void CopyGUID(const TListSelection& selection) {
  TLirvoObject* active = ResolveActive(selection);
  if (!active) return;
  Q6().UI().SetClipboardHtml({}, active->GUIDString());
}

/// The reviewer and status chosen go to every visible object, the reviewer
/// first: resetting a reviewer resets the status, which the chosen one then replaces.
void ReviewCommand(const TListSelection& selection) {
  TLirvoObject* active = ResolveActive(selection);
  // The dialog starts from the active object's reviewer and status, or from none and "not
  // reviewed" without an active object. SelectReview changes both variables in place, and the
  // result then goes to all visible objects, not just to the active one.
  TQ6Owner* reviewer = active ? active->GetReviewer() : nullptr;
  TReviewStatus status = active ? active->ReviewStatus() : TReviewStatus::rsNotReviewed;
  if (!SelectReview(reviewer, status)) return;
  const std::vector<TLirvoObject*> objects = ResolveVisible(selection);
  // Two separate passes, so every object has its reviewer before any status is set. `objects` is
  // resolved once and both passes cover the same set.
  ForEachObject(objects, [reviewer](TLirvoObject& object) { object.SetReviewer(reviewer); });
  ForEachObject(objects, [status](TLirvoObject& object) {
    object.SetReviewStatus(status);
  });
}

// The condition shared by showing and replacing links: the collection must allow links to be
// modified and there must be an active object that can still be found.
bool CanModifyLinksOfActive(const TListSelection& selection) {
  const TLirvoCollection* collection = CollectionOf(selection);
  return collection && collection->CanModifyLinks() && HasActive(selection);
}

}  // namespace

// Built on the first call and kept until the program ends, so references to the table and pointers
// to its entries stay valid. Each entry gives the name, caption, hint, whether it is for maker
// mode only, the condition and the function to run. Empty braces in place of the condition mean
// the command is always enabled; such commands must cope with an empty selection themselves.
const std::vector<TListCommand>& ListCommands() {
  static const std::vector<TListCommand> commands{
      {"ActShowLinks", N_("Zeige Verknüpfungen"), N_("Zeige alle Verknüpfungen auf das aktuelle Objekt"), false,
       CanModifyLinksOfActive, ShowLinks},
      {"ActReplaceLinks", N_("Ersetze Verknüpfungen"), N_("Ersetze alle Verknüpfungen auf das aktuelle Objekt"),
       false, CanModifyLinksOfActive, ReplaceLinks},
      {"ActWriteHtml", N_("HTML schreiben"), N_("Jedes (sichtbare) Element der Liste als HTML Datei schreiben"), false,
       {}, WriteHtml},
      {"ActImport", N_("Import"), nullptr, true, {}, ImportFile},
      {"ActCleanUp", N_("Aufräumen"), nullptr, true, {}, CleanUp},
      {"ActTest", N_("Test"), nullptr, true, {}, TestObjects},
      {"ActSetOwner", N_("Besitzer setzen"), nullptr, true, {}, SetOwnerCommand},
      {"ActSetSource", N_("Quelle setzen"), nullptr, true, {}, SetSourceCommand},
      {"ActColor", N_("Farbe"), nullptr, true, {}, SetColourCommand},
      {"ActWriteFile", N_("Schreiben"), nullptr, true, {}, WriteFileCommand},
      {"ActTestLanguage", N_("Sprache testen"), nullptr, true, {}, TestLanguage},
      {"ActAddReference", N_("Referenz hinzufügen"), nullptr, true, {}, AddReference},
      {"ActRemoveReference", N_("Referenz löschen"), nullptr, true, {}, RemoveReference},
      {"ActExportExcelAll", N_("Export Excel (alle)"), nullptr, true, {}, ExportExcelAll},
      {"ActCopyGUID", N_("Copy GUID"), nullptr, true, HasActive, CopyGUID},
  };
  return commands;
}

// Kept apart from ListCommands so that a window can offer the review command only where its
// objects are reviewed. FindListCommand searches this table too, so its names must differ from
// those in the others.
const std::vector<TListCommand>& ReviewedListCommands() {
  static const std::vector<TListCommand> commands{
      {"ActReview", N_("Review"), N_("Reviewer und reviewstatus setzen"), true, {}, ReviewCommand},
  };
  return commands;
}

namespace {

/// "Kategorie setzen": every visible product the chosen product category
/// admits gets it; the others keep theirs.
void SetProductCategoryCommand(const TListSelection& selection) {
  TLirvoCollection* categories = ProjectCollection(TCollectionSlot::Categories);
  if (!categories) return;
  // Limits the dialog to product categories. Anything that is not a TCategory is left out as well.
  const auto productCategory = [](const TLirvoRootObject& object) {
    const auto* category = dynamic_cast<const TCategory*>(&object);
    return category != nullptr && !category->IsProcessCategory();
  };
  TLirvoRootObject* chosen = nullptr;
  if (!SelectObject(*categories, productCategory, _("Kategorie"), chosen)) return;
  auto* category = dynamic_cast<TCategory*>(chosen);
  if (!category) return;
  ForEachObject(ResolveVisible(selection), [category](TLirvoObject& object) {
    // Objects that already have the category are skipped along with those it does not admit, so
    // SetCategory runs only where something changes.
    if (!category->Matches(object) || object.GetCategory() == category) return;
    object.SetCategory(category);
  });
}

}  // namespace

const std::vector<TListCommand>& ProductListCommands() {
  static const std::vector<TListCommand> commands{
      {"ActSetProductCategory", N_("Kategorie setzen"), nullptr, true, {}, SetProductCategoryCommand},
  };
  return commands;
}

// Looks through the three tables in turn and returns the first entry of that name, or nullptr.
// `name` must not be null, as a std::string is made from it; the string also makes the comparison
// go by content and not by address. The result points into a static table and need not be
// released.
const TListCommand* FindListCommand(const char* name) {
  const std::string wanted(name);
  for (const auto* table : {&ListCommands(), &ReviewedListCommands(), &ProductListCommands()})
    for (const TListCommand& command : *table)
      if (wanted == command.Name) return &command;
  return nullptr;
}

// Returns the previous set, so a caller that replaces the dialogs for a while can put the old ones
// back afterwards.
TListFileDialogs SetListFileDialogs(TListFileDialogs dialogs) { return std::exchange(FileDialogs(), std::move(dialogs)); }

// Looks up each GUID afresh and keeps the row order. GUIDs that are no longer in the list, or that
// belong to another type of object, are dropped, so the result can be shorter than
// selection.Visible.
std::vector<TLirvoObject*> ResolveVisible(const TListSelection& selection) {
  std::vector<TLirvoObject*> objects;
  if (!selection.List) return objects;
  objects.reserve(selection.Visible.size());
  for (const TGUID& guid : selection.Visible)
    if (auto* object = dynamic_cast<TLirvoObject*>(selection.List->GetLirvoObjectByGUID(guid)))
      objects.push_back(object);
  return objects;
}

TLirvoObject* ResolveActive(const TListSelection& selection) {
  // A null GUID means no active object and is not looked up.
  if (!selection.List || selection.Active == TGUID{}) return nullptr;
  return dynamic_cast<TLirvoObject*>(selection.List->GetLirvoObjectByGUID(selection.Active));
}

// Makes a file name for `name` that differs from those in `used` and records it there; callers
// pass the same set for a whole export. If NameToFileName leaves the names unchanged, "Stahl",
// "stahl" and "STAHL" become "Stahl", "stahl (2)" and "STAHL (3)". The set covers one export only
// and says nothing about files already in the folder.
std::string UniqueFileStem(const std::string& name, std::set<std::string>& used) {
  const std::string safe = NameToFileName(name);
  // Names are compared in lower case because some file systems treat "A" and "a" as one file. The
  // parameter is unsigned char since std::tolower is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  const auto folded = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  std::string stem = safe;
  // Counts up until a free name is found. Each try starts from `safe` again, so suffixes do not
  // pile up.
  for (int n = 2; used.contains(folded(stem)); ++n) stem = safe + " (" + std::to_string(n) + ")";
  used.insert(folded(stem));
  return stem;
}

std::optional<std::filesystem::path> ChooseWorkbookToWrite(QWidget* owner, const std::string& name) {
  const TSaveDialogSettings settings = ExcelSaveDialogSettings();
  QString stem = QString::fromStdString(name);
  // A slash in an object's name would otherwise be read as part of the folder path. "Strom/Mix" is
  // proposed as "Strom Mix".
  for (const QChar c : {QChar(':'), QChar('/'), QChar('\\'), QChar('<'), QChar('>')}) stem.replace(c, QChar(' '));
  const QString proposal = settings.Folder + QLatin1Char('/') + stem + QLatin1Char('.') + settings.DefaultSuffix;
  std::optional<std::filesystem::path> file;
  // The supplied dialog gets the same proposal and filter as the real one, but not the title or
  // the default suffix, so it has to return a complete file name.
  if (FileDialogs().ChooseSaveFile) {
    file = FileDialogs().ChooseSaveFile(owner, proposal, settings.Filter);
  } else {
    QFileDialog dialog(owner, settings.Title, proposal, settings.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(settings.DefaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      file = dialog.selectedFiles().first().toStdString();
  }
  // The folder is remembered only after a file was chosen; cancelling leaves the old one in place.
  if (file) RememberWorkbookFolder(*file);
  return file;
}

std::vector<std::filesystem::path> ChooseWorkbooksToRead() {
  std::vector<std::filesystem::path> files = Q6().UI().AskOpenFiles(
      Tr("Import aus Excel Datei"), WorkbookFolder().toStdString(), Tr("Excel-Datei") + " (*.xlsx)");
  // The first file stands for all of them when the folder is remembered.
  if (!files.empty()) RememberWorkbookFolder(files.front());
  return files;
}

// Returns the number of pages written. Objects are looked up by GUID one at a time, because events
// run between them and the list may change meanwhile; one that has disappeared is skipped without
// a message.
int WriteHtmlPages(const TListSelection& selection, const std::filesystem::path& folder) {
  const std::vector<TGUID>& rows = selection.Visible;
  const std::string caption = selection.List ? selection.List->Bezeichnung() : std::string();
  std::unique_ptr<IProgress> progress = Q6().UI().CreateProgressWindow(
      TrFormat("Exportiere %s", caption), static_cast<int>(rows.size()), true);
  std::set<std::string> used;
  std::vector<std::string> failed;
  int written = 0;
  for (const TGUID& guid : rows) {
    // Cancelling keeps the pages written so far, and they are counted in the result.
    if (progress->Cancelled()) break;
    auto* object = selection.List ? dynamic_cast<TLirvoObject*>(selection.List->GetLirvoObjectByGUID(guid)) : nullptr;
    if (!object) continue;
    progress->SetMessage(object->GetName(), true);
    try {
      object->WriteToHtml(folder / UniqueFileStem(object->GetName(), used), false, false, false);
      ++written;
    } catch (const EQ6Error& error) {
      failed.push_back(error.what());
    }
    Q6().UI().ProcessMessages();
  }
  // The progress window is closed first so that it does not stand beside the error message.
  progress.reset();
  if (!failed.empty()) {
    std::string text = Tr("Folgende Dateien konnten nicht geschrieben werden:");
    for (const std::string& line : failed) text += "\n" + line;
    Q6().UI().ShowMessage(text, TMsgKind::Error);
  }
  return written;
}

// Writes the visible objects to a collection file and returns true when it is complete. A false
// result covers a wrong list type, an existing file the user wants to keep, and a write error, of
// which only the last is reported here.
bool WriteCollectionFile(const TListSelection& selection, const std::filesystem::path& file) {
  TLirvoCollection* collection = CollectionOf(selection);
  if (!collection) return false;
  const std::vector<TLirvoObject*> objects = ResolveVisible(selection);
  // The counts are stored as 16-bit signed numbers, so 32767 objects are the limit. The check
  // comes before the writer is created: with 40000 objects the exception reaches the caller and no
  // file has been touched.
  if (objects.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    throw ERangeError(collection->Bezeichnung() + ": " + std::to_string(objects.size()) + " objects");
  const std::unique_ptr<IProgress> progress = Q6().UI().CreateProgressWindow("Please wait while writing", 1, false);
  progress->SetMaxCounter(static_cast<int>(objects.size()));
  std::unique_ptr<TQ6FileWriter> writer;
  try {
    // Created in its own try block, so that a refusal to overwrite is kept apart from a real write
    // error and ends without a message.
    writer = std::make_unique<TQ6FileWriter>(file, true);
  } catch (const EAbort&) {
    return false;  // the user kept the existing file
  }
  try {
    const auto count = static_cast<std::int16_t>(objects.size());
    // The head of the file is the collection's RegID followed by three numbers derived from the
    // count; for 7 objects these are 7, 7 and 3. Order and width are part of the file format and
    // must not change.
    writer->WriteInt16(collection->RegID());
    writer->WriteInt16(count);
    writer->WriteInt16(count);
    writer->WriteInt16(static_cast<std::int16_t>(count / 2));
    for (TLirvoObject* object : objects) {
      progress->IncCounter();
      WriteObject(object, *writer);
    }
    // A zero byte closes the list after the last object.
    writer->WriteByte(0);
    // Reached only when every object was written; an exception before this point goes to the
    // handler below without a commit.
    writer->Commit();
  } catch (const std::exception& error) {
    Q6().UI().ShowMessage(Tr("Schreibfehler") + "\n" + error.what(), TMsgKind::Error);
    return false;
  }
  return true;
}

// Asks for confirmation and then points links from the active object to `replacement`. Returns -1
// when nothing was attempted, because list or active object is missing or the user declined, and
// otherwise the number of links replaced, which may be 0.
int ReplaceLinksOfActive(const TListSelection& selection, TLirvoObject& replacement) {
  TLirvoCollection* collection = CollectionOf(selection);
  TLirvoObject* active = ResolveActive(selection);
  if (!collection || !active) return -1;
  IUserInterface& ui = Q6().UI();
  const std::string question =
      TrFormatArgs("Soll '%s' durch '%s' ersetzt werden?", {active->GetName(), replacement.GetName()});
  if (ui.Ask(question, TMsgButtons::OKCancel) != TMsgResult::OK) return -1;
  // The collections re-point only the objects the user may edit.
  const int count = collection->ChangeAllObjects(active, &replacement);
  if (count > 0)
    ui.ShowMessage(TrFormat("Es wurden %d Verknüpfungen ersetzt.", std::to_string(count)));
  else
    ui.ShowMessage(Tr("Es wurden keine Objekte ersetzt"));
  // After the replacement, all collections of the project are searched for objects that still link
  // to the active one and cannot be edited. Their names are listed in a warning, since the count
  // alone would not show that links remain.
  std::vector<std::string> skipped;
  for (TCollectionSlot slot : kAllCollectionSlots) {
    const TLirvoCollection* users = ProjectCollection(slot);
    if (!users) continue;
    for (int i = 0; i < users->Count(); ++i) {
      const TLirvoObject* user = users->Object(i);
      // The active object itself is left out, so a link to itself does not appear in the warning.
      if (user && user != active && !user->CanEdit() && user->HasLinkTo(active)) skipped.push_back(user->GetName());
    }
  }
  if (!skipped.empty()) {
    std::string text = Tr("Diese Objekte dürfen Sie nicht bearbeiten; ihre Verknüpfungen wurden nicht ersetzt:");
    for (const std::string& name : skipped) text += "\n" + name;
    ui.ShowMessage(text, TMsgKind::Warning);
  }
  return count;
}

}  // namespace lirvo
