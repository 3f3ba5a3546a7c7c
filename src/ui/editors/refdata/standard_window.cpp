/*
 * Shows and edits an emission standard as a tree of regulations and their rules, in a window for
 * the whole standard and a modal dialog for one rule. Both keep positions instead of pointers:
 * FActReg and FActRule in the window, FRegulation and FRule in the dialog, and each access looks
 * the object up again. Showing runs downwards, from the regulation list to the fields of one
 * regulation to its rules, and each stage resets the one below. Edits go straight into the model
 * from the control handlers. FUpdating is set while code fills the controls, so that the handlers
 * don't take this for input by the user.
 */
#include "ui/editors/refdata/standard_window.h"

#include "core/restore_on_exit.h"
#include "core/unit_table.h"
#include "refdata/categories.h"
#include "refdata/emission_catalogue.h"
#include "refdata/standards.h"
#include "ui/editors/models/standard_models.h"
#include "ui/editors/product/product_controls.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/controls/small_controls.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/base/ui_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace lirvo {

namespace {

// The position of a text is the numeric value of its TKindOfStandard: the button ids come from
// this index and KindClicked casts them back. Reordering the texts without the enumeration would
// store the wrong kind. N_ only marks the texts; they are translated when the buttons are made.
constexpr const char* kKindItems[] = {
    N_("limitiere Emissionskonzentration"), N_("limitiere Immissionskonzentration"), N_("limitiere Emissionsrate"),
    N_("limitiere Emissionsfaktor"),        N_("erreiche Mindestabscheidegrad"),
};
// Number of emissions offered in the dialog, counted from 1, so the combo holds the ids 1 to 9 at
// the indices 0 to 8.
constexpr int kRuleEmissions = 9;
constexpr double kLargestPower = 1.7e308;

// Makes a row current, or clears the selection when the row isn't in the model. Callers pass -1 on
// purpose for an empty list.
void SelectRow(QAbstractItemView& view, int row) {
  QAbstractItemModel* model = view.model();
  if (!model || row < 0 || row >= model->rowCount()) {
    view.clearSelection();
    return;
  }
  view.setCurrentIndex(model->index(row, 0));
}

}  // namespace

// ---- TDlgRule -----------------------------------------------------------------------

TDlgRule::TDlgRule(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgRule"));
  setWindowTitle(_("Editiere Regel"));
  setModal(true);
  auto* layout = new QGridLayout(this);

  auto* kindBox = new QGroupBox(_("Art der Regel"), this);
  kindBox->setObjectName(QStringLiteral("rgKind"));
  auto* kindLayout = new QVBoxLayout(kindBox);
  rgKind = new QButtonGroup(this);
  // The button id is the index of the kind; the loop's bound has to match the number of entries in
  // kKindItems.
  for (int i = 0; i < 5; ++i) {
    auto* button = new QRadioButton(_(kKindItems[i]), kindBox);
    rgKind->addButton(button, i);
    kindLayout->addWidget(button);
  }
  layout->addWidget(kindBox, 0, 0, 3, 1);

  cbEmission = new QComboBox(this);
  cbEmission->setObjectName(QStringLiteral("cbEmission"));
  layout->addWidget(cbEmission, 0, 1);

  auto* valueRow = new QHBoxLayout;
  efValue = new TQ6CustomEntryField(this);
  efValue->setObjectName(QStringLiteral("efValue"));
  auto* valueUnit = new TQ6UnitLabel(this);
  efValue->SetULabel(valueUnit);
  // The lower bound is the negated max(), since min() of a double is the smallest positive normal
  // value and would shut out zero and negative numbers.
  efValue->SetLowRange(-std::numeric_limits<double>::max());
  efValue->SetHighRange(std::numeric_limits<double>::max());
  lblAt = new QLabel(QStringLiteral("@"), this);
  efVolO2 = new TQ6CustomEntryField(this);
  efVolO2->setObjectName(QStringLiteral("efVolO2"));
  auto* volUnit = new TQ6UnitLabel(this);
  efVolO2->SetULabel(volUnit);
  efVolO2->setMaxLength(5);
  // The field takes 0 to 21, in the percent unit that SetRuleData gives it. The rule may still
  // refuse a content, which the change handler below deals with.
  efVolO2->SetLowRange(0);
  efVolO2->SetHighRange(21);
  valueRow->addWidget(efValue);
  valueRow->addWidget(valueUnit);
  valueRow->addWidget(lblAt);
  valueRow->addWidget(efVolO2);
  valueRow->addWidget(volUnit);
  layout->addLayout(valueRow, 1, 1);

  rgBase = new QGroupBox(_("Basis"), this);
  rgBase->setObjectName(QStringLiteral("rgBase"));
  auto* baseLayout = new QHBoxLayout(rgBase);
  rgBaseItems = new QButtonGroup(this);
  // The two buttons stay without text here, because their meaning depends on the kind of rule;
  // UpdateKindControls names them.
  for (int i = 0; i < 2; ++i) {
    auto* button = new QRadioButton(rgBase);
    rgBaseItems->addButton(button, i);
    baseLayout->addWidget(button);
  }
  layout->addWidget(rgBase, 2, 1);

  BtnOK = new QPushButton(_("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  layout->addWidget(BtnOK, 3, 1, Qt::AlignRight);
  resize(496, 142);

  connect(rgKind, &QButtonGroup::idClicked, this, &TDlgRule::KindClicked);
  connect(cbEmission, &QComboBox::activated, this, &TDlgRule::EmissionChanged);
  // Each change of the field is written to the rule at once, so there is nothing left to collect
  // when the dialog closes. The rule is looked up anew, and nothing happens when it is gone.
  connect(efValue, &TQ6NumberEdit::OnChange, this, [this] {
    if (TRule* rule = Rule(); rule && !FUpdating) {
      rule->SetValue(efValue->UValue());
    }
  });
  connect(efVolO2, &TQ6NumberEdit::OnChange, this, [this] {
    TRule* rule = Rule();
    if (!rule || FUpdating) return;
    // A content the rule refuses is named in a message; the field shows the kept one again.
    if (!StoreEdit([&] { rule->SetVolO2(efVolO2->UValue()); })) {
      // Writing the kept value back changes the field again; with FUpdating set, the handler
      // returns early instead of storing a second time.
      const TRestoreOnExit updating(FUpdating, true);
      efVolO2->SetUValue(rule->VolO2());
    }
  });
  connect(rgBaseItems, &QButtonGroup::idClicked, this, &TDlgRule::BaseClicked);
  // OK only closes the dialog. The handlers have already stored the edits, and EditRule doesn't
  // look at the result, so closing the dialog in another way keeps them too.
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// Walks from the handle over the two positions to the rule and gives nullptr as soon as one step
// fails: before SetRuleData, when the standard is gone, or when a position no longer has an entry.
// Every handler therefore tests the result before using it.
TRule* TDlgRule::Rule() const {
  const auto* standard = FStandard ? dynamic_cast<const TStandard*>(FStandard->Get()) : nullptr;
  const TRegulation* regulation = standard ? standard->GetRegulation(FRegulation) : nullptr;
  return regulation ? regulation->GetRule(FRule) : nullptr;
}

// Ties the dialog to one rule and fills the controls from it; to be called before exec(). The
// handle and both positions must be set before Rule() is asked. The units are set before the
// values, so that each number is shown in the unit it belongs to. FUpdating stays set throughout,
// which keeps the filling from being written back to the rule.
void TDlgRule::SetRuleData(TStandard& standard, int regulation, int rule) {
  const TRestoreOnExit updating(FUpdating, true);
  FStandard = std::make_unique<TObjectHandle>(standard);
  FRegulation = regulation;
  FRule = rule;
  cbEmission->clear();
  for (int ei = 1; ei <= kRuleEmissions; ++ei) cbEmission->addItem(ToQString(GetEmissionName(ei)));
  const TRule* edited = Rule();
  if (!edited) return;
  efValue->SetEinheit(&edited->GetUnit());
  efValue->SetScientific(false);
  efVolO2->SetEinheit(&UnitPercentValue());
  efVolO2->SetScientific(false);
  if (QAbstractButton* button = rgKind->button(static_cast<int>(edited->Kind()))) button->setChecked(true);
  // Emission ids start at 1 and combo indices at 0: emission 3 is shown by entry 2, and
  // EmissionChanged adds the 1 again.
  cbEmission->setCurrentIndex(edited->What() - 1);
  efValue->SetUValue(edited->Value());
  efVolO2->SetUValue(edited->VolO2());
  UpdateKindControls();
}

// Fits the dialog to the kind of the rule. The oxygen field belongs to emission concentrations
// only. The base group belongs to immission concentrations and emission factors, and is hidden for
// the other kinds with its texts and checked button left as they were.
void TDlgRule::UpdateKindControls() {
  const TRule* rule = Rule();
  if (!rule) return;
  const TRestoreOnExit updating(FUpdating, true);
  const TKindOfStandard kind = rule->Kind();
  const bool oxygen = kind == TKindOfStandard::kos_EConc;
  lblAt->setVisible(oxygen);
  efVolO2->setVisible(oxygen);
  const bool base = kind == TKindOfStandard::kos_IConc || kind == TKindOfStandard::kos_EFactor;
  rgBase->setVisible(base);
  if (!base) return;
  const bool immission = kind == TKindOfStandard::kos_IConc;
  rgBaseItems->button(0)->setText(immission ? _("Spitzenwert") : _("Output-bezogen"));
  rgBaseItems->button(1)->setText(immission ? _("Mittelwert") : _("Input-bezogen"));
  // Button 0 stands for the flag being true, button 1 for false. An emission factor with
  // OutputBased() false thus checks button 1, "Input-bezogen"; BaseClicked uses the same mapping
  // to store.
  const bool first = immission ? rule->Peak() : rule->OutputBased();
  rgBaseItems->button(first ? 0 : 1)->setChecked(true);
}

// The range test comes before the cast, so only valid kinds reach the rule.
void TDlgRule::KindClicked(int index) {
  TRule* rule = Rule();
  if (FUpdating || !rule || index < 0 || index > static_cast<int>(kLastKindOfStandard)) return;
  rule->SetKind(static_cast<TKindOfStandard>(index));
  {
    // The unit is asked of the rule again after the new kind is set, and the value is shown anew
    // under that unit. The guard keeps this refresh from being stored as an edit.
    const TRestoreOnExit updating(FUpdating, true);
    efValue->SetEinheit(&rule->GetUnit());
    efValue->SetUValue(rule->Value());
  }
  UpdateKindControls();
}

void TDlgRule::EmissionChanged(int index) {
  TRule* rule = Rule();
  if (FUpdating || !rule || index < 0) return;
  rule->SetWhat(static_cast<TEI_All>(index + 1));
}

// Which flag is stored depends on the rule's present kind, as in UpdateKindControls. For the kinds
// without a base the group is hidden and a click would store nothing.
void TDlgRule::BaseClicked(int index) {
  TRule* rule = Rule();
  if (FUpdating || !rule) return;
  if (rule->Kind() == TKindOfStandard::kos_IConc)
    rule->SetPeak(index == 0);
  else if (rule->Kind() == TKindOfStandard::kos_EFactor)
    rule->SetOutputBased(index == 0);
}

// ---- TFormStandard ------------------------------------------------------------------

TFormStandard::TFormStandard(TLirvoRootObject& object, QWidget* parent)
    : TFormLirvoObject(object, parent),
      FRegulationModel(std::make_unique<TRegulationListModel>(object)),
      FRuleModel(std::make_unique<TRuleTableModel>(object)) {
  setObjectName(QStringLiteral("FormStandard"));
  setWindowTitle(_("Standard '%s'"));
  // Hands both models to their views; they exist by now because the member initialisers have run
  // before this body.
  BuildRegulationPage();
  PageControl->setTabText(PageControl->indexOf(TabSheetDaten), _("Regelungen"));
}

// The models are members and are destroyed before the base class deletes the child views. Qt's
// item views let go of a model when it is destroyed, so this order works.
TFormStandard::~TFormStandard() = default;

// Fills the data page that the base class provides, and is called once, from the constructor. The
// object names given to the menu actions are more than labels: the context menu handlers find the
// actions by them, so a renamed action would no longer be enabled or disabled.
QWidget* TFormStandard::BuildRegulationPage() {
  auto* page = TabSheetDaten;
  auto* layout = new QHBoxLayout(page);

  auto* left = new QWidget(page);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(new QLabel(_("Wähle Regelung"), left));
  lbRegulation = new QListView(left);
  lbRegulation->setObjectName(QStringLiteral("lbRegulation"));
  lbRegulation->setModel(FRegulationModel.get());
  lbRegulation->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbRegulation->setContextMenuPolicy(Qt::CustomContextMenu);
  leftLayout->addWidget(lbRegulation);
  layout->addWidget(left, 1);
  MnuRegulation = new QMenu(this);
  MnuRegulation->setObjectName(QStringLiteral("MnuRegulation"));
  MnuRegulation->addAction(_("Neu"), this, [this] { NewRegulation(); })->setObjectName("MnuRegulationNew");
  MnuRegulation->addAction(_("Löschen"), this, [this] { DeleteRegulation(); })->setObjectName("MnuRegulationDelete");
  MnuRegulation->addAction(_("Umbenennen"), this, [this] { RenameRegulation(); })
      ->setObjectName("MnuRegulationRename");

  auto* right = new QWidget(page);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);

  gbCategory = new QGroupBox(_("Kategorie"), right);
  auto* categoryLayout = new QGridLayout(gbCategory);
  cbCatFuel = new TQ6CustomComboBox(gbCategory);
  cbCatFuel->setObjectName(QStringLiteral("cbCatFuel"));
  cbCatTechnology = new TQ6CustomComboBox(gbCategory);
  cbCatTechnology->setObjectName(QStringLiteral("cbCatTechnology"));
  for (TQ6CustomComboBox* combo : {cbCatFuel, cbCatTechnology}) {
    combo->SetListTyp(TListTyp::lt_Categories);
    combo->SetFiller(TFillCombo::fc_All);
  }
  categoryLayout->addWidget(new QLabel(_("Brennstoff"), gbCategory), 0, 0);
  categoryLayout->addWidget(cbCatFuel, 0, 1);
  categoryLayout->addWidget(new QLabel(_("Technologie"), gbCategory), 1, 0);
  categoryLayout->addWidget(cbCatTechnology, 1, 1);
  categoryLayout->setColumnStretch(1, 1);

  gbPower = new QGroupBox(_("Leistung (thermisch)"), right);
  auto* powerLayout = new QGridLayout(gbPower);
  // Makes one row of the power group, with label, field and unit, and returns the field so that
  // both bounds are built alike.
  const auto makePower = [&](int row, const QString& label, const char* name) {
    auto* field = new TQ6CustomEntryField(gbPower);
    field->setObjectName(QString::fromLatin1(name));
    auto* unit = new TQ6UnitLabel(gbPower);
    field->SetULabel(unit);
    field->SetHighRange(kLargestPower);
    powerLayout->addWidget(new QLabel(label, gbPower), row, 0);
    powerLayout->addWidget(field, row, 1);
    powerLayout->addWidget(unit, row, 2);
    return field;
  };
  efPowerFrom = makePower(0, _("von:"), "efPowerFrom");
  efPowerTo = makePower(1, _("bis:"), "efPowerTo");
  powerLayout->setColumnStretch(1, 1);

  auto* topRow = new QHBoxLayout;
  topRow->addWidget(gbCategory, 3);
  topRow->addWidget(gbPower, 2);
  rightLayout->addLayout(topRow);

  gbRules = new QGroupBox(_("Regeln"), right);
  auto* rulesLayout = new QVBoxLayout(gbRules);
  lbRules = new QTableView(gbRules);
  lbRules->setObjectName(QStringLiteral("lbRules"));
  lbRules->setModel(FRuleModel.get());
  lbRules->setSelectionBehavior(QAbstractItemView::SelectRows);
  lbRules->setSelectionMode(QAbstractItemView::SingleSelection);
  // Without edit triggers a double click opens no editor in the cell, which leaves it free to open
  // the rule dialog.
  lbRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lbRules->setShowGrid(false);
  lbRules->horizontalHeader()->hide();
  lbRules->verticalHeader()->hide();
  lbRules->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  lbRules->verticalHeader()->setDefaultSectionSize(lbRules->fontMetrics().height() + 4);
  lbRules->setContextMenuPolicy(Qt::CustomContextMenu);
  rulesLayout->addWidget(lbRules);
  rightLayout->addWidget(gbRules, 1);
  layout->addWidget(right, 2);

  MnuRules = new QMenu(this);
  MnuRules->setObjectName(QStringLiteral("MnuRules"));
  QAction* edit = MnuRules->addAction(_("Edititeren"), this, [this] { EditRule(); });
  edit->setObjectName("MnuRuleEdit");
  edit->setStatusTip(_("Regel editieren"));
  // This only marks the entry as the default one in the menu; the double click is connected
  // separately below.
  MnuRules->setDefaultAction(edit);
  QAction* add = MnuRules->addAction(_("Neu"), this, [this] { NewRule(); });
  add->setObjectName("MnuRuleNew");
  add->setStatusTip(_("Neue Regel einfügen"));
  QAction* remove = MnuRules->addAction(_("Löschen"), this, [this] { DeleteRule(); });
  remove->setObjectName("MnuRuleDelete");
  remove->setStatusTip(_("Regel löschen"));

  // The entries are enabled just before the menu pops up, from the state at that moment. "Neu" is
  // left alone, since an empty list can take a first regulation. The position comes in viewport
  // coordinates, so the viewport maps it to the screen.
  connect(lbRegulation, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const bool any = ActReg() != nullptr;
    for (const char* name : {"MnuRegulationDelete", "MnuRegulationRename"})
      if (auto* action = MnuRegulation->findChild<QAction*>(QLatin1String(name))) action->setEnabled(any);
    MnuRegulation->popup(lbRegulation->viewport()->mapToGlobal(at));
  });
  connect(lbRules, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const TRegulation* regulation = ActReg();
    // Editing and deleting need at least one rule, while a new rule only needs a regulation to go
    // into.
    const bool rules = regulation && regulation->CountRules() > 0;
    for (const char* name : {"MnuRuleEdit", "MnuRuleDelete"})
      if (auto* action = MnuRules->findChild<QAction*>(QLatin1String(name))) action->setEnabled(rules);
    if (auto* action = MnuRules->findChild<QAction*>(QStringLiteral("MnuRuleNew"))) action->setEnabled(regulation != nullptr);
    MnuRules->popup(lbRules->viewport()->mapToGlobal(at));
  });
  connect(lbRegulation, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (!FUpdating) SelectRegulation(index.row());
  });
  connect(lbRules, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (!FUpdating) SelectRule(index.row());
  });
  connect(lbRules, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (FUpdating) return;
    // The row is made current first, because EditRule opens the rule at FActRule.
    SelectRule(index.row());
    EditRule();
  });
  // activated comes only from a choice by the user, so filling the combos from code doesn't store
  // a category.
  connect(cbCatFuel, &QComboBox::activated, this, [this] { CategoryChanged(true); });
  connect(cbCatTechnology, &QComboBox::activated, this, [this] { CategoryChanged(false); });
  // The powers are stored when the field is left, not on each change as in the rule dialog.
  connect(efPowerFrom, &TQ6NumberEdit::OnExit, this, [this] { PowerExit(true); });
  connect(efPowerTo, &TQ6NumberEdit::OnExit, this, [this] { PowerExit(false); });
  return page;
}

TStandard* TFormStandard::Standard() const { return dynamic_cast<TStandard*>(Object()); }

// The shown regulation, looked up by position on each call. With an empty list FActReg is 0 just
// as for the first regulation, so callers must test for nullptr rather than look at the number.
TRegulation* TFormStandard::ActReg() const {
  const TStandard* standard = Standard();
  return standard ? standard->GetRegulation(FActReg) : nullptr;
}

void TFormStandard::SetupData() {
  TFormLirvoObject::SetupData();
  cbCatFuel->SetFilter(&IsProductCategoryFor);
  cbCatTechnology->SetFilter(&IsProcessCategoryFor);
}

void TFormStandard::UpdateDataControls() {
  TFormLirvoObject::UpdateDataControls();
  efPowerFrom->SetEinheit(&UnitPower());
  efPowerTo->SetEinheit(&UnitPower());
  // A change notice of the standard shows it again where the user was.
  const int rule = FActRule;
  // ShowRegulations ends in ShowRules(0) and so sets FActRule to 0, which is why the rule was
  // saved above. With regulation 2 and rule 3 shown, the first call brings back regulation 2 with
  // rule 0, and the second goes to rule 3.
  ShowRegulations(FActReg);
  ShowRules(rule);
}

// Reloads the list and shows regulation n or the nearest one there is: with three regulations
// left, n = 4 becomes 2. An empty list gives position 0 with nothing selected. The rows must be
// counted after Refresh, or the limit would come from the old list.
void TFormStandard::ShowRegulations(int n) {
  const TRestoreOnExit updating(FUpdating, true);
  FRegulationModel->Refresh();
  const int count = FRegulationModel->rowCount();
  FActReg = count == 0 ? 0 : std::clamp(n, 0, count - 1);
  SelectRow(*lbRegulation, count == 0 ? -1 : FActReg);
  ShowRegulation();
}

// Fills the right side from the current regulation, or empties and disables it when there is none.
// It always ends at the first rule; a caller that wants to keep another one must call ShowRules
// afterwards, as EditRule does.
void TFormStandard::ShowRegulation() {
  const TRestoreOnExit updating(FUpdating, true);
  const TRegulation* regulation = ActReg();
  for (QWidget* control : {static_cast<QWidget*>(gbCategory), static_cast<QWidget*>(gbPower),
                           static_cast<QWidget*>(gbRules)})
    control->setEnabled(regulation != nullptr);
  if (regulation) {
    efPowerFrom->SetUValue(regulation->PowerFrom());
    efPowerTo->SetUValue(regulation->PowerTo());
    cbCatFuel->SetActObject(regulation->ValidFuel());
    cbCatTechnology->SetActObject(regulation->ValidTec());
  } else {
    efPowerFrom->SetUValue(0);
    efPowerTo->SetUValue(0);
    cbCatFuel->setCurrentIndex(-1);
    cbCatTechnology->setCurrentIndex(-1);
  }
  ShowRules(0);
}

void TFormStandard::ShowRules(int n) {
  const TRestoreOnExit updating(FUpdating, true);
  // The model gets -1 when there is no regulation, since FActReg alone can't tell an empty list
  // from the first entry.
  FRuleModel->SetRegulation(ActReg() ? FActReg : -1);
  const int count = FRuleModel->rowCount();
  FActRule = count == 0 ? 0 : std::clamp(n, 0, count - 1);
  SelectRow(*lbRules, count == 0 ? -1 : FActRule);
}

// A row outside the list is ignored here, not moved to the nearest one as in ShowRegulations. The
// list isn't reloaded, only the right side is.
void TFormStandard::SelectRegulation(int n) {
  if (n < 0 || n >= FRegulationModel->rowCount()) return;
  FActReg = n;
  {
    const TRestoreOnExit updating(FUpdating, true);
    SelectRow(*lbRegulation, n);
  }
  ShowRegulation();
}

void TFormStandard::SelectRule(int n) {
  if (n < 0 || n >= FRuleModel->rowCount()) return;
  FActRule = n;
  const TRestoreOnExit updating(FUpdating, true);
  SelectRow(*lbRules, n);
}

void TFormStandard::NewRegulation() {
  TStandard* standard = Standard();
  if (!standard) return;
  const int index = standard->NewRegulation();
  // -1 means that no regulation was made; the display then stays as it is.
  if (index == -1) return;
  FActReg = index;
  ShowRegulations(index);
}

void TFormStandard::DeleteRegulation() {
  TStandard* standard = Standard();
  if (!standard || !ActReg()) return;
  // The entry before the deleted one becomes current: deleting row 3 shows row 2. Deleting row 0
  // stays at 0, where the former second entry now stands.
  const int next = FActReg > 0 ? FActReg - 1 : 0;
  standard->DeleteRegulation(FActReg);
  FActReg = next;
  ShowRegulations(next);
}

void TFormStandard::RenameRegulation() {
  TStandard* standard = Standard();
  TRegulation* regulation = ActReg();
  if (!standard || !regulation) return;
  TDlgRename dialog(this);
  dialog.setWindowTitle(ObjectCaption(_("Umbenennung '%s'"), ToQString(regulation->GetName())));
  dialog.LblOldDomestic()->setText(ToQString(regulation->DomName()));
  dialog.LblOldEnglish()->setText(ToQString(regulation->EngName()));
  dialog.EditNewDomestic()->setText(ToQString(regulation->DomName()));
  dialog.EditNewEnglish()->setText(ToQString(regulation->EngName()));
  dialog.SetSelectedLocale(regulation->Locale());
  dialog.LanguageBox()->setEnabled(false);  // a regulation speaks its standard's language
  if (dialog.exec() != QDialog::Accepted) return;
  // Looked up again: the dialog's event loop may have seen the standard change.
  standard = Standard();
  regulation = standard ? ActReg() : nullptr;
  if (!regulation) return;
  regulation->SetNames(dialog.EditNewDomestic()->text().toStdString(), dialog.EditNewEnglish()->text().toStdString(),
                       regulation->Locale());
  TRegulationCollection& regulations = standard->RegulationCollection();
  // New names can move the regulation in the sorted collection, so its position is asked for again
  // by its pointer after sorting. Keeping the old FActReg could show a different regulation.
  regulations.ReSort();
  const int index = regulations.IndexOf(regulation);
  FActReg = index;
  ShowRegulations(index);
}

void TFormStandard::EditRule() {
  TStandard* standard = Standard();
  const TRegulation* regulation = ActReg();
  if (!standard || !regulation || !regulation->GetRule(FActRule)) return;
  // ShowRegulation resets FActRule to 0, so the position is kept here and shown again after the
  // dialog. The refresh runs whatever way the dialog was closed, because it has written its edits
  // directly.
  const int remembered = FActRule;
  TDlgRule dialog(this);
  dialog.SetRuleData(*standard, FActReg, FActRule);
  dialog.exec();
  ShowRegulation();
  ShowRules(remembered);
}

// Makes a new rule at the position of the current one, or at 0 when there is none, and opens it
// for editing. The rule is in the regulation before the dialog appears, so closing the dialog
// doesn't take it back.
void TFormStandard::NewRule() {
  TRegulation* regulation = ActReg();
  if (!regulation) return;
  const int index = std::clamp(FActRule, 0, regulation->CountRules());
  regulation->NewRule(index);
  FActRule = index;
  ShowRules(index);
  EditRule();
}

void TFormStandard::DeleteRule() {
  TRegulation* regulation = ActReg();
  if (!regulation || regulation->CountRules() == 0) return;
  // As with regulations, the rule before the deleted one becomes current, and 0 stays 0.
  const int next = FActRule > 0 ? FActRule - 1 : 0;
  regulation->DeleteRule(FActRule);
  FActRule = next;
  ShowRules(next);
}

// One handler for both combos: `fuel` picks the combo to read and the setter to call. A null
// category is passed on to the setter and so replaces an earlier restriction.
void TFormStandard::CategoryChanged(bool fuel) {
  TRegulation* regulation = ActReg();
  if (FUpdating || !regulation) return;
  TQ6CustomComboBox* combo = fuel ? cbCatFuel : cbCatTechnology;
  auto* category = dynamic_cast<TCategory*>(combo->ActObject());  // "Alle": none
  if (fuel)
    regulation->SetValidFuel(category);
  else
    regulation->SetValidTec(category);
}

// Stores one bound of the power range when its field is left; `from` picks the field, the value
// compared and the setter, which have to belong together.
void TFormStandard::PowerExit(bool from) {
  TRegulation* regulation = ActReg();
  if (FUpdating || !regulation) return;
  const double value = (from ? efPowerFrom : efPowerTo)->UValue();
  const double stored = from ? regulation->PowerFrom() : regulation->PowerTo();
  if (value == stored) return;  // leaving the field changes nothing
  if (from)
    regulation->SetPowerFrom(value);
  else
    regulation->SetPowerTo(value);
}

}  // namespace lirvo
