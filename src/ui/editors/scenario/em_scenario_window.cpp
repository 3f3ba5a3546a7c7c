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
namespace {

/// The demand kinds of columns 2..5 of the options table and 3..6 of the
/// transport and generation tables.
constexpr std::array<TDemandTyp, kDemandTypCount> kKinds = kAllDemandTyps;

bool IsPower(TDemandTyp dt) { return dt == TDemandTyp::dtMWEl || dt == TDemandTyp::dtMWTh; }
bool IsElectric(TDemandTyp dt) { return dt == TDemandTyp::dtMWEl || dt == TDemandTyp::dtTJEl; }
/// Display units per base unit of a kind.
double Factor(TDemandTyp dt) { return IsPower(dt) ? UnitPower().w() : UnitEnergy().w(); }
QString UnitName(TDemandTyp dt) { return ToQString(IsPower(dt) ? UnitPower().Name() : UnitEnergy().Name()); }

/// "elektrische Leistung [MW]" and the like.
QString KindHeading(TDemandTyp dt) {
  static constexpr std::array<const char*, kDemandTypCount> kNames{
      N_("elektrische Leistung"), N_("elektrische Arbeit"), N_("thermische Leistung"), N_("thermische Arbeit")};
  return _(kNames[static_cast<std::size_t>(dt)]) + " [" + UnitName(dt) + "]";
}

/// The kind of column `col` counted from `first`; nullopt outside.
std::optional<TDemandTyp> KindOfCol(int col, int first) {
  if (col < first || col >= first + kDemandTypCount) return std::nullopt;
  return kKinds[static_cast<std::size_t>(col - first)];
}

/// "Verlustleistung [el.] [MW]" and the like; `what` "Verlustleistung", "Verlustarbeit" or "Restbedarf".
QString LossHeading(const char* what, TDemandTyp dt) {
  return _(what) + " [" + (IsElectric(dt) ? QStringLiteral("el.") : QStringLiteral("th.")) + "] [" + UnitName(dt) +
         "]";
}

/// Whether `process` may be a grid of the kind: no co-products and an output of that kind.
bool FitsGrid(const TProzess& process, bool electric) {
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process); real && real->CountCredit() > 0) return false;
  const TLirvoObject* product = process.GetErzeugnis();
  if (electric) return dynamic_cast<const TImmateriellerET*>(product) != nullptr;
  return dynamic_cast<const TNichtBrennstoff*>(product) != nullptr;
}

}  // namespace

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
  for (TQ6Table* table : {tblTransport, tblSupply, tblBalance, tblOptions}) table->DetachHandlers();
  disconnect(cbSameDemand, nullptr, this, nullptr);
}

TEMScenario* TFormScenarioEM::EMScenario() const { return dynamic_cast<TEMScenario*>(Object()); }

TEMScenarioOption* TFormScenarioEM::ActEMOption() const { return dynamic_cast<TEMScenarioOption*>(ActOption()); }

bool TFormScenarioEM::DemandEditable(int row) const {
  const TEMScenario* scenario = EMScenario();
  return scenario && (!scenario->SameDemand() || row == 1);
}

// ---- Options table --------------------------------------------------------------------------

void TFormScenarioEM::BuildOptionColumns() {
  tblOptions->SetColCount(7);
  tblOptions->OnGetColName = [](int col) -> QString {
    if (col == 0) return QStringLiteral("#");
    if (col == 1) return _("Optionen");
    if (const auto dt = KindOfCol(col, 2)) return KindHeading(*dt);
    return QStringLiteral("OK");
  };
  tblOptions->OnGetColType = [](int col) {
    if (col <= 1) return TColType::ct_String;
    return col == 6 ? TColType::ct_CheckBox : TColType::ct_Double;
  };
  tblOptions->OnGetCanEdit = [this](int col, int row) {
    const TEMScenario* scenario = EMScenario();
    if (!scenario || row < 1 || row > scenario->CountOptions()) return TCanEdit::ce_ReadOnly;
    return KindOfCol(col, 2) && DemandEditable(row) ? TCanEdit::ce_ReadWrite : TCanEdit::ce_ReadOnly;
  };
  tblOptions->OnGetCellData = [this](int col, int row, TQ6CellInfo& cell) {
    const TEMScenario* scenario = EMScenario();
    TEMScenarioOption* option = scenario && row >= 1 && row <= scenario->CountOptions() ? scenario->EMOption(row)
                                                                                         : nullptr;
    if (!option) return;
    if (col == 1) cell.ciName = ToQString(ShowEnglish() ? option->EngName() : option->DomName());
    if (const auto dt = KindOfCol(col, 2)) cell.ciFloat = option->GetDemand(*dt) * Factor(*dt);
    if (col == 6) cell.ciChecked = option->OKAll();
  };
  tblOptions->OnSetCellData = [this](int col, int row, const TQ6CellInfo& cell) {
    TEMScenario* scenario = EMScenario();
    const auto dt = KindOfCol(col, 2);
    if (!scenario || !dt || row < 1 || row > scenario->CountOptions()) return;
    if (TEMScenarioOption* option = scenario->EMOption(row)) option->SetDemand(*dt, cell.ciFloat / Factor(*dt));
    if (row == 1) scenario->CheckDemand();
    tblOptions->Redraw();
    RedrawData();
  };
  tblOptions->Model().Reset();
}

// ---- Transport and distribution -------------------------------------------------------------

void TFormScenarioEM::BuildTransportTable() {
  tblTransport = new TQ6Table(nbEMData);
  tblTransport->setObjectName("tblTransport");
  tblTransport->SetHeaderLines(3);
  tblTransport->OnGetColWidth = [](int col, int& width) { width = col == 0 ? 200 : 90; };
  tblTransport->OnGetColName = [](int col) -> QString {
    switch (col) {
      case 0: return _("Transport und Verteilung");
      case 1: return _("Länge [%s]").replace("%s", ToQString(UnitLength().Name()));
      case 2: return _("Anteil [%]");
      default: break;
    }
    const TDemandTyp dt = *KindOfCol(col, 3);
    return LossHeading(IsPower(dt) ? "Verlustleistung" : "Verlustarbeit", dt);
  };
  tblTransport->OnGetColType = [](int col) {
    if (col == 0) return TColType::ct_String;
    return col <= 2 ? TColType::ct_Fix : TColType::ct_Double;
  };
  tblTransport->OnGetCanEdit = [this](int col, int row) {
    const TEMScenarioOption* option = ActEMOption();
    if (!option) return TCanEdit::ce_ReadOnly;
    const int n = option->AnzahlTD();
    const bool demandRow = row == 1 || row == n + 2;
    if (col == 1 || col == 2) return demandRow ? TCanEdit::ce_Hidden : TCanEdit::ce_ReadWrite;
    if (row == 1 && col >= 3 && DemandEditable(ActOpt())) return TCanEdit::ce_ReadWrite;
    return TCanEdit::ce_ReadOnly;
  };
  tblTransport->OnGetRowName = [this](int row) -> QString {
    const TEMScenarioOption* option = ActEMOption();
    if (!option) return {};
    if (row == 1) return _("Bedarf");
    if (row == option->AnzahlTD() + 2) return _("Bedarf inkl. Verluste");
    return ToQString(option->GetTDName(row - 1));
  };
  tblTransport->OnGetCellData = [this](int col, int row, TQ6CellInfo& cell) {
    const TEMScenarioOption* option = ActEMOption();
    if (!option || col == 0) return;
    const int n = option->AnzahlTD();
    if (row >= 2 && row <= n + 1) {
      if (col == 1) cell.ciFloat = option->GetTDLength(row - 1) * UnitLength().w();
      if (col == 2) cell.ciFloat = option->GetTDShare(row - 1) * 100;
    }
    const auto dt = KindOfCol(col, 3);
    if (!dt) return;
    double value = 0;
    if (row == 1) value = option->GetDemand(*dt);
    else if (row == n + 2) value = option->GetFullDemand(*dt);
    else value = option->TDLoss(row - 1, *dt);
    cell.ciFloat = value * Factor(*dt);
  };
  tblTransport->OnSetCellData = [this](int col, int row, const TQ6CellInfo& cell) {
    TEMScenarioOption* option = ActEMOption();
    TEMScenario* scenario = EMScenario();
    if (!option || !scenario) return;
    const int n = option->AnzahlTD();
    if (row == 1) {
      if (const auto dt = KindOfCol(col, 3)) option->SetDemand(*dt, cell.ciFloat / Factor(*dt));
      scenario->CheckDemand();
    } else if (row >= 2 && row <= n + 1) {
      if (col == 1) option->SetTDLength(row - 1, cell.ciFloat / UnitLength().w());
      if (col == 2) option->SetTDShare(row - 1, cell.ciFloat / 100);
    }
    tblOptions->Redraw();
    RedrawData();
  };
  tblTransport->AddPopupMenuItem(_("Neu"), _("Neues Transportsystem einfügen"), "MnuTransportNew",
                                 [] { ShowNotYetAvailable(); });
  tblTransport->AddPopupMenuItem(_("Löschen"), _("Aktuelles Element löschen"), "MnuTransportDelete",
                                 [this] { DeleteTransport(); });
  tblTransport->SetColCount(7);  // after the width callback: the widths are applied here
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
  tblSupply = new TQ6Table(page);
  tblSupply->setObjectName("tblSupply");
  tblSupply->SetHeaderLines(3);
  tblSupply->OnGetColWidth = [](int col, int& width) { width = col == 0 ? 200 : 90; };
  tblSupply->OnGetColName = [](int col) -> QString {
    switch (col) {
      case 0: return _("Erzeugung");
      case 1: return _("Anzahl");
      case 2: return _("Auslastung") + " [h/a]";
      default: return KindHeading(*KindOfCol(col, 3));
    }
  };
  tblSupply->OnGetColType = [](int col) {
    if (col == 0) return TColType::ct_String;
    if (col == 1) return TColType::ct_Long;
    return col == 2 ? TColType::ct_Fix : TColType::ct_Double;
  };
  tblSupply->OnGetCanEdit = [this](int col, int row) {
    const TEMScenarioOption* option = ActEMOption();
    if (!option) return TCanEdit::ce_ReadOnly;
    const bool sumRow = row == option->AnzahlPP() + 1;
    if (col == 1 || col == 2) return sumRow ? TCanEdit::ce_Hidden : TCanEdit::ce_ReadWrite;
    return TCanEdit::ce_ReadOnly;
  };
  tblSupply->OnGetRowName = [this](int row) -> QString {
    const TEMScenarioOption* option = ActEMOption();
    if (!option) return {};
    return row == option->AnzahlPP() + 1 ? _("Summe") : ToQString(option->GetPPName(row));
  };
  tblSupply->OnGetCellData = [this](int col, int row, TQ6CellInfo& cell) {
    const TEMScenarioOption* option = ActEMOption();
    if (!option || col == 0) return;
    const int m = option->AnzahlPP();
    if (row > m) {
      if (const auto dt = KindOfCol(col, 3)) {
        double sum = 0;
        for (int i = 1; i <= m; ++i) sum += option->GetPPGeneration(*dt, i);
        cell.ciFloat = sum * Factor(*dt);
      }
      return;
    }
    if (col == 1) cell.ciLong = option->GetPPCount(row);
    if (col == 2) cell.ciFloat = option->GetPPHours(row);
    if (const auto dt = KindOfCol(col, 3)) cell.ciFloat = option->GetPPGeneration(*dt, row) * Factor(*dt);
  };
  tblSupply->OnSetCellData = [this](int col, int row, const TQ6CellInfo& cell) {
    TEMScenarioOption* option = ActEMOption();
    if (!option || row < 1 || row > option->AnzahlPP()) return;
    if (col == 1) option->SetPPCount(row, cell.ciLong);
    if (col == 2) option->SetPPHours(row, cell.ciFloat);
    tblOptions->Redraw();
    RedrawData();
  };
  // Choosing a process needs the process selection, which is not part of this window yet.
  tblSupply->AddPopupMenuItem(_("Neu"), _("Neues Kraftwerk/neuen Kessel einfügen"), "MnuSupplyNew",
                              [] { ShowNotYetAvailable(); });
  tblSupply->AddPopupMenuItem(_("Löschen"), _("Aktuelles Erzeugungssystem löschen"), "MnuSupplyDelete",
                              [this] { DeleteSupply(); });
  tblSupply->AddPopupMenuItem(_("Anpassen"), _("Anpassen der Laufzeit, um den Bedarf zu decken"), "MnuSupplyAdjust",
                              [this] { AdjustSupply(tblSupply->ActiveCell().y()); });
  tblSupply->SetColCount(7);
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
    tblOptions->Redraw();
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
  tblBalance = new TQ6Table(page);
  tblBalance->setObjectName("tblBalance");
  tblBalance->SetHeaderLines(3);
  tblBalance->SetRowLimit(3);
  tblBalance->setMaximumHeight(150);
  tblBalance->OnGetColName = [](int col) -> QString {
    if (col == 0) return _("Netzankopplung");
    if (col == 1) return _("Prozess");
    return LossHeading("Restbedarf", *KindOfCol(col, 2));
  };
  tblBalance->OnGetColType = [](int col) {
    if (col == 0) return TColType::ct_String;
    return col == 1 ? TColType::ct_ComboBox : TColType::ct_Double;
  };
  tblBalance->OnGetCanEdit = [this](int col, int row) {
    if (!ActEMOption()) return TCanEdit::ce_ReadOnly;
    if (col == 1) return TCanEdit::ce_ReadWrite;
    const auto dt = KindOfCol(col, 2);
    if (dt && IsElectric(*dt) != (row == 1)) return TCanEdit::ce_Hidden;
    return TCanEdit::ce_ReadOnly;
  };
  tblBalance->OnGetRowName = [](int row) {
    return row == 1 ? _("elektrischer Ausgleich") : _("thermischer Ausgleich");
  };
  tblBalance->OnGetColWidth = [](int col, int& width) {
    if (col == 0) width = 160;
    if (col == 1) width = 220;
  };
  tblBalance->OnGetComboItems = [this](int, int row) { return GridChoices(row == 1); };
  tblBalance->OnGetCellData = [this](int col, int row, TQ6CellInfo& cell) {
    const TEMScenarioOption* option = ActEMOption();
    if (!option) return;
    const bool electric = row == 1;
    if (col == 1) {
      const TProzess* grid = electric ? option->GridEl() : option->GridTh();
      const std::vector<TGUID>& choices = electric ? FGridEl : FGridTh;
      cell.ciLong = 0;
      for (std::size_t i = 0; grid && i < choices.size(); ++i)
        if (choices[i] == grid->GetGUID()) cell.ciLong = static_cast<std::int32_t>(i + 1);
      cell.ciName = grid ? ToQString(grid->GetName()) : _("keine Anbindung");
    }
    if (const auto dt = KindOfCol(col, 2)) cell.ciFloat = option->GetGridEx(*dt) * Factor(*dt);
  };
  tblBalance->OnSetCellData = [this](int col, int row, const TQ6CellInfo& cell) {
    if (col == 1) ChooseGrid(row == 1, cell.ciLong);
  };
  tblBalance->SetColCount(6);
  page->layout()->addWidget(tblBalance);
}

void TFormScenarioEM::BuildGridChoices() {
  FGridEl.clear();
  FGridTh.clear();
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  if (!processes) return;
  for (int i = 0; i < processes->Count(); ++i) {
    const auto* process = dynamic_cast<const TProzess*>(processes->Object(i));
    if (!process) continue;
    if (FitsGrid(*process, true)) FGridEl.push_back(process->GetGUID());
    if (FitsGrid(*process, false)) FGridTh.push_back(process->GetGUID());
  }
}

QStringList TFormScenarioEM::GridChoices(bool electric) const {
  QStringList items{_("keine Anbindung")};
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  for (const TGUID& guid : electric ? FGridEl : FGridTh) {
    const TLirvoRootObject* process = processes ? processes->GetLirvoObjectByGUID(guid) : nullptr;
    items << (process ? ToQString(process->GetName()) : QString());
  }
  return items;
}

void TFormScenarioEM::ChooseGrid(bool electric, int index) {
  TEMScenarioOption* option = ActEMOption();
  if (!option) return;
  const std::vector<TGUID>& choices = electric ? FGridEl : FGridTh;
  TProzess* grid = nullptr;
  if (index >= 1 && index <= static_cast<int>(choices.size())) {
    const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
    grid = processes ? AsProzess(processes->GetLirvoObjectByGUID(choices[static_cast<std::size_t>(index - 1)]))
                     : nullptr;
  }
  if (electric)
    option->SetGridEl(grid);
  else
    option->SetGridTh(grid);
  tblOptions->Redraw();
  RedrawData();
}

// ---- Set-up and the current option ------------------------------------------------------------

void TFormScenarioEM::SetupData() {
  BuildGridChoices();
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
  const TEMScenarioOption* option = ActEMOption();
  tblTransport->SetRowLimit(option ? option->AnzahlTD() + 3 : 1);
  tblSupply->SetRowLimit(option ? option->AnzahlPP() + 2 : 1);
  for (TQ6Table* table : {tblTransport, tblSupply, tblBalance}) table->Redraw();
}

}  // namespace lirvo
