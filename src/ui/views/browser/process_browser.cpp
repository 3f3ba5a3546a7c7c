/*
 * Runs the process list window: its filter, the process chain picture, the results page and the
 * popup commands that create scenarios or delete the shown processes. Filter().Process and the
 * filter controls mirror each other: a user's choice is written to its field and FilterChanged is
 * called, while ShowFilter carries the fields back to the controls with their signals blocked.
 * AddFilterControls creates those controls and so must run before ShowFilter and ShowSizeRange.
 * The size range is kept per size class outside the filter and copied in when the process type
 * changes. New scenarios reach the project through AddScenario.
 */
#include "ui/views/browser/process_browser.h"

#include "ui/views/chain/chain_graphic.h"

#include "core/context.h"
#include "core/enum_texts.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/lirvo_collection.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "project/generic_scenario.h"
#include "project/project.h"
#include "ui/framework/windows/window_manager.h"
#include "refdata/categories.h"
#include "refdata/locations.h"
#include "refdata/nace.h"
#include "refdata/snap.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/glyphs.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/controls/size_classes.h"
#include "ui/framework/controls/size_range_fields.h"
#include "ui/framework/dialogs/tree_combo.h"
#include "ui/framework/base/ui_text.h"
#include "ui/views/chain/chain_graphic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <functional>
#include <set>
#include <stdexcept>

namespace lirvo {
namespace {

// The combo has no parent yet; the form it is added to takes it over.
QComboBox* NamedCombo(const char* name) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  return combo;
}

// The entries come as general objects; one that is no category answers false.
bool IsCategoryOf(const TLirvoRootObject& entry, TCategoryOC kind) {
  const auto* category = dynamic_cast<const TCategory*>(&entry);
  return category != nullptr && category->GeneralOC() == kind;
}

QDateTime ToQDateTime(TDateTime value) {
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  return epoch.addMSecs(static_cast<qint64>(value * 86400000.0 + (value >= 0 ? 0.5 : -0.5)));
}

}  // namespace

std::string ScenarioTimeText() {
  return QLocale().toString(ToQDateTime(Q6().Clock().Now()), QLocale::ShortFormat).toStdString();
}

TFormProcessList::TFormProcessList(QWidget* parent)
    : TFormReviewedList(TCollectionSlot::Processes, TListFilterKind::Process, parent) {
  setObjectName("FormProcessList");
  FChainPage = new TChainView;
  FChainPage->setObjectName("pbTree");
  // The click looks its object up afresh: the picture may be older than the project.
  connect(FChainPage, &TChainView::SpotClicked, this, [](const TChainSpot& spot) {
    // The click has no effect when the spot names no object, when its collection is missing or
    // when the object has been deleted since.
    if (spot.Object.IsNull()) return;
    if (TLirvoCollection* list = ProjectCollection(spot.Slot))
      if (auto* object = dynamic_cast<TLirvoRootObject*>(list->GetLirvoObjectByGUID(spot.Object))) object->ShowIt();
  });
  PageControl->addTab(FChainPage, _("Prozesskette"));
  FChainPage->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FChainPage, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ChainPopupMenu()->popup(FChainPage->mapToGlobal(at)); });

  auto* results = new QWidget;
  auto* resultLayout = new QVBoxLayout(results);
  auto* top = new QHBoxLayout;
  btnCalc = new QPushButton(_("Berechnen"));
  btnCalc->setObjectName("btnCalc");
  btnCalc->setToolTip(_("Berechnen der Ergebnisse"));
  chkExp = new QCheckBox(_("Ergebnisanzeige in Exponentialschreibweise"));
  chkExp->setChecked(true);
  chkEnergyInput = new QCheckBox(_("Rechnung auf Energieeinsatz beziehen"));
  top->addWidget(btnCalc);
  top->addWidget(chkExp);
  top->addWidget(chkEnergyInput);
  top->addStretch();
  resultLayout->addLayout(top);
  hvResults = new QTextBrowser;
  hvResults->setObjectName("hvResults");
  hvResults->setFrameShape(QFrame::NoFrame);
  // A narrow window scrolls the tables sideways rather than breaking their
  // headings inside a word ("dir ec t").
  hvResults->setWordWrapMode(QTextOption::WordWrap);
  // The report's links are those of the info page: objects, switches, the web.
  hvResults->setOpenLinks(false);
  // The browser still reports the click though it opens no link itself, so FollowInfoLink decides
  // what happens.
  connect(hvResults, &QTextBrowser::anchorClicked, this, &TFormList::FollowInfoLink);
  resultLayout->addWidget(hvResults);
  PageControl->addTab(results, _("Ergebnisse"));
  FResultsPage = results;
  // The two check boxes get no handler here: CalculateActProcess reads them when it runs, so a
  // changed box shows in the next calculation.
  connect(btnCalc, &QPushButton::clicked, this, [this] { CalculateActProcess(); });
  // A notice may come without an object and is then ignored. With this window as the receiver, the
  // connection ends when the window is deleted.
  connect(&ModelNotices(), &TModelNotices::ObjectChanged, this, [this](const TLirvoRootObject* object) {
    if (object != nullptr) LinkedObjectChanged(*object);
  });
}

int TFormProcessList::TypeFilterSizeClass() const { return ProcessTypeSizeClass(Filter().Process.Type); }

// All controls are filled before any handler is connected. The first item added to an empty combo
// moves its index from -1 to 0, which would otherwise count as a choice and change the filter.
void TFormProcessList::AddFilterControls(QFormLayout& form) {
  TFormReviewedList::AddFilterControls(form);
  cbProcType = NamedCombo("cbProcType");
  cbProcType->setMaxVisibleItems(12);
  // The row is the process type number itself; the handler and ShowFilter use it without any
  // mapping.
  for (int type = 0; type < kProcessTypeCount; ++type) cbProcType->addItem(_(ProcessTypeText(type)));
  form.addRow(_("Prozesstyp:"), cbProcType);
  SizeRange = new TSizeRangeFields("sfPowerFrom", "sfPowerTo", "lblSizeUnit");
  sfPowerFrom = SizeRange->From();
  sfPowerTo = SizeRange->To();
  lblSizeUnit = SizeRange->UnitLabel();
  form.addRow(_("Größe von:"), SizeRange);
  cbInputCat = NamedCombo("cbInputCat");
  form.addRow(_("Input Produkt Gruppe:"), cbInputCat);
  cbOutputCat = NamedCombo("cbOutputCat");
  form.addRow(_("Output Produkt Gruppe:"), cbOutputCat);
  cbTechnologyCat = NamedCombo("cbTechnologyCat");
  form.addRow(_("Technologie Gruppe:"), cbTechnologyCat);
  // The tree is fetched after its Has test says yes; otherwise the combo is made with null in its
  // place. The NACE and SNAP combos do the same.
  cbLocation = NewTreeCombo("cbLocation", HasLocationTree() ? &LocationTree() : nullptr, 100);
  form.addRow(_("Ortsbezug:"), cbLocation);
  cbNace = NewTreeCombo("cbNace", HasNaceTree() ? &NaceTree() : nullptr, 10);
  form.addRow(_("NACE Code"), cbNace);
  cbSnap = NewTreeCombo("cbSnap", HasSnapTree() ? &SnapTree() : nullptr, 10);
  form.addRow(_("SNAP Code"), cbSnap);
  cbStandards = NamedCombo("cbStandards");
  form.addRow(_("Standards"), cbStandards);
  cbTecStatus = NamedCombo("cbTecStatus");
  // The filter stores the row as it stands: 0 for all, 1 for tsOld up to 4 for tsBat. Reordering
  // the entries would change what a stored number means.
  cbTecStatus->addItem(_("Alle"));
  for (TTecStatus status : {TTecStatus::tsOld, TTecStatus::tsStock, TTecStatus::tsNew, TTecStatus::tsBat})
    cbTecStatus->addItem(ToQString(TecStatusToString(status)));
  form.addRow(_("Technikstatus"), cbTecStatus);
  cbTimeRef = NamedCombo("cbTimeRef");
  for (int bucket = 0; bucket < kTimeRefBucketCount; ++bucket) {
    const char* text = TimeRefBucketText(bucket);
    // The texts of buckets 0 to 2 are translated; from 3 on they are shown as they stand.
    cbTimeRef->addItem(bucket <= 2 ? _(text) : QString::fromUtf8(text));
  }
  form.addRow(_("Zeitbezug"), cbTimeRef);
  cbAllocation = NamedCombo("cbAllocation");
  // The blank entry takes row 0 in place of allocation 0, so that from 1 on row and allocation
  // have the same number.
  cbAllocation->addItem(QString());
  for (int rule = 1; rule < kAllocationCount; ++rule)
    cbAllocation->addItem(ToQString(AllocationDescription(static_cast<TAllocation>(rule))));
  form.addRow(_("Allokation"), cbAllocation);

  connect(cbProcType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Showing()) return;
    // A combo without a current entry reports -1, which is stored as 0.
    Filter().Process.Type = std::max(index, 0);
    // A standard goes with combustion alone, so any other type clears it. The blocker keeps the
    // standards handler from filtering the list a second time for one choice.
    if (index != kProcCombustion) {
      Filter().Process.Standard = {};
      QSignalBlocker quiet(cbStandards);
      cbStandards->setCurrentIndex(0);
    }
    // This comes before FilterChanged, since the new type may belong to another size class whose
    // range the filter must hold first.
    ShowSizeRange();
    FilterChanged();
  });
  connect(SizeRange, &TSizeRangeFields::RangeEdited, this, &TFormProcessList::SizeEdited);
  // One helper serves the three category combos, with the member pointer saying which filter field
  // to write. The inner handler captures combo and field by value because it outlives this
  // function.
  const auto category = [this](QComboBox* combo, TGUID TProcessFilter::*field) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field] {
      if (Showing()) return;
      Filter().Process.*field = ChosenInCombo(*combo);
      FilterChanged();
    });
  };
  category(cbInputCat, &TProcessFilter::InputCat);
  category(cbOutputCat, &TProcessFilter::OutputCat);
  category(cbTechnologyCat, &TProcessFilter::TechnologyCat);
  connect(cbLocation, &QComboBox::currentIndexChanged, this, [this](int row) {
    if (Showing()) return;
    const TQ6HierachicObject* node = TreeComboNode(*cbLocation, row);
    // Row 0 and a row without a node both store the null GUID, which ShowFilter turns back into
    // row 0.
    Filter().Process.Location = row > 0 && node != nullptr ? node->GetGUID() : TGUID{};
    FilterChanged();
  });
  connect(cbNace, &QComboBox::currentIndexChanged, this, [this](int row) {
    if (Showing()) return;
    // Row 0 stores -1, row 1 stores 0 and a later row the number of its code; a later row whose
    // node is no TQ6Nace stores 0 as well.
    const auto* node = dynamic_cast<const TQ6Nace*>(TreeComboNode(*cbNace, row));
    // Entry 1 narrows nothing either: the code 0 takes every process.
    Filter().Process.Nace = row <= 0 ? -1 : row == 1 || node == nullptr ? 0 : NaceCodeToInt(node->Code());
    cbNace->setToolTip(row <= 0 ? QString() : cbNace->currentText());
    FilterChanged();
  });
  connect(cbSnap, &QComboBox::currentIndexChanged, this, [this](int row) {
    if (Showing()) return;
    const auto* node = dynamic_cast<const TQ6Snap*>(TreeComboNode(*cbSnap, row));
    // Unlike NACE, row 1 has no special meaning here: it stores the id of its node, and a node of
    // another type counts as no choice.
    Filter().Process.Snap = row <= 0 || node == nullptr ? -1 : node->FullId();
    cbSnap->setToolTip(row <= 0 ? QString() : cbSnap->currentText());
    FilterChanged();
  });
  connect(cbStandards, &QComboBox::currentIndexChanged, this, [this] {
    if (Showing()) return;
    Filter().Process.Standard = ChosenInCombo(*cbStandards);
    // A standard judges combustion processes only: the choice narrows the type.
    if (!Filter().Process.Standard.IsNull()) {
      Filter().Process.Type = kProcCombustion;
      QSignalBlocker quiet(cbProcType);
      cbProcType->setCurrentIndex(kProcCombustion);
      // The type handler would have done this, but its signal is blocked, so the range has to
      // follow the new type by hand.
      ShowSizeRange();
    }
    FilterChanged();
  });
  connect(cbTecStatus, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Showing()) return;
    Filter().Process.TecStatus = std::max(index, 0);
    FilterChanged();
  });
  connect(cbTimeRef, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Showing()) return;
    Filter().Process.TimeRef = std::max(index, 0);
    FilterChanged();
  });
  connect(cbAllocation, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Showing()) return;
    // Row 0 becomes -1 for no choice, while row 3 stays 3; ShowFilter reverses this with its
    // maximum of the value and 0.
    Filter().Process.Allocation = index <= 0 ? -1 : index;
    FilterChanged();
  });
}

void TFormProcessList::ShowFilter() {
  TFormReviewedList::ShowFilter();
  // The blockers last to the end of the method. Without them, clearing and refilling a combo would
  // run its handler and overwrite the very filter fields that are read further down.
  QSignalBlocker a(cbProcType), b(cbInputCat), c(cbOutputCat), d(cbTechnologyCat), e(cbStandards),
      f(cbTecStatus), g(cbTimeRef), h(cbAllocation), i(cbLocation), j(cbNace), k(cbSnap);
  const TLirvoCollection* categories = ProjectCollection(TCollectionSlot::Categories);
  const auto product = [](const TLirvoRootObject& entry) { return IsCategoryOf(entry, TCategoryOC::OCProduct); };
  // The lists are refilled before anything is selected, because an entry can be found only once it
  // is in the combo.
  FillObjectCombo(*cbInputCat, categories, _("Alle"), product);
  FillObjectCombo(*cbOutputCat, categories, _("Alle"), product);
  FillObjectCombo(*cbTechnologyCat, categories, _("Alle"),
                  [](const TLirvoRootObject& entry) { return IsCategoryOf(entry, TCategoryOC::OCProcess); });
  FillObjectCombo(*cbStandards, ProjectCollection(TCollectionSlot::Standards), _("Keine"));
  const TProcessFilter& filter = Filter().Process;
  cbProcType->setCurrentIndex(filter.Type);
  SelectInCombo(*cbInputCat, filter.InputCat);
  SelectInCombo(*cbOutputCat, filter.OutputCat);
  SelectInCombo(*cbTechnologyCat, filter.TechnologyCat);
  SelectInCombo(*cbStandards, filter.Standard);
  cbLocation->setCurrentIndex(filter.Location.IsNull() ? 0 : FindTreeComboEntry(*cbLocation, [&](const TQ6HierachicObject& node) {
    return node.GetGUID() == filter.Location;
  }));
  // A negative code takes row 0 without a search; any other is looked up by the same number the
  // handler stored.
  cbNace->setCurrentIndex(filter.Nace < 0 ? 0 : FindTreeComboEntry(*cbNace, [&](const TQ6HierachicObject& node) {
    const auto* nace = dynamic_cast<const TQ6Nace*>(&node);
    return nace != nullptr && NaceCodeToInt(nace->Code()) == filter.Nace;
  }));
  cbSnap->setCurrentIndex(filter.Snap < 0 ? 0 : FindTreeComboEntry(*cbSnap, [&](const TQ6HierachicObject& node) {
    const auto* snap = dynamic_cast<const TQ6Snap*>(&node);
    return snap != nullptr && snap->FullId() == filter.Snap;
  }));
  // The handlers that set these tooltips are blocked here, so the tooltips are brought up to date
  // directly.
  cbNace->setToolTip(cbNace->currentIndex() > 0 ? cbNace->currentText() : QString());
  cbSnap->setToolTip(cbSnap->currentIndex() > 0 ? cbSnap->currentText() : QString());
  cbTecStatus->setCurrentIndex(filter.TecStatus);
  cbTimeRef->setCurrentIndex(filter.TimeRef);
  cbAllocation->setCurrentIndex(std::max(filter.Allocation, 0));
  ShowSizeRange();
}

// The size ranges live outside the filter and need a reset of their own; ShowSizeRange then copies
// the fresh range into the filter and the fields.
void TFormProcessList::ResetFilter() {
  TFormReviewedList::ResetFilter();
  ResetSizeRanges();
  ShowSizeRange();
}

// The range kept for the size class of the chosen type replaces whatever the filter held, so each
// class gets back its own limits.
void TFormProcessList::ShowSizeRange() {
  const int sizeClass = TypeFilterSizeClass();
  TProcessFilter& filter = Filter().Process;
  filter.SizeFrom = GetSizeFrom(sizeClass);
  filter.SizeTo = GetSizeTo(sizeClass);
  // The range is kept in base units and shown in the family's display unit.
  SizeRange->ShowRange(sizeClass, filter.SizeFrom, filter.SizeTo);
}

QImage TFormProcessList::GetHtmlImage(const QString& name) const {
  // A link text has its colon as the fourth character: "abc:1" is looked up as an object, while
  // "flag.png" goes to the base class. The length test keeps the index inside the name.
  if (name.size() > 3 && name[3] == QLatin1Char(':'))
    if (const TLirvoSimpleObject* object = GetObjectFromLinkText(name.toStdString())) {
      // A location answers with its flag in place of its own bitmap.
      if (const auto* location = dynamic_cast<const TQ6Location*>(object)) return LocationFlagImage(*location);
      const TBitmap* bitmap = object->GetBitmap(TBitmapSource::bmp_Self);
      // An object without a bitmap gives an empty picture and does not fall back to the base
      // class.
      return bitmap ? ImageOf(*bitmap) : QImage();
    }
  return TFormReviewedList::GetHtmlImage(name);
}

// The shown process is drawn again when something it links to has changed. A change of the process
// itself is left out here.
void TFormProcessList::LinkedObjectChanged(const TLirvoRootObject& object) {
  const TLirvoObject* process = ActObject();
  if (process != nullptr && process != &object && process->HasLinkTo(&object)) ShowActObject();
}

void TFormProcessList::UpDateUnit(const TEinheit& unit) {
  TFormReviewedList::UpDateUnit(unit);
  // The limits stay the same, but the unit they are displayed in may have changed.
  ShowSizeRange();
}

void TFormProcessList::SizeEdited(bool lower, double value) {
  // The fields have kept the value for the size class already.
  (lower ? Filter().Process.SizeFrom : Filter().Process.SizeTo) = value;
  FilterChanged();
}

void TFormProcessList::CalculateActProcess() {
  // Cleared first, so that the results of an earlier process don't remain when the active object
  // is no process.
  hvResults->clear();
  auto* process = dynamic_cast<TProzess*>(ActObject());
  if (process == nullptr) return;
  TQ6HtmlMemoryWriter writer;
  try {
    writer.WriteHTMLHeader(process->GetName());
    process->EnumResult(writer, THtmlStyle::hstHeader3, chkExp->isChecked(), chkEnergyInput->isChecked());
    writer.WriteHTMLFooter();
  } catch (const std::exception& error) {
    // Whatever was written before the exception is dropped, so the page shows the message and the
    // error text without half a report in front.
    writer.Clear();
    writer.WritelnText(Tr("Ignoriere schweren Ausnahmefehler"));
    writer.WritelnText(error.what());
  }
  hvResults->setHtml(QString::fromStdString(writer.GetText()));
}

// With no object the cast gives null as well, so the object is not touched and the picture gets an
// empty root.
void TFormProcessList::ActObjectShown(TLirvoObject* object) {
  FChainPage->SetRoot(dynamic_cast<TProzess*>(object) != nullptr ? object->GetGUID() : TGUID{});
}

void TFormProcessList::AddPopupItems(QMenu& menu) {
  // The handlers ask for the active object when they run and keep no pointer from the time the
  // menu was built; the enabled state reflects the moment of building.
  QAction* chain = menu.addAction(_("Prozesskettenbild"), this, [this] {
    if (auto* process = dynamic_cast<TProzess*>(ActObject())) ShowChainGraphic(process->GetGUID());
  });
  chain->setObjectName("ActChainGraphic");
  chain->setStatusTip(_("Prozesskette in eigenen Fenster anzeigen"));
  chain->setEnabled(dynamic_cast<TProzess*>(ActObject()) != nullptr);
  QAction* results = menu.addAction(_("Ergebnisse"), this, [this] { ShowProcessResults(); });
  results->setStatusTip(_("Berechne alle Ergebnisse für eine Einheit geliefertes Produkt"));
  results->setObjectName("ActProcessResults");
  results->setEnabled(dynamic_cast<TProzess*>(ActObject()) != nullptr);
  QAction* swapped =
      menu.addAction(_("Duplikat mit geänderter Gutschrift"), this, [this] { DuplicateWithSwappedCredit(); });
  swapped->setObjectName("ActSwappedDuplicate");
  swapped->setStatusTip(_("Duplikat mit geänderter Gutschrift erstellen"));
  const auto* conversion = dynamic_cast<const TUmwandlung*>(ActObject());
  // The swap needs a conversion with at least one credit; for other processes the command stays
  // visible but disabled.
  swapped->setEnabled(conversion != nullptr && conversion->CountCredit() > 0);
  QMenu* scenario = menu.addMenu(_("Erzeuge Szenario"));
  scenario->menuAction()->setObjectName("MenuCreateScenario");
  scenario->addAction(_("Vergleich der Prozesse"), this, [this] { CreateComparisonScenario(); })
      ->setObjectName("ActCompareProcesses");
  QAction* analysis = scenario->addAction(_("Prozesskettenanalyse"), this, [this] { CreateChainAnalysisScenario(); });
  analysis->setObjectName("ActChainAnalysis");
  analysis->setEnabled(dynamic_cast<TProzess*>(ActObject()) != nullptr);
}

TLirvoObject* TFormProcessList::CreateComparisonScenario() {
  // Asked before any work is done, though AddScenario looks the collection up again.
  TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (scenarios == nullptr) return nullptr;
  auto scenario = std::make_unique<TLirvoScenario>();
  scenario->InitValues();
  int rows = 0;
  int option = 0;
  std::string leftOut;
  ForEachVisibleObject([&](TLirvoObject& object) {
    auto* process = dynamic_cast<TProzess*>(&object);
    // The limit counts the processes looked at, not the options made. Of 25 shown, 3 of the first
    // 20 without a demand group leave 17 options, and the last 5 are neither compared nor named.
    if (process == nullptr || rows >= 20) return;
    ++rows;
    // A process no demand group takes would make an option that asks
    // nothing: it is named to the user instead, and the others are compared.
    if (!DemandGroupOf(*process)) {
      leftOut += (leftOut.empty() ? "" : ", ") + process->GetName();
      return;
    }
    // The number rises just for processes that pass the demand group test, so one that is left out
    // causes no gap in the numbering from 1.
    auto* added = dynamic_cast<TLirvoScenarioOption*>(scenario->InsertOption(++option));
    if (added == nullptr) return;
    added->AddDemand(process, 1.0 / process->ErzeugnisEinheit().w());
    added->SetDomName(process->DomName());
    added->SetEngName(process->EngName());
  });
  if (!leftOut.empty()) Q6().UI().ShowMessage(TrFormat("%s kann (hier) nicht eingefügt werden.", leftOut));
  // When no process could be taken, the new scenario is destroyed here and the project stays
  // unchanged.
  if (option == 0) return nullptr;
  // The time is read once so that both names carry the same one.
  const std::string when = ScenarioTimeText();
  scenario->SetDomName(Tr("Szenario") + " " + when);
  scenario->SetEngName("Scenario " + when);
  return AddScenario(std::move(scenario));
}

// The scenario belongs to this method on entry and to the collection after AddAsChange. Without a
// collection it is destroyed and nullptr is returned.
TLirvoObject* TFormProcessList::AddScenario(std::unique_ptr<TLirvoScenario> scenario) {
  TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  if (scenarios == nullptr) return nullptr;
  TLirvoObject& added = scenarios->AddAsChange(std::move(scenario));
  scenarios->SetActObject(&added);
  // A scenario window that is open is brought up to date; a closed one is not opened for it. The
  // list is filled first so that the new scenario has a row to be selected.
  if (auto* list = dynamic_cast<TFormList*>(WindowManager().Window(TWindowKind::Scenarios))) {
    list->FillList();
    list->SetActObject(&added);
  }
  return &added;
}

int TFormProcessList::DeleteAllShown() {
  TLirvoCollection* processes = Collection();
  if (processes == nullptr) return 0;
  // A list that shows every process is refused, so that the command can't empty the collection: 10
  // rows of 10 stop here, 9 of 10 go on. An empty collection gets the same message.
  if (Model().rowCount() >= processes->Count()) {
    Q6().UI().ShowMessage(Tr("Please filter list"));
    return 0;
  }
  // The objects are collected first because the deletions below change the collection that the
  // visible rows come from.
  std::vector<TLirvoObject*> shown;
  ForEachVisibleObject([&](TLirvoObject& object) { shown.push_back(&object); });
  const std::set<TLirvoObject*> shownSet(shown.begin(), shown.end());
  const TLirvoObject* user = nullptr;
  // The search looks for one object outside the shown set that still links to a shown process.
  // Links among the shown ones don't count, and the first user found ends all loops.
  for (TLirvoObject* process : shown) {
    for (int i = 0; i < processes->Count() && user == nullptr; ++i) {
      TLirvoObject* other = processes->Object(i);
      if (shownSet.count(other) == 0 && other->HasLinkTo(process)) user = other;
    }
    const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
    // Scenarios count as users too; a project without a scenario collection skips this part.
    for (int i = 0; scenarios != nullptr && i < scenarios->Count() && user == nullptr; ++i)
      if (scenarios->Object(i)->HasLinkTo(process)) user = scenarios->Object(i);
    if (user != nullptr) break;
  }
  // A single user stops the whole command before the question is asked, and nothing is deleted.
  if (user != nullptr) {
    Q6().UI().ShowMessage(TrFormat("Object '%s' uses one of the shown processes.", user->GetName()));
    return 0;
  }
  const TMsgResult answer = Q6().UI().Ask(Tr("Sollen alle angezeigten Prozesse gelöscht werden?"), TMsgButtons::YesNo);
  if (answer != TMsgResult::Yes) return 0;
  int deleted = 0;
  for (TLirvoObject* process : shown) {
    // Another user's or system data stays: the command acts for the user alone.
    if (!process->CanEdit()) continue;
    // DeleteObject hands the process over, and it is destroyed at the end of this pass. Its entry
    // in the shown list must not be used after that.
    const std::unique_ptr<TLirvoObject> gone = processes->DeleteObject(process);
    ++deleted;
  }
  FillList();
  // Skipped processes are not counted, so the result can be lower than the number that was shown.
  return deleted;
}

}  // namespace lirvo
