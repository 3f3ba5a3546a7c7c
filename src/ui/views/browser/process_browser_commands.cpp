// The commands of the process browser's popup menu beyond the list's own.
#include "ui/views/browser/process_browser.h"

#include "core/class_tags.h"
#include "core/errors.h"
#include "core/context.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "exchange/ecospold/spold_preview.h"
#include "processes/conversion.h"
#include "processes/credit_swap.h"
#include "processes/extraction.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "project/generic_scenario.h"
#include "refdata/categories.h"
#include "refdata/locations.h"
#include "refdata/snap.h"
#include "ui/exchange/exchange_commands.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/object_info.h"
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/dialogs/ok_cancel_dialog.h"
#include "ui/framework/base/ui_text.h"
#include "ui/views/chain/chain_graphic.h"
#include "ui/views/lists/selection_dialogs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QCheckBox>
#include <QDate>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace lirvo {
namespace {

/// The contribution analysis of a process fills a generic scenario through
/// these: each option it inserts is one of the scenario's own.
class TAnalysisOption final : public IAnalysisOption {
 public:
  explicit TAnalysisOption(TLirvoScenarioOption& option) : FOption(option) {}
  void SetNames(const std::string& domName, const std::string& engName) override {
    FOption.SetDomName(domName);
    FOption.SetEngName(engName);
  }
  // The demand lands directly in the wrapped option, so the adapter keeps no copy and nothing has
  // to be transferred after the analysis.
  void AddDemand(TProzess* aProc, double Value) override { FOption.AddDemand(aProc, Value); }

 private:
  // Borrowed: the option belongs to the scenario or, for a refused one, to the spare of the
  // TAnalysisScenario, and must outlive this wrapper's use.
  TLirvoScenarioOption& FOption;
};

// Lets CreateAnalysisOptions write into a scenario through the analysis interface. It owns the
// wrappers it hands out but not the scenario, so it has to live until the analysis has returned.
class TAnalysisScenario final : public IAnalysisScenario {
 public:
  explicit TAnalysisScenario(TLirvoScenario& scenario) : FScenario(scenario) {}
  // Answers a reference to a wrapper held by unique_ptr. When FOptions grows only the pointers
  // move, so references from earlier calls stay valid while the analysis inserts more options.
  IAnalysisOption& InsertOption(int Opt) override {
    auto* option = dynamic_cast<TLirvoScenarioOption*>(FScenario.InsertOption(Opt));
    // A scenario refuses a 21st option: the analysis goes on into a spare
    // option that belongs to no scenario.
    FOptions.push_back(option != nullptr ? std::make_unique<TAnalysisOption>(*option)
                                         : std::make_unique<TAnalysisOption>(Spare()));
    return *FOptions.back();
  }

 private:
  // Creates the spare option on the first refusal and shares it among all later ones. Names
  // written there overwrite each other and its demands reach no scenario; it goes away with this
  // adapter.
  TLirvoScenarioOption& Spare() {
    if (!FSpare) FSpare = std::make_unique<TLirvoScenarioOption>();
    return *FSpare;
  }

  TLirvoScenario& FScenario;
  std::vector<std::unique_ptr<TAnalysisOption>> FOptions;
  std::unique_ptr<TLirvoScenarioOption> FSpare;
};

/// Whether `process` is of the service class; until that class exists no process is.
bool IsService(const TProzess& process) {
  // While the two tags are equal, the test below could not tell a service from an ordinary
  // conversion, and ReportOwnInputCosts would then leave out the conversions it is meant to name.
  if constexpr (kTagTQ6Service == kTagTUmwandlung) return false;
  return IsInstanceOfTag(&process, kTagTQ6Service);
}

TFormProcessList* BrowserOf(const TListSelection& selection) {
  // Answers nullptr when the selection has no window or the window is no process browser; each
  // command that uses it checks for that before acting.
  return dynamic_cast<TFormProcessList*>(selection.Window);
}

// Works on the whole process collection behind the selection, not just on the rows the filter
// shows. The update needs only the collection; the redisplay afterwards is skipped when the window
// is no process browser.
void UpdateCreditLinksCommand(const TListSelection& selection) {
  auto* processes = dynamic_cast<TProcessCollection*>(selection.List);
  if (processes == nullptr) return;
  UpdateCreditLinks(*processes);
  if (TFormProcessList* browser = BrowserOf(selection)) browser->TriggerShow();
}

// Looks the active GUID up in the selection's list. A list of another kind, a GUID that is not
// found and an object that is no process all end in the same message, and nothing is exported.
void ExportActiveToKastel(const TListSelection& selection) {
  auto* processes = dynamic_cast<TProcessCollection*>(selection.List);
  auto* process = processes ? dynamic_cast<TProzess*>(processes->GetLirvoObjectByGUID(selection.Active)) : nullptr;
  if (process == nullptr) {
    Q6().UI().ShowMessage(Tr("Kein Prozess ausgewählt"));
    return;
  }
  ExportProcessKastel(*process);
}

}  // namespace

// Appends this window's table to those of the base class, so the inherited commands keep their
// places in front.
std::vector<const std::vector<TListCommand>*> TFormProcessList::CommandTables() const {
  // The table must be static: callers receive a pointer to it, which would dangle if the vector
  // ended with this call. The handlers therefore capture nothing and find their window through the
  // selection they are given.
  static const std::vector<TListCommand> own{
      {"ActDeleteAllShown", N_("Alle löschen"), N_("Alle angezeigten Prozesse löschen"), true, {},
       [](const TListSelection& selection) {
         if (TFormProcessList* browser = BrowserOf(selection)) browser->DeleteAllShown();
       }},
      {"ActConvertToLHV", N_("Ho->Hu Umstellung"), N_("Ändert für alle angezeigten Prozesse die Werte von Ho auf Hu"),
       true, {},
       [](const TListSelection& selection) {
         if (TFormProcessList* browser = BrowserOf(selection)) browser->ConvertShownToLHV();
       }},
      {"ActUpdateCreditLinks", N_("Gutschriften umkopieren"), nullptr, true, {}, UpdateCreditLinksCommand},
      {"ActOwnInputCosts", N_("Prozessspezifiche Kosten suchen"), N_("Proesse mit prozessspezifichen Kosten suchen"),
       true, {},
       [](const TListSelection& selection) {
         if (TFormProcessList* browser = BrowserOf(selection)) browser->ReportOwnInputCosts();
       }},
      {"ActExportKastel", N_("Export nach Kastel"), nullptr, true, {}, ExportActiveToKastel},
  };
  std::vector<const std::vector<TListCommand>*> tables = TFormReviewedList::CommandTables();
  tables.push_back(&own);
  return tables;
}

// The base class has to add its items first, because the rearranging below looks actions up by
// object name among the children of the menu. A name that is not found leaves that part of the
// menu as it is.
void TFormProcessList::AddTrailingPopupItems(QMenu& menu) {
  TFormReviewedList::AddTrailingPopupItems(menu);
  // The chain picture and the results lead the object's commands; the
  // scenarios made of the list close them, after the links.
  const auto find = [&menu](const char* name) { return menu.findChild<QAction*>(QLatin1String(name)); };
  // Each action is inserted directly before "ActEdit", so the order of the names is the order in
  // the menu: ActChainGraphic, ActProcessResults, ActEdit.
  if (QAction* edit = find("ActEdit"))
    for (const char* name : {"ActChainGraphic", "ActProcessResults"})
      if (QAction* action = find(name)) {
        // removeAction only takes the action out of the menu and does not delete it, so the same
        // object can be inserted again at its new place.
        menu.removeAction(action);
        menu.insertAction(edit, action);
      }
  if (QAction* scenarios = find("MenuCreateScenario"); scenarios != nullptr)
    if (QAction* links = find("ActReplaceLinks")) {
      // Removed before the list of actions is read; otherwise, with the scenarios already standing
      // right after the links, the action found as the next one would be the scenarios entry
      // itself.
      menu.removeAction(scenarios);
      const QList<QAction*> actions = menu.actions();
      const qsizetype next = actions.indexOf(links) + 1;
      // Inserts behind the links. With the actions A, links, B the index of the links is 1 and
      // next is 2, so the entry goes before B. If the links come last, next equals the size and
      // the nullptr makes Qt append the entry.
      menu.insertAction(next < actions.size() ? actions[next] : nullptr, scenarios);
    }
  // Everything below, the EcoSpold import and the property setters, is added in maker mode only.
  if (!Q6().MakerMode) return;
  // The EcoSpold import stands between the two workbook commands.
  auto* ecoSpold = new QAction(_("Importieren aus EcoSpold Datei..."), &menu);
  ecoSpold->setObjectName("ActImportEcoSpold");
  ecoSpold->setStatusTip(_("Import aus EcoSpold XML Datei im Format EcoSopold 1.0"));
  connect(ecoSpold, &QAction::triggered, this, [] { PreviewEcoSpoldFiles(); });
  // If "MnuExportExcel" is not in the menu, findChild gives nullptr and the import is appended at
  // the end.
  menu.insertAction(menu.findChild<QAction*>("MnuExportExcel"), ecoSpold);
  QMenu* setters = menu.addMenu(_("Eigenschaften setzen"));
  setters->setObjectName("MenuSetProperties");
  setters->menuAction()->setStatusTip(_("Einzelne Eigenschaften aller angezeigten Prozesse gemeinsam ändern"));
  const struct {
    const char* Name;
    const char* Caption;
    TProcessProperty Property;
  } items[] = {
      {"ActSetAllocation", N_("Allokation setzen"), TProcessProperty::Allocation},
      {"ActSetCategory", N_("Kategorie setzen"), TProcessProperty::Category},
      {"ActSetLocation", N_("Ortsbezug setzen"), TProcessProperty::Location},
      {"ActSetStatistics", N_("Statistik setzen"), TProcessProperty::Statistics},
      {"ActSetSnap", N_("SNAP Code setzen"), TProcessProperty::Snap},
      {"ActSetTecStatus", N_("Technikstatus setzen"), TProcessProperty::TecStatus},
      {"ActSetTimeRef", N_("Zeitbezug setzen"), TProcessProperty::TimeRef},
      {"ActSetDataQuality", N_("Datenqualität setzen"), TProcessProperty::DataQuality},
  };
  for (const auto& item : items) {
    // Copied out of the table because the action is triggered after this method has returned, when
    // the local array no longer exists.
    const TProcessProperty property = item.Property;
    setters->addAction(_(item.Caption), this, [this, property] { SetPropertyOfShown(property); })
        ->setObjectName(item.Name);
  }
}

// The credit is checked before the dialog opens, so a conversion that cannot be swapped is refused
// before the user enters names. Until the last line the duplicate belongs to this method alone;
// every earlier return drops it and leaves the list unchanged.
TLirvoObject* TFormProcessList::DuplicateWithSwappedCredit() {
  auto* original = dynamic_cast<TUmwandlung*>(ActObject());
  if (original == nullptr) return nullptr;
  switch (CheckCreditSwap(*original)) {
    case TCreditSwapCheck::NotOneCredit:
      Q6().UI().ShowMessage(Tr("Kann die Gutschrift, auf die umgeschaltet werden soll, nicht bestimmen"));
      return nullptr;
    case TCreditSwapCheck::UnusableCredit:
      Q6().UI().ShowMessage(Tr("Kann die Gutschrift, auf die umgeschaltet werden soll, nicht benutzen"));
      return nullptr;
    case TCreditSwapCheck::Possible: break;
  }
  TDlgAskInverted dialog(DialogParent());
  dialog.EdtDomName()->setText(ToQString(original->DomName()));
  dialog.EdtEngName()->setText(ToQString(original->EngName()));
  dialog.SetProcessName(ToQString(original->GetName()));
  // The label is visible only if the first credit of the original has a process assigned.
  dialog.LblDeleteCreditProcess()->setVisible(original->GetCreditProcess(0) != nullptr);
  if (dialog.exec() != QDialog::Accepted) return nullptr;

  std::unique_ptr<TLirvoObject> copy = original->Duplicate();
  auto* duplicate = dynamic_cast<TUmwandlung*>(copy.get());
  if (duplicate == nullptr) return nullptr;
  // Whatever the protection of the original, the duplicate starts unprotected, before its names
  // and values are changed.
  duplicate->SetProtected(false, 0);
  duplicate->SetEngName(dialog.EdtEngName()->text().toStdString());
  duplicate->SetDomName(dialog.EdtDomName()->text().toStdString());
  // One notice for the finished duplicate, not one per value.
  ChangeMany(*duplicate, [&] { SwapCredit(*original, *duplicate); });
  // Ownership passes to AddNewObject here; the caller gets a borrowed pointer, and `copy` is empty
  // afterwards.
  return &AddNewObject(std::move(copy));
}

TFormHtmlViewer* TFormProcessList::ShowProcessResults() {
  auto* process = dynamic_cast<TProzess*>(ActObject());
  if (process == nullptr) return nullptr;
  // The callback captures local variables by reference, so it may run only while ShowReport is
  // still executing. The two switches are read at that moment; changing them later does not alter
  // a report that is already open.
  return ShowReport(ToQString(TrFormat("Ergebnisse '%s'", process->GetName())), THtmlStyle::hstHeader3,
                    [&](TQ6CustomHtmlWriter& writer) {
                      writer.WriteMarkup(ProcessBadgeMarkup(*process));
                      process->EnumResult(writer, THtmlStyle::hstHeader3, chkExp->isChecked(),
                                          chkEnergyInput->isChecked());
                    });
}

TLirvoObject* TFormProcessList::CreateChainAnalysisScenario() {
  auto* process = dynamic_cast<TProzess*>(ActObject());
  if (process == nullptr || ProjectCollection(TCollectionSlot::Scenarios) == nullptr) return nullptr;
  auto scenario = std::make_unique<TLirvoScenario>();
  scenario->InitValues();
  // Read once, so that the German and the English name carry the same time.
  const std::string when = ScenarioTimeText();
  scenario->SetDomName(Tr("Analyse von ") + process->DomName() + " " + when);
  scenario->SetEngName("Analysis of " + process->EngName() + " " + when);
  // The standard demand is meant in the display unit of the output.
  const double demand = GetInitFile().StandardDemand() / process->ErzeugnisEinheit().w();
  if (auto* whole = dynamic_cast<TLirvoScenarioOption*>(scenario->InsertOption(1))) {
    whole->SetDomName(Tr("Prozess inkl. Vorleistungen"));
    whole->SetEngName("Process incl. process chain");
    // The demand is the standard demand divided by the unit's factor w(). For a standard demand of
    // 1 and a factor of 0.001 the option receives 1 / 0.001 = 1000.
    whole->AddDemand(process, demand);
  }
  TAnalysisScenario analysis(*scenario);
  // Uses the same demand as option 1, so that the contributions refer to the same amount as the
  // whole. The adapter holds a reference to the scenario, so this has to happen before the
  // scenario is handed over below.
  process->CreateAnalysisOptions(analysis, 2, 1, demand);
  return AddScenario(std::move(scenario));
}

// Works in three steps: gather the shown processes, ask once for the value, then apply it to each.
// The gathered pointers fix the set beforehand, so a process whose new value no longer fits the
// filter is still handled in this run.
int TFormProcessList::SetPropertyOfShown(TProcessProperty property) {
  std::vector<TProzess*> shown;
  ForEachVisibleObject([&](TLirvoObject& object) {
    if (auto* process = dynamic_cast<TProzess*>(&object)) shown.push_back(process);
  });
  // Asks for the value; answers the setter for one process, empty on Cancel
  // or without a usable value. The setter answers whether it changed the process.
  std::function<bool(TProzess&)> apply;
  // Each case assigns `apply` only after a usable choice. A cancelled or empty choice breaks out
  // earlier, leaves `apply` empty and thereby changes no process.
  switch (property) {
    case TProcessProperty::Allocation: {
      TAllocation rule = TAllocation::allocNone;
      if (!SelectAllocation(AllAllocationsButDefault(), rule)) break;
      apply = [rule](TProzess& process) {
        auto* conversion = dynamic_cast<TUmwandlung*>(&process);
        // Only conversions take an allocation; other processes are passed over and not counted.
        if (conversion == nullptr) return false;
        try {
          conversion->SetAllocation(rule);
        } catch (const EQ6InternalError&) {
          return false;  // a rule the kind cannot weigh stays unused
        }
        return true;
      };
      break;
    }
    case TProcessProperty::Category: {
      const TLirvoCollection* categories = ProjectCollection(TCollectionSlot::Categories);
      TLirvoRootObject* chosen = nullptr;
      // The dialog offers process categories without regard to a particular process, since the
      // shown ones may differ in kind. Whether the choice fits is decided for each process by
      // Matches below: if it fits 3 of 5 shown processes, 3 are changed and counted.
      if (categories == nullptr ||
          !lirvo::SelectObject(*categories,
                        [](const TLirvoRootObject& candidate) { return IsProcessCategoryFor(&candidate, nullptr); },
                        ToQString(Tr("Kategorie")), chosen))
        break;
      auto* category = dynamic_cast<TCategory*>(chosen);
      if (category == nullptr) break;
      apply = [category](TProzess& process) {
        if (!category->Matches(process)) return false;
        process.SetCategory(category);
        return true;
      };
      break;
    }
    case TProcessProperty::Location: {
      TQ6Location* location = nullptr;
      if (!SelectLocation(location) || location == nullptr) break;
      apply = [location](TProzess& process) {
        process.SetLocation(*location);
        return true;
      };
      break;
    }
    case TProcessProperty::Statistics: {
      TNaceCode code;
      // A code whose number is zero or less counts as no choice, so this command cannot clear the
      // codes of the shown processes.
      if (!SelectNace({}, code) || NaceCodeToInt(code) <= 0) break;
      apply = [code](TProzess& process) {
        process.SetNaceCode(code);
        return true;
      };
      break;
    }
    case TProcessProperty::Snap: {
      TQ6Snap* snap = nullptr;
      if (!SelectSnap(snap) || snap == nullptr || snap->FullId() == 0) break;
      // The setter keeps the number, not the pointer, and so does not depend on the SNAP object
      // once the choice is made.
      const std::int32_t code = snap->FullId();
      apply = [code](TProzess& process) {
        // Only processes of the class TRealProzess receive a SNAP code; the others stay uncounted.
        if (dynamic_cast<TRealProzess*>(&process) == nullptr) return false;
        process.SetSnapCode(code);
        return true;
      };
      break;
    }
    case TProcessProperty::TecStatus: {
      int status = 0;
      if (!SelectTecStatus(status)) break;
      apply = [status](TProzess& process) {
        process.SetTecStatus(static_cast<TTecStatus>(status));
        return true;
      };
      break;
    }
    case TProcessProperty::TimeRef: {
      TTimeRef year = 1899;
      if (!SelectTimeRef(year)) break;
      apply = [year](TProzess& process) {
        process.SetTimeRef(year);
        return true;
      };
      break;
    }
    case TProcessProperty::DataQuality: {
      TDataQuality quality = TDataQuality::dqProvisional;
      if (!SelectDataQuality(quality)) break;
      apply = [quality](TProzess& process) {
        process.SetDataQuality(quality);
        return true;
      };
      break;
    }
  }
  int changed = 0;
  // An empty std::function tests false, and calling it would throw, hence the check. The count
  // takes in each process whose setter accepted the value, including one that already had it.
  if (apply)
    for (TProzess* process : shown)
      if (apply(*process)) ++changed;
  // The allocation is no criterion of the list: it stays as it is.
  if (property != TProcessProperty::Allocation) TriggerFilter();
  return changed;
}

// Both answers first fill `targets`, and the conversion runs afterwards, so the walk over the
// visible rows is finished before any process changes. "Yes" without an active process leaves the
// list empty: no message, and 0 as the answer.
int TFormProcessList::ConvertShownToLHV() {
  std::vector<TProzess*> targets;
  switch (Q6().UI().Ask(Tr("Should this process be converted from HHV to LHV calculation?"), TMsgButtons::YesNoAll,
                        TMsgKind::Information)) {
    case TMsgResult::Yes:
      if (auto* active = dynamic_cast<TProzess*>(ActObject())) targets.push_back(active);
      break;
    case TMsgResult::All:
      ForEachVisibleObject([&](TLirvoObject& object) {
        if (auto* process = dynamic_cast<TProzess*>(&object)) targets.push_back(process);
      });
      break;
    default: break;
  }
  for (TProzess* process : targets) {
    process->ConvertToLHV();
  }
  if (!targets.empty()) Q6().UI().ShowMessage(std::to_string(targets.size()) + " Processes have been converted");
  return static_cast<int>(targets.size());
}

std::vector<std::string> TFormProcessList::ReportOwnInputCosts() {
  std::vector<std::string> names;
  ForEachVisibleObject([&](TLirvoObject& object) {
    const auto* conversion = dynamic_cast<const TUmwandlung*>(&object);
    // The extraction test is needed in addition to the cast, because an extraction can also be
    // reached as a TUmwandlung and would otherwise be listed.
    if (conversion == nullptr || dynamic_cast<const TGewinnung*>(conversion) != nullptr) return;
    if (IsService(*conversion) || conversion->UseInputCost()) return;
    names.push_back(conversion->GetName());
  });
  // The names are complete before the report is written. The window opens even if no conversion
  // was found and then has a heading without entries.
  ShowReport(_("Processes with own process input cost data"), THtmlStyle::hstHeader2,
             [&](TQ6CustomHtmlWriter& writer) {
               for (const std::string& name : names) writer.WritelnText(name);
             });
  return names;
}

// Deletes the menu of the previous call, so a pointer from an earlier call must not be used after
// this one.
QMenu* TFormProcessList::ChainPopupMenu() {
  delete FChainPopup;
  FChainPopup = new QMenu(this);
  const TChainSpot* spot = ChainPage()->HotSpot();
  // The GUID and the slot are copied because the actions run later, when the spot under the mouse
  // may be a different one or gone. Without a spot the GUID stays empty and `resolve` answers
  // nullptr.
  const TGUID object = spot != nullptr ? spot->Object : TGUID{};
  const TCollectionSlot slot = spot != nullptr ? spot->Slot : TCollectionSlot::Processes;
  // Looks the object up anew each time an action is triggered. If it has left its collection in
  // the meantime, the result is nullptr and the action does nothing.
  const auto resolve = [object, slot]() -> TLirvoRootObject* {
    if (object.IsNull()) return nullptr;
    TLirvoCollection* list = ProjectCollection(slot);
    return list != nullptr ? list->GetLirvoObjectByGUID(object) : nullptr;
  };
  QAction* edit = FChainPopup->addAction(_("Bearbeiten"), this, [resolve] {
    if (auto* target = dynamic_cast<TLirvoObject*>(resolve())) target->Edit();
  });
  edit->setObjectName("ActChainEdit");
  edit->setStatusTip(_("Bearbeite gewähltes Objekt"));
  edit->setEnabled(spot != nullptr);
  QAction* write = FChainPopup->addAction(_("Schreibe Datei"), this, [this] { WriteFile(); });
  write->setObjectName("ActChainWrite");
  write->setStatusTip(_("Schreibe Bild als Windows Meta-Datei"));
  QAction* info = FChainPopup->addAction(_("Zeige Informationen"), this, [resolve] {
    if (TLirvoRootObject* target = resolve()) target->ShowIt();
  });
  info->setObjectName("ActChainInfo");
  info->setStatusTip(_("Zeige Informationen in neuem Fenster"));
  info->setEnabled(spot != nullptr);
  FChainPopup->setDefaultAction(info);
  QAction* chain = FChainPopup->addAction(_("Zeige Prozesskettte "), this, [resolve] {
    if (auto* process = dynamic_cast<TProzess*>(resolve())) ShowChainGraphic(process->GetGUID());
  });
  chain->setObjectName("ActChainShowChain");
  chain->setStatusTip(_("Zeige Prozesskettte in neuem Fenster"));
  // Resolved once while the menu is built, so that the entry is enabled only when the spot stands
  // for a process. A location or a product, for example, leaves it disabled.
  chain->setEnabled(dynamic_cast<TProzess*>(resolve()) != nullptr);
  return FChainPopup;
}

TPageFrame TFormProcessList::ResultsPageFrame() const {
  const TLirvoObject* process = ActObject();
  // The name is escaped because the header line is markup; a character such as "<" in a process
  // name would otherwise be read as a tag. Without an active process the header stays empty.
  const QString name = process ? QString::fromStdString(EncodeHtmlChars(process->GetName())) : QString();
  // Taken once and captured by value: every page shows the same date, and the frame remains usable
  // after this method has returned.
  const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
  TPageFrame frame;
  frame.Header = [name](int) { return PageFrameLine(name, QStringLiteral("&nbsp;")); };
  // The page word stays German in every language, as on the program's other printouts.
  frame.Footer = [today](int page) {
    // The page number comes from the printing code for each page, so page 3 reads "Seite 3".
    return PageFrameLine(today.toHtmlEscaped(), QStringLiteral("Seite ") + QString::number(page));
  };
  return frame;
}

void TFormProcessList::PrintObject() {
  if (PageControl->currentWidget() != FResultsPage) {
    TFormReviewedList::PrintObject();
    return;
  }
  PrintFramedDocumentWithChoice(*hvResults->document(), ResultsPageFrame(), this);
}

void TFormProcessList::EditCopy() {
  if (PageControl->currentWidget() != FResultsPage) {
    TFormReviewedList::EditCopy();
    return;
  }
  // textCursor answers a copy of the view's cursor, so reading from it does not disturb the
  // selection the user sees.
  const QTextCursor cursor = hvResults->textCursor();
  if (cursor.hasSelection()) {
    const QTextDocumentFragment selection = cursor.selection();
    // Both forms go to the clipboard together, so a target that takes no HTML can still paste the
    // plain text.
    Q6().UI().SetClipboardHtml(selection.toHtml().toStdString(), selection.toPlainText().toStdString());
    return;
  }
  // Nothing selected: the whole report, and the selection stays as it was.
  Q6().UI().SetClipboardHtml(hvResults->toHtml().toStdString(), hvResults->toPlainText().toStdString());
}

// Only the chain page has its own way of writing. Without an active process, or when no file is
// chosen, the method ends silently before anything is written.
void TFormProcessList::WriteFile() {
  if (PageControl->currentWidget() != ChainPage()) {
    TFormReviewedList::WriteFile();
    return;
  }
  const auto* process = dynamic_cast<const TProzess*>(ActObject());
  if (process == nullptr) return;
  const QString title = ToQString(process->GetName());
  const std::optional<std::filesystem::path> file = ChooseChainFile(this, title + QStringLiteral(".svg"));
  if (!file) return;
  // A failed write is reported by message instead of leaving the method as an exception; errors
  // not derived from EQ6Error still pass through. The page is rebuilt afterwards in either case.
  try {
    WriteChainSvg(*process, title, *file);
  } catch (const EQ6Error& error) {
    Q6().UI().ShowMessage(error.what(), TMsgKind::Error);
  }
  ChainPage()->Rebuild();
}

}  // namespace lirvo
