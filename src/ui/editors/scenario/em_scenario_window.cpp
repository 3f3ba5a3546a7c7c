#include "ui/editors/scenario/em_scenario_window.h"

#include "core/context.h"
#include "core/ui_services.h"
#include "core/lirvo_collection.h"
#include "core/restore_on_exit.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "refdata/energy_carriers.h"
#include "ui/editors/models/em_grid_models.h"
#include "ui/framework/event_tables.h"
#include "ui/framework/ui_text.h"
#include "ui/framework/window_manager.h"

#include <QCheckBox>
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
  connect(cbSameDemand, &QCheckBox::toggled, this, [this](bool on) {
    if (FUpdating) return;
    if (TEMScenario* scenario = EMScenario()) scenario->SetSameDemand(on);
    UpdateOptionTable();
    RedrawData();
  });

  nbEMData = new QTabWidget(TabSheetDaten);
  nbEMData->setObjectName("nbEMData");
  BuildTransportTable();
  BuildSupplyTable();
  BuildBalanceTable();
  static_cast<QVBoxLayout*>(TabSheetDaten->layout())->addWidget(nbEMData, 1);
  resize(1080, 560);
}

TFormScenarioEM::~TFormScenarioEM() {
  // The tables outlive this part of the window and must not call back into it.
  for (TQ6BasicTable* table : {tblTransport, tblSupply, tblBalance, tblOptions})
    disconnect(&table->Model(), nullptr, this, nullptr);
  disconnect(cbSameDemand, nullptr, this, nullptr);
}

void TFormScenarioEM::RefreshAfterEdits(TQ6BasicTable& table) {
  // An edit changes the option's balance, which every table shows a part of.
  connect(&table.Model(), &TGridModel::CellEdited, this, [this] {
    OptionsModel().Refresh();
    RedrawData();
  });
}

TEMBalanceModel& TFormScenarioEM::BalanceModel() const { return static_cast<TEMBalanceModel&>(tblBalance->Model()); }

TEMScenario* TFormScenarioEM::EMScenario() const { return dynamic_cast<TEMScenario*>(Object()); }

TEMScenarioOption* TFormScenarioEM::ActEMOption() const { return dynamic_cast<TEMScenarioOption*>(ActOption()); }


// ---- Options table --------------------------------------------------------------------------

void TFormScenarioEM::BuildOptionColumns() {
  if (Object() == nullptr) return;
  ChooseOptionsModel(std::make_unique<TEMOptionsModel>(*Object()));
  RefreshAfterEdits(*tblOptions);
}

// ---- Transport and distribution -------------------------------------------------------------

void TFormScenarioEM::BuildTransportTable() {
  tblTransport = new TQ6BasicTable(std::make_unique<TEMTransportModel>(*Object()), nbEMData);
  tblTransport->setObjectName("tblTransport");
  tblTransport->SetHeaderLines(3);
  RefreshAfterEdits(*tblTransport);
  tblTransport->AddPopupMenuItem(_("Neu"), _("Neues Transportsystem einfügen"), "MnuTransportNew",
                                 [] { ShowNotYetAvailable(); });
  tblTransport->AddPopupMenuItem(_("Löschen"), _("Aktuelles Element löschen"), "MnuTransportDelete",
                                 [this] { DeleteTransport(); });
  nbEMData->addTab(tblTransport, _("Transport und Verteilung"));
}

void TFormScenarioEM::DeleteTransport() {
  TEMScenarioOption* option = ActEMOption();
  const int row = tblTransport->ActiveCell().y();
  if (!option || row < 2 || row > option->AnzahlTD() + 1) return;
  option->DeleteTD(row - 1);
  UpdateOptionTable();
  RedrawData();
}

// ---- Generation and grids -------------------------------------------------------------------

void TFormScenarioEM::BuildSupplyTable() {
  auto* page = new QWidget(nbEMData);
  auto* layout = new QVBoxLayout(page);
  tblSupply = new TQ6BasicTable(std::make_unique<TEMSupplyModel>(*Object()), page);
  tblSupply->setObjectName("tblSupply");
  tblSupply->SetHeaderLines(3);
  RefreshAfterEdits(*tblSupply);
  // Choosing a process needs the process selection, which is not part of this window yet.
  tblSupply->AddPopupMenuItem(_("Neu"), _("Neues Kraftwerk/neuen Kessel einfügen"), "MnuSupplyNew",
                              [] { ShowNotYetAvailable(); });
  tblSupply->AddPopupMenuItem(_("Löschen"), _("Aktuelles Erzeugungssystem löschen"), "MnuSupplyDelete",
                              [this] { DeleteSupply(); });
  tblSupply->AddPopupMenuItem(_("Anpassen"), _("Anpassen der Laufzeit, um den Bedarf zu decken"), "MnuSupplyAdjust",
                              [this] { AdjustSupply(tblSupply->ActiveCell().y()); });
  layout->addWidget(tblSupply, 1);
  nbEMData->addTab(page, _("Erzeugung"));
}

void TFormScenarioEM::DeleteSupply() {
  TEMScenarioOption* option = ActEMOption();
  const int row = tblSupply->ActiveCell().y();
  if (!option || row < 1 || row > option->AnzahlPP()) return;
  option->DeletePP(row);
  UpdateOptionTable();
  RedrawData();
}

int TFormScenarioEM::AdjustSupply(int row) {
  const int result = [this, row] {
    TEMScenarioOption* option = ActEMOption();
    if (!option || row < 1 || row > option->AnzahlPP()) return 0;
    TUmwandlung* plant = option->GetPPObject(row);
    const TLirvoObject* product = plant ? plant->GetErzeugnis() : nullptr;
    const bool electric = dynamic_cast<const TImmateriellerET*>(product) != nullptr;
    if (!electric && dynamic_cast<const TNichtBrennstoff*>(product) == nullptr) return 0;
    const TDemandTyp dt = electric ? TDemandTyp::dtTJEl : TDemandTyp::dtTJTh;
    const double demand = option->GetDemand(dt);
    if (demand == 0) return 0;
    const double surplus = option->GetGeneration(dt) - demand - option->GetSumLoss(dt);
    if (std::abs(surplus / demand) < 1e-7) return 1;
    const TPPDefinition& link = *option->GetPPDefinition(row);
    if ((electric ? link.TJEl() : link.TJTh()) == 0) return 0;
    // MW running one hour give 0.0036 TJ.
    const double change = surplus / (link.No() * plant->GetLeistung()) / kTJPerMWh;
    const double hours = link.h();
    const double low = plant->BenutzungVon();
    const double high = plant->BenutzungBis();
    if (surplus > 0) {
      if (hours <= low) return 4;
      if (change >= hours - low) {
        option->SetPPHours(row, low);
        return 4;
      }
      option->SetPPHours(row, hours - change);
      return 2;
    }
    if (hours >= high) return 5;
    if (change <= hours - high) {
      option->SetPPHours(row, high);
      return 5;
    }
    option->SetPPHours(row, hours - change);
    return 3;
  }();
  if (result >= 2) {
    OptionsModel().Refresh();
    RedrawData();
  }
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
  QWidget* page = tblSupply->parentWidget();
  tblBalance = new TQ6BasicTable(std::make_unique<TEMBalanceModel>(*Object()), page);
  tblBalance->setObjectName("tblBalance");
  tblBalance->SetHeaderLines(3);
  tblBalance->setMaximumHeight(150);
  RefreshAfterEdits(*tblBalance);
  page->layout()->addWidget(tblBalance);
}

QStringList TFormScenarioEM::GridChoices(bool electric) const { return BalanceModel().GridChoices(electric); }

void TFormScenarioEM::ChooseGrid(bool electric, int index) {
  BalanceModel().ChooseGrid(electric, index);
  OptionsModel().Refresh();
  RedrawData();
}

// ---- Set-up and the current option ------------------------------------------------------------

void TFormScenarioEM::SetupData() {
  BalanceModel().BuildChoices();
  TFormScenarioBasic::SetupData();
  BuildOptionColumns();
  const TRestoreOnExit updating(FUpdating, true);
  const TEMScenario* scenario = EMScenario();
  cbSameDemand->setChecked(scenario && scenario->SameDemand());
}

void TFormScenarioEM::SetSimpleData() {
  TFormScenarioBasic::SetSimpleData();
  SetActOpt(1);
  nbEMData->setCurrentIndex(0);
}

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
  KeepActOptInRange(object);
}

void TFormScenarioEM::RedrawData() {
  for (TQ6BasicTable* table : {tblTransport, tblSupply, tblBalance}) {
    auto& model = static_cast<TEMGridModel&>(table->Model());
    model.SetShowEnglish(ShowEnglish());
    model.SetActOpt(ActOpt());
  }
}

}  // namespace lirvo
