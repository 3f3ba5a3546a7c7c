/*
 * Builds the editors of fuels: a shared part for price and biogenic share, one editor for gases
 * and one for solid and liquid fuels. SetupData creates the cost units, SetSimpleData and
 * SetUnitData fill the fields, and ShowUnitData writes the calculated results, each override
 * running its base step first. The way back runs through exit and click handlers, which write to
 * the fuel only when a value differs. FUpdating is held while code fills fields, and most handlers
 * return at once while it is set. The solid-fuel editor also keeps the entered heating value close
 * to the one calculated from the composition.
 */
#include "ui/editors/product/fuel_windows.h"

#include "core/restore_on_exit.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/editors/models/product_content_models.h"
#include "ui/editors/product/product_controls.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/grids/table_grid.h"
#include "ui/framework/base/ui_text.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace lirvo {
namespace {

// Stands for an open limit of an entry field; its negative serves as the open lower limit of the
// gas price.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
/// Characters of the cost labels.
constexpr int kCostDecimals = 8;
/// An entered heating value may lie this far from the calculated one.
constexpr double kHeatingValueSpread = 0.03;

/// `a` / `b`; NaN when `b` is 0 or either is not finite.
double Quotient(double a, double b) {
  // Without this test 1 / 0 would give infinity. NaN instead marks a figure that cannot be
  // calculated, and it stays NaN through the unit factors multiplied on afterwards.
  if (b == 0 || !std::isfinite(a) || !std::isfinite(b)) return kNaN;
  return a / b;
}

QString UnitName(const TSimpleUnit& unit) { return ToQString(unit.Name()); }

QGroupBox* NewGroup(const QString& caption, const char* name, QWidget* parent) {
  auto* group = new QGroupBox(caption, parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

/// A radio group of `items` in `group`, numbered from 0.
QButtonGroup* AddRadioItems(QGroupBox& group, QObject* owner, const std::initializer_list<QString>& items,
                            bool horizontal) {
  auto* buttons = new QButtonGroup(owner);
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(&group))
                                  : static_cast<QBoxLayout*>(new QVBoxLayout(&group));
  // The ids carry meaning: the solid-fuel editor casts them to TEditState in one group and reads 1
  // as liquid in the other. Reordering the items would change what a click stores.
  int id = 0;
  for (const QString& item : items) {
    auto* button = new QRadioButton(item, &group);
    buttons->addButton(button, id++);
    layout->addWidget(button);
  }
  layout->addStretch(1);
  return buttons;
}

}  // namespace

// ---- TFormFuel ------------------------------------------------------------------------

TFormFuel::TFormFuel(TLirvoRootObject& object, double costLow, QWidget* parent) : TFormProduct(object, parent) {
  QGridLayout& grid = DataGrid();
  QWidget* page = grid.parentWidget();
  auto* left = new QWidget(page);
  auto* right = new QWidget(page);
  FLeft = new QVBoxLayout(left);
  FRight = new QVBoxLayout(right);
  FLeft->setContentsMargins(0, 0, 0, 0);
  FRight->setContentsMargins(0, 0, 0, 0);
  grid.addWidget(left, 0, 0, Qt::AlignTop);
  grid.addWidget(right, 0, 1, Qt::AlignTop);

  // This group and gbBiogen are only created here. Each descendant adds them to the left or right
  // column, in the order that suits its own groups.
  gbCost = NewGroup(_("Kosten"), "gbCost", page);
  auto* cost = new QGridLayout(gbCost);
  // The field has no unit until SetupData supplies one. The lower limit comes from the descendant:
  // gases pass -kMax and so accept negative prices, solid fuels pass 0.
  sfCost = AddProductField(*cost, 0, QString(), "sfCost", nullptr, costLow, kMax, true);
  lblCostOtherUnit = AddResultRow(*cost, 1, QString(), "rlCostOther", rlCostOther, kCostDecimals);
  lblCostAmountUnit = AddResultRow(*cost, 2, QString(), "rlCostAmount", rlCostAmount, kCostDecimals);
  cost->setColumnStretch(3, 1);
  connect(sfCost, &TQ6NumberEdit::OnExit, this, [this] { CostExit(); });

  gbBiogen = NewGroup(_("Anteil biogener Kohlenstoff"), "gbBiogen", page);
  auto* biogen = new QGridLayout(gbBiogen);
  auto* buttons = new QButtonGroup(this);
  rbBiogen = new QRadioButton(_("biogen"), gbBiogen);
  rbBiogen->setObjectName(QStringLiteral("rbBiogen"));
  rbPartlyBiogen = new QRadioButton(_("teilweise biogen"), gbBiogen);
  rbPartlyBiogen->setObjectName(QStringLiteral("rbPartlyBiogen"));
  rbFossil = new QRadioButton(_("fossil"), gbBiogen);
  rbFossil->setObjectName(QStringLiteral("rbFossil"));
  rbFossil->setChecked(true);
  for (QRadioButton* button : {rbBiogen, rbPartlyBiogen, rbFossil}) buttons->addButton(button);
  biogen->addWidget(rbBiogen, 0, 0);
  biogen->addWidget(rbPartlyBiogen, 1, 0);
  biogen->addWidget(rbFossil, 2, 0);
  auto* shareRow = new QGridLayout;
  // The share field sits in row 1, beside "teilweise biogen", the choice it belongs to.
  biogen->addLayout(shareRow, 1, 1);
  // Limits of the share itself (0..1): what the fuel would refuse is refused here.
  efBiogenShare = AddProductField(*shareRow, 0, QString(), "efBiogenShare", &UnitPercent(), 0, 1, false);
  biogen->setColumnStretch(2, 1);
  // buttonClicked follows clicks and not setChecked, so checking a button from code does not lead
  // back into BiogenClicked.
  connect(buttons, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) { BiogenClicked(button); });
  connect(efBiogenShare, &TQ6NumberEdit::OnExit, this, [this] { BiogenShareExit(); });
}

TFormFuel::~TFormFuel() = default;

TBrennstoff* TFormFuel::Fuel() const { return dynamic_cast<TBrennstoff*>(Object()); }

void TFormFuel::SetupData() {
  TFormProduct::SetupData();
  // Slot 1 is currency per energy and slot 2 currency per amount; ShowUnitData dereferences both,
  // so this step must have run before it. AmountFamily is virtual and is asked here because a call
  // from the base constructor would not reach the descendant's override.
  sfCost->SetEinheit(&SetUnit(1, std::make_unique<TEinheit>(UnitCurrency(), &UnitEnergyForCosts())));
  SetUnit(2, std::make_unique<TEinheit>(UnitCurrency(), &UnitTable().Family(AmountFamily())));
}

void TFormFuel::SetSimpleData() {
  TFormProduct::SetSimpleData();
  // The flag gets its former value back on every way out, including the early return below.
  const TRestoreOnExit updating(FUpdating, true);
  const TBrennstoff* fuel = Fuel();
  if (fuel == nullptr) return;
  efBiogenShare->SetUValue(fuel->BiogenShare());
  CheckBiogenButton(fuel->BiogenShare());
}

void TFormFuel::SetUnitData() {
  TFormProduct::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  if (const TBrennstoff* fuel = Fuel()) sfCost->SetUValue(fuel->VarKosten());
}

// Called again whenever the heating values may have changed, since the price on the upper heating
// value depends on them while the stored price stays the same.
void TFormFuel::RenewCostSizing() {
  const TBrennstoff* fuel = Fuel();
  if (fuel == nullptr) return;
  const TRestoreOnExit updating(FUpdating, true);
  sfCost->SetExtension(HeatingValueBasis(!ShownOnUpperHeatingValue(fuel)));
  // On the upper heating value the price per TJ of Ho is shown; a fuel
  // without heating values has none.
  const double sizing = Quotient(1, HeatingValueShowFactor(fuel));
  ShowSized(*sfCost, fuel->VarKosten(), sizing);
}

void TFormFuel::ShowUnitData() {
  TFormProduct::ShowUnitData();
  const TBrennstoff* fuel = Fuel();
  if (fuel == nullptr) return;
  RenewCostSizing();
  const double c = fuel->VarKosten();
  // The amount price below uses the stored figures, with 1e-6 turning MJ into TJ: 42 MJ per unit
  // at 5000 per TJ gives 42 × 5000 × 1e-6 = 0.21 per unit, before the unit factor.
  const double hu = fuel->GetHu();
  const double ho = fuel->GetHo();
  const TEinheit& perEnergy = *Unit(1);
  const TEinheit& perAmount = *Unit(2);
  // The "other" row shows the price on the basis that the entry field does not use.
  if (ShownOnUpperHeatingValue(fuel)) {
    ShowResult(*rlCostOther, c * perEnergy.w());
    lblCostOtherUnit->setText(UnitName(perEnergy) + QStringLiteral(" ") + HeatingValueBasis(true));
  } else {
    // The stored price refers to the lower heating value. Counted by Ho the same fuel holds more
    // energy, so the price per unit of energy falls: 10 with Hu 45 and Ho 50 gives 10 × 45 / 50 =
    // 9. A Ho of 0 gives NaN.
    ShowResult(*rlCostOther, Quotient(c * hu, ho) * perEnergy.w());
    lblCostOtherUnit->setText(UnitName(perEnergy) + QStringLiteral(" ") + HeatingValueBasis(false));
  }
  // The price per TJ times the heating value in MJ per unit of the fuel.
  ShowResult(*rlCostAmount, hu * c * 1e-6 * perAmount.w());
  lblCostAmountUnit->setText(UnitName(perAmount));
}

void TFormFuel::UpDateUnit(const TEinheit& unit) {
  TFormProduct::UpDateUnit(unit);
  // The call is virtual, so the calculated values of the gas and solid-fuel editors are rewritten
  // too. It must follow the base step, or the refreshed fields would overwrite it.
  ShowUnitData();  // the fields refreshed themselves over a shown "n/a"
}

void TFormFuel::CostExit() {
  // A field without input stores nothing, so leaving it empty keeps the old price.
  if (!HoldsInput(*sfCost)) return;
  const double value = sfCost->UValue();
  Store([value](TProdukt& product) {
    if (ValueChanged(value, product.VarKosten())) product.SetVarKosten(value);
  });
}

void TFormFuel::CheckBiogenButton(double share) {
  // Only the ends count as pure: 1 checks biogen, 0 checks fossil, and 0.3 checks partly biogen.
  QRadioButton* button = share >= 1 ? rbBiogen : share <= 0 ? rbFossil : rbPartlyBiogen;
  button->setChecked(true);
}

void TFormFuel::BiogenClicked(QAbstractButton* button) {
  TBrennstoff* fuel = Fuel();
  if (FUpdating || fuel == nullptr) return;
  // Starts from the share in the field, which "teilweise biogen" keeps. With 0.4 in the field, a
  // click on "fossil" stores 0 and one on "biogen" stores 1.
  double share = efBiogenShare->UValue();
  if (button == rbBiogen) share = 1;
  if (button == rbFossil) share = 0;
  if (share != fuel->BiogenShare()) StoreEdit([fuel, share] { fuel->SetBiogenShare(share); });
  const TRestoreOnExit updating(FUpdating, true);
  // Read back from the fuel, so field and button show what it holds after the setter and not
  // merely what was asked for.
  efBiogenShare->SetUValue(fuel->BiogenShare());
  CheckBiogenButton(fuel->BiogenShare());
  // "teilweise biogen" stays chosen for a share still to be typed.
  if (button == rbPartlyBiogen) rbPartlyBiogen->setChecked(true);
}

void TFormFuel::BiogenShareExit() {
  TBrennstoff* fuel = Fuel();
  if (FUpdating || fuel == nullptr || !HoldsInput(*efBiogenShare)) return;
  const double share = efBiogenShare->UValue();
  if (share != fuel->BiogenShare()) StoreEdit([fuel, share] { fuel->SetBiogenShare(share); });
  const TRestoreOnExit updating(FUpdating, true);
  // A typed share can move the button as well: entering the full share checks "biogen", entering 0
  // checks "fossil".
  CheckBiogenButton(fuel->BiogenShare());
}

// ---- TFormGas -------------------------------------------------------------------------

TFormGas::TFormGas(TLirvoRootObject& object, QWidget* parent) : TFormFuel(object, -kMax, parent) {
  setObjectName(QStringLiteral("FormGas"));
  setWindowTitle(_("Gas '%s'"));
  QWidget* page = DataGrid().parentWidget();

  auto* calculated = NewGroup(_("Gerechnete Werte"), "gbCalculated", page);
  auto* values = new QGridLayout(calculated);
  FHuUnit = AddResultRow(*values, 0, _("Heizwert:"), "rlHu", rlHu, 10);
  FHuMassUnit = AddResultRow(*values, 1, QString(), "rlHuMass", rlHuMass, 10);
  FHoUnit = AddResultRow(*values, 2, _("Brennwert:"), "rlHo", rlHo, 10);
  FHoMassUnit = AddResultRow(*values, 3, QString(), "rlHoMass", rlHoMass, 10);
  values->setColumnStretch(3, 1);

  tblContent = new TQ6OneColTable(std::make_unique<TGasContentModel>(object), page);
  tblContent->setObjectName(QStringLiteral("tblContent"));
  tblContent->SetCanInsert(false);
  tblContent->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

  LeftColumn().addWidget(gbCost);
  LeftColumn().addWidget(calculated);
  LeftColumn().addWidget(gbBiogen);
  RightColumn().addWidget(tblContent);
}

TFormGas::~TFormGas() = default;

TGas* TFormGas::Gas() const { return dynamic_cast<TGas*>(Object()); }

// The unchecked cast holds as long as the constructor gives tblContent a TGasContentModel.
TGasContentModel& TFormGas::ContentModel() const { return static_cast<TGasContentModel&>(tblContent->Model()); }

TUnitFamily TFormGas::AmountFamily() const { return TUnitFamily::Volume; }

void TFormGas::ShowUnitData() {
  TFormFuel::ShowUnitData();
  const TGas* gas = Gas();
  if (gas == nullptr) return;
  const TPhysEinheit& perVolume = UnitHeatingValueGases();
  const TPhysEinheit& perMass = UnitHeatingValueSolidFuel();
  // Dividing by the density turns a value per volume into one per mass: 36 per volume at a density
  // of 0.8 gives 45 per mass. A density of 0 gives NaN through Quotient.
  const double density = gas->GetSpezMasse();
  ShowResult(*rlHu, gas->GetHu() * perVolume.w());
  ShowResult(*rlHo, gas->GetHo() * perVolume.w());
  ShowResult(*rlHuMass, Quotient(gas->GetHu(), density) * perMass.w());
  ShowResult(*rlHoMass, Quotient(gas->GetHo(), density) * perMass.w());
  for (QLabel* label : {FHuUnit, FHoUnit}) label->setText(UnitName(perVolume));
  for (QLabel* label : {FHuMassUnit, FHoMassUnit}) label->setText(UnitName(perMass));
}

// ---- TFormSolidfuel -------------------------------------------------------------------

TFormSolidfuel::TFormSolidfuel(TLirvoRootObject& object, QWidget* parent) : TFormFuel(object, 0, parent) {
  setObjectName(QStringLiteral("FormSolidfuel"));
  setWindowTitle(_("Festbrennstoff '%s'"));
  QWidget* page = DataGrid().parentWidget();

  rgInputAs = NewGroup(_("Eingabe als"), "rgInputAs", page);
  InputAsButtons = AddRadioItems(*rgInputAs, this, {_("Rohzustand"), _("wasserfrei"), _("wasser- && aschefrei")}, true);
  // The doubled ampersand of the third item shows as one.
  connect(InputAsButtons, &QButtonGroup::idClicked, this, [this](int id) { InputAsClicked(id); });

  gbHV = NewGroup(_("Heizwert"), "gbHV", page);
  auto* hv = new QGridLayout(gbHV);
  sfHV = AddProductField(*hv, 0, QString(), "sfHV", nullptr, 0, kMax, true);
  hv->setColumnStretch(3, 1);
  connect(sfHV, &TQ6NumberEdit::OnExit, this, [this] { HeatingValueExit(); });

  auto* calculated = NewGroup(_("gerechnete Werte"), "gbCalculated", page);
  auto* values = new QGridLayout(calculated);
  FHoRechUnit = AddResultRow(*values, 0, _("Brennwert:"), "rlHoRech", rlHoRech, 10);
  FHuRechUnit = AddResultRow(*values, 1, _("Heizwert:"), "rlHuRech", rlHuRech, 10);
  values->setColumnStretch(3, 1);

  auto* density = NewGroup(_("Dichte"), "gbDensity", page);
  auto* densityGrid = new QGridLayout(density);
  sfDensity = AddProductField(*densityGrid, 0, QString(), "sfDensity", nullptr, 0, kMax, true);
  densityGrid->setColumnStretch(3, 1);
  connect(sfDensity, &TQ6NumberEdit::OnExit, this, [this] { DensityExit(); });

  rgKindOfFuel = NewGroup(_("Art der Brennstoffs"), "rgKindOfFuel", page);
  KindOfFuelButtons = AddRadioItems(*rgKindOfFuel, this, {_("fest"), _("flüssig")}, true);
  connect(KindOfFuelButtons, &QButtonGroup::idClicked, this, [this](int id) { KindOfFuelClicked(id); });

  tblContent = new TQ6BasicTable(std::make_unique<TSolidFuelContentModel>(object), page);
  tblContent->setObjectName(QStringLiteral("tblContent"));
  tblContent->SetHeaderLines(2);
  tblContent->SetCanInsert(false);
  tblContent->SetCanExport(false);
  tblContent->SetCanImport(false);
  tblContent->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

  auto* topRow = new QHBoxLayout;
  topRow->addWidget(gbHV);
  topRow->addWidget(calculated);
  topRow->addWidget(density);
  LeftColumn().addWidget(rgInputAs);
  LeftColumn().addLayout(topRow);
  LeftColumn().addWidget(tblContent);
  RightColumn().addWidget(gbCost);
  RightColumn().addWidget(rgKindOfFuel);
  RightColumn().addWidget(gbBiogen);
}

TFormSolidfuel::~TFormSolidfuel() = default;

TFBrennstoff* TFormSolidfuel::SolidFuel() const { return dynamic_cast<TFBrennstoff*>(Object()); }

TSolidFuelContentModel& TFormSolidfuel::ContentModel() const {
  return static_cast<TSolidFuelContentModel&>(tblContent->Model());
}

TUnitFamily TFormSolidfuel::AmountFamily() const { return TUnitFamily::Mass; }

void TFormSolidfuel::SetSimpleData() {
  TFormFuel::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  const TFBrennstoff* fuel = SolidFuel();
  if (fuel == nullptr) return;
  // button() returns nullptr for an id that was never added, so EditState must stay within the
  // three items created in the constructor, in the same order.
  InputAsButtons->button(static_cast<int>(fuel->EditState()))->setChecked(true);
  KindOfFuelButtons->button(fuel->IsLiquid() ? 1 : 0)->setChecked(true);
}

void TFormSolidfuel::SetUnitData() {
  TFormFuel::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  const TFBrennstoff* fuel = SolidFuel();
  if (fuel == nullptr) return;
  sfHV->SetEinheit(&UnitHeatingValueSolidFuel());
  sfDensity->SetEinheit(&UnitDensity());
  // Field and title switch together, since the one field holds either the upper or the lower
  // heating value. HeatingValueExit makes the same choice when it stores.
  if (ShownOnUpperHeatingValue(fuel)) {
    sfHV->SetUValue(fuel->GetHo());
    gbHV->setTitle(_("Brennwert:"));
  } else {
    sfHV->SetUValue(fuel->GetHu());
    gbHV->setTitle(_("Heizwert:"));
  }
  sfDensity->SetUValue(fuel->Density());
}

void TFormSolidfuel::ShowUnitData() {
  TFormFuel::ShowUnitData();
  const TFBrennstoff* fuel = SolidFuel();
  if (fuel == nullptr) return;
  const TPhysEinheit& perMass = UnitHeatingValueSolidFuel();
  ShowResult(*rlHoRech, fuel->GetHoRech() * perMass.w());
  ShowResult(*rlHuRech, fuel->GetHuRech() * perMass.w());
  for (QLabel* label : {FHoRechUnit, FHuRechUnit}) label->setText(UnitName(perMass));
}

void TFormSolidfuel::AfterSetup() {
  TFormFuel::AfterSetup();
  // An entry further than 3 % from the composition's value would be moved anyway.
  const double h = CalculatedHeatingValue();
  // Only the limits are set here; the stored value is not moved when the window opens. A
  // calculated value of 40 allows 38.8 to 41.2. If nothing usable can be calculated, the wide
  // limits from the constructor remain.
  if (h > 0 && std::isfinite(h)) {
    sfHV->SetLowRange((1 - kHeatingValueSpread) * h);
    sfHV->SetHighRange((1 + kHeatingValueSpread) * h);
  }
}

double TFormSolidfuel::CalculatedHeatingValue() const {
  const TFBrennstoff* fuel = SolidFuel();
  if (fuel == nullptr) return kNaN;
  // Follows the basis of the entry field, so that the calculated and the entered value can be
  // compared directly.
  return ShownOnUpperHeatingValue(fuel) ? fuel->GetHoRech() : fuel->GetHuRech();
}

void TFormSolidfuel::UpdateObj(const TLirvoRootObject& object) {
  TFormFuel::UpdateObj(object);
  // Notices of other objects end here, since only a change of the edited fuel can shift its
  // calculated heating value.
  if (&object != Object()) return;
  // The check comes first because it may store a new heating value, on which the sizing of the
  // price depends.
  CheckHeatingValue();
  RenewCostSizing();
}

void TFormSolidfuel::CheckHeatingValue() {
  TFBrennstoff* fuel = SolidFuel();
  // Storing below changes the fuel, whose notice can come back through UpdateObj. The flag stops
  // that second entry, which would otherwise start the correction again from within itself.
  if (fuel == nullptr || FCheckingHV) return;
  const TRestoreOnExit checking(FCheckingHV, true);
  const double h = CalculatedHeatingValue();
  // Written as !(h > 0) so that NaN is caught as well as 0 and negative values. The field and its
  // limits then stay as they were.
  if (!(h > 0) || !std::isfinite(h)) return;
  const double shown = sfHV->UValue();
  const double low = (1 - kHeatingValueSpread) * h;
  const double high = (1 + kHeatingValueSpread) * h;
  // If the calculated value moves from 40 to 41, a shown 40 lies within 39.77 to 42.23 and stays.
  // If it moves to 45, the range is 43.65 to 46.35 and 40 is replaced by 45.
  if (shown < low || shown > high) {
    {
      // The inner block ends the muting before the fuel is written, so FUpdating covers only the
      // refill of the field.
      const TRestoreOnExit updating(FUpdating, true);
      sfHV->SetUValue(h);
    }
    // What the field shows is what the fuel holds.
    StoreEdit([fuel, h] { ShownOnUpperHeatingValue(fuel) ? fuel->SetHo(h) : fuel->SetHu(h); });
    // The focus moves only while the data page is shown; a correction caused from another page
    // leaves the user there.
    if (PageControl->currentWidget() == TabSheetDaten) sfHV->setFocus();
  }
  // Set last, when the shown value lies within the new limits whether it was replaced or not.
  sfHV->SetLowRange(low);
  sfHV->SetHighRange(high);
}

void TFormSolidfuel::InputAsClicked(int index) {
  TFBrennstoff* fuel = SolidFuel();
  // The range is tested before the cast, so no id outside the known states becomes a TEditState.
  if (FUpdating || fuel == nullptr || index < 0 || index >= static_cast<int>(kEditStateCount)) return;
  // The basis is how the window shows the contents, not data of the balance.
  fuel->SetEditState(static_cast<TEditState>(index));
  ContentModel().Repaint();
  SetUnitData();
}

void TFormSolidfuel::KindOfFuelClicked(int index) {
  TFBrennstoff* fuel = SolidFuel();
  if (FUpdating || fuel == nullptr) return;
  // Id 1 is "flüssig"; any other id counts as solid.
  const bool liquid = index == 1;
  if (liquid != fuel->IsLiquid()) StoreEdit([fuel, liquid] { fuel->SetIsLiquid(liquid); });
}

void TFormSolidfuel::HeatingValueExit() {
  TFBrennstoff* fuel = SolidFuel();
  if (FUpdating || fuel == nullptr || !HoldsInput(*sfHV)) return;
  const double value = sfHV->UValue();
  // Compared on the shown basis: holding an entered Ho against the stored Hu would report a change
  // on every exit.
  const double stored = ShownOnUpperHeatingValue(fuel) ? fuel->GetHo() : fuel->GetHu();
  if (ValueChanged(value, stored))
    StoreEdit([fuel, value] { ShownOnUpperHeatingValue(fuel) ? fuel->SetHo(value) : fuel->SetHu(value); });
  // Runs even when nothing was stored, so the price field always matches the current heating
  // values once this field is left.
  RenewCostSizing();
}

void TFormSolidfuel::DensityExit() {
  TFBrennstoff* fuel = SolidFuel();
  if (FUpdating || fuel == nullptr || !HoldsInput(*sfDensity)) return;
  const double value = sfDensity->UValue();
  // The density is stored on its own; unlike the heating value it has no calculated counterpart
  // here to be checked against.
  if (ValueChanged(value, fuel->Density())) StoreEdit([fuel, value] { fuel->SetDensity(value); });
}

}  // namespace lirvo
