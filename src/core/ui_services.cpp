/*
 * Plays the user's part without a screen: a call that would open a dialog or message box returns
 * at once, answered from a queue, and leaves a trace that can be read afterwards. The Script
 * methods append to the queues; the asking methods take the front entry and fall back to Cancel,
 * or to the safe answer for a plain question, once their queue is empty. Scripts therefore have to
 * be queued before the code that asks runs. Traces go through Record, which bounds their length.
 * The clipboard is imitated by two strings and a map of named blocks, and removal or destruction
 * of an object closes its editor.
 */
#include "core/ui_services.h"

#include "core/lirvo_object.h"
#include "core/root_object.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace lirvo {

TMsgResult SafeAnswer(TMsgButtons buttons) {
  switch (buttons) {
    case TMsgButtons::OK:
    case TMsgButtons::OKIgnore: return TMsgResult::OK;
    case TMsgButtons::YesNo:
    case TMsgButtons::YesNoAll: return TMsgResult::No;
    case TMsgButtons::OKCancel:
    case TMsgButtons::YesNoCancel:
    // Cancel and not No, because in this set No still acts on one object.
    case TMsgButtons::NoCancelAll: return TMsgResult::Cancel;
    case TMsgButtons::OKAbortAll: return TMsgResult::Abort;
  }
  // Reached only by a value outside the enumeration, since the cases above cover every enumerator.
  return TMsgResult::Cancel;
}

namespace {

// Tells whether a question with these buttons could end with `r`. Ask uses it to keep a scripted
// answer from returning a button the caller did not offer and may not handle.
bool Allowed(TMsgButtons buttons, TMsgResult r) {
  switch (buttons) {
    case TMsgButtons::OK: return r == TMsgResult::OK;
    case TMsgButtons::OKCancel: return r == TMsgResult::OK || r == TMsgResult::Cancel;
    case TMsgButtons::YesNo: return r == TMsgResult::Yes || r == TMsgResult::No;
    case TMsgButtons::YesNoCancel: return r == TMsgResult::Yes || r == TMsgResult::No || r == TMsgResult::Cancel;
    case TMsgButtons::OKIgnore: return r == TMsgResult::OK || r == TMsgResult::Ignore;
    case TMsgButtons::OKAbortAll: return r == TMsgResult::OK || r == TMsgResult::Abort || r == TMsgResult::All;
    case TMsgButtons::NoCancelAll: return r == TMsgResult::No || r == TMsgResult::Cancel || r == TMsgResult::All;
    case TMsgButtons::YesNoAll: return r == TMsgResult::Yes || r == TMsgResult::No || r == TMsgResult::All;
  }
  return false;
}

/// The entries a record of the headless interface keeps at least.
constexpr std::size_t kKeptEntries = 10000;

/// Appends `entry` to a record of the headless interface, which keeps the
/// last kKeptEntries entries: when a record reaches twice that many, the
/// older half goes, so a program that runs for days without anyone reading
/// its record keeps a bounded one.
template <typename T>
void Record(std::vector<T>& record, std::type_identity_t<T> entry) {
  // Trimming happens before the append: at 20000 entries the oldest 10001 go, 9999 stay, and the
  // new one makes 10000. The next trim is then 10000 entries away, so the cost of moving the
  // elements is spread over many calls.
  if (record.size() >= 2 * kKeptEntries)
    record.erase(record.begin(), record.end() - static_cast<std::ptrdiff_t>(kKeptEntries - 1));
  record.push_back(std::move(entry));
}

// Writes its messages into the log it shares with the THeadlessUI that created it. Shared
// ownership keeps the log alive even if the window outlives that object.
class THeadlessProgress final : public IProgress {
 public:
  THeadlessProgress(std::shared_ptr<std::vector<std::string>> log, int cancelAfter)
      : FLog(std::move(log)), FCancelAfter(cancelAfter) {}
  void SetMessage(const std::string& text, bool) override {
    Record(*FLog, text);
    // Counts every message, whether or not the caller asked to advance the step bar; Cancelled
    // compares against this number.
    ++FSteps;
  }
  void SetMaxCounter(int) override {}
  void SetItem(int) override {}
  void IncCounter() override {}
  void IncPosition() override {}
  void ResetPosition() override {}
  // A negative limit means no cancelling. With a limit of 2 the answer is false after one message
  // and true from the second on; with 0 it is true before the first.
  bool Cancelled() const override { return FCancelAfter >= 0 && FSteps >= FCancelAfter; }

 private:
  std::shared_ptr<std::vector<std::string>> FLog;
  int FCancelAfter;
  int FSteps = 0;
};

/// The next scripted answer of `queue`; nullopt (Cancel) when it is empty.
template <typename T>
std::optional<T> NextAnswer(std::deque<std::optional<T>>& queue) {
  // An empty queue and a scripted nullopt look the same to the caller, but only the latter uses up
  // an entry.
  if (queue.empty()) return std::nullopt;
  // The entry is moved out first because pop_front destroys it.
  std::optional<T> answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace

TLirvoObject* AskProcess(IUserInterface& ui, TSupplierKind kind, TLirvoObject* preset) {
  TProcessChoice choice;
  choice.Kind = kind;
  choice.Process = preset;
  // The result has to be tested because `choice.Process` still holds the preset after a Cancel,
  // which must not pass for a choice.
  return ui.SelectProcess(choice) == TChoiceResult::OK ? choice.Process : nullptr;
}

void THeadlessUI::ShowMessage(const std::string& text, TMsgKind kind) {
  // Takes nothing from the answer queue, so messages shown between questions do not shift the
  // script. The braced list compiles because Record deduces its type from the record alone.
  Record(FRecords, {text, kind, false, TMsgResult::OK});
}

TMsgResult THeadlessUI::Ask(const std::string& text, TMsgButtons buttons, TMsgKind kind) {
  TMsgResult answer = SafeAnswer(buttons);
  // A scripted answer is used up even when the buttons do not offer it. With Cancel queued, a
  // YesNo question returns No, and the Cancel is gone for the question after it.
  if (!FAnswers.empty()) {
    if (Allowed(buttons, FAnswers.front())) answer = FAnswers.front();
    FAnswers.pop_front();
  }
  Record(FRecords, {text, kind, true, answer});
  return answer;
}

std::unique_ptr<IProgress> THeadlessUI::CreateProgressWindow(const std::string& caption, int, bool cancellable) {
  // The caption enters the same log as the messages but does not count as a step of the new
  // window.
  Record(*FProgressLog, caption);
  // The limit is copied here, so a later CancelProgressAfter leaves windows already created as
  // they are. Without a Cancel button the limit is -1.
  return std::make_unique<THeadlessProgress>(FProgressLog, cancellable ? FCancelAfter : -1);
}

// Keeps the unit's address, not a copy: the pointer may be followed only while the unit lives.
void THeadlessUI::UnitChanged(const TEinheit& unit) { Record(FChangedUnits, &unit); }

void THeadlessUI::SetClipboardHtml(const std::string& html, const std::string& plain) {
  // The named blocks go too, since this call replaces the whole clipboard. ClearClipboardIfHolding
  // relies on that when it passes two empty texts.
  FClipboardBlocks.clear();
  FClipboardHtml = html;
  FClipboardText = plain;
}

bool THeadlessUI::PutClipboardBlocks(const TClipboardBlocks& blocks, bool clearFirst) {
  if (clearFirst) {
    FClipboardBlocks.clear();
    FClipboardHtml.clear();
    FClipboardText.clear();
  }
  // An empty part means "not supplied", so without `clearFirst` the earlier HTML or text stays.
  // Own blocks are replaced name by name; if a name occurs twice in `blocks.Own`, the later bytes
  // win.
  if (!blocks.Html.empty()) FClipboardHtml = blocks.Html;
  if (!blocks.Text.empty()) FClipboardText = blocks.Text;
  for (const auto& [name, bytes] : blocks.Own) FClipboardBlocks[name] = bytes;
  return true;
}

std::optional<std::string> THeadlessUI::ClipboardBlock(const std::string& name) const {
  const auto found = FClipboardBlocks.find(name);
  // A block that is present but has no bytes is returned as an empty string, distinct from
  // nullopt.
  if (found == FClipboardBlocks.end()) return std::nullopt;
  return found->second;
}

void THeadlessUI::ClearClipboardIfHolding(const std::vector<std::string>& names) {
  // One match is enough: it empties HTML, text and all named blocks, and the return ends the loop.
  for (const std::string& name : names)
    if (FClipboardBlocks.contains(name)) return SetClipboardHtml({}, {});
}

void THeadlessUI::ScriptAnswers(std::initializer_list<TMsgResult> answers) {
  // Appends behind answers still waiting, so several calls build one script; the other Script
  // methods do the same.
  FAnswers.insert(FAnswers.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptNewNames(std::initializer_list<std::optional<TNewNameAnswer>> answers) {
  FNewNames.insert(FNewNames.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptGenericCopies(std::initializer_list<std::optional<TGenericCopyAnswer>> answers) {
  FGenericCopies.insert(FGenericCopies.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptFolders(std::initializer_list<std::optional<std::filesystem::path>> answers) {
  FFolders.insert(FFolders.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptOpenFiles(std::initializer_list<std::vector<std::filesystem::path>> answers) {
  FOpenFiles.insert(FOpenFiles.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptListChoices(std::initializer_list<std::optional<std::vector<bool>>> answers) {
  FListChoices.insert(FListChoices.end(), answers.begin(), answers.end());
}

std::optional<std::vector<bool>> THeadlessUI::SelectFromList(const std::string& title,
                                                            const std::vector<std::string>& items) {
  // Title and items are stored before the queue is looked at, so a cancelled dialog leaves its
  // trace as well.
  Record(FDialogTitles, title);
  FListItems = items;
  if (FListChoices.empty()) return std::nullopt;
  std::optional<std::vector<bool>> answer = std::move(FListChoices.front());
  FListChoices.pop_front();
  return answer;
}

std::optional<std::filesystem::path> THeadlessUI::AskFolder(const std::string& title, const std::filesystem::path&) {
  Record(FDialogTitles, title);
  if (FFolders.empty()) return std::nullopt;
  std::optional<std::filesystem::path> answer = std::move(FFolders.front());
  FFolders.pop_front();
  return answer;
}

std::vector<std::filesystem::path> THeadlessUI::AskOpenFiles(const std::string& title,
                                                             const std::filesystem::path& start, const std::string&) {
  Record(FDialogTitles, title);
  Record(FStarts, start);
  // The empty list stands for Cancel, whether the script ran out or holds an empty entry.
  if (FOpenFiles.empty()) return {};
  std::vector<std::filesystem::path> answer = std::move(FOpenFiles.front());
  FOpenFiles.pop_front();
  return answer;
}

std::optional<std::filesystem::path> THeadlessUI::AskFileToWrite(const std::string& title,
                                                                 const std::filesystem::path& start,
                                                                 const std::string& filter) {
  // Uses up one whole entry of the open-file queue and leaves the recording of title and start to
  // AskOpenFiles. From an entry with files a and b the answer is a, and b is not kept for the next
  // dialog.
  std::vector<std::filesystem::path> files = AskOpenFiles(title, start, filter);
  if (files.empty()) return std::nullopt;
  return files.front();
}

std::optional<TNewNameAnswer> THeadlessUI::AskNewName(const std::string& label, bool, std::uint32_t) {
  std::optional<TNewNameAnswer> answer;
  if (!FNewNames.empty()) {
    answer = FNewNames.front();
    FNewNames.pop_front();
  }
  // Must come before the Record call, so that an answer without a domestic name is recorded as
  // Cancel, just as it is returned.
  if (answer && answer->DomName.empty()) answer.reset();  // OK needs a name
  Record(FRecords, {label, TMsgKind::Confirmation, true, answer ? TMsgResult::OK : TMsgResult::Cancel});
  return answer;
}

std::optional<TGenericCopyAnswer> THeadlessUI::AskGenericCopy(const std::string& domName, const std::string& engName,
                                                              const std::string& ownerName) {
  // The names offered go into a record of their own; the question record below holds only the
  // fixed title and the outcome.
  Record(FGenericCopyRequests, {domName, engName, ownerName});
  std::optional<TGenericCopyAnswer> answer;
  if (!FGenericCopies.empty()) {
    answer = FGenericCopies.front();
    FGenericCopies.pop_front();
  }
  Record(FRecords, {"Generische Daten", TMsgKind::Confirmation, true, answer ? TMsgResult::OK : TMsgResult::Cancel});
  return answer;
}

void THeadlessUI::ScriptNewProducts(std::initializer_list<std::optional<TNewProductAnswer>> answers) {
  FNewProducts.insert(FNewProducts.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptNewProcesses(std::initializer_list<std::optional<TNewProcessAnswer>> answers) {
  FNewProcesses.insert(FNewProcesses.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptNewScenarios(std::initializer_list<std::optional<TNewScenarioAnswer>> answers) {
  FNewScenarios.insert(FNewScenarios.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptNewReferences(std::initializer_list<std::optional<TNewReferenceAnswer>> answers) {
  FNewReferences.insert(FNewReferences.end(), answers.begin(), answers.end());
}

void THeadlessUI::RecordNewObjectRequest(TNewObjectRequest request, bool answered) {
  // Copies the title out of `request` before the next line moves the request away; the two lines
  // cannot be swapped.
  Record(FRecords, {request.Dialog, TMsgKind::Confirmation, true, answered ? TMsgResult::OK : TMsgResult::Cancel});
  Record(FNewObjectRequests, std::move(request));
}

std::optional<TNewProductAnswer> THeadlessUI::AskNewProduct(int filter) {
  // The answer is fetched first because the question record needs to know whether there was one.
  std::optional<TNewProductAnswer> answer = NextAnswer(FNewProducts);
  // This dialog offers no entries to choose from, hence the empty list and -1 for the
  // preselection.
  RecordNewObjectRequest({"Neues Produkt einfügen", filter, {}, -1}, answer.has_value());
  return answer;
}

std::optional<TNewProcessAnswer> THeadlessUI::AskNewProcess(int filter) {
  std::optional<TNewProcessAnswer> answer = NextAnswer(FNewProcesses);
  RecordNewObjectRequest({"Neuen Prozess einfügen", filter, {}, -1}, answer.has_value());
  return answer;
}

std::optional<TNewScenarioAnswer> THeadlessUI::AskNewScenario(const std::vector<std::string>& kindTexts,
                                                              int preselected) {
  std::optional<TNewScenarioAnswer> answer = NextAnswer(FNewScenarios);
  // The filter is 0 because this dialog has none; its entries and the preselected one are recorded
  // instead.
  RecordNewObjectRequest({"Neues Szenario", 0, kindTexts, preselected}, answer.has_value());
  return answer;
}

std::optional<TNewReferenceAnswer> THeadlessUI::AskNewReference(const std::vector<std::string>& typeTexts,
                                                                int preselected) {
  std::optional<TNewReferenceAnswer> answer = NextAnswer(FNewReferences);
  RecordNewObjectRequest({"Neue Referenz", 0, typeTexts, preselected}, answer.has_value());
  return answer;
}

void THeadlessUI::ScriptProcessChoices(std::initializer_list<TProcessAnswer> answers) {
  FProcessAnswers.insert(FProcessAnswers.end(), answers.begin(), answers.end());
}

void THeadlessUI::ScriptProductChoices(std::initializer_list<TLirvoObject*> products) {
  FProductAnswers.insert(FProductAnswers.end(), products.begin(), products.end());
}

TChoiceResult THeadlessUI::SelectProcess(TProcessChoice& choice) {
  // Stores a copy before anything is filled in, so the record shows the presets and not the
  // answer.
  Record(FProcessChoices, choice);
  if (FProcessAnswers.empty()) return TChoiceResult::Cancel;
  const TProcessAnswer answer = FProcessAnswers.front();
  FProcessAnswers.pop_front();
  // None is possible only where the caller offered it; otherwise it turns into Cancel, and the
  // scripted entry is used up all the same.
  if (answer.Result == TChoiceResult::None && !choice.OfferNone) return TChoiceResult::Cancel;
  if (answer.Result != TChoiceResult::OK) return answer.Result;
  choice.Process = answer.Process;
  // A scripted product or transport counts only if the caller asked for one; otherwise the field
  // keeps its preset.
  if (choice.WithProduct) choice.Product = answer.Product;
  if (choice.WithTransport) choice.Transport = answer.Transport;
  return TChoiceResult::OK;
}

bool THeadlessUI::SelectProduct(const TProductFilter& filter, const std::string& caption, TLirvoObject*& product) {
  Record(FRecords, {caption, TMsgKind::Confirmation, true, TMsgResult::OK});
  if (FProductAnswers.empty()) return false;
  TLirvoObject* chosen = FProductAnswers.front();
  FProductAnswers.pop_front();
  // The null test protects the dereference, and an empty filter admits every product, since
  // calling an empty std::function would throw. `product` is written only after both tests, so a
  // Cancel leaves the preset untouched.
  if (!chosen || (filter && !filter(*chosen))) return false;
  product = chosen;
  return true;
}

void THeadlessUI::ShowHtmlReport(const std::string& title, const std::string& html) {
  Record(FReports, {title, html});
}

bool THeadlessUI::ShowObjectInfo(TLirvoObject& object) {
  // A GUID stays usable as a record after the object itself is gone.
  Record(FShownObjects, object.GetGUID());
  return false;
}

void THeadlessUI::ObjectAdded(const TLirvoList& list, const TLirvoRootObject& object) {
  Record(FNotices, {TNoticeKind::ObjectAdded, &list, object.GetGUID()});
}

void THeadlessUI::ObjectRemoved(const TLirvoList& list, const TLirvoRootObject& object) {
  Record(FNotices, {TNoticeKind::ObjectRemoved, &list, object.GetGUID()});
  // The editor is closed by GUID after the notice is recorded; ObjectDestroyed closes it the same
  // way but records no notice.
  FEditors.CloseFor(object.GetGUID());
}

void THeadlessUI::ProjectReplaced() { Record(FNotices, {TNoticeKind::ProjectReplaced, nullptr, NullGUID}); }

void THeadlessUI::ObjectDestroyed(const TGUID& guid) { FEditors.CloseFor(guid); }

int THeadlessUI::CountNotices(TNoticeKind kind) const {
  // Counts the entries still kept, so notices already trimmed by Record are not included. The
  // length limit also keeps the result well within an int.
  return static_cast<int>(
      std::count_if(FNotices.begin(), FNotices.end(), [kind](const TNotice& n) { return n.Kind == kind; }));
}

std::vector<std::string> THeadlessUI::Texts() const {
  std::vector<std::string> out;
  // Dialogs recorded as questions appear here with their label or title, for example "Neues
  // Produkt einfügen"; folder, file and check-list titles are in DialogTitles() instead.
  for (const auto& r : FRecords) out.push_back(r.text);
  return out;
}

// Drops pending scripted answers along with the records, so a script for the next run has to be
// queued after this call.
void THeadlessUI::Clear() {
  FRecords.clear();
  FAnswers.clear();
  FNewNames.clear();
  FGenericCopies.clear();
  FFolders.clear();
  FOpenFiles.clear();
  FDialogTitles.clear();
  FListChoices.clear();
  FListItems.clear();
  FNewProducts.clear();
  FNewProcesses.clear();
  FNewScenarios.clear();
  FNewReferences.clear();
  FProcessAnswers.clear();
  FProductAnswers.clear();
  FProcessChoices.clear();
  FNewObjectRequests.clear();
  FReports.clear();
  FShownObjects.clear();
  FNotices.clear();
  // Empties the shared log in place instead of replacing it, so progress windows still open go on
  // writing to the log that ProgressMessages reads.
  FProgressLog->clear();
  FChangedUnits.clear();
}

}  // namespace lirvo
