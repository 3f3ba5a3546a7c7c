/*
 * Builds the controls of the flue-gas treatment window and moves values between them and the
 * edited TFilter. Towards the screen, the overrides call the base class first and then fill the
 * fields, the supplier combo, its label and the factor table. Towards the filter, leaving a field
 * or choosing a supplier ends in Store, which drops the edit when the filter is gone or FUpdating
 * is set. The methods that load stored values therefore raise FUpdating first, so that signals
 * caused by filling are not written back as edits.
 */
#include "ui/editors/process/filter_window.h"

#include "core/restore_on_exit.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/filter.h"
#include "refdata/balance_products.h"
#include "ui/editors/models/flue_gas_models.h"
#include "ui/editors/product/product_controls.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/base/ui_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace lirvo {
namespace {

// With -kMax to kMax as its range a field takes any finite number, negative ones included; only
// the lifetime is held to 0..1000.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMaxLifetime = 1000;

/// Processes whose output is a material that binds something (molar mass above 0).
bool IsSorbentSupplier(const TLirvoRootObject* candidate, const TLirvoRootObject* /*other*/) {
  // A failed cast gives nullptr, so an object that is no process, a process without output and an
  // output that is no material are all refused. A material with molar mass 0 is refused too.
  const auto* process = dynamic_cast<const TProzess*>(candidate);
  const auto* material = process ? dynamic_cast<const TMaterial*>(process->GetErzeugnis()) : nullptr;
  return material && material->Mol() > 0;
}

/// A group of `page` with a grid inside, added to `column`.
QGridLayout& AddGroup(QVBoxLayout& column, QWidget& page, const QString& caption, const char* name) {
  // The page owns the group and the group owns its grid, so the returned reference stays valid as
  // long as the group lives. Callers also reach the group through the grid's parentWidget().
  // Column 1, which holds the entry fields, takes the spare width.
  auto* group = new QGroupBox(caption, &page);
  group->setObjectName(QString::fromLatin1(name));
  auto* grid = new QGridLayout(group);
  grid->setColumnStretch(1, 1);
  column.addWidget(group);
  return *grid;
}

}  // namespace

// The three groups stand in a column on the left and the factor table fills the rest. The signals
// are connected last, when every control a handler touches exists.
TFormFilter::TFormFilter(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObjectCat(object, parent) {
  setObjectName(QStringLiteral("FormFilter"));
  setWindowTitle(_("Filtertechnologie '%s'"));
  QWidget& page = *TabSheetDaten;
  auto* row = new QHBoxLayout(&page);
  auto* column = new QVBoxLayout;
  row->addLayout(column);

  QGridLayout& costs = AddGroup(*column, page, _("Kostendaten"), "gbCosts");
  sfInvestCost = AddProductField(costs, 0, _("Investitionskosten:"), "sfInvestCost", nullptr, -kMax, kMax, true);
  sfFixCost = AddProductField(costs, 1, _("Feste Kosten:"), "sfFixCost", nullptr, -kMax, kMax, true);
  sfVarCost = AddProductField(costs, 2, _("Variable Kosten:"), "sfVarCost", nullptr, -kMax, kMax, true);

  QGridLayout& energy = AddGroup(*column, page, _("Energiedaten"), "gbEnergy");
  sfConsumption = AddProductField(energy, 0, _("Energieverbrauch:"), "sfConsumption", nullptr, -kMax, kMax, true);
  sfCapacityFrom = AddProductField(energy, 1, _("Kapazität von:"), "sfCapacityFrom", nullptr, -kMax, kMax, true);
  sfCapacityTo = AddProductField(energy, 2, _("Kapazität bis:"), "sfCapacityTo", nullptr, -kMax, kMax, true);
  sfLifetime = AddProductField(energy, 3, _("Lebensdauer:"), "sfLifetime", nullptr, 0, kMaxLifetime, true,
                               _("technische Lebensdauer"));

  QGridLayout& sorbent = AddGroup(*column, page, _("Sorbens"), "gbSorbens");
  cbSorbens = new TQ6CustomComboBox(sorbent.parentWidget());
  cbSorbens->setObjectName(QStringLiteral("cbSorbens"));
  cbSorbens->setToolTip(_("Wahl des Sorbenslieferanten"));
  cbSorbens->SetListTyp(TListTyp::lt_Processes);
  cbSorbens->SetFiller(TFillCombo::fc_None);
  sorbent.addWidget(cbSorbens, 0, 0, 1, 3);
  LblSorbens = new QLabel(sorbent.parentWidget());
  LblSorbens->setObjectName(QStringLiteral("LblSorbens"));
  sorbent.addWidget(LblSorbens, 1, 0, 1, 3);
  lblStoechiometry = new QLabel(_("Stoechiometrie:"), sorbent.parentWidget());
  sfStoechiometry = new TQ6CustomEntryField(sorbent.parentWidget());
  sfStoechiometry->setObjectName(QStringLiteral("sfStoechiometry"));
  sfStoechiometry->SetHasLabel(false);
  sfStoechiometry->SetLowRange(-kMax);
  sfStoechiometry->SetHighRange(kMax);
  lblStoechiometry->setBuddy(sfStoechiometry);
  // The stoichiometry has no dimension, so its unit is fixed text and SetupData binds none to the
  // field.
  lblStoechiometryUnit = new QLabel(QStringLiteral("[-]"), sorbent.parentWidget());
  sorbent.addWidget(lblStoechiometry, 2, 0);
  sorbent.addWidget(sfStoechiometry, 2, 1);
  sorbent.addWidget(lblStoechiometryUnit, 2, 2);
  column->addStretch(1);

  TblFactors1 = new TQ6OneColTable(std::make_unique<TFilterFactorsModel>(object), &page);
  TblFactors1->setObjectName(QStringLiteral("TblFactors1"));
  TblFactors1->SetCanInsert(false);
  row->addWidget(TblFactors1, 1);

  // The investment cost needs its own handler because GetInvest and SetInvest take an index, which
  // the member pointers of StoreField cannot carry.
  connect(sfInvestCost, &TQ6NumberEdit::OnExit, this, [this] { InvestCostExit(); });
  connect(sfFixCost, &TQ6NumberEdit::OnExit, this,
          [this] { StoreField(*sfFixCost, &TFilter::FixKosten, &TFilter::SetFixKosten); });
  connect(sfVarCost, &TQ6NumberEdit::OnExit, this,
          [this] { StoreField(*sfVarCost, &TFilter::VarKosten, &TFilter::SetVarKosten); });
  connect(sfConsumption, &TQ6NumberEdit::OnExit, this,
          [this] { StoreField(*sfConsumption, &TFilter::SpecConsum, &TFilter::SetSpecConsum); });
  connect(sfCapacityFrom, &TQ6NumberEdit::OnExit, this,
          [this] { StoreField(*sfCapacityFrom, &TFilter::CapacityFrom, &TFilter::SetCapacityFrom); });
  connect(sfCapacityTo, &TQ6NumberEdit::OnExit, this,
          [this] { StoreField(*sfCapacityTo, &TFilter::CapacityTo, &TFilter::SetCapacityTo); });
  connect(sfLifetime, &TQ6NumberEdit::OnExit, this,
          [this] { StoreField(*sfLifetime, &TFilter::Lebensdauer, &TFilter::SetLebensdauer); });
  connect(sfStoechiometry, &TQ6NumberEdit::OnExit, this,
          [this] { StoreField(*sfStoechiometry, &TFilter::Stoechiometry, &TFilter::SetStoechiometry); });
  // This signal also fires when code moves the index, not only on a choice by the user, so it
  // depends on the FUpdating test in Store.
  connect(cbSorbens, &QComboBox::currentIndexChanged, this, [this] { SorbensChanged(); });
}

TFormFilter::~TFormFilter() = default;

TFilter* TFormFilter::Filter() const { return AsFilter(Object()); }

// The unchecked cast holds because the constructor gives the table exactly this model type.
TFilterFactorsModel& TFormFilter::FactorsModel() const {
  return static_cast<TFilterFactorsModel&>(TblFactors1->Model());
}

void TFormFilter::SetupData() {
  TFormLirvoObjectCat::SetupData();
  const QString thermal = QStringLiteral("(th.)");
  // The field receives the address of its unit, so the unit must outlive the binding. The derived
  // units are handed to the window's slots through SetUnit for that reason.
  const auto bind = [&thermal](TQ6CustomEntryField& field, TSimpleUnit& unit, bool withExtension) {
    field.SetEinheit(&unit);
    if (withExtension) field.SetExtension(thermal);
  };
  bind(*sfInvestCost, SetUnit(1, std::make_unique<TEinheit>(UnitCurrency(), &UnitPowerForCosts())), true);
  bind(*sfFixCost, SetUnit(2, std::make_unique<TEinheit>(UnitCurrency(), &UnitPowerForCosts(), &UnitYear())), false);
  bind(*sfVarCost, SetUnit(3, std::make_unique<TEinheit>(UnitCurrency(), &UnitEnergyForCosts())), true);
  bind(*sfConsumption, SetUnit(4, std::make_unique<TEinheit>(UnitEnergy(), &UnitVolume())), true);
  // Capacity and lifetime use the shared units directly and take no slot.
  bind(*sfCapacityFrom, UnitPower(), true);
  bind(*sfCapacityTo, UnitPower(), true);
  bind(*sfLifetime, UnitYear(), false);
}

void TFormFilter::FillProcessLists() {
  TFormLirvoObjectCat::FillProcessLists();
  // Must stand before the combo is touched: a change of its index while it is filled would
  // otherwise run SorbensChanged and store a supplier nobody chose.
  const TRestoreOnExit updating(FUpdating, true);
  cbSorbens->SetFilter(&IsSorbentSupplier);
  const TFilter* filter = Filter();
  cbSorbens->SetActObject(filter ? filter->SorbensSource() : nullptr);
  ShowSorbens();
}

void TFormFilter::SetSimpleData() {
  TFormLirvoObjectCat::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  // Filled here and not in SetUnitData, since the value does not depend on a unit.
  if (const TFilter* filter = Filter()) sfStoechiometry->SetUValue(filter->Stoechiometry());
}

void TFormFilter::SetUnitData() {
  TFormLirvoObjectCat::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  const TFilter* filter = Filter();
  // Without a filter the fields keep what they show.
  if (!filter) return;
  sfInvestCost->SetUValue(filter->GetInvest(0));
  sfFixCost->SetUValue(filter->FixKosten());
  sfVarCost->SetUValue(filter->VarKosten());
  sfConsumption->SetUValue(filter->SpecConsum());
  sfCapacityFrom->SetUValue(filter->CapacityFrom());
  sfCapacityTo->SetUValue(filter->CapacityTo());
  sfLifetime->SetUValue(filter->Lebensdauer());
}

void TFormFilter::ShowUnitData() {
  TFormLirvoObjectCat::ShowUnitData();
  TblFactors1->Model().Refresh();
}

void TFormFilter::Store(const std::function<void(TFilter&)>& setter) {
  TFilter* filter = Filter();
  if (FUpdating || !filter) return;
  StoreEdit([&] { setter(*filter); });
}

// Member pointers let one method serve all fields with a plain getter and setter. A field without
// a number is ignored, so clearing it does not store 0. The comparison keeps the setter from
// running when a field is merely passed through: with 12 stored and 12 in the field, nothing is
// set.
void TFormFilter::StoreField(TQ6CustomEntryField& field, double (TFilter::*current)() const,
                             void (TFilter::*setter)(double)) {
  if (!HoldsInput(field)) return;
  const double value = field.UValue();
  Store([&](TFilter& filter) {
    if (ValueChanged(value, (filter.*current)())) (filter.*setter)(value);
  });
}

void TFormFilter::InvestCostExit() {
  if (!HoldsInput(*sfInvestCost)) return;
  const double value = sfInvestCost->UValue();
  Store([value](TFilter& filter) {
    if (ValueChanged(value, filter.GetInvest(0))) filter.SetInvest(0, value);
  });
}

void TFormFilter::SorbensChanged() {
  Store([this](TFilter& filter) { filter.SetSorbensSource(AsProzess(cbSorbens->ActObject())); });
  // Runs even if Store dropped the edit; it reads the supplier from the filter and not from the
  // combo, so the label shows what is stored.
  ShowSorbens();
}

// A supplier whose output is named Kalk gives "liefert 'Kalk'". With a supplier but no output the
// label is empty, yet the stoichiometry stays visible, because its visibility depends on the
// supplier alone.
void TFormFilter::ShowSorbens() {
  const TFilter* filter = Filter();
  const TProzess* source = filter ? filter->SorbensSource() : nullptr;
  const TLirvoObject* product = source ? source->GetErzeugnis() : nullptr;
  const QString supplies = _("liefert '%s'");
  LblSorbens->setText(product ? QString(supplies).replace(QLatin1String("%s"), ToQString(product->GetName()))
                              : QString());
  // The casts give the list one element type; the label and the field are different classes and
  // could not be deduced together.
  for (QWidget* control : {static_cast<QWidget*>(lblStoechiometry), static_cast<QWidget*>(sfStoechiometry),
                           static_cast<QWidget*>(lblStoechiometryUnit)})
    control->setVisible(source != nullptr);
}

}  // namespace lirvo
