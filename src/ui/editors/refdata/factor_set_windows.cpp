/*
 * Provides the editors for economic factors, greenhouse-gas potentials and externalities. In the
 * first and third, SetupData builds the units and hands them to fields and tables, SetUnitData
 * then shows the stored number, and leaving the field writes it back if it differs. FUpdating is
 * held while controls are filled, and the store handlers return at once while it is set. The
 * tables work through models built on the same object, so the windows have no store code for them.
 * The location box relies on FLocations running parallel to its entries, shifted by one for
 * "Alle".
 */
#include "ui/editors/refdata/factor_set_windows.h"

#include "core/restore_on_exit.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "ui/editors/models/factor_set_models.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/type_ahead.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/base/ui_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace lirvo {

namespace {

constexpr double kInterestLimit = 1e102;
constexpr double kDamageCostLimit = 1e99;
constexpr int kLocationLevels = 100;

/// An entry field with its unit label in `layout` at `row`, under `caption`.
TQ6CustomEntryField* AddField(QGridLayout& layout, int row, const QString& caption, const char* name) {
  // `layout` must already sit on a widget: that widget becomes the parent, and so the owner, of
  // the field, its unit label and the caption.
  QWidget* parent = layout.parentWidget();
  auto* field = new TQ6CustomEntryField(parent);
  field->setObjectName(QString::fromLatin1(name));
  auto* unit = new TQ6UnitLabel(parent);
  field->SetULabel(unit);
  // With an empty caption column 0 stays free and the field keeps its place in column 1. The CO2
  // field uses this, its group box title serving as caption.
  if (!caption.isEmpty()) layout.addWidget(new QLabel(caption, parent), row, 0);
  layout.addWidget(field, row, 1);
  layout.addWidget(unit, row, 2);
  return field;
}

}  // namespace

// ---- TFormCostFactor ----------------------------------------------------------------

TFormCostFactor::TFormCostFactor(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObject(object, parent) {
  setObjectName(QStringLiteral("FormCostFactor"));
  setWindowTitle(_("Kostenfaktor '%s'"));
  auto* layout = new QVBoxLayout(TabSheetDaten);
  auto* top = new QWidget(TabSheetDaten);
  auto* grid = new QGridLayout(top);
  grid->setContentsMargins(0, 0, 0, 0);
  sfInterestrate = AddField(*grid, 0, _("Kapitalzins (real)"), "sfInterestrate");
  // The range reaches below zero because a real interest rate can be negative.
  sfInterestrate->SetLowRange(-kInterestLimit);
  sfInterestrate->SetHighRange(kInterestLimit);
  sfInterestrate->SetScientific(true);
  cbLocation = new QComboBox(top);
  cbLocation->setObjectName(QStringLiteral("cbLocation"));
  // Lets eventFilter see letter keys before the box handles them itself.
  cbLocation->installEventFilter(this);
  grid->addWidget(new QLabel(_("Ortsbezug"), top), 1, 0);
  grid->addWidget(cbLocation, 1, 1, 1, 2);
  grid->setColumnStretch(3, 1);
  layout->addWidget(top);
  octEmploymentFactor = new TQ6OneColTable(std::make_unique<TEmploymentFactorModel>(object), TabSheetDaten);
  octEmploymentFactor->setObjectName(QStringLiteral("octEmploymentFactor"));
  layout->addWidget(octEmploymentFactor, 1, Qt::AlignLeft);

  connect(sfInterestrate, &TQ6NumberEdit::OnExit, this, [this] { InterestExit(); });
  // `activated` is sent for a choice by the user, not for setCurrentIndex, so filling the box does
  // not store a location.
  connect(cbLocation, &QComboBox::activated, this, &TFormCostFactor::LocationChosen);
}

TFormCostFactor::~TFormCostFactor() = default;

TCostFactor* TFormCostFactor::CostFactor() const { return dynamic_cast<TCostFactor*>(Object()); }

void TFormCostFactor::SetupData() {
  TFormLirvoObject::SetupData();
  // Must come before SelectLocation, which searches the FLocations built here.
  FillLocations();
  // The window's unit slot takes ownership of the unit; the table is given the returned reference.
  TEinheit& perMillion = SetUnit(1, std::make_unique<TEinheit>(UnitOccupancy(), &UnitMioEuro()));
  octEmploymentFactor->SetEinheit(perMillion);
  sfInterestrate->SetEinheit(&UnitPercent());
  SelectLocation();
}

void TFormCostFactor::SetUnitData() {
  TFormLirvoObject::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  if (const TCostFactor* set = CostFactor()) sfInterestrate->SetUValue(set->InterestRate());
}

void TFormCostFactor::FillLocations() {
  const TRestoreOnExit updating(FUpdating, true);
  cbLocation->clear();
  FLocations.clear();
  TComboItems items;
  // Without a location tree `items` stays empty and the box ends up with "Alle" alone.
  if (HasLocationTree()) LocationTree().FillComboBox(items, TFillCombo::fc_All, 0, kLocationLevels);
  for (const TComboItem& item : items) {
    const auto* location = dynamic_cast<const TQ6Location*>(item.Object);
    // An entry that carries no location stands for "Alle". It goes to the front and gets no place
    // in FLocations, so that FLocations[i] belongs to box entry i + 1.
    if (!location) {
      cbLocation->insertItem(0, _("Alle"));
      continue;
    }
    FLocations.emplace_back(*location);
    cbLocation->addItem(QString::fromStdString(item.Text));
  }
  // Equal counts mean that the tree supplied no "Alle". With three locations the box then has 3
  // entries against 3 links and gets its fourth here; had "Alle" come from the tree, it would be 4
  // against 3. An empty list (0 and 0) gets it too.
  if (cbLocation->count() == static_cast<int>(FLocations.size())) cbLocation->insertItem(0, _("Alle"));
  cbLocation->setCurrentIndex(0);
}

void TFormCostFactor::SelectLocation() {
  const TRestoreOnExit updating(FUpdating, true);
  const TCostFactor* set = CostFactor();
  if (!set) return;
  const TQ6LocationLink& location = set->GetLocation();
  // The world is what "Alle" stores.
  if (location == TQ6LocationLink()) {
    cbLocation->setCurrentIndex(0);
    return;
  }
  for (std::size_t i = 0; i < FLocations.size(); ++i)
    if (FLocations[i] == location) {
      cbLocation->setCurrentIndex(static_cast<int>(i) + 1);
      return;
    }
  // The stored location is not in the list. The box shows no choice, and the set keeps its
  // location until the user picks another.
  cbLocation->setCurrentIndex(-1);
}

void TFormCostFactor::LocationChosen(int index) {
  TCostFactor* set = CostFactor();
  // The upper bound is inclusive because "Alle" adds one entry: with three locations the indices 0
  // to 3 are valid, and 3 stores FLocations[2].
  if (FUpdating || !set || index < 0 || index > static_cast<int>(FLocations.size())) return;
  set->SetLocation(index == 0 ? TQ6LocationLink() : FLocations[static_cast<std::size_t>(index) - 1]);
}

void TFormCostFactor::InterestExit() {
  TCostFactor* set = CostFactor();
  // Leaving the field without a change does not call the setter.
  if (FUpdating || !set || sfInterestrate->UValue() == set->InterestRate()) return;
  set->SetInterestRate(sfInterestrate->UValue());
}

bool TFormCostFactor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbLocation && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Only a key that yields exactly one letter goes to the type-ahead, whose result decides
    // whether the box still gets the key. Digits, arrows and the like take the inherited path.
    if (text.size() == 1 && text.front().isLetter()) return SelectComboItemByFirstLetter(*cbLocation, text.front());
  }
  return TFormLirvoObject::eventFilter(watched, event);
}

// ---- TFormGHGFactor -----------------------------------------------------------------

TFormGHGFactor::TFormGHGFactor(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObject(object, parent) {
  setObjectName(QStringLiteral("FormGHGFactor"));
  setWindowTitle(_("Treibhauspotenziale '%s'"));
  auto* layout = new QVBoxLayout(TabSheetDaten);
  // The model gets the edited object directly, so this window needs neither a store handler nor a
  // SetupData of its own.
  tblFactor = new TQ6OneColTable(std::make_unique<TGHGFactorModel>(object), TabSheetDaten);
  tblFactor->setObjectName(QStringLiteral("tblFactor"));
  layout->addWidget(tblFactor, 1, Qt::AlignLeft);
}

TFormGHGFactor::~TFormGHGFactor() = default;

TGHGFactor* TFormGHGFactor::Factor() const { return dynamic_cast<TGHGFactor*>(Object()); }

// ---- TFormExternality ---------------------------------------------------------------

TFormExternality::TFormExternality(TLirvoRootObject& object, QWidget* parent) : TFormLirvoObject(object, parent) {
  setObjectName(QStringLiteral("FormExternality"));
  setWindowTitle(_("Externalität '%s'"));
  auto* layout = new QVBoxLayout(TabSheetDaten);
  gbCO2 = new QGroupBox(_("Externe Kosten für CO2"), TabSheetDaten);
  auto* co2Layout = new QGridLayout(gbCO2);
  sfCO2Ext = AddField(*co2Layout, 0, QString(), "sfCO2Ext");
  sfCO2Ext->SetHighRange(kDamageCostLimit);
  sfCO2Ext->SetScientific(true);
  auto* note = new QLabel(_("Die anderen Treibhausgase werden mit ihrem CO2-Äquivalent auf CO2 umgerechnet"), gbCO2);
  note->setWordWrap(true);
  co2Layout->addWidget(note, 1, 0, 1, 4);
  co2Layout->setColumnStretch(3, 1);
  layout->addWidget(gbCO2);

  auto* tables = new QHBoxLayout;
  // Each call appends its table to the row, so the order of the calls below is the order from left
  // to right. `kind` tells the model which of the three lists to serve.
  const auto makeTable = [&](TExternalityTable kind, const char* name) {
    auto* table = new TQ6OneColTable(std::make_unique<TExternalityModel>(object, kind), TabSheetDaten);
    table->setObjectName(QString::fromLatin1(name));
    tables->addWidget(table, 0, Qt::AlignTop);
    return table;
  };
  tblAir1 = makeTable(TExternalityTable::Air, "tblAir1");
  tblLiquid1 = makeTable(TExternalityTable::Liquid, "tblLiquid1");
  tblResidual1 = makeTable(TExternalityTable::Residual, "tblResidual1");
  // Takes up the spare width, which keeps the tables together on the left.
  tables->addStretch(1);
  layout->addLayout(tables, 1);

  connect(sfCO2Ext, &TQ6NumberEdit::OnExit, this, [this] { CO2Exit(); });
}

TFormExternality::~TFormExternality() = default;

TExternalities* TFormExternality::Externalities() const { return dynamic_cast<TExternalities*>(Object()); }

void TFormExternality::SetupData() {
  TFormLirvoObject::SetupData();
  // One unit serves the CO2 field and all three tables, so their numbers are shown in the same
  // currency per mass.
  TEinheit& perMass = SetUnit(1, std::make_unique<TEinheit>(UnitCurrency(), &UnitMass()));
  sfCO2Ext->SetEinheit(&perMass);
  for (TQ6OneColTable* table : {tblAir1, tblLiquid1, tblResidual1}) table->SetEinheit(perMass);
}

void TFormExternality::SetUnitData() {
  TFormLirvoObject::SetUnitData();
  const TRestoreOnExit updating(FUpdating, true);
  if (const TExternalities* set = Externalities()) sfCO2Ext->SetUValue(set->CO2Factor());
}

void TFormExternality::CO2Exit() {
  TExternalities* set = Externalities();
  // As with the interest rate, an unchanged value is not written back.
  if (FUpdating || !set || sfCO2Ext->UValue() == set->CO2Factor()) return;
  set->SetCO2Factor(sfCO2Ext->UValue());
}

}  // namespace lirvo
