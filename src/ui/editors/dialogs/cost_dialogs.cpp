/*
 * Loads the cost figures of a real process into entry fields and sector combos, and writes them
 * back when the user confirms or applies. SetProcess fills the widgets and GetData returns their
 * contents; both ways of confirming run the same check of the number fields and then Apply, which
 * wraps the writes in one ChangeMany. The derived dialog adds rows to the same grid, extends the
 * same two virtual steps with the price of the main input, and recomputes a cost per output as the
 * user types. After construction the process is reached through a handle that is tested for null,
 * since it can go away while a dialog is open.
 */
#include "ui/editors/dialogs/cost_dialogs.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/value_checks.h"
#include "processes/real_process.h"
#include "processes/vehicle.h"
#include "refdata/energy_carriers.h"
#include "refdata/nace.h"
#include "refdata/products.h"
#include "ui/framework/controls/entry_field.h"
#include "ui/framework/controls/result_label.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/object_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace lirvo {
namespace {

// The process takes no cost beyond the largest quantity: a field that took
// more would pass the process's refusal on to the error display.
constexpr double kMaxCost = kMaxQuantity;

// Packs the four parts into one int, a byte each, so that a code can be stored as the item data of
// a combo and found again with findData. Marker 1, division 35, group 1, class 4 become
// 0x01230104. UnpackNace relies on exactly this byte order.
int PackNace(const TNaceCode& code) {
  return code.Marker << 24 | code.Division << 16 | code.Group << 8 | code.Class;
}

// Reverses PackNace. The masks cut off the higher parts that the shifts leave in place: 0x01230104
// >> 16 is 0x0123, and & 0xFF leaves 0x23, division 35.
TNaceCode UnpackNace(int packed) {
  return TNaceCode{static_cast<std::uint8_t>(packed >> 24 & 0xFF), static_cast<std::uint8_t>(packed >> 16 & 0xFF),
                   static_cast<std::uint8_t>(packed >> 8 & 0xFF), static_cast<std::uint8_t>(packed & 0xFF)};
}

QComboBox* NewNaceCombo(const char* name, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setMinimumContentsLength(40);
  // The width follows the minimum contents length set above, not the longest sector name, which
  // would otherwise widen the whole grid.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return combo;
}

/// The divisions of the NACE tree, the node with code 0 first.
void FillNaceCombo(QComboBox& combo) {
  // Clearing comes first, so a second fill leaves no duplicates and drops the extra entries that
  // SelectNace may have appended. Without a tree the combo stays empty, and ChosenNace then reads
  // "no sector".
  combo.clear();
  if (!HasNaceTree()) return;
  TComboItems items;
  const TQ6Nace& root = NaceTree();
  // The list is filled from the first child of the root, not from the root itself; a tree without
  // children adds nothing.
  if (root.Child()) static_cast<const TQ6Nace&>(*root.Child()).FillComboBox(items, TFillCombo::fc_Nothing, 0, 1);
  for (const TComboItem& item : items)
    if (const auto* node = dynamic_cast<const TQ6Nace*>(item.Object))
      combo.addItem(QString::fromStdString(item.Text), PackNace(node->Code()));
}

/// Selects the entry of `code`; a set code that is not listed (a group or
/// class) gets an entry of its own, so that OK keeps it.
void SelectNace(QComboBox& combo, const TNaceCode& code) {
  // An invalid code and a default-constructed one are treated alike: both select entry 0, which
  // ChosenNace turns into an invalid code.
  if (!code.IsValid() || code == TNaceCode{}) {
    combo.setCurrentIndex(0);
    return;
  }
  int index = combo.findData(PackNace(code));
  if (index < 0) {
    // The appended entry shows code and name if the tree knows the code, otherwise the bare code
    // text. Its item data is packed like that of the listed entries, so ChosenNace can unpack it
    // in the same way.
    const TQ6Nace* node = FindNaceNode(code);
    const std::string text = node ? node->GetCodeText() + " " + node->GetName() : NaceCodeToText(code);
    combo.addItem(QString::fromStdString(text), PackNace(code));
    index = combo.count() - 1;
  }
  combo.setCurrentIndex(index);
}

/// Entry 0 stands for no sector.
TNaceCode ChosenNace(const QComboBox& combo) {
  TNaceCode code;
  // The comparison with 0 also covers index -1, which Qt reports for an empty combo or one without
  // a selection.
  if (combo.currentIndex() <= 0)
    code.SetInvalid();
  else
    code = UnpackNace(combo.currentData().toInt());
  return code;
}

/// The unit of a product or turnover in cost terms: energy is priced in the
/// "energy for costs" family.
const TSimpleUnit& CostUnitOf(const TPhysEinheit& unit) {
  // Compares addresses, not contents: just the one shared energy unit object is exchanged, and
  // every other unit is passed through unchanged.
  return &unit == &UnitEnergy() ? UnitEnergyForCosts() : unit;
}

const TProdukt* AsProduct(const TLirvoObject* object) { return dynamic_cast<const TProdukt*>(object); }
/// Shows `value`; one that is not finite shows "n/a".
void ShowCostResult(TQ6ResultLabel& label, double value) {
  // The test catches infinities as well as NaN, so a division by zero further up ends in the text
  // and not in a meaningless number.
  if (std::isfinite(value))
    label.SetValue(value);
  else
    label.setText(_("n/a"));
}

}  // namespace

// ---- TDlgOKCancelApply ---------------------------------------------------------------------

TDlgOKCancelApply::TDlgOKCancelApply(QWidget* parent) : TDlgOKCancel(parent) {
  QWidget* bar = BtnCancel()->parentWidget();
  FBtnApply = new QPushButton(_("Übernehmen"), bar);
  FBtnApply->setObjectName(QStringLiteral("BtnApply"));
  if (auto* row = qobject_cast<QHBoxLayout*>(bar->layout())) {
    // The spacing takes the slot right after Cancel, so the new button goes one further. With
    // Cancel at index 2, the gap lands at 3 and the button at 4.
    const int after = row->indexOf(BtnCancel()) + 1;
    row->insertSpacing(after, 20);
    row->insertWidget(after + 1, FBtnApply);
  }
  connect(FBtnApply, &QPushButton::clicked, this, &TDlgOKCancelApply::Applied);
}

// ---- TDlgCostProcessBase -------------------------------------------------------------------

TDlgCostProcessBase::TDlgCostProcessBase(TRealProzess& process, QWidget* parent)
    : TDlgOKCancelApply(parent), FProc(process) {
  setObjectName(QStringLiteral("DlgCostProcess"));
  // The units are made before the rows because AddEntryRow is handed references to them.
  // Investment is per scaling unit, the fixed cost per year and scaling unit, the variable cost
  // per turnover unit.
  UPower = std::make_unique<TEinheit>(UnitCurrency(), &process.ScalingUnit());
  UFixed = std::make_unique<TEinheit>(UnitCurrency(), &UnitYear(), &process.ScalingUnit());
  UVar = std::make_unique<TEinheit>(UnitCurrency(), &CostUnitOf(process.Umsatzeinheit()));

  auto* page = new QWidget(this);
  ContentLayout()->addWidget(page);
  FGrid = new QGridLayout(page);
  auto* sector = new QLabel(_("Wirtschaftssektor"), page);
  FGrid->addWidget(sector, 0, 4);
  static const char* const kInvestNames[] = {"efInvestCost", "efInvestCost2", "efInvestCost3", "efInvestCost4",
                                             "efInvestCost5"};
  static const char* const kSectorNames[] = {"cbNACEI1", "cbNACEI2", "cbNACEI3", "cbNACEI4", "cbNACEI5"};
  for (int i = 0; i < 5; ++i) {
    // Rows 1 to 5 hold the investment parts, row 6 their sum, rows 7 and 8 the fixed and variable
    // cost; descendants continue at row 9. Investments start at 0, while the two running costs may
    // be negative.
    efInvest[i] = AddEntryRow(*FGrid, i + 1, i == 0 ? _("Investitionskosten") : QString(), kInvestNames[i], *UPower,
                              0, kMaxCost);
    cbNACEI[i] = NewNaceCombo(kSectorNames[i], page);
    FGrid->addWidget(cbNACEI[i], i + 1, 4);
    // ShowInvestSum reads all five fields and Q6ResultLabel1. No value may therefore be set here
    // before the loop is through and the label exists; the first values arrive with SetProcess at
    // the end of the constructor.
    connect(efInvest[i], &TQ6NumberEdit::OnChange, this, &TDlgCostProcessBase::ShowInvestSum);
  }
  FGrid->addWidget(new QLabel(_("Summe Investitiionskosten"), page), 6, 0, Qt::AlignRight);
  Q6ResultLabel1 = new TQ6ResultLabel(page);
  Q6ResultLabel1->setObjectName(QStringLiteral("Q6ResultLabel1"));
  FGrid->addWidget(Q6ResultLabel1, 6, 1);
  efFixedCost = AddEntryRow(*FGrid, 7, _("Feste jährliche Kosten"), "efFixedCost", *UFixed, -kMaxCost, kMaxCost);
  cbNACEF = NewNaceCombo("cbNACEF", page);
  FGrid->addWidget(cbNACEF, 7, 4);
  efVarCost =
      AddEntryRow(*FGrid, 8, _("Variable Kosten (Ouput-bzogen)"), "efVarCost", *UVar, -kMaxCost, kMaxCost);
  cbNACEV = NewNaceCombo("cbNACEV", page);
  FGrid->addWidget(cbNACEV, 8, 4);
  for (TQ6CustomEntryField* field : {efInvest[0], efInvest[1], efInvest[2], efInvest[3], efInvest[4], efFixedCost,
                                     efVarCost})
    field->SetScientific(false);

  // Makes the same check as accept before writing, but leaves the dialog open whether or not
  // something was written.
  connect(this, &TDlgOKCancelApply::Applied, this, [this] {
    if (NumberFieldsAccepted(*this)) Apply();
  });
  // The qualified name makes plain that the base version runs: during this constructor the
  // descendant's widgets do not exist yet. TDlgCostProcess calls its own override at the end of
  // its constructor, which runs this part a second time.
  TDlgCostProcessBase::SetProcess();
}

// Defined here because destroying the unique_ptr members needs the full TEinheit, which the header
// just forward-declares.
TDlgCostProcessBase::~TDlgCostProcessBase() = default;

// Refills the combos before selecting in them, since filling discards the selection. It may run
// repeatedly; with the process gone it leaves the widgets as they are.
void TDlgCostProcessBase::SetProcess() {
  const TRealProzess* process = Process();
  if (!process) return;
  for (QComboBox* combo : {cbNACEI[0], cbNACEI[1], cbNACEI[2], cbNACEI[3], cbNACEI[4], cbNACEF, cbNACEV})
    FillNaceCombo(*combo);
  for (int i = 0; i < 5; ++i) SelectNace(*cbNACEI[i], process->GetNaceInvest(i));
  SelectNace(*cbNACEF, process->NaceFix());
  SelectNace(*cbNACEV, process->NaceVar());
  setWindowTitle(ObjectCaption(_("Kostendaten '%s\""), ToQString(process->GetName())));
  for (int i = 0; i < 5; ++i) efInvest[i]->SetUValue(process->GetInvest(i));
  efFixedCost->SetUValue(process->FixKosten());
  efVarCost->SetUValue(process->VarKosten());
  ShowInvestSum();
}

// The fields return values in the unit the process stores, so they are added first and converted
// once with the factor of UPower. Parts of 100 and 50 with a factor of 0.001 show 0.15.
void TDlgCostProcessBase::ShowInvestSum() {
  double sum = 0;
  for (const TQ6CustomEntryField* field : efInvest) sum += field->UValue();
  Q6ResultLabel1->SetValue(sum * UPower->w());
}

void TDlgCostProcessBase::GetData(TRealProzess& process) {
  for (int i = 0; i < 5; ++i) process.SetInvest(i, efInvest[i]->UValue());
  process.SetFixKosten(efFixedCost->UValue());
  process.SetVarKosten(efVarCost->UValue());
  for (int i = 0; i < 5; ++i) process.SetNaceInvest(i, ChosenNace(*cbNACEI[i]));
  process.SetNaceFix(ChosenNace(*cbNACEF));
  process.SetNaceVar(ChosenNace(*cbNACEV));
}

// GetData is virtual, so what a descendant writes falls into the same ChangeMany as the base
// values.
bool TDlgCostProcessBase::Apply() {
  TRealProzess* process = Process();
  if (!process) return false;
  ChangeMany(*process, [&] { GetData(*process); });
  return true;
}

// Refused number fields keep the dialog open with the input intact. If the process is gone nothing
// can be written, so the dialog closes as cancelled and callers do not see an accepted result.
void TDlgCostProcessBase::accept() {
  if (!NumberFieldsAccepted(*this)) return;
  if (!Apply()) {
    reject();
    return;
  }
  TDlgOKCancelApply::accept();
}

// The dialog's own units are updated before the base class handles the change. The sum comes last
// because it is a product with UPower->w(), which the update may have altered.
void TDlgCostProcessBase::UpDateUnit(const TEinheit& unit) {
  for (TEinheit* own : {UPower.get(), UFixed.get(), UVar.get()}) own->AskUpdate(&unit);
  for (const auto& own : FUnits) own->AskUpdate(&unit);
  TDlgOKCancelApply::UpDateUnit(unit);
  RenewNotAvailable(*this);
  ShowInvestSum();
}

// ---- TDlgCostProcess -----------------------------------------------------------------------

TDlgCostProcess::TDlgCostProcess(TRealProzess& process, QWidget* parent) : TDlgCostProcessBase(process, parent) {
  // The base constructor has already built the page and filled rows 0 to 8. The new widgets go
  // onto the same page, in rows 9 to 11.
  QWidget* page = Grid()->parentWidget();
  auto* lblInput = new QLabel(_("Inputprodukt:"), page);
  LblInputProduct = new QLabel(page);
  LblInputProduct->setObjectName(QStringLiteral("LblInputProduct"));
  Grid()->addWidget(lblInput, 9, 0, Qt::AlignRight);
  Grid()->addWidget(LblInputProduct, 9, 1, 1, 4);

  auto* inputGroup = new QGroupBox(_("Kosten inputbezogen"), page);
  auto& in = *new QGridLayout(inputGroup);
  rbInput = new QRadioButton(_("benutze Daten von Inputprodukt"), inputGroup);
  rbInput->setObjectName(QStringLiteral("rbInput"));
  rlCostInput = new TQ6ResultLabel(inputGroup);
  rlCostInput->setObjectName(QStringLiteral("rlCostInput"));
  ulCostInput = new QLabel(inputGroup);
  rbCustom = new QRadioButton(_("Eingabe von prozeßspezifischen Daten"), inputGroup);
  rbCustom->setObjectName(QStringLiteral("rbCustom"));
  USpecInput = std::make_unique<TEinheit>(UnitCurrency(), &process.ScalingUnit());  // replaced in SetProcess
  sfCost = new TQ6CustomEntryField(inputGroup);
  sfCost->setObjectName(QStringLiteral("sfCost"));
  auto* sfCostUnit = new TQ6UnitLabel(inputGroup);
  sfCost->SetULabel(sfCostUnit);
  sfCost->SetLowRange(-kMaxCost);
  sfCost->SetHighRange(kMaxCost);
  sfCost->SetEinheit(USpecInput.get());
  sbCalc = new QToolButton(inputGroup);
  sbCalc->setObjectName(QStringLiteral("sbCalc"));
  sbCalc->setText(QStringLiteral("="));
  sbCalc->setToolTip(_("Übernehme Produktkosten"));
  in.addWidget(rbInput, 0, 0);
  in.addWidget(rlCostInput, 0, 1);
  in.addWidget(ulCostInput, 0, 2);
  in.addWidget(rbCustom, 1, 0);
  in.addWidget(sfCost, 1, 1);
  in.addWidget(sfCostUnit, 1, 2);
  in.addWidget(sbCalc, 1, 3);
  Grid()->addWidget(inputGroup, 10, 0, 1, 5);

  auto* outputGroup = new QGroupBox(_("Kosten outputbezogen"), page);
  auto& out = *new QHBoxLayout(outputGroup);
  rlCostOutput = new TQ6ResultLabel(outputGroup);
  rlCostOutput->setObjectName(QStringLiteral("rlCostOutput"));
  ulCostOutput = new QLabel(outputGroup);
  out.addWidget(rlCostOutput);
  out.addWidget(ulCostOutput);
  out.addStretch(1);
  Grid()->addWidget(outputGroup, 11, 0, 1, 5);

  // The slots hang on clicked, which Qt emits for user action but not for setChecked. SetProcess
  // and ChooseInputCost can therefore set the buttons without triggering each other.
  connect(rbInput, &QRadioButton::clicked, this, [this] { ChooseInputCost(true); });
  connect(rbCustom, &QRadioButton::clicked, this, [this] { ChooseInputCost(false); });
  connect(sfCost, &TQ6NumberEdit::OnChange, this, &TDlgCostProcess::UpdateOutputCost);
  connect(sbCalc, &QToolButton::clicked, this, [this] {
    if (const TRealProzess* p = Process()) sfCost->SetUValue(p->GetInputCost());
    UpdateOutputCost();
  });
  TDlgCostProcess::SetProcess();
}

TDlgCostProcess::~TDlgCostProcess() = default;

void TDlgCostProcess::SetProcess() {
  TDlgCostProcessBase::SetProcess();
  TRealProzess* process = Process();
  if (!process) return;
  const TLirvoObject* input = process->GetInputProduct();
  const TLirvoObject* output = process->GetErzeugnis();
  LblInputProduct->setText(ToQString(process->InputProductName()));
  const TProdukt* inputProduct = AsProduct(input);
  // This destroys the unit that sfCost was given earlier, so the field must receive the new one
  // through SetEinheit before it is used again. A known input product decides the unit; otherwise
  // the process's own input unit does.
  USpecInput = std::make_unique<TEinheit>(
      UnitCurrency(), inputProduct ? &CostUnitOf(inputProduct->GetEinheit()) : &CostUnitOf(process->InputEinheit()));
  // Made before sfCost gets its value below: a change of that field runs UpdateOutputCost, which
  // reads USpecOutput->w().
  USpecOutput = std::make_unique<TEinheit>(UnitCurrency(), &CostUnitOf(process->Umsatzeinheit()));
  sfCost->SetEinheit(USpecInput.get());
  // The dialog works on its own copy of the choice. It reaches the process in GetData, so
  // cancelling after a click on a radio button changes nothing there.
  FUseInputCost = process->UseInputCost();

  const double cost = process->GetInputCost();
  const QString inputUnit = ToQString(USpecInput->Name());
  if (ShownOnUpperHeatingValue(input)) {
    // NaN where the fuel has no ratio to convert with: both show "n/a".
    const double factor = HeatingValueShowFactor(input);
    ulCostInput->setText(inputUnit + QStringLiteral(" ") + HeatingValueBasis(false));
    sfCost->SetExtension(QStringLiteral(" ") + HeatingValueBasis(false));
    sfCost->SetUValue(cost);
    SetSizingOrNotAvailable(*sfCost, 1 / factor);
    // The label gets the converted value itself, while the field keeps the unconverted cost and a
    // display sizing of 1 / factor. With a cost of 10, a unit factor of 1 and a heating-value
    // factor of 0.9 the label shows 9.
    ShowCostResult(*rlCostInput, cost * USpecInput->w() * factor);
  } else {
    ulCostInput->setText(inputUnit);
    sfCost->SetUValue(cost);
    rlCostInput->SetValue(cost * USpecInput->w());
  }
  QString outputUnit = ToQString(USpecOutput->Name());
  if (ShownOnUpperHeatingValue(output)) outputUnit += QStringLiteral(" ") + HeatingValueBasis(false);
  ulCostOutput->setText(outputUnit);
  (FUseInputCost ? rbInput : rbCustom)->setChecked(true);
  // setChecked emits no clicked signal, so visibility and output cost have to be brought up to
  // date by hand.
  ShowCostControls();
  UpdateOutputCost();
}

// Switches the dialog's copy alone. A price typed into sfCost stays in the hidden field and is
// back when the user returns to the custom option.
void TDlgCostProcess::ChooseInputCost(bool useInput) {
  FUseInputCost = useInput;
  rbInput->setChecked(useInput);
  rbCustom->setChecked(!useInput);
  ShowCostControls();
  UpdateOutputCost();
}

void TDlgCostProcess::ShowCostControls() {
  sfCost->setVisible(!FUseInputCost);
  sbCalc->setVisible(!FUseInputCost);
}

// Computes the preview from the price now in force. In custom mode that is the field's content,
// not the stored cost, so the result follows the typing before anything is written.
void TDlgCostProcess::UpdateOutputCost() {
  TRealProzess* process = Process();
  if (!process) return;
  const double a = FUseInputCost ? process->GetInputCost() : sfCost->UValue();
  const double w = USpecOutput->w();
  double value = 0;
  if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(process)) {
    value = a * w * vehicle->GetSpezVerbrauch(0, 0) * 1e-6;
  } else {
    // Per unit of output as the cost record counts it: the price times the
    // main input one unit takes, in the unit the price is given in.
    const double factor = HeatingValueShowFactor(process->GetErzeugnis());
    try {
      // A price of 0.02 with a unit factor of 1000, a heating-value factor of 1 and 2.5 units of
      // input per unit of output gives 50. A NaN factor carries through the product to the "n/a"
      // text.
      value = a * w * factor * process->MainInputPerOutput();
    } catch (const EQ6Error&) {
      // The exception must not leave this slot, which also runs on each change of the field; NaN
      // carries the failure to ShowCostResult.
      value = std::numeric_limits<double>::quiet_NaN();
    }
  }
  // A net efficiency of 0 or a fuel without heating-value ratio gives no cost per output to show.
  ShowCostResult(*rlCostOutput, value);
}

// Runs inside the ChangeMany of Apply. The price is written in custom mode alone, so choosing the
// input product's data leaves this setter uncalled. A field marked as not available is skipped
// too, because its content is no usable price.
void TDlgCostProcess::GetData(TRealProzess& process) {
  TDlgCostProcessBase::GetData(process);
  process.SetUseInputCost(FUseInputCost);
  if (!FUseInputCost && !NotAvailable(*sfCost)) process.SetInputCost(sfCost->UValue());
}

}  // namespace lirvo
