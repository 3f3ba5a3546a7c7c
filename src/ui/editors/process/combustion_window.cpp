/*
 * Builds the emission page of a combustion plant's editor and carries edits between its controls
 * and the plant. The set-up and show methods read the plant into the controls with FUpdating
 * raised, so that the change signals this sets off don't write back. In the other direction the
 * handlers compare a new choice or value with the plant's own and store real changes through
 * StoreEdit. FActFuel and the flue-gas model hold the same fuel number, 0 for the whole plant, and
 * must be set together: the condition labels read the first, the table the second.
 */
#include "ui/editors/process/combustion_window.h"

#include "core/restore_on_exit.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/combustion.h"
#include "processes/combustion_standards.h"
#include "processes/filter.h"
#include "refdata/energy_carriers.h"
#include "refdata/standards.h"
#include "ui/editors/models/flue_gas_models.h"
#include "ui/editors/product/product_controls.h"
#include "ui/framework/controls/chem_label.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/base/ui_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace lirvo {
namespace {

// Upper end of the oxygen field's range; SetupData gives that field volume percent as its unit.
constexpr double kMaxO2 = 21;
constexpr double kMaxStackHeight = 500;
constexpr int kEmissionTopHeight = 173;

/// A result label with a fixed unit text in row `row` of `grid`.
TQ6ResultLabel* AddResult(QGridLayout& grid, int row, QLabel* label, const char* name, const QString& unit) {
  // The grid must already be installed on a widget, because that widget becomes the parent of the
  // result and the unit label.
  QWidget* box = grid.parentWidget();
  auto* result = new TQ6ResultLabel(box);
  result->setObjectName(QString::fromLatin1(name));
  result->SetDecimals(10);
  grid.addWidget(label, row, 0);
  grid.addWidget(result, row, 1);
  grid.addWidget(new QLabel(unit, box), row, 2);
  return result;
}

}  // namespace

TFormCombustion::TFormCombustion(TLirvoRootObject& object, QWidget* parent) : TFormCustomConversion(object, parent) {
  setObjectName(QStringLiteral("FormCombustion"));
  hvEmissions->hide();  // the flue-gas view below shows the emissions
  // The cast is unchecked: it relies on the inherited emission page being laid out by a
  // QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(TabSheetEmission->layout());
  layout->insertWidget(0, BuildEmissionTop(*TabSheetEmission));
  TblFluegas = new TQ6BasicTable(std::make_unique<TFluegasModel>(object), TabSheetEmission);
  TblFluegas->setObjectName(QStringLiteral("TblFluegas"));
  TblFluegas->SetHeaderLines(2);
  TblFluegas->SetCanImport(false);
  TblFluegas->AddPopupMenuItem(_("Einfügen"), _("Neues Element in Tabelle einfügen"), "MnuNew",
                               [this] { InsertAirRow(); });
  TblFluegas->AddPopupMenuItem(_("Löschen"), _("Aktuelles Element aus Tabelle löschen"), "MnuDelete",
                               [this] { DeleteAirRow(TblFluegas->ActiveCell().y()); });
  // The stretch of 1 hands the table the height that the fixed-height top panel leaves over.
  layout->addWidget(TblFluegas, 1);
}

TFormCombustion::~TFormCombustion() = default;

QWidget* TFormCombustion::BuildEmissionTop(QWidget& page) {
  pnlEmissionTop = new QWidget(&page);
  pnlEmissionTop->setObjectName(QStringLiteral("pnlEmissionTop"));
  pnlEmissionTop->setFixedHeight(kEmissionTopHeight);
  auto* row = new QHBoxLayout(pnlEmissionTop);
  row->setContentsMargins(0, 0, 0, 0);

  gbFilter = new QGroupBox(_("Rauchgasreinigung"), pnlEmissionTop);
  gbFilter->setObjectName(QStringLiteral("gbFilter"));
  auto* stages = new QGridLayout(gbFilter);
  // Stages count from 1 in names, tags and FilterChanged, the array from 0: the list of stage 1 is
  // cbFilter[0].
  for (int i = 0; i < 3; ++i) {
    stages->addWidget(new QLabel(QStringLiteral("#%1").arg(i + 1), gbFilter), i, 0);
    auto* list = new TQ6CustomComboBox(gbFilter);
    list->setObjectName(QStringLiteral("cbFilter%1").arg(i + 1));
    list->setProperty("tag", i + 1);
    list->SetListTyp(TListTyp::lt_Processes);
    list->SetFiller(TFillCombo::fc_Blank);
    stages->addWidget(list, i, 1);
    // This signal also fires when code changes the selection, not just on a user's choice, so
    // FilterChanged depends on FUpdating being raised during a fill. The lambda copies i, which is
    // gone once the loop ends.
    connect(list, &QComboBox::currentIndexChanged, this, [this, i] { FilterChanged(i + 1); });
    cbFilter[static_cast<std::size_t>(i)] = list;
  }
  sbCheckStandards = new QToolButton(gbFilter);
  sbCheckStandards->setObjectName(QStringLiteral("sbCheckStandards"));
  sbCheckStandards->setText(QStringLiteral("\u2713"));  // a check mark: the test against the standards
  sbCheckStandards->setToolTip(_("Überprüfe die Einhaltung der Umweltstandards"));
  stages->addWidget(sbCheckStandards, 3, 1, Qt::AlignLeft);
  connect(sbCheckStandards, &QToolButton::clicked, this, [this] { CheckStandardsClick(); });
  row->addWidget(gbFilter, 2);

  auto* middle = new QVBoxLayout;
  gbFuel = new QGroupBox(_("Brennstoff(e)"), pnlEmissionTop);
  gbFuel->setObjectName(QStringLiteral("gbFuel"));
  auto* fuel = new QVBoxLayout(gbFuel);
  cbFuel = new QComboBox(gbFuel);
  cbFuel->setObjectName(QStringLiteral("cbFuel"));
  fuel->addWidget(cbFuel);
  connect(cbFuel, &QComboBox::currentIndexChanged, this, [this] { FuelChanged(); });
  middle->addWidget(gbFuel);
  gbFilterEnergy = new QGroupBox(_("Energie für Rauchgasreinigung"), pnlEmissionTop);
  gbFilterEnergy->setObjectName(QStringLiteral("gbFilterEnergy"));
  auto* energy = new QVBoxLayout(gbFilterEnergy);
  cbFilterEnergy = new QComboBox(gbFilterEnergy);
  cbFilterEnergy->setObjectName(QStringLiteral("cbFilterEnergy"));
  energy->addWidget(cbFilterEnergy);
  connect(cbFilterEnergy, &QComboBox::currentIndexChanged, this, [this] { FilterEnergyChanged(); });
  middle->addWidget(gbFilterEnergy);
  middle->addStretch(1);
  row->addLayout(middle, 2);

  gbFluegasCondition = new QGroupBox(_("Abgasbedingungen"), pnlEmissionTop);
  gbFluegasCondition->setObjectName(QStringLiteral("gbFluegasCondition"));
  auto* conditions = new QGridLayout(gbFluegasCondition);
  sfO2Content = AddEntryFieldRow(*conditions, 0, *new TQ6ChemLabel(_("O2 Gehalt"), gbFluegasCondition), "sfO2Content",
                                 nullptr, 0, kMaxO2, false);
  // A formula label would raise the hyphen after "CO2" as a charge: the subscript is set as rich text.
  const QString co2 = _("CO2-Gehalt").toHtmlEscaped().replace(QLatin1String("O2"), QLatin1String("O<sub>2</sub>"));
  // The text was escaped before the subscript tags went in, so the tags stay markup while special
  // characters of a translation are shown literally.
  auto* co2Caption = new QLabel(co2, gbFluegasCondition);
  co2Caption->setTextFormat(Qt::RichText);
  lblCO2Content = AddResult(*conditions, 1, co2Caption, "lblCO2Content", QStringLiteral("Vol.%"));
  lblFluegasRate = AddResult(*conditions, 2, new QLabel(_("Rauchgasstrom:"), gbFluegasCondition), "lblFluegasRate",
                             QStringLiteral("m³/h"));
  sfStackHeight = AddEntryFieldRow(*conditions, 3, *new QLabel(_("Kaminhöhe:"), gbFluegasCondition), "sfStackHeight",
                                   nullptr, 0, kMaxStackHeight, false);
  connect(sfO2Content, &TQ6NumberEdit::OnExit, this, [this] { O2ContentExit(); });
  connect(sfStackHeight, &TQ6NumberEdit::OnExit, this, [this] { StackHeightExit(); });
  row->addWidget(gbFluegasCondition, 3);
  return pnlEmissionTop;
}

// The cast gives nullptr for a missing object as well as for one of another type, so callers test
// the result before they use it.
TVerbrennung* TFormCombustion::Combustion() const { return dynamic_cast<TVerbrennung*>(Object()); }

// The unchecked cast holds because the constructor creates TblFluegas with a TFluegasModel; the
// table must exist before the first call.
TFluegasModel& TFormCombustion::FluegasModel() const { return static_cast<TFluegasModel&>(TblFluegas->Model()); }

// ---- Set-up ------------------------------------------------------------------------------

void TFormCombustion::SetupData() {
  TFormCustomConversion::SetupData();
  // The plant recomputes before the display is put back to the whole plant.
  if (TVerbrennung* plant = Combustion()) plant->Update();
  FActFuel = 0;
  FluegasModel().SetActFuel(0);
  sfO2Content->SetEinheit(&UnitVolPercent());
  sfStackHeight->SetEinheit(&UnitMetre());
}

void TFormCombustion::FillProductLists() {
  TFormCustomConversion::FillProductLists();
  FillFuels();
}

// With three fuels the list has four entries, the mix at 0 and fuels 1 to 3 at their own numbers.
// With one fuel it has that single entry at 0 and is disabled. Without a plant or fuels it stays
// empty.
void TFormCombustion::FillFuels() {
  // Clearing and filling the list emit index changes; with the flag up FuelChanged ignores them.
  const TRestoreOnExit updating(FUpdating, true);
  cbFuel->clear();
  TVerbrennung* plant = Combustion();
  const int count = plant ? plant->GetCountFuels() : 0;
  if (count > 1) cbFuel->addItem(_("alle Brennstoffe"));
  for (int nf = 1; nf <= count; ++nf) {
    const TBrennstoff* fuel = plant->GetFuel(nf);
    // A fuel that can't be had still takes up an entry, with empty text, so that the positions of
    // later entries keep matching their fuel numbers.
    cbFuel->addItem(fuel ? ToQString(fuel->GetName()) : QString());
  }
  cbFuel->setCurrentIndex(0);
  cbFuel->setEnabled(count != 1);
  // FuelChanged was held off during the fill, so both copies of the fuel number are reset here by
  // hand.
  FActFuel = 0;
  FluegasModel().SetActFuel(0);
}

void TFormCombustion::InputChanged() {
  TFormCustomConversion::InputChanged();
  // The plant must recompute before the list is filled, since the fuels are read from it.
  // FillFuels in turn puts FActFuel back to 0 before the conditions are read for that fuel.
  if (TVerbrennung* plant = Combustion()) plant->Update();
  FillFuels();
  ShowFluegasConditions();
}

void TFormCombustion::FillProcessLists() {
  TFormCustomConversion::FillProcessLists();
  const TRestoreOnExit updating(FUpdating, true);
  const TVerbrennung* plant = Combustion();
  for (int i = 1; i <= 3; ++i) {
    TQ6CustomComboBox& list = *cbFilter[static_cast<std::size_t>(i - 1)];
    // The list is limited to treatments before the stage's own one is selected in it. Without a
    // plant the selection is set to none.
    list.SetRefClass(kTagTFilter);
    list.SetActObject(plant ? plant->GetFilter(i) : nullptr);
  }
}

void TFormCombustion::SetSimpleData() {
  TFormCustomConversion::SetSimpleData();
  FillFilterEnergy();
  ShowFluegasConditions();
  const TStandardCollection* standards = ProjectStandards();
  // The check needs at least one standard to test against, so the button is off when the
  // collection is missing or empty.
  sbCheckStandards->setEnabled(standards && standards->Count() > 0);
}

void TFormCombustion::SetUnitData() {
  TFormCustomConversion::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  // The oxygen content isn't set here but in ShowFluegasConditions, together with the values shown
  // beside it.
  if (const TVerbrennung* plant = Combustion()) sfStackHeight->SetUValue(plant->StackHeight());
}

void TFormCombustion::ShowUnitData() {
  TFormCustomConversion::ShowUnitData();
  ShowFluegasConditions();
  TblFluegas->Model().Refresh();
}

// An entry's position is the number stored in the plant: 0 is the process output, a is auxiliary
// energy a. Unused energies therefore get an entry too; leaving one out would shift the meaning of
// all later ones.
void TFormCombustion::FillFilterEnergy() {
  const TRestoreOnExit updating(FUpdating, true);
  const TVerbrennung* plant = Combustion();
  cbFilterEnergy->clear();
  cbFilterEnergy->addItem(_("Prozessoutput"));
  for (int a = 1; a < kFilterEnergyEntries; ++a) {
    const TProzess* supplier = plant ? plant->GetAESource(a) : nullptr;
    // Energy 2 with product "Strom" from supplier "Netz" reads "2-Strom von Netz" in German;
    // without a supplier it reads "Hilfsenergie 2".
    if (supplier)
      cbFilterEnergy->addItem(QStringLiteral("%1-%2 %3 %4")
                                  .arg(a)
                                  .arg(ToQString(plant->GetAEProductName(a)), _("von"),
                                       ToQString(supplier->GetName())));
    else
      cbFilterEnergy->addItem(_("Hilfsenergie ") + QString::number(a));
  }
  cbFilterEnergy->setCurrentIndex(plant ? plant->FilterEnergy() : 0);
  cbFilterEnergy->setToolTip(cbFilterEnergy->currentText());
}

// The oxygen content belongs to the plant as a whole, while the CO2 content and the flue-gas rate
// are asked for the fuel in FActFuel. A change of fuel thus has to end in a call of this method.
void TFormCombustion::ShowFluegasConditions() {
  const TRestoreOnExit updating(FUpdating, true);
  const TVerbrennung* plant = Combustion();
  if (!plant) return;
  sfO2Content->SetUValue(plant->BezO2());
  lblCO2Content->SetValue(plant->GetBezCO2(FActFuel));
  lblFluegasRate->SetValue(plant->GetFluegasRate(FActFuel));
}

// ---- Commands ------------------------------------------------------------------------------

void TFormCombustion::FilterChanged(int stage) {
  TVerbrennung* plant = Combustion();
  if (FUpdating || !plant) return;
  TFilter* chosen = AsFilter(cbFilter[static_cast<std::size_t>(stage - 1)]->ActObject());
  // Choosing the treatment the stage already has is no edit and stores nothing.
  if (chosen == plant->GetFilter(stage)) return;
  StoreEdit([&] { plant->SetFilter(stage, chosen); });
  // The table is read again because its figures depend on the treatment stages.
  TblFluegas->Model().Refresh();
}

void TFormCombustion::FuelChanged() {
  if (FUpdating) return;
  // Several fuels: entry 0 is "alle Brennstoffe", entry k fuel k. One fuel:
  // its only entry shows the plant as it is, which is the mix of one.
  FActFuel = cbFuel->count() > 1 ? std::max(cbFuel->currentIndex(), 0) : 0;
  // Set before the labels are renewed, so that table and labels change to the same fuel. The index
  // was held at 0 or above, as an empty list reports -1.
  FluegasModel().SetActFuel(FActFuel);
  ShowFluegasConditions();
}

void TFormCombustion::FilterEnergyChanged() {
  TVerbrennung* plant = Combustion();
  // Done ahead of the guard, so the tooltip also follows a selection made by code.
  cbFilterEnergy->setToolTip(cbFilterEnergy->currentText());
  if (FUpdating || !plant) return;
  const int choice = cbFilterEnergy->currentIndex();
  // An index of -1 means that nothing is selected, as just after the list is cleared, and is no
  // number the plant could store.
  if (choice < 0 || choice == plant->FilterEnergy()) return;
  StoreEdit([&] { plant->SetFilterEnergy(choice); });
}

void TFormCombustion::O2ContentExit() {
  TVerbrennung* plant = Combustion();
  // Leaving a field that holds no input keeps the plant's value.
  if (FUpdating || !plant || !HoldsInput(*sfO2Content)) return;
  const double value = sfO2Content->UValue();
  // A content the plant refuses is named in a message; the field shows the kept one again.
  if (ValueChanged(value, plant->BezO2()) && !StoreEdit([&] { plant->SetBezO2(value); })) ShowFluegasConditions();
}

void TFormCombustion::StackHeightExit() {
  TVerbrennung* plant = Combustion();
  if (FUpdating || !plant || !HoldsInput(*sfStackHeight)) return;
  const double value = sfStackHeight->UValue();
  // Merely passing through the field gives an unchanged value and so makes no edit.
  if (ValueChanged(value, plant->StackHeight())) StoreEdit([&] { plant->SetStackHeight(value); });
}

void TFormCombustion::CheckStandardsClick() {
  if (TVerbrennung* plant = Combustion()) ShowStandardsCheck(*plant);
}

void TFormCombustion::InsertAirRow() {
  TVerbrennung* plant = Combustion();
  if (!plant || !plant->CreateAir()) return;
}

void TFormCombustion::DeleteAirRow(int row) {
  TVerbrennung* plant = Combustion();
  // Grid rows count from 1 with the built-in ones first, while the plant counts its own emissions
  // from 0. With 10 built-in rows, row 11 would delete emission 0 and row 12 emission 1; row 10
  // and below are left alone.
  if (!plant || row <= TFluegasModel::kBuiltInRows) return;
  plant->DeleteAir(row - TFluegasModel::kBuiltInRows - 1);
}

void TFormCombustion::DeleteAuxLine(TQ6BasicTable& table, int n) {
  TFormCustomConversion::DeleteAuxLine(table, n);
  // The treatment-energy list names energies by line number, so it is filled again after the
  // inherited command has changed the lines. Commands on the other auxiliary tables don't touch
  // it.
  if (&table == atAuxEnergy1) FillFilterEnergy();
}

void TFormCombustion::InsertAuxLine(TQ6BasicTable& table, int n) {
  TFormCustomConversion::InsertAuxLine(table, n);
  if (&table == atAuxEnergy1) FillFilterEnergy();
}

void TFormCombustion::MoveAuxLineUp(TQ6BasicTable& table, int n) {
  TFormCustomConversion::MoveAuxLineUp(table, n);
  // Two energies have changed places, so two entries of the list now carry other texts, and the
  // plant's choice is read again.
  if (&table == atAuxEnergy1) FillFilterEnergy();
}

}  // namespace lirvo
