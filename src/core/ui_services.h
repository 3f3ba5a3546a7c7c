/// The narrow seam through which the model asks the user interface for progress
/// windows, message boxes and questions. The Qt shell implements it; tests and
/// automation use THeadlessUI.
#ifndef CORE_UI_SERVICES_H
#define CORE_UI_SERVICES_H

#include "core/editor_registry.h"
#include "core/guid.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {

enum class TCalcState : std::uint8_t;
class TEinheit;
class TLirvoList;
class TLirvoObject;
class TLirvoRootObject;

enum class TMsgKind { Information, Warning, Error, Confirmation };
/// NoCancelAll: the question whose No means one object and All every one;
/// YesNoAll: Yes one object, No none, All every one.
enum class TMsgButtons { OK, OKCancel, YesNo, YesNoCancel, OKIgnore, OKAbortAll, NoCancelAll, YesNoAll };
enum class TMsgResult { OK, Cancel, Yes, No, Ignore, Abort, All };

/// The answer of the "Neuer Name" dialog.
struct TNewNameAnswer {
  std::string DomName;
  std::string EngName;
  std::uint32_t Language = 0;  ///< the chosen locale id
};

/// The answer of the "Generische Daten" dialog.
struct TGenericCopyAnswer {
  std::string DomName;
  std::string EngName;
  bool EditCopy = false;  ///< "OK, ich möchte eine Kopie erstellen und diese editieren"
};

/// What the new-product dialog ("Neues Produkt einfügen") answers on OK.
struct TNewProductAnswer {
  /// The chosen kind, as its number in the dialog (1..9).
  int Kind = 0;
  std::string DomName;
  std::string EngName;
  /// The locale of the language box.
  std::uint32_t Language = 0;
};

/// What the new-process dialog ("Neuen Prozess einfügen") answers on OK.
struct TNewProcessAnswer {
  /// The chosen kind, as its number in the dialog (1..19).
  int Kind = 0;
  std::string DomName;
  std::string EngName;
  /// The locale of the language box.
  std::uint32_t Language = 0;
};

/// What the new-scenario dialog ("Neues Szenario") answers on OK.
struct TNewScenarioAnswer {
  std::string DomName;
  std::string EngName;
  std::uint32_t Language = 0;  ///< the chosen locale id
  int KindIndex = 1;           ///< the chosen entry of the group "Szenarientyp"
};

/// What the new-reference dialog ("Neue Referenz") answers on OK.
struct TNewReferenceAnswer {
  std::string DomName;
  std::string EngName;
  std::uint32_t Language = 0;  ///< the locale id chosen in its language list
  int TypeIndex = 0;           ///< the chosen entry of the type list (0 = "Text")
};

/// The kind of supplier a process choice asks for.
enum class TSupplierKind : std::uint8_t {
  Energy,
  Material,
  Person,
  Goods,
  Fuel,
  Immaterial,
  MatOrEnergy,
  EnergyTransport,
  Residuals,
  Money,
};

/// One process choice ("Wähle Prozess"): what is asked for, what is preset,
/// and on OK what was chosen.
struct TProcessChoice {
  TSupplierKind Kind = TSupplierKind::Energy;
  /// Preset, and the chosen process (nullptr: none).
  TLirvoObject* Process = nullptr;
  /// With WithProduct: preset, and the chosen output product.
  TLirvoObject* Product = nullptr;
  /// With WithTransport: preset, and the chosen goods transport (nullptr: none).
  TLirvoObject* Transport = nullptr;
  bool WithProduct = false;
  bool WithTransport = false;
  /// Offers a button that chooses no process.
  bool OfferNone = false;
};

/// How a choice dialog ended.
enum class TChoiceResult : std::uint8_t { OK, None, Cancel };

/// Which products a product choice offers.
using TProductFilter = std::function<bool(const TLirvoObject&)>;

/// What one copy puts on the clipboard side by side.
struct TClipboardBlocks {
  /// A document for other programs (as HTML and as the "HTML Format"
  /// block); empty: none.
  std::string Html;
  /// Plain text; empty: none.
  std::string Text;
  /// The program's own formats, by name, as raw bytes.
  std::vector<std::pair<std::string, std::string>> Own;
};

/// The editor window of one model object as the model sees it; the shell owns
/// it and keeps it by the object's GUID (TEditorRegistry).
class IObjectEditor {
 public:
  virtual ~IObjectEditor() = default;
  virtual void BringToFront() = 0;
  /// The edited object is being destroyed: the window forgets it (and closes).
  virtual void ObjectDestroyed() {}
};

/// The safe answer to a question with these buttons: No, Cancel or Abort, OK
/// for a plain message.
TMsgResult SafeAnswer(TMsgButtons buttons);

/// A progress window: a step bar, a message, an item counter and a Cancel flag
/// the running operation polls. Destroying it closes the window.
class IProgress {
 public:
  virtual ~IProgress() = default;
  /// Shows a step message; advances the step bar by one when asked; clears the item display.
  virtual void SetMessage(const std::string& text, bool advance) = 0;
  virtual void SetMaxCounter(int n) = 0;
  /// Shows i in the item display; 0 clears it.
  virtual void SetItem(int i) = 0;
  virtual void IncCounter() = 0;
  virtual void IncPosition() = 0;
  virtual void ResetPosition() = 0;
  /// True once the user pressed Cancel (never for a window without Cancel).
  virtual bool Cancelled() const = 0;
};

/// What the model needs of the user interface.
class IUserInterface {
 public:
  virtual ~IUserInterface() = default;

  /// A message box with an OK button.
  virtual void ShowMessage(const std::string& text, TMsgKind kind = TMsgKind::Information) = 0;
  /// A question; answers which button was chosen.
  virtual TMsgResult Ask(const std::string& text, TMsgButtons buttons,
                         TMsgKind kind = TMsgKind::Confirmation) = 0;
  /// A progress window with `steps` steps; with `cancellable` it offers Cancel.
  [[nodiscard]] virtual std::unique_ptr<IProgress> CreateProgressWindow(const std::string& caption, int steps,
                                                                        bool cancellable) = 0;
  /// The folder browser: a folder the user chose, starting at `start`;
  /// nothing on Cancel. Headless: Cancel.
  virtual std::optional<std::filesystem::path> AskFolder(const std::string& /*title*/,
                                                          const std::filesystem::path& /*start*/) {
    return std::nullopt;
  }
  /// The open dialog for one or more existing files: titled `title`, starting
  /// in `start`, offering `filter` ("EcoSpold (*.xml)"); the chosen files in
  /// the order chosen, none on Cancel. Headless: Cancel.
  virtual std::vector<std::filesystem::path> AskOpenFiles(const std::string& /*title*/,
                                                          const std::filesystem::path& /*start*/,
                                                          const std::string& /*filter*/) {
    return {};
  }
  /// The dialog for one file to write, which may exist or not yet: titled
  /// `title`, starting at `start`, offering `filter`; an existing file is
  /// taken without a question (the caller updates it). Nothing on Cancel.
  /// Headless: Cancel.
  virtual std::optional<std::filesystem::path> AskFileToWrite(const std::string& /*title*/,
                                                              const std::filesystem::path& /*start*/,
                                                              const std::string& /*filter*/) {
    return std::nullopt;
  }
  /// A check list titled `title` over `items`: which entries are ticked on
  /// OK, nothing on Cancel. Headless: Cancel.
  virtual std::optional<std::vector<bool>> SelectFromList(const std::string& /*title*/,
                                                         const std::vector<std::string>& /*items*/) {
    return std::nullopt;
  }
  /// Lets pending window events run (long loops call it between steps).
  virtual void ProcessMessages() {}
  /// Busy state (hourglass) while a long calculation holds the program.
  virtual void SetBusy(bool /*busy*/) {}
  /// A display unit or the currency's million switch changed: open windows refill.
  virtual void UnitChanged(const TEinheit& /*unit*/) {}
  /// Puts a document on the clipboard as text/html and plain text; with an
  /// empty `html` as plain text only.
  virtual void SetClipboardHtml(const std::string& /*html*/, const std::string& /*plain*/) {}
  /// Text on the clipboard, empty when none.
  virtual std::string ClipboardText() const { return {}; }
  /// Puts `blocks` on the clipboard; with `clearFirst` it is emptied first,
  /// else what it holds stays beside them (a format of the same name is
  /// replaced). False when the clipboard could not be filled (the default).
  virtual bool PutClipboardBlocks(const TClipboardBlocks& /*blocks*/, bool /*clearFirst*/) { return false; }
  /// The bytes of the program's own format `name` on the clipboard; nothing
  /// when it holds none (the default).
  virtual std::optional<std::string> ClipboardBlock(const std::string& /*name*/) const { return std::nullopt; }
  /// Empties the clipboard when it holds any of the program's own formats `names`.
  virtual void ClearClipboardIfHolding(const std::vector<std::string>& /*names*/) {}

  // Dialogs and windows of model objects.

  /// The modal "Neuer Name" dialog with `label` above the two name fields; the
  /// language box starts at `language` and may be changed when
  /// `languageChoosable`. The names on OK (OK needs a domestic name); nullopt on
  /// Cancel (the default).
  virtual std::optional<TNewNameAnswer> AskNewName(const std::string& /*label*/, bool /*languageChoosable*/,
                                                   std::uint32_t /*language*/) {
    return std::nullopt;
  }
  /// The modal "Generische Daten" dialog offering the two names for a copy of
  /// data the user may not edit, and saying whose the data are (`ownerName`,
  /// empty when unknown); nullopt on Cancel (the default).
  virtual std::optional<TGenericCopyAnswer> AskGenericCopy(const std::string& /*domName*/,
                                                           const std::string& /*engName*/,
                                                           const std::string& /*ownerName*/) {
    return std::nullopt;
  }
  /// The modal new-product dialog ("Neues Produkt einfügen"): `filter` says
  /// which kinds fit the calling list. nullopt on Cancel (the default).
  virtual std::optional<TNewProductAnswer> AskNewProduct(int /*filter*/) { return std::nullopt; }
  /// The modal new-process dialog ("Neuen Prozess einfügen"): `filter` says
  /// which kinds fit the calling list. nullopt on Cancel (the default).
  virtual std::optional<TNewProcessAnswer> AskNewProcess(int /*filter*/) { return std::nullopt; }
  /// The new-scenario dialog ("Neues Szenario"): offers `kindTexts` in the
  /// group "Szenarientyp" with entry `preselected` chosen. nullopt on Cancel
  /// (the default).
  virtual std::optional<TNewScenarioAnswer> AskNewScenario(const std::vector<std::string>& /*kindTexts*/,
                                                           int /*preselected*/) {
    return std::nullopt;
  }
  /// The new-reference dialog ("Neue Referenz"): shows `typeTexts` with entry
  /// `preselected` chosen. nullopt on Cancel (the default).
  virtual std::optional<TNewReferenceAnswer> AskNewReference(const std::vector<std::string>& /*typeTexts*/,
                                                             int /*preselected*/) {
    return std::nullopt;
  }
  /// Shows an HTML document in a report window titled `title` (the report of
  /// faulty processes); nothing in the default.
  virtual void ShowHtmlReport(const std::string& /*title*/, const std::string& /*html*/) {}
  /// The open editor window of the object with `guid`; nullptr when none is
  /// open (the default). Borrowed.
  virtual IObjectEditor* FindEditor(const TGUID& /*guid*/) const { return nullptr; }
  /// Opens the editor window of the object's class, set up for the object,
  /// and keeps it by the object's GUID; false when the class has no editor
  /// (the default). The shell owns the window.
  virtual bool OpenEditor(TLirvoObject& /*object*/) { return false; }
  /// Whether OpenEditor has an editor window for the object's class; true in
  /// the default, where OpenEditor alone knows.
  virtual bool HasEditor(const TLirvoObject& /*object*/) const { return true; }
  /// The process choice: OK fills `choice` with what was chosen, None (only
  /// when offered) chooses no process; Cancel changes nothing (the default).
  virtual TChoiceResult SelectProcess(TProcessChoice& /*choice*/) { return TChoiceResult::Cancel; }
  /// The product choice titled "Wähle '<caption>'" over the products that
  /// `filter` admits, `product` preselected; on OK `product` is the choice
  /// and the answer true; Cancel false (the default).
  virtual bool SelectProduct(const TProductFilter& /*filter*/, const std::string& /*caption*/,
                             TLirvoObject*& /*product*/) {
    return false;
  }
  /// Opens a new info window of the object (its property page and
  /// comments); false when there is none to open (the default), and the
  /// object then shows itself the plain way.
  virtual bool ShowObjectInfo(TLirvoObject& /*object*/) { return false; }
  /// Opens a new read-only window of the object's two comments; false when
  /// there is none to open (the default), and the object then shows itself
  /// another way.
  virtual bool ShowObjectComment(TLirvoObject& /*object*/) { return false; }

  // Notices. Additions and removals are not told one by one during a batch
  // edit (NotifyWindows off) nor while a project loads; a load ends with
  // ProjectReplaced instead.

  /// A model object changed: open windows that show it refresh.
  virtual void ObjectChanged(const TLirvoRootObject& /*object*/) {}
  /// An object joined a collection (lists add a row).
  virtual void ObjectAdded(const TLirvoList& /*list*/, const TLirvoRootObject& /*object*/) {}
  /// An object is about to leave a collection (lists drop its row; windows
  /// bound to it close).
  virtual void ObjectRemoved(const TLirvoList& /*list*/, const TLirvoRootObject& /*object*/) {}
  /// The model object with `guid` is being destroyed (not told while a
  /// project loads): a window bound to it, its editor among them, closes.
  virtual void ObjectDestroyed(const TGUID& /*guid*/) {}
  /// Another project became current (or none), or a load ended: every view
  /// re-resolves.
  virtual void ProjectReplaced() {}
  /// The calculation state changed (result windows grey out or refill).
  virtual void CalcStateChanged(TCalcState /*state*/) {}
};

/// The process choice for `kind` with `preset` chosen and no "none" button:
/// the process chosen on OK; nullptr when the user cancelled or chose none.
/// Borrowed.
TLirvoObject* AskProcess(IUserInterface& ui, TSupplierKind kind, TLirvoObject* preset = nullptr);

/// Headless user interface: records every message, question and notice and
/// answers questions from a script (then with the safe answer). It opens no
/// editors itself; a subclass that does keeps them in Editors(), and they
/// close when their object leaves a collection or is destroyed. Each record
/// (messages and questions, dialogs asked for, reports, notices, progress
/// messages) keeps at least its last 10 000 entries and never more than
/// 20 000: a server that runs for days without anyone reading its record
/// stays small.
class THeadlessUI : public IUserInterface {
 public:
  struct TRecord {
    std::string text;
    TMsgKind kind;
    bool question;
    TMsgResult answer;
  };
  /// A request of one of the new-object dialogs.
  struct TNewObjectRequest {
    std::string Dialog;                ///< the dialog's title
    int Filter = 0;                    ///< new product or process: the calling list's filter
    std::vector<std::string> Choices;  ///< new scenario or reference: the entries offered
    int Preselected = -1;              ///< and the one chosen at first
  };
  /// A scripted answer of a process choice: how it ends and, for OK, the choice.
  struct TProcessAnswer {
    TChoiceResult Result = TChoiceResult::Cancel;
    TLirvoObject* Process = nullptr;
    TLirvoObject* Product = nullptr;
    TLirvoObject* Transport = nullptr;
  };
  /// A report shown in a report window.
  struct TReport {
    std::string Title;
    std::string Html;
  };
  enum class TNoticeKind { ObjectAdded, ObjectRemoved, ProjectReplaced };
  /// A notice of an added or removed object, or of a replaced project.
  struct TNotice {
    TNoticeKind Kind;
    /// The collection; nullptr for ProjectReplaced. Only to compare: it may be gone.
    const TLirvoList* List = nullptr;
    /// The object's GUID; null for ProjectReplaced.
    TGUID Object;
  };

  void ShowMessage(const std::string& text, TMsgKind kind = TMsgKind::Information) override;
  TMsgResult Ask(const std::string& text, TMsgButtons buttons, TMsgKind kind = TMsgKind::Confirmation) override;
  [[nodiscard]] std::unique_ptr<IProgress> CreateProgressWindow(const std::string& caption, int steps,
                                                                bool cancellable) override;
  void UnitChanged(const TEinheit& unit) override;
  /// Empties the clipboard, then holds `html` and `plain`.
  void SetClipboardHtml(const std::string& html, const std::string& plain) override;
  std::string ClipboardText() const override { return FClipboardText; }
  /// Always fills the clipboard.
  bool PutClipboardBlocks(const TClipboardBlocks& blocks, bool clearFirst) override;
  std::optional<std::string> ClipboardBlock(const std::string& name) const override;
  void ClearClipboardIfHolding(const std::vector<std::string>& names) override;

  /// Queues answers for the next questions, in order.
  void ScriptAnswers(std::initializer_list<TMsgResult> answers);
  /// Queues answers for the next "Neuer Name" dialogs (nullopt = Cancel); then Cancel.
  void ScriptNewNames(std::initializer_list<std::optional<TNewNameAnswer>> answers);
  /// Queues answers for the next "Generische Daten" dialogs (nullopt = Cancel); then Cancel.
  void ScriptGenericCopies(std::initializer_list<std::optional<TGenericCopyAnswer>> answers);
  /// Queues answers for the next folder browsers (nullopt = Cancel); then Cancel.
  void ScriptFolders(std::initializer_list<std::optional<std::filesystem::path>> answers);
  /// Queues answers for the next file open dialogs (empty = Cancel); then Cancel.
  void ScriptOpenFiles(std::initializer_list<std::vector<std::filesystem::path>> answers);
  /// Answer from the script; the title goes to DialogTitles().
  std::optional<std::filesystem::path> AskFolder(const std::string& title, const std::filesystem::path& start) override;
  std::vector<std::filesystem::path> AskOpenFiles(const std::string& title, const std::filesystem::path& start,
                                                  const std::string& filter) override;
  /// Answers with the first file of the next scripted open-dialog answer
  /// (the same queue); the title goes to DialogTitles(), `start` to Starts().
  std::optional<std::filesystem::path> AskFileToWrite(const std::string& title, const std::filesystem::path& start,
                                                      const std::string& filter) override;
  /// The start paths of the file dialogs asked for, in order.
  const std::vector<std::filesystem::path>& Starts() const { return FStarts; }
  /// Queues answers for the next check lists (nullopt = Cancel); then Cancel.
  void ScriptListChoices(std::initializer_list<std::optional<std::vector<bool>>> answers);
  /// Answer from the script; the title goes to DialogTitles(), the items to ListItems().
  std::optional<std::vector<bool>> SelectFromList(const std::string& title,
                                                 const std::vector<std::string>& items) override;
  /// The items of the last check list asked for.
  const std::vector<std::string>& ListItems() const { return FListItems; }
  /// The titles of the folder, file and check-list dialogs asked for, in order.
  const std::vector<std::string>& DialogTitles() const { return FDialogTitles; }

  /// Records the dialog's label as a question; answers from the script.
  std::optional<TNewNameAnswer> AskNewName(const std::string& label, bool languageChoosable,
                                           std::uint32_t language) override;
  /// Records "Generische Daten" as a question; answers from the script.
  std::optional<TGenericCopyAnswer> AskGenericCopy(const std::string& domName, const std::string& engName,
                                                   const std::string& ownerName) override;
  /// What the "Generische Daten" dialogs were asked with, in order.
  struct TGenericCopyRequest {
    std::string DomName, EngName, OwnerName;
  };
  const std::vector<TGenericCopyRequest>& GenericCopyRequests() const { return FGenericCopyRequests; }

  /// Queues answers for the next dialogs of its kind (nullopt = Cancel); then Cancel.
  void ScriptNewProducts(std::initializer_list<std::optional<TNewProductAnswer>> answers);
  void ScriptNewProcesses(std::initializer_list<std::optional<TNewProcessAnswer>> answers);
  void ScriptNewScenarios(std::initializer_list<std::optional<TNewScenarioAnswer>> answers);
  void ScriptNewReferences(std::initializer_list<std::optional<TNewReferenceAnswer>> answers);
  /// Each records the request and the dialog's title as a question; the
  /// answer comes from the script.
  std::optional<TNewProductAnswer> AskNewProduct(int filter) override;
  std::optional<TNewProcessAnswer> AskNewProcess(int filter) override;
  std::optional<TNewScenarioAnswer> AskNewScenario(const std::vector<std::string>& kindTexts,
                                                   int preselected) override;
  std::optional<TNewReferenceAnswer> AskNewReference(const std::vector<std::string>& typeTexts,
                                                     int preselected) override;
  /// Queues answers for the next process choices; then Cancel.
  void ScriptProcessChoices(std::initializer_list<TProcessAnswer> answers);
  /// Queues the products chosen in the next product choices (nullptr =
  /// Cancel); then Cancel. A product the filter does not admit is Cancel too.
  void ScriptProductChoices(std::initializer_list<TLirvoObject*> products);
  /// Each records its request (the product choice its caption as a question).
  TChoiceResult SelectProcess(TProcessChoice& choice) override;
  bool SelectProduct(const TProductFilter& filter, const std::string& caption, TLirvoObject*& product) override;
  /// The process choices asked for, as asked, in order.
  const std::vector<TProcessChoice>& ProcessChoices() const { return FProcessChoices; }
  /// Records the report.
  void ShowHtmlReport(const std::string& title, const std::string& html) override;
  /// Records the object's GUID and answers false: there is no window to open.
  bool ShowObjectInfo(TLirvoObject& object) override;

  IObjectEditor* FindEditor(const TGUID& guid) const override { return FEditors.Find(guid); }
  /// Each records its notice.
  void ObjectAdded(const TLirvoList& list, const TLirvoRootObject& object) override;
  void ObjectRemoved(const TLirvoList& list, const TLirvoRootObject& object) override;  ///< and closes its editor
  void ProjectReplaced() override;
  /// Closes the object's editor.
  void ObjectDestroyed(const TGUID& guid) override;
  /// The progress windows created from now on report Cancel after `steps` messages.
  void CancelProgressAfter(int steps) { FCancelAfter = steps; }

  const std::vector<TRecord>& Records() const { return FRecords; }
  /// The texts of messages and questions, in order.
  std::vector<std::string> Texts() const;
  std::vector<std::string> ProgressMessages() const { return *FProgressLog; }
  const std::vector<const TEinheit*>& ChangedUnits() const { return FChangedUnits; }
  std::string ClipboardHtml() const { return FClipboardHtml; }
  /// The new-object dialogs asked for, in order.
  const std::vector<TNewObjectRequest>& NewObjectRequests() const { return FNewObjectRequests; }
  /// The reports shown, in order.
  const std::vector<TReport>& Reports() const { return FReports; }
  /// The GUIDs of the objects whose info window was asked for, in order.
  const std::vector<TGUID>& ShownObjects() const { return FShownObjects; }
  /// The notices of added and removed objects and replaced projects, in order.
  const std::vector<TNotice>& Notices() const { return FNotices; }
  /// How many notices of `kind` came.
  int CountNotices(TNoticeKind kind) const;
  /// The editors open, by object GUID (Clear keeps them).
  TEditorRegistry& Editors() { return FEditors; }
  const TEditorRegistry& Editors() const { return FEditors; }
  void Clear();

 private:
  void RecordNewObjectRequest(TNewObjectRequest request, bool answered);

  std::vector<TRecord> FRecords;
  std::deque<TMsgResult> FAnswers;
  std::deque<std::optional<TNewNameAnswer>> FNewNames;
  std::deque<std::optional<TGenericCopyAnswer>> FGenericCopies;
  std::vector<TGenericCopyRequest> FGenericCopyRequests;
  std::deque<std::optional<std::filesystem::path>> FFolders;
  std::deque<std::vector<std::filesystem::path>> FOpenFiles;
  std::vector<std::string> FDialogTitles;
  std::vector<std::filesystem::path> FStarts;
  std::deque<std::optional<std::vector<bool>>> FListChoices;
  std::vector<std::string> FListItems;
  std::deque<std::optional<TNewProductAnswer>> FNewProducts;
  std::deque<std::optional<TNewProcessAnswer>> FNewProcesses;
  std::deque<std::optional<TNewScenarioAnswer>> FNewScenarios;
  std::deque<std::optional<TNewReferenceAnswer>> FNewReferences;
  std::vector<TNewObjectRequest> FNewObjectRequests;
  std::vector<TReport> FReports;
  std::deque<TProcessAnswer> FProcessAnswers;
  std::deque<TLirvoObject*> FProductAnswers;
  std::vector<TProcessChoice> FProcessChoices;
  std::vector<TGUID> FShownObjects;
  std::vector<TNotice> FNotices;
  TEditorRegistry FEditors;
  int FCancelAfter = -1;
  std::shared_ptr<std::vector<std::string>> FProgressLog = std::make_shared<std::vector<std::string>>();
  std::vector<const TEinheit*> FChangedUnits;
  std::string FClipboardHtml, FClipboardText;
  std::map<std::string, std::string> FClipboardBlocks;
};

}  // namespace lirvo

#endif
