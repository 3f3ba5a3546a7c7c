/*
 * Each selection function here builds a dialog on the stack, fills it, runs it with exec() and
 * writes to the caller's reference only after OK, so Cancel leaves the value as it was. The
 * dialogs speak in row or button indices, and the functions turn these back into nodes, enum
 * values or years. This relies on entries being added in the order in which they are decoded. The
 * tree and naming dialogs call TestOK() on changes, because whether OK is allowed depends on their
 * present content.
 */
#include "ui/views/lists/selection_dialogs.h"

#include "core/enum_texts.h"
#include "core/owners.h"
#include "processes/process.h"
#include "refdata/locations.h"
#include "refdata/snap.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/base/ui_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lirvo {
namespace {

// Translates first and inserts `arg` afterwards, so the lookup sees the template with its
// placeholder. Callers therefore pass the untranslated literal marked with N_. Every "%s" in the
// text is replaced by the same `arg`.
QString Formatted(const char* german, const QString& arg) {
  QString text = _(german);
  return text.replace(QStringLiteral("%s"), arg);
}

/// A list box dialog: the texts, the row `row` chosen.
class TDlgSelectRow : public TDlgOKCancel {
 public:
  TDlgSelectRow(const char* name, const QString& caption, const QStringList& texts, int row, QWidget* parent)
      : TDlgOKCancel(parent), FList(new QListWidget(this)) {
    // The dialog's object name is derived from the list's: "lbTecStatus" gives "DlgTecStatus".
    setObjectName(QString::fromLatin1(name).replace(QStringLiteral("lb"), QStringLiteral("Dlg")));
    setWindowTitle(caption);
    FList->setObjectName(QString::fromLatin1(name));
    FList->addItems(texts);
    // A row outside the list leaves no current item, and Row() then gives -1.
    FList->setCurrentRow(row);
    ContentLayout()->addWidget(FList, 1);
    // The click has already made the item current, so Row() gives the double-clicked entry after
    // accept().
    connect(FList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  }
  int Row() const { return FList->currentRow(); }

 private:
  QListWidget* FList;
};

}  // namespace

// ---- Review --------------------------------------------------------------------------------

TDlgSelectReview::TDlgSelectReview(QWidget* parent) : TDlgSelectObject(parent) {
  setObjectName(QStringLiteral("DlgSelectReview"));
  setWindowTitle(_("Auswahl Review"));
  LblSelect()->setText(Formatted(N_("Wähle '%s'"), _("Reviewer")));
  auto* group = new QGroupBox(_("Review Status"), this);
  group->setObjectName(QStringLiteral("rgReviewStatus"));
  auto* layout = new QVBoxLayout(group);
  auto* buttons = new QButtonGroup(group);
  // Buttons are appended in status order, so the position in FStatus is the status value. Setup()
  // and Status() both depend on this.
  for (int status = 0; status < 4; ++status) {
    auto* button = new QRadioButton(ToQString(ReviewStatusText(static_cast<TReviewStatus>(status))), group);
    buttons->addButton(button, status);
    layout->addWidget(button);
    FStatus.push_back(button);
  }
  ContentLayout()->addWidget(group);
}

// Without an owner list only the status is set. The base Setup() needs its class name because this
// overload hides it.
void TDlgSelectReview::Setup(const TQ6Owner* reviewer, int status) {
  if (TQ6Ownerlist* owners = OwnerList()) TDlgSelectObject::Setup(*owners, {}, reviewer);
  // The status indexes FStatus unchecked below, so an invalid value such as 7 becomes 0 first.
  if (status < 0 || status > 3) status = 0;
  FStatus[static_cast<std::size_t>(status)]->setChecked(true);
}

int TDlgSelectReview::Status() const {
  for (std::size_t i = 0; i < FStatus.size(); ++i)
    if (FStatus[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

// ---- Tree node -----------------------------------------------------------------------------

TDlgSelectTreeNode::TDlgSelectTreeNode(const char* name, bool editable, QWidget* parent)
    : TDlgOKCancel(parent), FCombo(new QComboBox(this)), FModel(new TTreeChoiceModel(this)) {
  FCombo->setObjectName(QString::fromLatin1(name));
  FCombo->setEditable(editable);
  FCombo->setModel(FModel);
  FCombo->setMinimumWidth(320);
  ContentLayout()->addWidget(FCombo);
  connect(FCombo, &QComboBox::currentIndexChanged, this, [this] { TestOK(); });
  // Typing changes the text without necessarily changing the index, so an editable box needs this
  // second signal to keep the OK state current.
  if (editable)
    connect(FCombo, &QComboBox::editTextChanged, this, [this] { TestOK(); });
}

void TDlgSelectTreeNode::Fill(TComboItems items) {
  FModel->Fill(std::move(items));
  FCombo->setCurrentIndex(FModel->rowCount() > 0 ? 0 : -1);
  // Called explicitly because setCurrentIndex() signals only a change: filling with no items while
  // the index is already -1 would otherwise leave the OK state untested.
  TestOK();
}

// The row counts only while the text shown still matches it. With "Wien" chosen and the text cut
// to "Wie", the index can still point at "Wien", yet the answer is -1 and OK is not allowed.
int TDlgSelectTreeNode::ChosenRow() const {
  const int row = FCombo->currentIndex();
  if (row < 0) return -1;
  // Typed text that is not the chosen entry's leaves no entry chosen.
  if (FCombo->isEditable() && FCombo->currentText() != FCombo->itemText(row)) return -1;
  return row;
}

// The row is passed on unchecked, -1 included.
TQ6HierachicObject* TDlgSelectTreeNode::ChosenNode() const { return FModel->NodeAt(ChosenRow()); }

// ---- Radio choice --------------------------------------------------------------------------

TDlgSelect::TDlgSelect(QWidget* parent) : TDlgOKCancel(parent), FGroup(new QGroupBox(_("Auswahl"), this)) {
  setObjectName(QStringLiteral("DlgSelect"));
  setWindowTitle(_("Auswahl"));
  FGroup->setObjectName(QStringLiteral("RadioGroup1"));
  // The layout installs itself on the group box, which owns it; SetOptions() reaches it through
  // FGroup->layout().
  new QVBoxLayout(FGroup);
  ContentLayout()->addWidget(FGroup);
}

// Can be called again: deleting a button also takes it out of the group's layout, and the vector
// is cleared before new pointers go in.
void TDlgSelect::SetOptions(const QStringList& texts, int checked) {
  for (QRadioButton* button : FButtons) delete button;
  FButtons.clear();
  for (const QString& text : texts) {
    auto* button = new QRadioButton(text, FGroup);
    FGroup->layout()->addWidget(button);
    FButtons.push_back(button);
  }
  // Must come before the fallback to button 0, which does not exist for an empty list. Checked()
  // then gives -1.
  if (FButtons.empty()) return;
  if (checked < 0 || checked >= ButtonCount()) checked = 0;
  FButtons[static_cast<std::size_t>(checked)]->setChecked(true);
}

int TDlgSelect::Checked() const {
  for (std::size_t i = 0; i < FButtons.size(); ++i)
    if (FButtons[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

// ---- Duplicate with swapped credit ---------------------------------------------------------

TDlgAskInverted::TDlgAskInverted(QWidget* parent)
    : TDlgOKCancel(parent),
      FLblHeader(NewDialogLabel({}, "LblHeader", this)),
      FEdtDomName(NewDialogEdit("EdtDomName", this)),
      FEdtEngName(NewDialogEdit("EdtEngName", this)),
      FLblDeleteCreditProcess(NewDialogLabel(_("Der Prozess, bei dem gutgeschrieben wird, wird gelöscht"),
                                             "lblDeleteCreditProcess", this)) {
  setObjectName(QStringLiteral("DlgAskInverted"));
  setWindowTitle(_("Duplikat mit getauschter Gutschrift erzeugen"));
  resize(523, 156);
  ContentLayout()->addWidget(FLblHeader);
  ContentLayout()->addWidget(NewDialogLabel(_("Name des Prozesses (in Landessprache)"), "LblDomName", this));
  ContentLayout()->addWidget(FEdtDomName);
  ContentLayout()->addWidget(NewDialogLabel(_("Name des Prozesses (in english)"), "LblEngName", this));
  ContentLayout()->addWidget(FEdtEngName);
  ContentLayout()->addWidget(NewDialogLabel(_("Tausche Gutschrift mit Erzeugnis"), "LblSwap", this));
  ContentLayout()->addWidget(FLblDeleteCreditProcess);
  connect(FEdtDomName, &QLineEdit::textChanged, this, [this] { TestOK(); });
  connect(FEdtEngName, &QLineEdit::textChanged, this, [this] { TestOK(); });
  // Sets the OK state before the first edit. It belongs in this constructor, since a virtual call
  // made from the base constructor would not reach this class's OKAllowed().
  TestOK();
}

void TDlgAskInverted::SetProcessName(const QString& name) {
  FLblHeader->setText(Formatted(N_("Erzeuge ein Duplikat mit getauschter Gutschrift von '%s'"), name));
}

bool TDlgAskInverted::OKAllowed() const { return BothFilled(*FEdtDomName, *FEdtEngName); }

// ---- The selections ------------------------------------------------------------------------

bool SelectReview(TQ6Owner*& reviewer, TReviewStatus& status) {
  TDlgSelectReview dialog(DialogParent());
  dialog.Setup(reviewer, static_cast<int>(status));
  if (dialog.exec() != QDialog::Accepted) return false;
  // The cast gives nullptr when no owner is selected; that is a valid answer here, and the
  // function still returns true.
  reviewer = dynamic_cast<TQ6Owner*>(dialog.ActiveObject());
  status = static_cast<TReviewStatus>(dialog.Status());
  return true;
}

bool SelectLocation(TQ6Location*& location) {
  TDlgSelectTreeNode dialog("cbLocation", true, DialogParent());
  dialog.setObjectName(QStringLiteral("DlgSelectLocation"));
  dialog.setWindowTitle(_("Wähle Ortsbezug"));
  TComboItems items;
  // Without a location tree the list stays empty, no row can be chosen and OK stays disallowed.
  if (HasLocationTree()) LocationTree().FillComboBox(items, TFillCombo::fc_Nothing, 0, 100);
  dialog.Fill(std::move(items));
  if (dialog.exec() != QDialog::Accepted) return false;
  location = dynamic_cast<TQ6Location*>(dialog.ChosenNode());
  // An entry without a location node gives false even after OK, and `location` is then nullptr;
  // after Cancel it keeps its old value.
  return location != nullptr;
}

bool SelectNace(const QString& caption, TNaceCode& code) {
  TDlgSelectTreeNode dialog("cbNace", false, DialogParent());
  dialog.setObjectName(QStringLiteral("DlgSelectNace"));
  dialog.setWindowTitle(caption.isEmpty() ? _("Wähle Statistik-Gruppe") : caption);
  TComboItems items;
  if (HasNaceTree())
    NaceTree().FillComboBox(items, TFillCombo::fc_All, 0, 10);
  else
    items.push_back({FillComboText(TFillCombo::fc_All), nullptr});
  dialog.Fill(std::move(items));
  if (dialog.exec() != QDialog::Accepted) return false;
  const auto* node = dynamic_cast<const TQ6Nace*>(dialog.ChosenNode());
  // Unlike for locations and SNAP codes, an entry without a node is a real choice here: it yields
  // the value-initialised code and the answer true.
  code = node ? node->Code() : TNaceCode{};
  return true;
}

bool SelectSnap(TQ6Snap*& snap) {
  TDlgSelectTreeNode dialog("cbSnap", false, DialogParent());
  dialog.setObjectName(QStringLiteral("DlgSelectSnap"));
  dialog.setWindowTitle(_("Wähle SNAP Code"));
  TComboItems items;
  if (HasSnapTree()) SnapTree().FillComboBox(items, TFillCombo::fc_Nothing, 0, 10);
  dialog.Fill(std::move(items));
  if (dialog.exec() != QDialog::Accepted) return false;
  snap = dynamic_cast<TQ6Snap*>(dialog.ChosenNode());
  return snap != nullptr;
}

bool SelectTecStatus(int& status) {
  QStringList texts;
  // Texts follow the enum values from 0, so the list row is the status itself.
  for (int i = 0; i < 4; ++i) texts << ToQString(TecStatusToString(static_cast<TTecStatus>(i)));
  TDlgSelectRow dialog("lbTecStatus", _("Wähle Technik Status"), texts, status, DialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  // With no current row the status stays as it was, though the answer is still true.
  if (dialog.Row() >= 0) status = dialog.Row();
  return true;
}

bool SelectTimeRef(TTimeRef& year) {
  QStringList texts;
  for (const std::string& text : TimeRefItems()) texts << ToQString(text);
  // The list row is not the year: the two index functions convert in each direction and must agree
  // with the order of TimeRefItems().
  TDlgSelectRow dialog("lbTimeRef", _("Wähle Zeitbezug"), texts, TimeRefToItemIndex(year), DialogParent());
  if (dialog.exec() != QDialog::Accepted) return false;
  year = TimeRefFromItemIndex(dialog.Row());
  return true;
}

bool SelectAllocation(TSetAllocation allowed, TAllocation& allocation) {
  QStringList texts;
  std::vector<TAllocation> offered;
  int checked = 0;
  for (int i = 0; i < kAllocationCount; ++i) {
    if (!allowed.test(static_cast<std::size_t>(i))) continue;
    const auto method = static_cast<TAllocation>(i);
    // The size before the push is the button index this method will get. With methods 0, 2 and 3
    // allowed and 2 preset, `offered` is {0, 2, 3} and `checked` becomes 1.
    if (method == allocation) checked = static_cast<int>(offered.size());
    offered.push_back(method);
    texts << ToQString(AllocationDescription(method));
  }
  if (offered.empty()) return false;
  TDlgSelect dialog(DialogParent());
  dialog.SetOptions(texts, checked);
  if (dialog.exec() != QDialog::Accepted || dialog.Checked() < 0) return false;
  // Button numbers skip the methods not allowed, so the way back goes through `offered`: in the
  // case above, button 2 means method 3.
  allocation = offered[static_cast<std::size_t>(dialog.Checked())];
  return true;
}

bool SelectDataQuality(TDataQuality& quality) {
  QStringList texts;
  for (int i = 0; i < 5; ++i) texts << ToQString(DataQualityText(static_cast<TDataQuality>(i)));
  TDlgSelect dialog(DialogParent());
  // Nothing is filtered out here, so button index and enum value coincide and no lookup table is
  // needed.
  dialog.SetOptions(texts, static_cast<int>(quality));
  if (dialog.exec() != QDialog::Accepted || dialog.Checked() < 0) return false;
  quality = static_cast<TDataQuality>(dialog.Checked());
  return true;
}

}  // namespace lirvo
