/*
 * Builds the dialogs that ask for the names, language and kind of a new model object, and shows
 * them modally. The base constructor lays out prompt, names and language box; a descendant's
 * constructor then appends its own chooser below them through ContentLayout(). Edits to the names
 * run through TestOK(), which asks the virtual OKAllowed() whether OK may be pressed. The Exec
 * functions at the end create a dialog on the stack, configure it before exec() and read the
 * answers while it still exists; a result other than Accepted becomes nullopt.
 */
#include "ui/framework/dialogs/new_object_dialogs.h"

#include "core/utilities.h"
#include "processes/process_factory.h"
#include "ui/framework/controls/small_controls.h"
#include "ui/framework/base/ui_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace lirvo {

namespace {

// Both columns of the process kinds as long as the dialog's form has them.
constexpr int kProcessKindRows = 10;

}  // namespace

// ---- New name ---------------------------------------------------------------------------

TDlgNewName::TDlgNewName(QWidget* parent)
    : TDlgOKCancel(parent), FLblNewName(NewDialogLabel(_("Name"), "LbLNewName", this)),
      FEditNewDomestic(NewDialogEdit("EditNewDomestic", this, _("Neuer Name in Landessprache"))),
      FEditNewEnglish(NewDialogEdit("EditNewEnglish", this, _("Neuer Name in Englisch"))),
      FCbLang(new TQ6LocalesComboBox(this)) {
  setObjectName(QStringLiteral("DlgNewName"));
  setWindowTitle(_("Neuer Name"));
  FLblNewName->setWordWrap(true);
  FCbLang->setObjectName(QStringLiteral("cbLang"));
  FCbLang->setToolTip(_("Wähle Landessprache für Objekt"));
  BtnOK()->setToolTip(_("Drücken sie diesen Button, wenn sie die Aktion bestätigen wollen"));
  BtnCancel()->setToolTip(_("Drücken sie diesen Button, wenn sie die Aktion abbrechen wollen"));
  auto* form = new QFormLayout;
  form->addRow(NewDialogLabel(_("Name in Landessprache"), "LbLDomName", this), FEditNewDomestic);
  form->addRow(NewDialogLabel(_("Englischer Name"), "LblEnglish", this), FEditNewEnglish);
  form->addRow(NewDialogLabel(_("Landessprache"), "LblLanguage", this), FCbLang);
  ContentLayout()->addWidget(FLblNewName);
  ContentLayout()->addLayout(form);
  FEditNewDomestic->setMinimumWidth(280);
  connect(FEditNewDomestic, &QLineEdit::textChanged, this, [this] { TestOK(); });
  connect(FEditNewEnglish, &QLineEdit::textChanged, this, [this] { TestOK(); });
  connect(FCbLang, &QComboBox::currentIndexChanged, this, [this] { SetSelectedLocale(FCbLang->LangID()); });
  // Takes over the entry the box starts with, so that FSelectedLocale and the reading direction
  // agree with it before the user or a caller picks a language.
  SetSelectedLocale(FCbLang->LangID());
  // Virtual calls made while this constructor runs stop at TDlgNewName, so just the two names
  // count here; a descendant with further conditions has to call TestOK() again from its own
  // constructor, as TDlgNewProcess does through SetFilter(0). Both names are still empty, so OK
  // starts disabled.
  TestOK();
}

void TDlgNewName::SetPrompt(const QString& prompt) { FLblNewName->setText(prompt); }

// Serves both callers and the box's own change handler. The id is stored as given, not read back
// from the box, so SelectedLocale() returns exactly what was passed last.
void TDlgNewName::SetSelectedLocale(std::uint32_t localeId) {
  FSelectedLocale = localeId;
  {
    const QSignalBlocker quiet(FCbLang);  // the box's handler would come back here
    FCbLang->SetLangID(localeId);
  }
  FEditNewDomestic->setLayoutDirection(IsRightToLeftLocale(localeId) ? Qt::RightToLeft : Qt::LeftToRight);
}

void TDlgNewName::SetLanguageChoosable(bool choosable) { FCbLang->setEnabled(choosable); }

std::string TDlgNewName::DomName() const { return FEditNewDomestic->text().toStdString(); }

std::string TDlgNewName::EngName() const { return FEditNewEnglish->text().toStdString(); }

bool TDlgNewName::OKAllowed() const {
  return BothFilled(*FEditNewDomestic, *FEditNewEnglish);
}

void TDlgNewName::SetupForKinds() {
  SetPrompt(_("Eingabe eines Namens"));
  FEditNewDomestic->clear();
  FEditNewEnglish->clear();
}

// ---- Kind buttons -----------------------------------------------------------------------

TKindButtons::TKindButtons(QWidget& owner, QGridLayout& layout, std::span<const TNewKindEntry> kinds,
                           int rowsPerColumn)
    : FGroup(new QButtonGroup(&owner)) {
  // The grid fills downwards first: with 10 rows, index 12 lands in row 12 % 10 = 2 of column 12 /
  // 10 = 1. The 19 process kinds thus give columns of ten and nine.
  int index = 0;
  for (const TNewKindEntry& kind : kinds) {
    auto* button = new QRadioButton(_(kind.Caption), &owner);
    button->setObjectName(QStringLiteral("rbKind%1").arg(kind.Number));
    // The kind's number becomes the button's id, which is how Checked() and Check() translate
    // between the two. Numbers must be unique and start at 1, since 0 stands for no kind.
    FGroup->addButton(button, kind.Number);
    layout.addWidget(button, index % rowsPerColumn, index / rowsPerColumn);
    ++index;
  }
}

// QButtonGroup answers -1 when nothing is checked; that becomes 0 here.
int TKindButtons::Checked() const {
  const int id = FGroup->checkedId();
  return id < 0 ? 0 : id;
}

// A number without a button, such as 0, clears the choice. An existing button is checked even if
// it is disabled, so the caller decides whether the kind fits the filter.
void TKindButtons::Check(int kind) {
  if (QAbstractButton* button = FGroup->button(kind)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked; let go of it for a moment.
  FGroup->setExclusive(false);
  for (QAbstractButton* button : FGroup->buttons()) button->setChecked(false);
  FGroup->setExclusive(true);
}

// ---- New product ------------------------------------------------------------------------

TDlgNewProduct::TDlgNewProduct(QWidget* parent)
    : TDlgNewName(parent), FBox(new QGroupBox(_("Typ des neuen Produktes"), this)),
      FKinds(*FBox, *new QGridLayout(FBox), NewProductKinds(), static_cast<int>(NewProductKinds().size())) {
  // FKinds puts its buttons and grid into FBox, so FBox must stay declared before it in the class.
  // Passing the number of kinds as the row count keeps the products in a single column.
  setObjectName(QStringLiteral("DlgNewProduct"));
  setWindowTitle(_("Neues Produkt einfügen"));
  FBox->setObjectName(QStringLiteral("gbType"));
  ContentLayout()->addWidget(FBox);
  SetupForKinds();
  // Filter 0 is in the EnabledFor set of all nine product kinds, so an unfiltered dialog offers
  // them all and starts with kind 1.
  SetFilter(0);
}

void TDlgNewProduct::SetFilter(unsigned filter) {
  // The button lookup needs no null check because the constructor made one button per entry of
  // this same table.
  for (const TNewKindEntry& kind : NewProductKinds())
    FKinds.Group()->button(kind.Number)->setEnabled(ProductKindEnabled(kind.Number, filter));
  FKinds.Check(ProductKindChecked(filter));
  TestOK();
}

// ---- New process ------------------------------------------------------------------------

TDlgNewProcess::TDlgNewProcess(QWidget* parent, TProcessKindAvailable available)
    : TDlgNewName(parent), FPanel(new QFrame(this)),
      FKinds(*FPanel, *new QGridLayout(FPanel), NewProcessKinds(), kProcessKindRows),
      FAvailable(available ? std::move(available) : TProcessKindAvailable(&NewProcessKindAvailable)) {
  // An empty `available` has been replaced by NewProcessKindAvailable, so the kinds are tested
  // against the model unless the caller supplies another test. FAvailable must be set before
  // SetFilter() runs below.
  setObjectName(QStringLiteral("DlgNewProcess"));
  setWindowTitle(_("Neuen Prozess einfügen"));
  FPanel->setObjectName(QStringLiteral("PnlKinds"));
  FPanel->setFrameShape(QFrame::StyledPanel);
  ContentLayout()->addWidget(FPanel);
  // OK depends on the checked kind here, so a toggle must re-evaluate it; the product dialog needs
  // no such connection because its OKAllowed() looks at the names alone.
  connect(FKinds.Group(), &QButtonGroup::idToggled, this, [this] { TestOK(); });
  SetupForKinds();
  SetFilter(0);
}

// Filter 1 enables kinds 1 and 19, for example, and checks 1; if the model cannot create kind 1
// now, 19 is checked instead.
void TDlgNewProcess::SetFilter(unsigned filter) {
  for (const TNewKindEntry& kind : NewProcessKinds())
    FKinds.Group()->button(kind.Number)->setEnabled(ProcessKindEnabled(kind.Number, filter, FAvailable));
  // With no kind enabled this is Check(0): all buttons are cleared and TestOK() then keeps OK
  // disabled, whatever the names are.
  FKinds.Check(ProcessKindChecked(filter, FAvailable));
  TestOK();
}

bool TDlgNewProcess::OKAllowed() const {
  // Without a kind the model could only refuse the new process.
  return TDlgNewName::OKAllowed() && FKinds.Checked() != 0;
}

// ---- New scenario -----------------------------------------------------------------------

TDlgNewScenario::TDlgNewScenario(const std::vector<std::string>& kindTexts, int preselected, QWidget* parent)
    : TDlgNewName(parent), FGroup(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("DlgNewScenario"));
  setWindowTitle(_("Neues Szenario"));
  auto* box = new QGroupBox(_("Szenarientyp"), this);
  box->setObjectName(QStringLiteral("rgType"));
  auto* column = new QVBoxLayout(box);
  for (std::size_t i = 0; i < kindTexts.size(); ++i) {
    auto* button = new QRadioButton(ToQString(kindTexts[i]), box);
    // The id is the position in kindTexts, counted from 0, so KindIndex() can be used directly as
    // an index into the caller's list.
    FGroup->addButton(button, static_cast<int>(i));
    column->addWidget(button);
  }
  // A preselected index outside the list finds no button and leaves nothing checked. OK still
  // needs just the names, so KindIndex() may then answer -1.
  if (QAbstractButton* chosen = FGroup->button(preselected)) chosen->setChecked(true);
  ContentLayout()->addWidget(box);
}

int TDlgNewScenario::KindIndex() const { return FGroup->checkedId(); }

// ---- New reference ----------------------------------------------------------------------

TDlgNewReference::TDlgNewReference(const std::vector<std::string>& typeTexts, int preselected, QWidget* parent)
    : TDlgNewName(parent), FCbRefType(new QComboBox(this)) {
  setObjectName(QStringLiteral("DlgNewReference"));
  setWindowTitle(_("Neue Referenz"));
  FCbRefType->setObjectName(QStringLiteral("cbRefType"));
  for (const std::string& text : typeTexts) FCbRefType->addItem(ToQString(text));
  // An index outside the list falls back to the first entry: with three types, 5 or -1 selects 0.
  // If the list is empty the box has nothing to select and TypeIndex() stays -1.
  FCbRefType->setCurrentIndex(preselected >= 0 && preselected < FCbRefType->count() ? preselected : 0);
  auto* row = new QFormLayout;
  row->addRow(NewDialogLabel(_("Referenztyp"), "LblRefType", this), FCbRefType);
  ContentLayout()->addLayout(row);
}

int TDlgNewReference::TypeIndex() const { return FCbRefType->currentIndex(); }

// ---- Showing them -----------------------------------------------------------------------

std::optional<TNewNameAnswer> ExecNewNameDialog(const QString& prompt, bool languageChoosable,
                                                std::uint32_t language) {
  TDlgNewName dialog(DialogParent());
  dialog.SetPrompt(prompt);
  dialog.SetSelectedLocale(language);
  dialog.SetLanguageChoosable(languageChoosable);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // With a fixed language the caller's own value goes back, independent of what the disabled box
  // shows.
  return TNewNameAnswer{dialog.DomName(), dialog.EngName(),
                        languageChoosable ? dialog.SelectedLocale() : language};
}

std::optional<TNewProductAnswer> ExecNewProductDialog(int filter) {
  TDlgNewProduct dialog(DialogParent());
  // Replaces the filter 0 the constructor applied, so it has to come before exec().
  dialog.SetFilter(static_cast<unsigned>(filter));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TNewProductAnswer{dialog.Selected(), dialog.DomName(), dialog.EngName(), dialog.SelectedLocale()};
}

std::optional<TNewProcessAnswer> ExecNewProcessDialog(int filter) {
  TDlgNewProcess dialog(DialogParent());
  // A negative filter turns into a huge unsigned value, beyond the 0 to 31 a filter set can hold;
  // no kind is then enabled or checked and OK stays disabled.
  dialog.SetFilter(static_cast<unsigned>(filter));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TNewProcessAnswer{dialog.Selected(), dialog.DomName(), dialog.EngName(), dialog.SelectedLocale()};
}

std::optional<TNewScenarioAnswer> ExecNewScenarioDialog(const std::vector<std::string>& kindTexts, int preselected) {
  // No language is passed in, so the answer carries the box's starting language unless the user
  // changes it.
  TDlgNewScenario dialog(kindTexts, preselected, DialogParent());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TNewScenarioAnswer{dialog.DomName(), dialog.EngName(), dialog.SelectedLocale(), dialog.KindIndex()};
}

std::optional<TNewReferenceAnswer> ExecNewReferenceDialog(const std::vector<std::string>& typeTexts,
                                                          int preselected) {
  TDlgNewReference dialog(typeTexts, preselected, DialogParent());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TNewReferenceAnswer{dialog.DomName(), dialog.EngName(), dialog.SelectedLocale(), dialog.TypeIndex()};
}

}  // namespace lirvo
