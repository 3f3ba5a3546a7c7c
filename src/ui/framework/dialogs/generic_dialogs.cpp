/*
 * Builds small modal dialogs and the free functions that run them. Such a function creates its
 * dialog on the stack, fills the widgets, calls exec and copies the answer out only after
 * Accepted, so Cancel leaves the caller's variables as they were. Dialogs that need an entry
 * override OKAllowed and call TestOK whenever a widget it depends on changes. Objects and tree
 * nodes are handed back as borrowed pointers, which do not belong to the dialog that offered them.
 * RenameFromDialog writes the answer into the object itself, while ConfirmDelete only asks and
 * leaves the deleting to its caller.
 */
#include "ui/framework/dialogs/generic_dialogs.h"

#include "core/context.h"
#include "core/lirvo_list.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/simple_object.h"
#include "core/translate.h"
#include "core/utilities.h"
#include "refdata/products.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/small_controls.h"
#include "ui/framework/base/ui_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>

#include <utility>

namespace lirvo {

namespace {

/// A name edit, wide enough for a long name.
QLineEdit* NewEdit(const char* name, QWidget* parent, const QString& hint = {}) {
  QLineEdit* edit = NewDialogEdit(name, parent, hint);
  edit->setMinimumWidth(240);
  return edit;
}

/// The German caption with its "%s" replaced by a name from the data.
QString WithName(const char* german, const std::string& name) {
  // The caption must come in untranslated, because the lookup through _ happens here; callers
  // therefore mark it with N_. The inserted name is not scanned again, so a name that itself
  // contains "%s" stays as it is.
  return _(german).replace(QLatin1String("%s"), ToQString(name));
}
QString WithName(const char* german, const QString& name) {
  return _(german).replace(QLatin1String("%s"), name);
}

// The class test of "Strikte Prüfung": an object of `original`'s class or of
// a class derived from it. This is what the base class answers to
// IsReplaceableWith before any class widens it, so ask the base.
bool OfClassOf(const TLirvoSimpleObject& original, const TLirvoSimpleObject& other) {
  // The class qualifier switches off virtual dispatch. A plain call would run the override of
  // original's class, and the strict test would then pass whatever that override accepts.
  return original.TLirvoSimpleObject::IsReplaceableWith(&other);
}

}  // namespace

// ---- Tree choices ----------------------------------------------------------------------

TTreeChoiceModel::TTreeChoiceModel(QObject* parent) : QAbstractListModel(parent) {}

void TTreeChoiceModel::Fill(TComboItems items) {
  // The rows may change only between the two reset calls: they tell an attached combo box to
  // forget its old indexes and read the list anew.
  beginResetModel();
  FItems = std::move(items);
  endResetModel();
}

TQ6HierachicObject* TTreeChoiceModel::NodeAt(int row) const {
  // The range test lets callers pass a combo box's currentIndex unchecked: -1, no selection, gives
  // nullptr.
  return row >= 0 && row < static_cast<int>(FItems.size()) ? FItems[static_cast<std::size_t>(row)].Object : nullptr;
}

int TTreeChoiceModel::rowCount(const QModelIndex& parent) const {
  // Only the invalid root index has rows. Answering with the full count for a valid parent would
  // make each entry look like the parent of another copy of the list.
  return parent.isValid() ? 0 : static_cast<int>(FItems.size());
}

QVariant TTreeChoiceModel::data(const QModelIndex& index, int role) const {
  // Rejects an invalid index, an index of another model and a row past the end, so the element
  // access below stays in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role != Qt::DisplayRole) return {};
  return ToQString(FItems[static_cast<std::size_t>(index.row())].Text);
}

// ---- Select name ------------------------------------------------------------------------

TDlgSelectName::TDlgSelectName(QWidget* parent)
    : TDlgOKCancel(parent), FLblHeader(NewDialogLabel({}, "LblHeader", this)), FCbNames(new QComboBox(this)) {
  setObjectName(QStringLiteral("DlgSelectName"));
  setWindowTitle(_("Auswahl"));
  FCbNames->setObjectName(QStringLiteral("cbNames"));
  FCbNames->setEditable(true);
  // Together with the editable box this lets the user type a name that is not listed, without
  // Enter adding it to the list.
  FCbNames->setInsertPolicy(QComboBox::NoInsert);
  FCbNames->setMinimumWidth(328);
  ContentLayout()->addWidget(FLblHeader);
  ContentLayout()->addWidget(FCbNames);
}

bool SelectName(const QString& header, const std::vector<std::string>* names, std::string& name) {
  TDlgSelectName dialog(DialogParent());
  dialog.LblHeader()->setText(header);
  if (names)
    for (const std::string& entry : *names) dialog.CbNames()->addItem(ToQString(entry));
  // This must follow the filling: the first item added to an empty combo box becomes current and
  // puts its text into the edit. Setting the text last brings back the caller's name, even one
  // that is not among the entries.
  dialog.CbNames()->setCurrentText(ToQString(name));
  if (dialog.exec() != QDialog::Accepted) return false;
  name = dialog.CbNames()->currentText().toStdString();
  // OK with an empty box also answers false, but name is empty by then; only Cancel keeps the
  // caller's text.
  return !name.empty();
}

// ---- Rename -----------------------------------------------------------------------------

TDlgRename::TDlgRename(QWidget* parent)
    : TDlgOKCancel(parent), FLblOldDomestic(NewDialogLabel({}, "LblOldDomestic", this)),
      FLblOldEnglish(NewDialogLabel({}, "LblOldEnglish", this)),
      FEditNewDomestic(NewEdit("EditNewDomestic", this, _("Neuer Name in Landessprache"))),
      FEditNewEnglish(NewEdit("EditNewEnglish", this, _("Neuer Name in Englisch"))), FCbLang(new TQ6LocalesComboBox(this)) {
  setObjectName(QStringLiteral("DlgRename"));
  setWindowTitle(_("Umbenennung"));
  FCbLang->setObjectName(QStringLiteral("cbLang"));
  FCbLang->setToolTip(_("Wähle Landessprache für Objekt"));
  auto* grid = new QGridLayout;
  grid->addWidget(NewDialogLabel(_("Alt"), "LblOld", this), 0, 1);
  grid->addWidget(NewDialogLabel(_("Neu"), "LblNew", this), 0, 2);
  grid->addWidget(NewDialogLabel(_("Name in Landessprache"), "LblDomestic", this), 1, 0);
  grid->addWidget(FLblOldDomestic, 1, 1);
  grid->addWidget(FEditNewDomestic, 1, 2);
  grid->addWidget(NewDialogLabel(_("Englischer Name"), "LblEnglish", this), 2, 0);
  grid->addWidget(FLblOldEnglish, 2, 1);
  grid->addWidget(FEditNewEnglish, 2, 2);
  grid->addWidget(NewDialogLabel(_("Landessprache"), "LblLanguage", this), 3, 0);
  grid->addWidget(FCbLang, 3, 1, 1, 2);
  ContentLayout()->addLayout(grid);
  connect(FEditNewDomestic, &QLineEdit::textChanged, this, [this] { TestOK(); });
  connect(FEditNewEnglish, &QLineEdit::textChanged, this, [this] { TestOK(); });
  // A choice by the user takes the same path as a call from code, so the stored id and the text
  // direction follow the box in both cases.
  connect(FCbLang, &QComboBox::currentIndexChanged, this, [this] { SetSelectedLocale(FCbLang->LangID()); });
  // The box selected the user's default in its own constructor, before the handler above was
  // connected. This call is what first brings FSelectedLocale and the text direction in line with
  // it.
  SetSelectedLocale(0);
  TestOK();
}

void TDlgRename::SetSelectedLocale(std::uint32_t localeId) {
  {
    const QSignalBlocker quiet(FCbLang);  // the box's handler would come back here
    FCbLang->SetLangID(localeId);
  }
  // Read back from the box instead of copied from localeId: 0 has turned into the id of the user's
  // default, and an id without an item has left the earlier choice in place. Storing localeId
  // itself would let the answer differ from what the user sees.
  FSelectedLocale = FCbLang->LangID();
  const Qt::LayoutDirection direction = IsRightToLeftLocale(FSelectedLocale) ? Qt::RightToLeft : Qt::LeftToRight;
  // Only the domestic label and edit turn with the language; the English pair keeps the dialog's
  // direction.
  FLblOldDomestic->setLayoutDirection(direction);
  FEditNewDomestic->setLayoutDirection(direction);
}

bool TDlgRename::OKAllowed() const { return BothFilled(*FEditNewDomestic, *FEditNewEnglish); }

std::optional<TNewNameAnswer> AskRename(const std::string& domName, const std::string& engName,
                                        std::uint32_t language, const QString& caption) {
  TDlgRename dialog(DialogParent());
  if (!caption.isEmpty()) dialog.setWindowTitle(caption);
  dialog.LblOldDomestic()->setText(ToQString(domName));
  dialog.LblOldEnglish()->setText(ToQString(engName));
  dialog.EditNewDomestic()->setText(ToQString(domName));
  dialog.EditNewEnglish()->setText(ToQString(engName));
  dialog.SetSelectedLocale(language);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The language returned is the one the box settled on, which differs from the one passed in when
  // that was 0 or has no item.
  return TNewNameAnswer{dialog.EditNewDomestic()->text().toStdString(),
                        dialog.EditNewEnglish()->text().toStdString(), dialog.SelectedLocale()};
}

bool RenameFromDialog(TLirvoObject& object) {
  const std::optional<TNewNameAnswer> answer = AskRename(object.DomName(), object.EngName(), object.Locale());
  if (!answer) return false;
  // All three values must match to count as unchanged. Leaving before SetNames keeps an OK without
  // edits from marking the object modified.
  if (answer->DomName == object.DomName() && answer->EngName == object.EngName() &&
      answer->Language == object.Locale())
    return false;
  object.SetNames(answer->DomName, answer->EngName, answer->Language);
  return true;
}

// The checks run in a fixed order: the right to delete, then blocked, then the question, so
// blocked is not called for an object the user may not delete. Nothing is deleted here; true tells
// the caller to go ahead. The function blocked is called without a test for emptiness, so it must
// hold a callable.
bool ConfirmDelete(const TLirvoObject& object, const std::function<bool()>& blocked) {
  const std::string name = object.GetName();
  // Another user's data stays: only its owner, its reviewer or the maker removes it.
  if (!Q6().MakerMode && !object.CanEdit()) {
    Q6().UI().ShowMessage(TrFormat("Sie dürfen '%s' nicht löschen", name));
    return false;
  }
  if (blocked()) {
    Q6().UI().ShowMessage(TrFormat("Kann '%s' nicht löschen", name));
    return false;
  }
  return Q6().UI().Ask(TrFormat("Soll '%s' gelöscht werden?", name), TMsgButtons::YesNo) == TMsgResult::Yes;
}

// ---- Replace links ----------------------------------------------------------------------

TDlgReplaceLinks::TDlgReplaceLinks(QWidget* parent)
    : TDlgOKCancel(parent), FLblSource(NewDialogLabel({}, "LblSource", this)), FCbList(new QComboBox(this)),
      FCbStrict(new QCheckBox(_("Strikte Prüfung"), this)), FObjects(new TQ6ObjectListModel(this)),
      FNodes(new TTreeChoiceModel(this)) {
  setObjectName(QStringLiteral("DlgReplaceLinks"));
  setWindowTitle(_("Ersetze Verknüpfungen"));
  FCbList->setObjectName(QStringLiteral("cbList"));
  FCbList->setMinimumWidth(328);
  FCbStrict->setObjectName(QStringLiteral("cbStrict"));
  FCbStrict->setChecked(true);
  ContentLayout()->addWidget(FLblSource);
  ContentLayout()->addWidget(FCbList);
  ContentLayout()->addWidget(FCbStrict);
  // setChecked does not emit clicked, so SetupForObject can reset the box without starting a
  // refill before its model is in place. For the same reason FStrict has to be set beside each
  // setChecked.
  connect(FCbStrict, &QCheckBox::clicked, this, [this] {
    FStrict = FCbStrict->isChecked();
    FillObjects();
  });
}

void TDlgReplaceLinks::SetupForObject(TLirvoSimpleObject& object) {
  // Borrowed: the object must outlive the dialog's use of it, since each click on the strict box
  // reads it again in FillObjects.
  FOrgObj = &object;
  FStrict = true;
  FCbStrict->setChecked(true);
  FCbStrict->setVisible(true);
  FLblSource->setText(WithName(N_("Ersetze Verknüpfung zu '%s' mit"), object.GetName()));
  // One combo box serves both setups, and the model set here is also how Chosen knows which list a
  // row belongs to.
  FCbList->setModel(FObjects);
  FillObjects();
}

void TDlgReplaceLinks::FillObjects() {
  // No object is set before the first setup or after SetupForNode, whose list does not depend on
  // the strict box.
  if (!FOrgObj) return;
  const TLirvoSimpleObject& original = *FOrgObj;
  const bool strict = FStrict;
  // An object is offered when it is a TLirvoSimpleObject other than the original and the
  // original's own IsReplaceableWith accepts it; strict adds the class test. Suppose the original
  // is of class A and its override also accepts an unrelated class B: strict offers the other A
  // objects only, and without strict the B objects appear too.
  FObjects->FillFromList(original.OwnCollection(), [&original, strict](const TLirvoRootObject& item) {
    const auto* candidate = dynamic_cast<const TLirvoSimpleObject*>(&item);
    if (!candidate || candidate == &original) return false;
    if (strict && !OfClassOf(original, *candidate)) return false;
    return original.IsReplaceableWith(candidate);
  });
  // The first entry is preselected; an empty list gets -1, which means no selection.
  FCbList->setCurrentIndex(FObjects->rowCount() > 0 ? 0 : -1);
}

void TDlgReplaceLinks::SetupForNode(const TQ6HierachicObject& node) {
  // Clearing the object keeps FillObjects from acting while the tree is shown.
  FOrgObj = nullptr;
  FCbStrict->setVisible(false);
  FLblSource->setText(WithName(N_("Ersetze Verknüpfung zu '%s' mit"), node.GetName()));
  TComboItems items;
  // Without a root the entries stay empty, and the dialog opens with an empty list and no
  // selection.
  if (const TQ6HierachicObject* root = node.GetRoot()) root->FillSimpleComboBox(items, TFillCombo::fc_Nothing, 0);
  FNodes->Fill(std::move(items));
  FCbList->setModel(FNodes);
  FCbList->setCurrentIndex(FNodes->rowCount() > 0 ? 0 : -1);
}

TLirvoRootObject* TDlgReplaceLinks::Chosen() const {
  const int row = FCbList->currentIndex();
  // The row number means something only together with its model, so the model in the box decides
  // which list is asked. A tree entry without a node gives nullptr here, although a row is
  // selected.
  if (FCbList->model() == FNodes) return FNodes->NodeAt(row);
  return FObjects->ObjectAt(row);
}

TLirvoRootObject* AskReplaceLink(TLirvoSimpleObject& object) {
  TDlgReplaceLinks dialog(DialogParent());
  dialog.SetupForObject(object);
  // Cancel and OK without a choice both come back as nullptr, so the caller cannot tell them
  // apart.
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : nullptr;
}

TQ6HierachicObject* AskReplaceHierarchyLink(const TQ6HierachicObject& node) {
  TDlgReplaceLinks dialog(DialogParent());
  dialog.SetupForNode(node);
  // Chosen returns the common base class, so the cast restores the node type; a nullptr passes
  // through it unchanged.
  return dialog.exec() == QDialog::Accepted ? dynamic_cast<TQ6HierachicObject*>(dialog.Chosen()) : nullptr;
}

// ---- Select object ----------------------------------------------------------------------

TDlgSelectObject::TDlgSelectObject(QWidget* parent)
    : TDlgOKCancel(parent), FLblSelect(NewDialogLabel({}, "LblSelect", this)), FLbObjects(new TQ6CustomListbox(this)) {
  setObjectName(QStringLiteral("DlgSelectObject"));
  setWindowTitle(_("Auswahl"));
  FLbObjects->setObjectName(QStringLiteral("lbObjects"));
  FLbObjects->setMinimumSize(328, 192);
  ContentLayout()->addWidget(FLblSelect);
  ContentLayout()->addWidget(FLbObjects, 1);
  // A double click on a row counts as choosing it and pressing OK.
  connect(FLbObjects, &QListView::doubleClicked, this, [this] { accept(); });
}

void TDlgSelectObject::Setup(const TLirvoList& list, TObjectFilter filter, const TLirvoRootObject* active) {
  FLbObjects->Model().FillFromList(&list, std::move(filter));
  // The rows must be in the model before the active object can be marked among them.
  FLbObjects->SetActObject(active);
}

TLirvoRootObject* TDlgSelectObject::ActiveObject() const { return FLbObjects->ActObject(); }

bool SelectObject(const TLirvoList& list, const TObjectFilter& filter, const QString& name,
                  TLirvoRootObject*& object) {
  TDlgSelectObject dialog(DialogParent());
  // Setup takes its filter by value, so the caller's filter is copied and stays usable.
  dialog.Setup(list, filter, object);
  dialog.LblSelect()->setText(WithName(N_("Wähle '%s'"), name));
  if (dialog.exec() != QDialog::Accepted) return false;
  // OK with nothing chosen stores nullptr and still answers true, so a caller has to test the
  // object as well as the answer.
  object = dialog.ActiveObject();
  return true;
}

bool SelectProduct(const std::function<bool(const TProdukt&)>& filter, const QString& name, TProdukt*& product) {
  const TLirvoList* products = ProjectCollection(TCollectionSlot::Products);
  if (!products) return false;
  // Items that are not products are left out before filter sees them, and an empty filter passes
  // every product. Capturing filter by reference holds because the list is used only during the
  // SelectObject call below.
  TObjectFilter productFilter = [&filter](const TLirvoRootObject& item) {
    const auto* candidate = dynamic_cast<const TProdukt*>(&item);
    return candidate && (!filter || filter(*candidate));
  };
  // SelectObject writes through a reference to a base class pointer, which a TProdukt* cannot bind
  // to. The detour through chosen also leaves product alone on Cancel.
  TLirvoRootObject* chosen = product;
  if (!SelectObject(*products, productFilter, name, chosen)) return false;
  product = dynamic_cast<TProdukt*>(chosen);
  return true;
}

// ---- Generic data -----------------------------------------------------------------------

TDlgAskGeneric::TDlgAskGeneric(QWidget* parent)
    : TDlgOKCancel(parent), FRbOK(new QRadioButton(_("OK, ich möchte ihn nur einmal ansehen"), this)),
      FRbCopy(new QRadioButton(_("OK, ich möchte eine Kopie erstellen und diese editieren"), this)),
      FLblDomName(NewDialogLabel(_("Name der Kopie (in Landessprache)"), "LblDomName", this)),
      FEdtDomName(NewEdit("EdtDomName", this)),
      FLblEngName(NewDialogLabel(_("Name der Kopie (in english)"), "LblEngName", this)),
      FEdtEngName(NewEdit("EdtEngName", this)), FLblOwner(NewDialogLabel({}, "LblOwner", this)) {
  setObjectName(QStringLiteral("DlgAskGeneric"));
  setWindowTitle(_("Generische Daten"));
  FRbOK->setObjectName(QStringLiteral("rbOK"));
  FRbCopy->setObjectName(QStringLiteral("rbCopy"));
  FRbOK->setChecked(true);
  // The group keeps the two buttons exclusive: checking one unchecks the other, so looking at
  // FRbCopy alone is enough to know the choice.
  auto* choice = new QButtonGroup(this);
  choice->addButton(FRbOK);
  choice->addButton(FRbCopy);
  ContentLayout()->addWidget(NewDialogLabel(_("Sie können den gewählten Datensatz nicht öffnen"), "LblWarning", this));
  FLblOwner->setWordWrap(true);
  ContentLayout()->addWidget(FLblOwner);
  // Gives the line its wording for an unknown owner, so it has a text even if no caller names one.
  SetOwnerName({});
  ContentLayout()->addWidget(FRbOK);
  ContentLayout()->addWidget(FRbCopy);
  auto* names = new QFormLayout;
  names->addRow(FLblDomName, FEdtDomName);
  names->addRow(FLblEngName, FEdtEngName);
  ContentLayout()->addLayout(names);
  // clicked comes from the user's click and not from setChecked, so code that checks a button
  // itself does not update the name fields. The direct ShowNames call below sets the initial
  // state, with the names hidden.
  connect(FRbOK, &QRadioButton::clicked, this, [this] { ShowNames(); });
  connect(FRbCopy, &QRadioButton::clicked, this, [this] { ShowNames(); });
  connect(FEdtDomName, &QLineEdit::textChanged, this, [this] { TestOK(); });
  connect(FEdtEngName, &QLineEdit::textChanged, this, [this] { TestOK(); });
  ShowNames();
  TestOK();
}

void TDlgAskGeneric::ShowNames() {
  const bool copy = FRbCopy->isChecked();
  // The casts give the braced list one element type; labels and edits mixed would not deduce to a
  // common one.
  for (QWidget* w : {static_cast<QWidget*>(FLblDomName), static_cast<QWidget*>(FEdtDomName),
                     static_cast<QWidget*>(FLblEngName), static_cast<QWidget*>(FEdtEngName)})
    w->setVisible(copy);
}

void TDlgAskGeneric::SetOwnerName(const QString& owner) {
  FLblOwner->setText(
      owner.isEmpty()
          ? _("Der Datensatz gehört nicht Ihnen. Sie können ihn ansehen oder eine Kopie erstellen und diese editieren.")
          : _("Der Datensatz gehört '%s'. Sie können ihn ansehen oder eine Kopie erstellen und diese editieren.")
                .replace(QStringLiteral("%s"), owner));
}

// The radio buttons play no part: both names are required for viewing too, while their edits are
// hidden. AskGeneric therefore fills both edits before it shows the dialog.
bool TDlgAskGeneric::OKAllowed() const { return BothFilled(*FEdtDomName, *FEdtEngName); }

std::optional<TGenericCopyAnswer> AskGeneric(const std::string& domName, const std::string& engName,
                                             const std::string& ownerName) {
  TDlgAskGeneric dialog(DialogParent());
  dialog.SetOwnerName(ToQString(ownerName));
  dialog.EdtDomName()->setText(ToQString(domName));
  dialog.EdtEngName()->setText(ToQString(engName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The names come back for viewing as well as for copying; the last value tells which of the two
  // was chosen.
  return TGenericCopyAnswer{dialog.EdtDomName()->text().toStdString(), dialog.EdtEngName()->text().toStdString(),
                            dialog.RbCopy()->isChecked()};
}

// ---- Duplicate --------------------------------------------------------------------------

TDlgAskDuplicate::TDlgAskDuplicate(QWidget* parent)
    : TDlgOKCancel(parent), FLblHeader(NewDialogLabel({}, "LblHeader", this)), FEdtDomName(NewEdit("EdtDomName", this)),
      FEdtEngName(NewEdit("EdtEngName", this)) {
  setObjectName(QStringLiteral("DlgAskDuplicate"));
  setWindowTitle(_("Duplikat erzeugen"));
  auto* names = new QFormLayout;
  names->addRow(NewDialogLabel(_("Name der Kopie (in Landessprache)"), "LblDomName", this), FEdtDomName);
  names->addRow(NewDialogLabel(_("Name der Kopie (in english)"), "LblEngName", this), FEdtEngName);
  ContentLayout()->addWidget(FLblHeader);
  ContentLayout()->addLayout(names);
  connect(FEdtDomName, &QLineEdit::textChanged, this, [this] { TestOK(); });
  connect(FEdtEngName, &QLineEdit::textChanged, this, [this] { TestOK(); });
  // No textChanged has arrived yet, so this call sets the starting state, with both edits empty.
  TestOK();
}

void TDlgAskDuplicate::SetOriginalName(const std::string& name) {
  FLblHeader->setText(WithName(N_("Erzeuge ein Duplikat von '%s'"), name));
}

bool TDlgAskDuplicate::OKAllowed() const { return BothFilled(*FEdtDomName, *FEdtEngName); }

std::optional<std::pair<std::string, std::string>> AskDuplicate(const std::string& original,
                                                                const std::string& domName,
                                                                const std::string& engName) {
  TDlgAskDuplicate dialog(DialogParent());
  dialog.SetOriginalName(original);
  dialog.EdtDomName()->setText(ToQString(domName));
  dialog.EdtEngName()->setText(ToQString(engName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The domestic name comes first. Both members have the same type, so swapping them would compile
  // unnoticed.
  return std::pair{dialog.EdtDomName()->text().toStdString(), dialog.EdtEngName()->text().toStdString()};
}

// ---- Check list -------------------------------------------------------------------------

TDlgSelFromList::TDlgSelFromList(QWidget* parent) : TDlgOKCancel(parent), FClOptions(new QListWidget(this)) {
  setObjectName(QStringLiteral("DlgSelFromList"));
  setWindowTitle(_("Auswahl"));
  FClOptions->setObjectName(QStringLiteral("clOptions"));
  ContentLayout()->addWidget(FClOptions, 1);
  // Ticking or unticking an entry raises itemChanged, which is how the state of OK follows the
  // ticks.
  connect(FClOptions, &QListWidget::itemChanged, this, [this] { TestOK(); });
  TestOK();
}

void TDlgSelFromList::SetOptions(const QStringList& options, const std::vector<bool>& checked) {
  // Setting up each item would raise itemChanged and run TestOK on a half-filled list. The blocker
  // holds back only the widget's own signals, so the view still shows the new rows, and TestOK
  // runs once at the end.
  const QSignalBlocker quiet(FClOptions);
  FClOptions->clear();
  for (int i = 0; i < options.size(); ++i) {
    auto* item = new QListWidgetItem(options[i], FClOptions);  // the list owns it
    // Leaving out the selectable flag means an entry can be ticked but not highlighted.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // The size test comes before the access because checked may be shorter than options. With
    // three options and checked holding a single true, entry 0 is ticked and entries 1 and 2 are
    // not; surplus values are ignored.
    const bool on = static_cast<std::size_t>(i) < checked.size() && checked[static_cast<std::size_t>(i)];
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  TestOK();
}

std::vector<bool> TDlgSelFromList::Checked() const {
  std::vector<bool> checked;
  // The result has one value for each entry, even when SetOptions was given fewer.
  for (int i = 0; i < FClOptions->count(); ++i) checked.push_back(FClOptions->item(i)->checkState() == Qt::Checked);
  return checked;
}

bool TDlgSelFromList::OKAllowed() const {
  // One ticked entry is enough, so the search stops there; an empty list answers false.
  for (int i = 0; i < FClOptions->count(); ++i)
    if (FClOptions->item(i)->checkState() == Qt::Checked) return true;
  return false;
}

bool SelectFromList(const QStringList& options, std::vector<bool>& checked) {
  TDlgSelFromList dialog(DialogParent());
  dialog.SetOptions(options, checked);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Replaced as a whole, so after OK the vector is as long as options whatever its length was
  // before.
  checked = dialog.Checked();
  return true;
}

// ---- Folder -----------------------------------------------------------------------------

bool BrowseForFolder(QString& folder, QWidget* owner, const QString& title) {
  QFileDialog dialog(owner, title);
  dialog.setFileMode(QFileDialog::Directory);
  // Directory mode already limits the answer to folders; this option only hides the files from
  // view.
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  // The widget dialog, so that it behaves alike everywhere (and can be driven in tests).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // An empty folder leaves the starting place to the file dialog.
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  // Testing for an empty selection here is what allows front() below.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  folder = dialog.selectedFiles().front();
  return true;
}

}  // namespace lirvo
