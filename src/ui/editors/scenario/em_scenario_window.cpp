/*
 * Extends the basic scenario window for energy-system scenarios with a same-demand check box over
 * the options table and a notebook of transport, generation and balance tables on the data page.
 * Menu commands call the current option and then UpdateOptionTable(), while typed cells arrive
 * through the models' CellEdited signal and are handled by RefreshAfterEdits(). Both routes end in
 * RedrawData(), which hands the language and the current option number to the three data tables.
 * Row numbers mean different things in each table: transport row r is link r-1, generation row r
 * is plant r. The balance table sits on the page built for the generation table, so that page has
 * to be built first.
 */
#include "ui/editors/scenario/em_scenario_window.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "core/lirvo_collection.h"
#include "core/restore_on_exit.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "refdata/energy_carriers.h"
#include "ui/editors/models/em_grid_models.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"

#include <QCheckBox>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace lirvo {

TFormScenarioEM::TFormScenarioEM(TLirvoRootObject& object, QWidget* parent) : TFormScenarioBasic(object, parent) {
  cbSameDemand = new QCheckBox(_("Gleicher Bedarf"), PanelOptions);
  cbSameDemand->setObjectName("cbSameDemand");
  cbSameDemand->setToolTip(_("Gleicher Bedarf für alle Optionen"));
  PanelOptions->layout()->addWidget(cbSameDemand);
  // toggled() also fires when code sets the box, so the FUpdating check keeps SetupData() from
  // writing the value it has just read back into the scenario.
  connect(cbSameDemand, &QCheckBox::toggled, this, [this](bool on) {
    if (FUpdating) return;
    if (TEMScenario* scenario = EMScenario()) scenario->SetSameDemand(on);
    UpdateOptionTable();
    RedrawData();
  });

  nbEMData = new QTabWidget(TabSheetDaten);
  nbEMData->setObjectName("nbEMData");
  // The order matters: the tables take nbEMData as parent, and BuildBalanceTable() looks up its
  // page through tblSupply.
  BuildTransportTable();
  BuildSupplyTable();
  BuildBalanceTable();
  // The base constructor has already given this page a QVBoxLayout with the option selector in it;
  // the cast is needed for the stretch argument and relies on that layout type.
  static_cast<QVBoxLayout*>(TabSheetDaten->layout())->addWidget(nbEMData, 1);
  resize(1080, 560);
}

// tblOptions is in the list because BuildOptionColumns() subscribes this window to its model as
// well.
TFormScenarioEM::~TFormScenarioEM() {
  // The tables outlive this part of the window and must not call back into it.
  for (TQ6BasicTable* table : {tblTransport, tblSupply, tblBalance, tblOptions})
    disconnect(&table->Model(), nullptr, this, nullptr);
  disconnect(cbSameDemand, nullptr, this, nullptr);
}

// The subscription belongs to the model, not to the table, so it must be made again whenever the
// table gets another model. Only the contents are refreshed; the selected option row and the menu
// states stay as they are, unlike in UpdateOptionTable().
void TFormScenarioEM::RefreshAfterEdits(TQ6BasicTable& table) {
  // An edit changes the option's balance, which every table shows a part of.
  connect(&table.Model(), &TGridModel::CellEdited, this, [this] {
    OptionsModel().Refresh();
    RedrawData();
  });
}

// The unchecked cast relies on BuildBalanceTable() having given tblBalance a TEMBalanceModel.
TEMBalanceModel& TFormScenarioEM::BalanceModel() const { return static_cast<TEMBalanceModel&>(tblBalance->Model()); }

TEMScenario* TFormScenarioEM::EMScenario() const { return dynamic_cast<TEMScenario*>(Object()); }

TEMScenarioOption* TFormScenarioEM::ActEMOption() const { return dynamic_cast<TEMScenarioOption*>(ActOption()); }


// ---- Options table --------------------------------------------------------------------------

void TFormScenarioEM::BuildOptionColumns() {
  if (Object() == nullptr) return;
  // Swaps the basic columns for those of this scenario kind. RefreshAfterEdits() has to come
  // second, or typed values would be reported by a model nobody listens to.
  ChooseOptionsModel(std::make_unique<TEMOptionsModel>(*Object()));
  RefreshAfterEdits(*tblOptions);
}

// ---- Transport and distribution -------------------------------------------------------------

void TFormScenarioEM::BuildTransportTable() {
  tblTransport = new TQ6BasicTable(std::make_unique<TEMTransportModel>(*Object()), nbEMData);
  tblTransport->setObjectName("tblTransport");
  tblTransport->SetHeaderLines(3);
  RefreshAfterEdits(*tblTransport);
  QAction* add = tblTransport->AddPopupMenuItem(_("Neu"), _("Neues Transportsystem einfügen"), "MnuTransportNew",
                                                [this] { NewTransport(); });
  QAction* edit = tblTransport->AddPopupMenuItem(_("Bearbeiten"), _("Änderen des aktuellen Eintrags"),
                                                 "MnuTransportEdit", [this] { EditTransport(); });
  QAction* remove = tblTransport->AddPopupMenuItem(_("Löschen"), _("Aktuelles Element löschen"), "MnuTransportDelete",
                                                   [this] { DeleteTransport(); });
  AddTableCommands(*tblTransport, "MnuTransport");
  // The commands are enabled each time the menu opens, because the active row, the option and its
  // number of links may have changed since.
  connect(tblTransport->PopupMenu(), &QMenu::aboutToShow, this, [this, add, edit, remove] {
    const TEMScenarioOption* option = ActEMOption();
    const int links = option ? option->AnzahlTD() : 0;
    const int row = tblTransport->ActiveCell().y();
    // Row 1 is "Bedarf", so the links fill rows 2 to links + 1: with three links, rows 2, 3 and 4
    // can be edited or deleted.
    const bool onLink = row >= 2 && row <= links + 1;
    add->setEnabled(option != nullptr && links < nTD);
    edit->setEnabled(onLink);
    remove->setEnabled(onLink);
  });
  nbEMData->addTab(tblTransport, _("Transport und Verteilung"));
}

// Adds the commands shared by the transport and generation tables. The prefix keeps their names
// apart, for example "MnuTransportCopy" and "MnuSupplyCopy". The lambdas hold `table` by
// reference, so it must live as long as its menu.
void TFormScenarioEM::AddTableCommands(TQ6BasicTable& table, const char* prefix) {
  table.PopupMenu()->addSeparator();
  const QString name = QString::fromLatin1(prefix);
  table.AddPopupMenuItem(_("Tabelle kopieren"), _("Tabelle in Zwischenablage kopieren"), name + "Copy",
                         [&table] { table.CopyToClipboard(); });
  table.AddPopupMenuItem(_("Tabelle exportieren"), _("Tabelle in Excel exportieren"), name + "Export",
                         [&table] { table.ExportToExcel(); });
  // Both tables are computed from the option's links; a workbook cannot set them.
  QAction* import = table.AddPopupMenuItem(_("Tabelle importieren"), _("Tabelle aus Excel importieren"),
                                           name + "Import", [] {});
  import->setEnabled(false);
  import->setVisible(false);
}

// Does nothing at the limit of nTD links or when no process comes back from the choice. With
// active row 3, which shows link 2, the new link goes to position 3; rows 0 and 1 both give
// position 1.
void TFormScenarioEM::NewTransport() {
  TEMScenarioOption* option = ActEMOption();
  if (!option || option->AnzahlTD() >= nTD) return;
  auto* process = dynamic_cast<TProzess*>(AskProcess(Q6().UI(), TSupplierKind::EnergyTransport));
  if (process == nullptr) return;
  // Row r shows link r-1: the new link follows it, and row "Bedarf" puts it first.
  option->InsertTD(std::max(1, tblTransport->ActiveCell().y()), process);
  UpdateOptionTable();
}

void TFormScenarioEM::EditTransport() {
  TEMScenarioOption* option = ActEMOption();
  // Link numbers are one less than rows. The tables are refreshed only when EditTD() answers true.
  if (option && option->EditTD(tblTransport->ActiveCell().y() - 1)) UpdateOptionTable();
}

void TFormScenarioEM::DeleteTransport() {
  TEMScenarioOption* option = ActEMOption();
  const int row = tblTransport->ActiveCell().y();
  // Repeats the range test of the menu, since this method is public and can be called without the
  // menu having been opened. With two links only rows 2 and 3 pass.
  if (!option || row < 2 || row > option->AnzahlTD() + 1) return;
  option->DeleteTD(row - 1);
  UpdateOptionTable();
  RedrawData();
}

// ---- Generation and grids -------------------------------------------------------------------

void TFormScenarioEM::BuildSupplyTable() {
  // The page holds two tables, one above the other: this one, and the balance that
  // BuildBalanceTable() adds to the same layout.
  auto* page = new QWidget(nbEMData);
  auto* layout = new QVBoxLayout(page);
  tblSupply = new TQ6BasicTable(std::make_unique<TEMSupplyModel>(*Object()), page);
  tblSupply->setObjectName("tblSupply");
  tblSupply->SetHeaderLines(3);
  RefreshAfterEdits(*tblSupply);
  QAction* add = tblSupply->AddPopupMenuItem(_("Neu"), _("Neues Kraftwerk/neuen Kessel einfügen"), "MnuSupplyNew",
                                             [this] { NewSupply(); });
  QAction* edit = tblSupply->AddPopupMenuItem(_("Bearbeiten"), _("Änderen des aktuellen Eintrags"), "MnuSupplyEdit",
                                              [this] { EditSupply(); });
  QAction* remove = tblSupply->AddPopupMenuItem(_("Löschen"), _("Aktuelles Erzeugungssystem löschen"),
                                                "MnuSupplyDelete", [this] { DeleteSupply(); });
  QAction* adjust =
      tblSupply->AddPopupMenuItem(_("Anpassen"), _("Anpassen der Laufzeit, um den Bedarf zu decken"), "MnuSupplyAdjust",
                                  [this] { AdjustSupply(tblSupply->ActiveCell().y()); });
  AddTableCommands(*tblSupply, "MnuSupply");
  connect(tblSupply->PopupMenu(), &QMenu::aboutToShow, this, [this, add, edit, remove, adjust] {
    const TEMScenarioOption* option = ActEMOption();
    const int plants = option ? option->AnzahlPP() : 0;
    const int row = tblSupply->ActiveCell().y();
    // There is no leading demand row here, so plant numbers equal rows; the sum row lies beyond
    // `plants` and offers no plant commands.
    const bool onPlant = row >= 1 && row <= plants;
    add->setEnabled(option != nullptr && plants < nPP);
    for (QAction* action : {edit, remove, adjust}) action->setEnabled(onPlant);
  });
  layout->addWidget(tblSupply, 1);
  nbEMData->addTab(page, _("Erzeugung"));
}

void TFormScenarioEM::DeleteSupply() {
  TEMScenarioOption* option = ActEMOption();
  const int row = tblSupply->ActiveCell().y();
  // The row is the plant number itself, without the shift used for transport links.
  if (!option || row < 1 || row > option->AnzahlPP()) return;
  option->DeletePP(row);
  UpdateOptionTable();
  RedrawData();
}

// Tells two failures apart: no choice ends silently, while a chosen object that is not a
// TUmwandlung is refused with a message naming it. With active row 2 the new plant becomes number
// 2 and the former one follows it.
void TFormScenarioEM::NewSupply() {
  TEMScenarioOption* option = ActEMOption();
  if (!option || option->AnzahlPP() >= nPP) return;
  TLirvoObject* chosen = AskProcess(Q6().UI(), TSupplierKind::Energy);
  if (chosen == nullptr) return;
  auto* plant = dynamic_cast<TUmwandlung*>(chosen);
  if (plant == nullptr) {
    // Only a conversion runs as a plant with units and hours.
    Q6().UI().ShowMessage(TrFormat("%s kann (hier) nicht eingefügt werden.", chosen->GetName()));
    return;
  }
  // Before the plant of the active row; from the sum row it is appended.
  option->InsertPP(std::max(1, tblSupply->ActiveCell().y()), plant);
  UpdateOptionTable();
}

void TFormScenarioEM::EditSupply() {
  TEMScenarioOption* option = ActEMOption();
  if (option && option->EditPP(tblSupply->ActiveCell().y())) UpdateOptionTable();
}

int TFormScenarioEM::AdjustSupply(int row) {
  TEMScenarioOption* option = ActEMOption();
  const int result = option ? option->AdjustHours(row) : 0;
  // Codes 0 and 1 leave the hours untouched, so only codes from 2 upwards need the tables
  // refreshed.
  if (result >= 2) {
    OptionsModel().Refresh();
    RedrawData();
  }
  // Must stay in the order of result codes 2 to 5, because the text is looked up at result - 2:
  // code 2 gives the first entry (hours lowered), code 5 the last (upper limit). N_ only marks the
  // texts; _() translates them on use.
  static constexpr std::array<const char*, 4> kChanges{
      N_("die Nutzungsstunden wurden verringert"), N_("die Nutzungsstunden wurden erhöht"),
      N_("die Nutzungsstunden erreichen den unteren Grenzwert"),
      N_("die Nutzungsstunden erreichen den oberen Grenzwert")};
  QString text;
  if (result == 0)
    text = _("Keine Anpassung durchgeführt");
  else if (result == 1)
    text = _("Anpassung war bereits erfolgt");
  else
    text = _("Anpassung erfolgt,") + "\n" + _(kChanges[static_cast<std::size_t>(result - 2)]);
  Q6().UI().ShowMessage(text.toStdString());
  return result;
}

void TFormScenarioEM::BuildBalanceTable() {
  // Finds the shared page through the generation table, which was created with that page as its
  // parent.
  QWidget* page = tblSupply->parentWidget();
  tblBalance = new TQ6BasicTable(std::make_unique<TEMBalanceModel>(*Object()), page);
  tblBalance->setObjectName("tblBalance");
  tblBalance->SetHeaderLines(3);
  // The height limit leaves the remaining room of the page to the generation table, which was
  // added with stretch 1.
  tblBalance->setMaximumHeight(150);
  RefreshAfterEdits(*tblBalance);
  page->layout()->addWidget(tblBalance);
}

QStringList TFormScenarioEM::GridChoices(bool electric) const { return BalanceModel().GridChoices(electric); }

// Follows the choice with the same two refreshes as a typed cell, as a grid bears on the coverage
// shown in the options table too.
void TFormScenarioEM::ChooseGrid(bool electric, int index) {
  BalanceModel().ChooseGrid(electric, index);
  OptionsModel().Refresh();
  RedrawData();
}

// ---- Set-up and the current option ------------------------------------------------------------

void TFormScenarioEM::SetupData() {
  // Comes before the base set-up, which calls SetActOpt(1) and through it redraws the balance
  // table; the grid choices should exist by then.
  BalanceModel().BuildChoices();
  TFormScenarioBasic::SetupData();
  BuildOptionColumns();
  // FUpdating has to be true while the box is set, otherwise its toggled handler would call
  // SetSameDemand() and redraw during set-up.
  const TRestoreOnExit updating(FUpdating, true);
  const TEMScenario* scenario = EMScenario();
  cbSameDemand->setChecked(scenario && scenario->SameDemand());
}

void TFormScenarioEM::SetSimpleData() {
  TFormScenarioBasic::SetSimpleData();
  SetActOpt(1);
  // Page 0 is the transport table, the first tab added in the constructor.
  nbEMData->setCurrentIndex(0);
}

// The base stores the number and updates label and arrows only; the row selection and the data
// tables follow through UpdateOptionTable(). This does not loop, because SelectOptionRow() blocks
// the selection signal.
void TFormScenarioEM::SetActOpt(int n) {
  TFormScenarioBasic::SetActOpt(n);
  UpdateOptionTable();
}

void TFormScenarioEM::UpdateOptionTable() {
  TFormScenarioBasic::UpdateOptionTable();
  RedrawData();
}

void TFormScenarioEM::UpdateObj(const TLirvoRootObject& object) {
  TFormScenarioBasic::UpdateObj(object);
  // Ends in the virtual SetActOpt() when the object concerns this scenario, and so redraws all
  // tables even if the option number stays the same.
  KeepActOptInRange(object);
}

void TFormScenarioEM::RedrawData() {
  // tblOptions is left out: its model is no TEMGridModel and lists all options rather than the
  // current one. After an edit the same option number is passed again, so the call serves as a
  // refresh as well.
  for (TQ6BasicTable* table : {tblTransport, tblSupply, tblBalance}) {
    auto& model = static_cast<TEMGridModel&>(table->Model());
    model.SetShowEnglish(ShowEnglish());
    model.SetActOpt(ActOpt());
  }
}

}  // namespace lirvo
