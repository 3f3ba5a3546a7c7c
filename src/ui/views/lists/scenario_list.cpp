/*
 * Shows the scenarios of the project as a filtered list with tab pages that open result tables,
 * charts and analyses. Choosing a row runs ScenarioChosen, which informs the program context and
 * then calls UpdatePageControls; a change of the page calls the latter as well. That method hands
 * the boxes of the page in front to two shared bindings and fills its option boxes from the
 * numbers stored in the scenario, and OptionChosen writes a choice back there. Buttons that open a
 * result bring the balance up to date first and stop when that fails.
 */
#include "ui/views/lists/scenario_list.h"

#include "core/context.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "project/balance.h"
#include "project/scenario.h"
#include "project/scenario_analyses.h"
#include "ui/framework/controls/selection_lists.h"
#include "ui/framework/controls/type_ahead.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"
#include "ui/views/results/chart_windows.h"
#include "ui/views/results/result_selection.h"

#include <QComboBox>
#include <QMenu>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace lirvo {
namespace {

// One button of the results page. Caption and Hint stay untranslated until the button is made;
// Kind is both the window it opens and the key by which ResultButton finds it.
struct TResultButton {
  const char* Caption;
  const char* Hint;
  TWindowKind Kind;
  const char* Name;
};

// The position decides the place in the grid and the index in FResultButtons. The number of
// entries has to agree with kResultButtons: too many do not compile, and too few would leave
// entries with null texts at the end.
constexpr std::array<TResultButton, TFormScenarioList::kResultButtons> kResultButtonTable{{
    {N_("Tabelle Luftschadstoffe"), N_("Tabelle mit Ergebnissen der Bilanz von Luftschadstoffen"),
     TWindowKind::AirResult, "BtnAir"},
    {N_("Tabelle Treibhausgase"), N_("Tabelle mit Ergebnissen der Bilanz der Treibhausgase"), TWindowKind::GHGResult,
     "BtnGHG"},
    {N_("Tabelle Fläche"), N_("Tabelle mit Ergebnissen der Flächenbilanz"), TWindowKind::AreaResult, "BtnArea"},
    {N_("Tabelle Kosten"), N_("Tabelle der Kosten"), TWindowKind::CostResult, "BtnCost"},
    {N_("Tabelle KEV/KEA/Rohstoffe"), N_("Tabelle Ressourceneinsatz/Kumulierter Energieaufwand"),
     TWindowKind::KEAResult, "BtnKEA"},
    {N_("Tabelle feste Reststoffe"), N_("Tabelle der nichtbehandelten/deponierten Reststoffe"),
     TWindowKind::ResidualsResult, "BtnResiduals"},
    {N_("Tabelle Brennstoffbilanz"), N_("Bilanz der eingesetzten Brennstoffe"), TWindowKind::FuelBalance,
     "BtnFuelBalance"},
    {N_("Tabelle Umsatz"), N_("Umsatz aller Prozesse"), TWindowKind::Turnover, "BtnTurnover"},
    {N_("Tabelle Abwasserbelastungen"), N_("Tabelle der flüssigen Reststoffe"), TWindowKind::SewageResult,
     "BtnSewage"},
    {N_("Beschäftigungseffekte"), N_("Tabelle Beschäftigungseffekte"), TWindowKind::EmploymentResult,
     "BtnEmployment"},
}};

QComboBox* NewDropDown(const char* name, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(false);
  // With this policy the width comes from the 16 characters set below and not from the longest
  // entry, so a long location name cannot push the page apart.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(16);
  return combo;
}

QPushButton* NewButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

/// A page whose content scrolls when the window is small.
QWidget* ScrollPage(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  // Lets the content grow to the width of the page; otherwise it would keep its own size inside
  // the scroll area.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area takes ownership of the content, which is why the pages create theirs without a
  // parent.
  scroll->setWidget(content);
  return scroll;
}

/// The four boxes of one result: kind, sub-kind, location, sector.
void AddResultRows(QFormLayout& form, QComboBox* art, QComboBox* what, QComboBox* location, QComboBox* nace) {
  form.addRow(_("Art des Ergebnisses"), art);
  form.addRow(_("Unterart"), what);
  form.addRow(_("Ortsbezug"), location);
  form.addRow(_("NACE"), nace);
}

/// Where one result's four boxes are kept, and the object names they get.
struct TResultBoxes {
  // The members are references to the window's own pointers, so AddResultBoxes stores the new
  // boxes directly in the window. Names follows the order of the four members.
  QComboBox*& Art;
  QComboBox*& What;
  QComboBox*& Location;
  QComboBox*& Nace;
  std::array<const char*, 4> Names;
};

/// Makes one result's four boxes under `parent` and adds their rows to `form`.
void AddResultBoxes(QFormLayout& form, QWidget* parent, const TResultBoxes& boxes) {
  // All four pointers have to be set before AddResultRows reads them, because up to here the
  // window's members do not yet point to a box.
  boxes.Art = NewDropDown(boxes.Names[0], parent);
  boxes.What = NewDropDown(boxes.Names[1], parent);
  boxes.Location = NewDropDown(boxes.Names[2], parent);
  boxes.Nace = NewDropDown(boxes.Names[3], parent);
  AddResultRows(form, boxes.Art, boxes.What, boxes.Location, boxes.Nace);
}

/// A titled group holding one result's four boxes, added below the page's earlier rows.
void AddResultGroup(QVBoxLayout& outer, QWidget* content, const QString& title, const TResultBoxes& boxes) {
  auto* box = new QGroupBox(title, content);
  auto* form = new QFormLayout(box);
  AddResultBoxes(*form, box, boxes);
  outer.addWidget(box);
}

/// The contribution and trade-off pages start with one option box above their two result groups.
QComboBox* AddOptionRow(QVBoxLayout& outer, QWidget* content, const char* name, const QString& label) {
  auto* top = new QFormLayout;
  QComboBox* option = NewDropDown(name, content);
  top->addRow(label, option);
  outer.addLayout(top);
  return option;
}

/// The road of an analysis's "Tabelle" button: the balance is brought up to
/// date, and only when that succeeded the analysis of the scenario it
/// computed opens in a report window. The report is written first, so that
/// an error of the evaluators leaves no empty window behind.
void RunAnalysis(TScenarioAnalysis kind) {
  if (!CalcBalance()) return;
  TScenario* scenario = GetActScenario();
  if (!scenario) return;
  TQ6HtmlMemoryWriter report;
  WriteAnalysis(kind, report, *scenario);
  // The callback only copies the finished text. It holds the report by reference, so it has to run
  // before this function returns.
  ShowReport(ToQString(AnalysisTitle(kind)), THtmlStyle::hstHeader2,
             [&](TQ6CustomHtmlWriter& writer) { writer.WriteMarkup(report.GetText()); });
}

}  // namespace

TFormScenarioList::TFormScenarioList(QWidget* parent)
    : TFormList(TCollectionSlot::Scenarios, TListFilterKind::Reviewed, parent) {
  setWindowTitle(_("Szenarien"));
  resize(1000, 480);
  // Two bindings serve all pages. The first takes the boxes of a page with one result and those of
  // "Beitrag 1", the second only those of "Beitrag 2" on the contribution and trade-off pages.
  FBindings = {new TResultComboBinding(1, this), new TResultComboBinding(2, this)};

  // The order of these calls has to match the kPage constants, which serve as tab indexes here and
  // in the switch of UpdatePageControls.
  PageControl->addTab(BuildResultsPage(), _("Ergebnisse"));
  PageControl->setTabToolTip(kPageResults, _("Anzeige von Tabellen"));
  PageControl->addTab(BuildGraphPage(), _("Grafik"));
  PageControl->setTabToolTip(kPageGraph, _("Anzeige von Ergebnisgrafiken"));
  PageControl->addTab(BuildComparisonPage(), _("Vergleich"));
  PageControl->addTab(BuildContributionPage(), _("Beiträge"));
  PageControl->addTab(BuildTradeOffPage(), _("Trade-Off"));

  // Possible only now, since LocationCombos returns the pointers that the Build methods above have
  // set.
  for (QComboBox* combo : LocationCombos()) combo->installEventFilter(this);
  // Connected after all pages are built, because UpdatePageControls reaches for boxes of several
  // pages at once, whichever is in front.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdatePageControls(); });
  // After the list's own handler, which makes the row's scenario active.
  connect(lbObjects->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ScenarioChosen(); });
  // A click on the row that is current already gives no currentChanged, so the click is connected
  // too. On another row both signals run ScenarioChosen.
  connect(lbObjects, &QListView::clicked, this, [this] { ScenarioChosen(); });
}

// Unites the rectangles of the push buttons on the page in front, in coordinates of this window.
// isVisibleTo asks whether a button would show with the window, so it also works while the window
// itself is hidden. A page without such buttons leaves the rectangle empty, and the base class
// answers.
QRect TFormScenarioList::OpenerControls() const {
  QRect buttons;
  if (const QWidget* page = PageControl->currentWidget())
    for (const QPushButton* button : page->findChildren<QPushButton*>())
      if (button->isVisibleTo(this))
        buttons |= QRect(button->mapTo(this, QPoint(0, 0)), button->size());
  return buttons.isEmpty() ? TFormList::OpenerControls() : buttons;
}

TFormScenarioList::~TFormScenarioList() {
  // The boxes outlive this part of the window and must not reach it any more.
  for (QComboBox* combo : LocationCombos()) combo->removeEventFilter(this);
  // The handlers use members of this class. A signal that the tabs or the list send later in the
  // destruction would otherwise reach members that are gone.
  disconnect(PageControl, nullptr, this, nullptr);
  disconnect(lbObjects, nullptr, this, nullptr);
  // The selection model sends its signals as an object of its own, so the line for the list does
  // not cover it.
  disconnect(lbObjects->selectionModel(), nullptr, this, nullptr);
}

QWidget* TFormScenarioList::BuildResultsPage() {
  auto* content = new QWidget;
  content->setToolTip(_("Ausgabe von Ergebnistabelle im Fenster"));
  auto* outer = new QVBoxLayout(content);
  auto* form = new QFormLayout;
  // This page has no boxes for kind and sub-kind; UpdatePageControls passes nullptr for these two
  // when it binds the page.
  cbTableLocation = NewDropDown("cbTableLocation", content);
  cbTableNace = NewDropDown("cbTableNace", content);
  form->addRow(_("Ortsbezug"), cbTableLocation);
  form->addRow(_("NACE"), cbTableNace);
  outer->addLayout(form);
  auto* grid = new QGridLayout;
  for (std::size_t i = 0; i < kResultButtonTable.size(); ++i) {
    const TResultButton& entry = kResultButtonTable[i];
    QPushButton* button = NewButton(_(entry.Caption), entry.Name, content);
    button->setToolTip(_(entry.Hint));
    const TWindowKind kind = entry.Kind;
    connect(button, &QPushButton::clicked, this, [this, kind] { ShowResult(kind); });
    FResultButtons[i] = button;
    // Two columns, filled row by row: entry 5 goes to row 5 / 2 = 2 and column 5 % 2 = 1.
    grid->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  outer->addLayout(grid);
  outer->addStretch(1);
  return ScrollPage(content, PageControl);
}

QWidget* TFormScenarioList::BuildGraphPage() {
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  auto* form = new QFormLayout;
  // The four members go in by reference, so this call is what sets them. Each name in the inner
  // braces belongs to the member at the same position.
  AddResultBoxes(*form, content,
                 {cbGrafik1, cbGrafik2, cbGrafikLocation, cbGrafikNace,
                  {"cbGrafik1", "cbGrafik2", "cbGrafikLocation", "cbGrafikNace"}});
  outer->addLayout(form);
  auto* titleBox = new QGroupBox(_("Titel"), content);
  auto* titleLayout = new QVBoxLayout(titleBox);
  edTitle = new QLineEdit(_("Ergebnisse der LIRVO Szenarienrechnung"), titleBox);
  edTitle->setObjectName("edTitle");
  edTitle->setToolTip(_("Grafiktitel"));
  titleLayout->addWidget(edTitle);
  outer->addWidget(titleBox);
  auto* buttons = new QHBoxLayout;
  QPushButton* chart = NewButton(_("Grafik"), "BtnGraph", content);
  QPushButton* options = NewButton(_("Optionen"), "BtnGraphOptions", content);
  options->setToolTip(_("Wähle Farben, mit denen die Grafik dargestellt wird"));
  connect(chart, &QPushButton::clicked, this, [this] {
    // The title is read at the click, after the balance, so the chart gets the text as it stands
    // then.
    if (CalcBalance()) ShowChart(edTitle->text());
  });
  connect(options, &QPushButton::clicked, this, [this] { EditGraphOptions(true, this); });
  buttons->addWidget(chart);
  buttons->addWidget(options);
  buttons->addStretch(1);
  outer->addLayout(buttons);
  outer->addStretch(1);
  return ScrollPage(content, PageControl);
}

QWidget* TFormScenarioList::BuildComparisonPage() {
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  auto* form = new QFormLayout;
  AddResultBoxes(*form, content,
                 {cbCp1, cbCp2, cbCompareLocation, cbCompareNace,
                  {"cbCp1", "cbCp2", "cbCompareLocation", "cbCompareNace"}});
  cbOption1 = NewDropDown("cbOption1", content);
  cbOption2 = NewDropDown("cbOption2", content);
  form->addRow(_("Option #1"), cbOption1);
  form->addRow(_("Option #2"), cbOption2);
  // The tag is the number under which the scenario keeps the choice: OptionChosen stores with it,
  // and UpdatePageControls reads the same number back when it fills the box.
  ConnectOptionCombo(*cbOption1, 1);
  ConnectOptionCombo(*cbOption2, 2);
  outer->addLayout(form);
  QPushButton* table = NewButton(_("Tabelle"), "BtnCompareTable", content);
  // Nothing of the page is handed over here: RunAnalysis gets only the kind and fetches the active
  // scenario itself.
  connect(table, &QPushButton::clicked, this, [] { RunAnalysis(TScenarioAnalysis::Comparison); });
  outer->addWidget(table, 0, Qt::AlignLeft);
  outer->addStretch(1);
  return ScrollPage(content, PageControl);
}

QWidget* TFormScenarioList::BuildContributionPage() {
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  cbOptionComp = AddOptionRow(*outer, content, "cbOptionComp", _("Option"));
  // Tag 1 is also that of cbOption1 and cbTO9, so the three boxes share one stored choice. A
  // change here shows on the other pages when UpdatePageControls fills them the next time.
  ConnectOptionCombo(*cbOptionComp, 1);
  AddResultGroup(*outer, content, _("Beitrag 1"),
                 {cbCt1, cbCt2, cbContributionLocation1, cbContributionNace1,
                  {"cbCt1", "cbCt2", "cbContributionLocation1", "cbContributionNace1"}});
  AddResultGroup(*outer, content, _("Beitrag 2"),
                 {cbCt5, cbCt6, cbContributionLocation2, cbContributionNace2,
                  {"cbCt5", "cbCt6", "cbContributionLocation2", "cbContributionNace2"}});
  QPushButton* table = NewButton(_("Tabelle"), "BtnContributionTable", content);
  connect(table, &QPushButton::clicked, this, [] { RunAnalysis(TScenarioAnalysis::Contribution); });
  outer->addWidget(table, 0, Qt::AlignLeft);
  outer->addStretch(1);
  return ScrollPage(content, PageControl);
}

QWidget* TFormScenarioList::BuildTradeOffPage() {
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  cbTO9 = AddOptionRow(*outer, content, "cbTO9", _("Referenzoption"));
  ConnectOptionCombo(*cbTO9, 1);
  AddResultGroup(*outer, content, _("Beitrag 1"),
                 {cbTO1, cbTO2, cbTradeOffLocation1, cbTradeOffNace1,
                  {"cbTO1", "cbTO2", "cbTradeOffLocation1", "cbTradeOffNace1"}});
  AddResultGroup(*outer, content, _("Beitrag 2"),
                 {cbTO5, cbTO6, cbTradeOffLocation2, cbTradeOffNace2,
                  {"cbTO5", "cbTO6", "cbTradeOffLocation2", "cbTradeOffNace2"}});
  auto* buttons = new QHBoxLayout;
  QPushButton* table = NewButton(_("Tabelle"), "BtnTradeOffTable", content);
  QPushButton* chart = NewButton(_("Grafik"), "BtnTradeOffGraph", content);
  connect(table, &QPushButton::clicked, this, [] { RunAnalysis(TScenarioAnalysis::TradeOff); });
  connect(chart, &QPushButton::clicked, this, [] {
    // The chart does not go through RunAnalysis and therefore checks the balance itself.
    if (CalcBalance()) ShowTradeOffGraph();
  });
  buttons->addWidget(table);
  buttons->addWidget(chart);
  buttons->addStretch(1);
  outer->addLayout(buttons);
  outer->addStretch(1);
  return ScrollPage(content, PageControl);
}

void TFormScenarioList::AddFilterControls(QFormLayout& form) {
  cbReference = new QComboBox;
  cbReference->setObjectName("cbReference");
  cbReference->setToolTip(_("Filtern nach Refernz/Projekt"));
  form.addRow(_("Referenz/Projekt:"), cbReference);
  // The choice runs the filter but alone does not keep it when the window closes.
  connect(cbReference, &QComboBox::currentIndexChanged, this, [this] {
    if (Showing()) return;
    // The filter has to hold the new reference before FilterChanged runs it.
    Filter().Reference = ChosenInCombo(*cbReference);
    FilterChanged(false);
  });
}

void TFormScenarioList::ShowFilter() {
  TFormList::ShowFilter();
  // Filling and selecting both change the current index, and each change would run the filter
  // again. The blocker lasts to the end of the method and so covers both.
  QSignalBlocker quiet(cbReference);
  FillObjectCombo(*cbReference, ProjectCollection(TCollectionSlot::References), _("Alle"));
  SelectInCombo(*cbReference, Filter().Reference);
}

// All location boxes of the pages, valid once the Build methods have run. The constructor installs
// the event filter on them and the destructor removes it by the same list, so a new location box
// has to be added here to react to typed letters.
std::vector<QComboBox*> TFormScenarioList::LocationCombos() const {
  return {cbTableLocation,         cbGrafikLocation,        cbCompareLocation,  cbContributionLocation1,
          cbContributionLocation2, cbTradeOffLocation1,     cbTradeOffLocation2};
}

bool TFormScenarioList::eventFilter(QObject* watched, QEvent* event) {
  // This test also makes the cast to QKeyEvent below valid; other events go straight to the base
  // class.
  if (event->type() != QEvent::KeyPress) return TFormList::eventFilter(watched, event);
  auto* combo = qobject_cast<QComboBox*>(watched);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  const std::vector<QComboBox*> combos = LocationCombos();
  // Only a single letter typed in a location box is handled here. Arrow keys have no text and
  // Enter or a digit is no letter, so they keep their usual effect. The size is tested before
  // at(0), which needs a character.
  if (combo == nullptr || std::find(combos.begin(), combos.end(), combo) == combos.end() || text.size() != 1 ||
      !text.at(0).isLetter())
    return TFormList::eventFilter(watched, event);
  // The entries are indented by their depth, which the box's own search would not look past.
  SelectComboItemByFirstLetter(*combo, text.at(0));
  // Stops the key here, so that the box's own search does not move the choice once more.
  return true;
}

void TFormScenarioList::ShowPage(int page) {
  if (page < 0 || page >= PageControl->count()) return;
  {
    // With the signal blocked, UpdatePageControls runs once through the direct call below. It also
    // runs when the page was in front already, where no signal would come.
    QSignalBlocker quiet(PageControl);
    PageControl->setCurrentIndex(page);
  }
  UpdatePageControls();
}

// No active object and one that is not a scenario both give nullptr.
TScenario* TFormScenarioList::ActScenario() const { return dynamic_cast<TScenario*>(ActObject()); }

bool TFormScenarioList::CanExportActObject() const { return ActScenario() != nullptr; }

bool TFormScenarioList::WriteActObjectWorkbook(TLirvoObject& object, const std::filesystem::path& file) {
  auto* scenario = dynamic_cast<TScenario*>(&object);
  if (scenario == nullptr) return false;
  // A scenario's workbook is written whole by its own writer, not into a
  // template copy; the object's export puts its comments beside it.
  return scenario->ExportToExcel(file, false, true, nullptr);
}

QPushButton* TFormScenarioList::ResultButton(TWindowKind kind) const {
  // Table and FResultButtons share their index, so the entry found gives the button. A kind
  // without a button gives nullptr.
  for (std::size_t i = 0; i < kResultButtonTable.size(); ++i)
    if (kResultButtonTable[i].Kind == kind) return FResultButtons[i];
  return nullptr;
}

void TFormScenarioList::ConnectOptionCombo(QComboBox& combo, int tag) {
  connect(&combo, &QComboBox::currentIndexChanged, this, [this, tag](int index) { OptionChosen(tag, index); });
}

void TFormScenarioList::OptionChosen(int tag, int index) {
  // Changes made while UpdatePageControls fills the boxes are not choices of the user and must not
  // be stored. An index of -1 means that the box has no current entry.
  if (FFillingOptions || index < 0) return;
  // Rows count from 0 and options from 1: the first row stores 1, the third 3, and nothing above
  // kMaxOptions is stored.
  if (TScenario* scenario = ActScenario()) scenario->SetVisOptionNo(tag, std::min(index + 1, kMaxOptions));
}

void TFormScenarioList::ScenarioChosen() {
  // Results computed for the scenario chosen before stay its own: its
  // result windows keep showing them.
  Q6().CurrentScenarioChanged();
  UpdatePageControls();
}

// Empties the four option boxes, then binds and fills those of the page in front; the others stay
// empty until their page comes forward. Without a scenario the result boxes are still bound, but
// the option boxes remain empty.
void TFormScenarioList::UpdatePageControls() {
  {
    // FFillingOptions is not set yet at this point, so the signals are blocked while the models
    // are exchanged. Each new model belongs to its box, which deletes it when it gets another one.
    const QSignalBlocker a(cbOption1), b(cbOption2), c(cbOptionComp), d(cbTO9);
    // The option lists bring their own models, which a plain clear cannot empty.
    for (QComboBox* combo : {cbOption1, cbOption2, cbOptionComp, cbTO9}) combo->setModel(new QStandardItemModel(combo));
  }
  TResultComboBinding& first = Binding(1);
  TResultComboBinding& second = Binding(2);
  TScenario* scenario = ActScenario();
  // From here to the end of the switch OptionChosen ignores the boxes, so showing a stored number
  // does not write it back. A return from inside the switch would leave the flag set and later
  // choices unheard.
  FFillingOptions = true;
  switch (PageControl->currentIndex()) {
    case kPageInfo:
      // The list's own information page has no result boxes, so neither binding may go on serving
      // those of the page shown before.
      first.Unbind();
      second.Unbind();
      break;
    case kPageResults:
      first.SetCombos(nullptr, nullptr, cbTableLocation, cbTableNace);
      second.Unbind();
      break;
    case kPageGraph:
      first.SetCombos(cbGrafik1, cbGrafik2, cbGrafikLocation, cbGrafikNace);
      second.Unbind();
      break;
    case kPageComparison:
      first.SetCombos(cbCp1, cbCp2, cbCompareLocation, cbCompareNace);
      second.Unbind();
      if (scenario) {
        // The third argument is the stored option number, which starts at 1; OptionChosen makes
        // the same number from the row by adding 1.
        FillOptionCombo(*cbOption1, *scenario, scenario->GetVisOptionNo(1));
        FillOptionCombo(*cbOption2, *scenario, scenario->GetVisOptionNo(2));
      }
      break;
    case kPageContribution:
      // Here and on the trade-off page both bindings are in use, one for each group of boxes.
      first.SetCombos(cbCt1, cbCt2, cbContributionLocation1, cbContributionNace1);
      second.SetCombos(cbCt5, cbCt6, cbContributionLocation2, cbContributionNace2);
      if (scenario) FillOptionCombo(*cbOptionComp, *scenario, scenario->GetVisOptionNo(1));
      break;
    case kPageTradeOff:
      first.SetCombos(cbTO1, cbTO2, cbTradeOffLocation1, cbTradeOffNace1);
      second.SetCombos(cbTO5, cbTO6, cbTradeOffLocation2, cbTradeOffNace2);
      if (scenario) FillOptionCombo(*cbTO9, *scenario, scenario->GetVisOptionNo(1));
      break;
    default:  // comment and filter pages leave the bindings as they are
      break;
  }
  FFillingOptions = false;
}

void TFormScenarioList::ShowResult(TWindowKind kind) {
  // Computing a balance for a window that cannot open yet would only cost time.
  if (!WindowManager().HasFactory(kind)) return ShowNotYetAvailable();
  // Without a balance the method ends before it touches the active window, so everything stays in
  // front as it was.
  if (!CalcBalance()) return;
  // The button's window is the active one (as the click on it made it), so
  // that the result window opens beside its buttons.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && frame->mdiArea())
    frame->mdiArea()->setActiveSubWindow(frame);
  WindowManager().Show(kind);
}

}  // namespace lirvo
