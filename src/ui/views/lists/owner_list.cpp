/*
 * Shows the program's owner entries beside an HTML page of the selected one, and in maker mode
 * edits, deletes, relinks, imports and writes them. The selection is kept as a GUID in FActOwner,
 * set by the list's current row, by SetActOwner and by DeleteOwner, and ActOwner turns it back
 * into a pointer by searching the owner list on each call. FillList rebuilds the rows and ShowInfo
 * the page from that GUID, so work that adds or removes entries ends with both. One table of
 * fields drives the edit dialog and a part of the page.
 */
#include "ui/views/lists/owner_list.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/guid.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/owner_import.h"
#include "core/owners.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "project/project.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/reports/clipboard.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_browser.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace lirvo {
namespace {

/// The collections whose objects may name an owner, in the order the links
/// report and the replacement walk them.
constexpr std::array<TCollectionSlot, 10> kOwnerLinkSlots{
    TCollectionSlot::Products,      TCollectionSlot::Processes,  TCollectionSlot::Scenarios,
    TCollectionSlot::Standards,     TCollectionSlot::Categories, TCollectionSlot::References,
    TCollectionSlot::Externalities, TCollectionSlot::GHGFactors, TCollectionSlot::CostFactors,
    TCollectionSlot::Sources,
};

// One text property of an owner. The accessors are member pointers, so that a plain loop can read
// or write every field of any entry without naming it.
struct TOwnerField {
  const char* Caption;
  const char* Name;
  const std::string& (TQ6Owner::*Get)() const;
  void (TQ6Owner::*Set)(const std::string&);
};

// The order counts: WriteOwnerPage picks the entries 1 to 5 by position, and
// TDlgEditOwner::Field() counts the same way. The captions stand here untranslated and go through
// Tr or _ where they are shown.
const std::array<TOwnerField, TDlgEditOwner::kFields> kOwnerFields{{
    {N_("Name"), "edtName", &TQ6Owner::Name, &TQ6Owner::SetName},
    {N_("Adresse"), "edtAddress", &TQ6Owner::Address, &TQ6Owner::SetAddress},
    {N_("Stadt"), "edtTown", &TQ6Owner::Town, &TQ6Owner::SetTown},
    {N_("Land"), "edtCountry", &TQ6Owner::Country, &TQ6Owner::SetCountry},
    {N_("Telefon"), "edtPhone", &TQ6Owner::Phone, &TQ6Owner::SetPhone},
    {N_("Fax"), "edtFax", &TQ6Owner::Fax, &TQ6Owner::SetFax},
    {N_("EMail"), "edtEMail", &TQ6Owner::EMail, &TQ6Owner::SetEMail},
    {N_("Url"), "edtUrl", &TQ6Owner::Url, &TQ6Owner::SetUrl},
}};

// Only the caption is escaped here. The markup goes into the cell as it is, so a caller with plain
// text has to pass it through EncodeHtmlChars first.
void PropertyRow(TQ6CustomHtmlWriter& writer, const std::string& caption, const std::string& markup) {
  writer.WritelnMarkup("<tr><td><b>" + EncodeHtmlChars(caption) + "</b></td><td>" + markup + "</td></tr>");
}

/// The page of one entry: its name as the title and its properties.
void WriteOwnerPage(const TQ6Owner& owner, TQ6CustomHtmlWriter& writer) {
  writer.WriteHTMLHeader(owner.Name());
  writer.Headline(THtmlStyle::hstHeader2, owner.Name());
  writer.WritelnMarkup("<table cellspacing=\"0\" cellpadding=\"2\">");
  // Entries 1 to 5 are address to fax. Entry 0, the name, is already the headline, and 6 and 7
  // follow below as links. A field put in before the web address needs these bounds looked at
  // again.
  for (std::size_t i = 1; i < 6; ++i)
    PropertyRow(writer, Tr(kOwnerFields[i].Caption), EncodeHtmlChars((owner.*kOwnerFields[i].Get)()));
  const std::string& mail = owner.EMail();
  // An empty address gives an empty cell, not a link that consists of "mailto:" alone.
  PropertyRow(writer, Tr("EMail"), mail.empty() ? std::string() : HtmlLink(mail, "mailto:" + mail));
  PropertyRow(writer, Tr("Url"), owner.Url().empty() ? std::string() : HtmlLink(owner.Url(), owner.Url()));
  PropertyRow(writer, Tr("Institution/Chef"), EncodeHtmlChars(owner.ParentName()));
  writer.WritelnMarkup("</table>");
  writer.WriteHTMLFooter();
}

}  // namespace

// ---- The edit dialog -------------------------------------------------------------------------

TDlgEditOwner::TDlgEditOwner(const TQ6Owner& owner, QWidget* parent)
    : TDlgOKCancel(parent), cbParent(new QComboBox(this)), FParents(new TQ6ObjectListModel(this)) {
  setObjectName(QStringLiteral("DlgEditOwner"));
  // The name goes in after the translation, so a translated title may have its %s at another
  // place.
  setWindowTitle(_("Nutzer '%s'").replace(QStringLiteral("%s"), ToQString(owner.Name())));
  auto* form = new QFormLayout;
  for (std::size_t i = 0; i < kFields; ++i) {
    auto* edit = NewDialogEdit(kOwnerFields[i].Name, this);
    // The edits hold copies of the texts. The entry itself is not touched before Apply, so Cancel
    // has nothing to undo.
    edit->setText(ToQString((owner.*kOwnerFields[i].Get)()));
    edit->setMinimumWidth(260);
    form->addRow(_(kOwnerFields[i].Caption), edit);
    FEdits[i] = edit;
  }
  cbParent->setObjectName(QStringLiteral("cbParent"));
  FParents->FillFromList(OwnerList());
  cbParent->setModel(FParents);
  // This has to follow setModel, which makes the box choose a row by itself; here the entry's own
  // parent replaces that choice.
  cbParent->setCurrentIndex(FParents->RowOf(owner.ParentGUID()));
  form->addRow(_("Institution/Chef"), cbParent);
  ContentLayout()->addLayout(form);
}

// Every text is written back, changed or not. The chosen row is turned into an object by FParents,
// the same model that filled the box, and a row without an owner hands a null pointer to
// SetParent.
void TDlgEditOwner::Apply(TQ6Owner& owner) const {
  for (std::size_t i = 0; i < kFields; ++i) (owner.*kOwnerFields[i].Set)(FEdits[i]->text().toStdString());
  // A parent the list does not hold shows no choice; it stays as it is.
  if (const int row = cbParent->currentIndex(); row >= 0)
    owner.SetParent(dynamic_cast<TQ6Owner*>(FParents->ObjectAt(row)));
}

// ---- The window ------------------------------------------------------------------------------

TFormOwnerList::TFormOwnerList(QWidget* parent)
    : TQ6Window(parent), clbOwner(new QListView(this)), hvInfo(new TQ6WindowBrowser(*this)),
      FModel(new TQ6ObjectListModel(this)) {
  setObjectName(QStringLiteral("FormOwnerList"));
  setWindowTitle(_("Nutzer"));
  resize(660, 283);
  clbOwner->setObjectName(QStringLiteral("clbOwner"));
  clbOwner->setModel(FModel);
  clbOwner->setItemDelegate(new TQ6ObjectItemDelegate([this] { return FModel->NumberBitmaps(); }, clbOwner));
  clbOwner->setSelectionMode(QAbstractItemView::SingleSelection);
  clbOwner->setEditTriggers(QAbstractItemView::NoEditTriggers);
  clbOwner->setContextMenuPolicy(Qt::CustomContextMenu);
  clbOwner->setFixedWidth(TQ6ObjectItemDelegate::kItemWidth);
  clbOwner->setToolTip(_("Liste der Bearbeiter"));
  hvInfo->setObjectName(QStringLiteral("hvInfo"));
  // The browser must not follow links by itself: anchorClicked takes them to FollowLink, which
  // tells objects of the project from outside addresses.
  hvInfo->setOpenLinks(false);
  hvInfo->setOpenExternalLinks(false);
  QFont serif(QStringLiteral("Times New Roman"));
  serif.setStyleHint(QFont::Serif);
  hvInfo->document()->setDefaultFont(serif);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(clbOwner);
  layout->addWidget(hvInfo, 1);

  // The model has to be set before this line, because setModel gives the view a new selection
  // model and a connection to the earlier one would stay silent.
  connect(clbOwner->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
    // An invalid index or a row without an object leaves FActOwner as it is, so the selected entry
    // is not lost when the view has no current row for a moment.
    if (!index.isValid() || !FModel->IsObjectRow(index.row())) return;
    FActOwner = FModel->GuidAt(index.row());
    ShowInfo();
  });
  connect(clbOwner, &QListView::doubleClicked, this, [this] {
    // The default item runs when it is there and enabled: "Bearbeiten".
    QMenu* menu = PopupMenu();
    // The menu was built for the present state just above, so outside maker mode "Bearbeiten" is
    // hidden and disabled and the double click does nothing.
    if (QAction* edit = menu->defaultAction(); edit && edit->isVisible() && edit->isEnabled()) edit->trigger();
  });
  connect(clbOwner, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu()->popup(clbOwner->viewport()->mapToGlobal(at)); });
  connect(hvInfo, &QTextBrowser::anchorClicked, this, &TFormOwnerList::FollowLink);
  connect(hvInfo, qOverload<const QUrl&>(&QTextBrowser::highlighted), this, [this](const QUrl& url) {
    const std::string link = QUrl::fromPercentEncoding(url.toEncoded()).toStdString();
    // A colon at index 3 marks the link of an object. "http:" has it at index 4 and "mailto:" at
    // 6, so both show their plain address. The size is tested first, so that index 3 exists.
    if (link.size() > 3 && link[3] == ':') {
      try {
        const TLirvoSimpleObject* object = GetObjectFromLinkText(link);
        hvInfo->setToolTip(object ? ToQString(object->GetName()) : QString());
      } catch (const std::exception& error) {
        // The lookup may throw on a text it cannot resolve. The message becomes the tool tip, and
        // the exception does not leave the slot.
        hvInfo->setToolTip(QString::fromUtf8(error.what()));
      }
    } else {
      hvInfo->setToolTip(url.toString());
    }
  });
  FillList();
  if (FModel->rowCount() > 0 && FModel->IsObjectRow(0)) {
    // ActOwner() searches for the GUID in FActOwner, so this has to be set before the call in the
    // next line can find the first entry.
    FActOwner = FModel->GuidAt(0);
    SetActOwner(ActOwner());
  }
}

TQ6Ownerlist* TFormOwnerList::Owners() const { return OwnerList(); }

// Gives nullptr without a selection, without an owner list, and when the entry has left the list.
// Callers ask again after a dialog instead of keeping the pointer over it.
TQ6Owner* TFormOwnerList::ActOwner() const {
  const TQ6Ownerlist* owners = Owners();
  if (owners == nullptr || !FActOwner) return nullptr;
  // A walk rather than the GUID index: the guest entry's GUID is the null one.
  for (int i = 0; i < owners->Count(); ++i)
    if (owners->Owner(i).GetGUID() == *FActOwner) return &owners->Owner(i);
  return nullptr;
}

void TFormOwnerList::SetActOwner(const TQ6Owner* owner) {
  // The GUID is stored before the row is selected, since the selection may run the currentChanged
  // handler. The ShowInfo at the end is still needed for a null owner and for a row that was
  // current already, where no signal comes.
  FActOwner = owner ? std::optional<TGUID>(owner->GetGUID()) : std::nullopt;
  SelectObjectRow(*clbOwner, *FModel, owner);
  ShowInfo();
}

void TFormOwnerList::FillList() {
  FModel->FillFromList(Owners());
  // The entry is found again by its GUID, so it stays selected even when its row number has
  // changed. The page is not written here; callers do that with ShowInfo.
  SelectObjectRow(*clbOwner, *FModel, ActOwner());
}

void TFormOwnerList::ShowInfo() {
  // Both the view and the kept text are emptied first, so that without an entry no page of an
  // earlier one stays behind.
  hvInfo->clear();
  FPageText.clear();
  const TQ6Owner* owner = ActOwner();
  if (owner == nullptr) return;
  TQ6HtmlMemoryWriter writer;
  try {
    WriteOwnerPage(*owner, writer);
  } catch (const std::exception& error) {
    // Throws away the part of the page written before the error, so that the message does not land
    // inside an unfinished table.
    writer.Clear();
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Ignoriere schweren Ausnahmefehler"));
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, error.what());
  }
  FPageText = writer.GetText();
  hvInfo->setHtml(QString::fromStdString(FPageText));
}

QMenu* TFormOwnerList::PopupMenu() {
  // The menu of the call before ends here, so a pointer from an earlier PopupMenu() must not be
  // used after the next one.
  delete FPopup;
  FPopup = new QMenu(this);
  const bool maker = Q6().MakerMode;
  // Takes caption and hint untranslated and translates them here. The returned action lets the
  // caller set what depends on maker mode.
  const auto add = [this](const char* name, const char* caption, const char* hint, void (TFormOwnerList::*run)()) {
    QAction* action = FPopup->addAction(_(caption), this, run);
    action->setObjectName(QString::fromLatin1(name));
    action->setStatusTip(_(hint));
    action->setToolTip(_(hint));
    return action;
  };
  QAction* edit = add("miEdit", N_("Bearbeiten"), N_("Email Adresse editieren."), &TFormOwnerList::EditOwner);
  edit->setVisible(maker);
  edit->setEnabled(maker);
  FPopup->setDefaultAction(edit);
  add("miDelete", N_("Löschen"), N_("Nutzer aus Datenbank löschen"), &TFormOwnerList::DeleteOwner)->setEnabled(maker);
  FPopup->addSeparator();
  add("miShowLinks", N_("Zeige Verknüpfungen"), N_("Zeige alle Verknüpfungen auf das aktuelle Objekt"),
      &TFormOwnerList::ShowLinks);
  QAction* replace = add("miReplaceLinks", N_("Ersetze Verknüpfungen"),
                         N_("Ersetze alle Verknüpfungen auf das aktuelle Objekt"), &TFormOwnerList::ReplaceLinks);
  replace->setVisible(maker);
  const TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  // Needs a project with at least one product; a product collection that does not exist counts as
  // empty.
  replace->setEnabled(products != nullptr && products->Count() > 0);
  FPopup->addSeparator()->setVisible(maker);
  add("miImport", N_("Import"), N_("Importieren von Nutzerdaten aus einem Verzeichnis"),
      &TFormOwnerList::ImportFromRegistry)
      ->setVisible(maker);
  add("miWrite", N_("Datei schreiben"), N_("Schreiben der Nutzerliste  lirvo.q6o"), &TFormOwnerList::WriteOwnerFile)
      ->setVisible(maker);
  return FPopup;
}

void TFormOwnerList::EditOwner() {
  TQ6Owner* owner = ActOwner();
  // Tested here as well as in the menu, because the method is public and can be called without it.
  if (!Q6().MakerMode || owner == nullptr) return;
  TDlgEditOwner dialog(*owner, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if ((owner = ActOwner()) == nullptr) return;  // gone while the dialog was open
  dialog.Apply(*owner);
  // The edit may have changed the name, so the rows are refreshed along with the page.
  FModel->Refresh();
  ShowInfo();
}

void TFormOwnerList::DeleteOwner() {
  TQ6Ownerlist* owners = Owners();
  TQ6Owner* owner = ActOwner();
  if (!Q6().MakerMode || owners == nullptr || owner == nullptr) return;
  // The objects that named the entry keep its GUID.
  const int index = owners->IndexOf(owner);
  owners->RemoveOwner(index);
  // Cleared before FillList, which would otherwise search for the entry that has just been
  // removed.
  FActOwner.reset();
  FillList();
  // The selection goes to the same position, or to the new last one: with five entries, removing
  // index 4 gives min(4, 3) = 3, while removing index 1 gives 1 again. An emptied list leaves
  // nothing selected.
  if (owners->Count() > 0) SetActOwner(&owners->Owner(std::min(index, owners->Count() - 1)));
  ShowInfo();
}

void TFormOwnerList::ShowLinks() {
  const TQ6Owner* owner = ActOwner();
  if (owner == nullptr) return;
  ShowReport(_("Verknüpfungen auf '%s'").replace(QStringLiteral("%s"), ToQString(owner->Name())),
             THtmlStyle::hstHeader2, [owner](TQ6CustomHtmlWriter& writer) {
               for (TCollectionSlot slot : kOwnerLinkSlots)
                 if (const TLirvoCollection* collection = ProjectCollection(slot))
                   collection->ListInUse(owner, false, writer);
             });
}

void TFormOwnerList::ReplaceLinks() {
  TQ6Ownerlist* owners = Owners();
  TQ6Owner* owner = ActOwner();
  if (owners == nullptr || owner == nullptr) return;
  TLirvoRootObject* chosen = nullptr;
  if (!SelectObject(*owners, {}, _("Wähle neuen Besitzer"), chosen)) return;
  auto* replacement = dynamic_cast<TQ6Owner*>(chosen);
  // The entry is looked up again after the dialog, in case it went meanwhile. Choosing the entry
  // itself ends here too, since its links would stay the same.
  if ((owner = ActOwner()) == nullptr || replacement == nullptr || replacement == owner) return;
  int changed = 0;
  for (TCollectionSlot slot : kOwnerLinkSlots)
    if (TLirvoCollection* collection = ProjectCollection(slot)) changed += collection->ChangeObjects(owner, replacement);
  if (changed > 0) Q6().UI().ShowMessage(TrFormat("%d Ownereinträge geändert", std::to_string(changed)));
}

void TFormOwnerList::ImportFromRegistry() {
  TQ6Ownerlist* owners = Owners();
  if (!Q6().MakerMode || owners == nullptr) return;
  std::filesystem::path start = Q6().InstallDataDir();
  std::optional<std::filesystem::path> folder;
  // Asked again until the folder holds a registry export.
  do {
    // The first question starts in the install data folder, each further one in the folder just
    // refused. Cancel leaves the owners unchanged.
    folder = Q6().UI().AskFolder(Tr("Wähle Verzeichnis mit Registry Daten"), start);
    if (!folder) return;
    start = *folder;
  } while (!FolderHasRegistryFiles(*folder));
  try {
    ImportRegistryFolder(*owners, *folder);
  } catch (const std::exception& error) {
    Q6().UI().ShowMessage(error.what(), TMsgKind::Error);
  }
  // Runs after an error too, because an import that broke off may already have changed the list.
  FillList();
  ShowInfo();
}

std::filesystem::path TFormOwnerList::OwnerFileName() { return DefaultOwnerFileLocations().UserFile; }

void TFormOwnerList::WriteOwnerFile() {
  TQ6Ownerlist* owners = Owners();
  if (!Q6().MakerMode || owners == nullptr) return;
  // The install data folder is read-only: the user's own owner file is read first.
  const std::filesystem::path file = OwnerFileName();
  std::error_code error;
  // With an error code this call does not throw, and a folder that exists already is no error.
  std::filesystem::create_directories(file.parent_path(), error);
  owners->WriteToFile(file);
}

void TFormOwnerList::FollowLink(const QUrl& url) {
  const std::string link = QUrl::fromPercentEncoding(url.toEncoded()).toStdString();
  // The same test as for the tool tip. An object link that finds no object ends here quietly and
  // is not tried as an outside address.
  if (link.size() > 3 && link[3] == ':') {
    if (TLirvoSimpleObject* object = GetObjectFromLinkText(link)) object->ShowIt();
    return;
  }
  if (!FollowOutsideLink(url)) QApplication::beep();
}

bool TFormOwnerList::GetCanCopy() const { return Q6().MakerMode && ActOwner() != nullptr; }

void TFormOwnerList::EditCopy() {
  const TQ6Owner* owner = ActOwner();
  if (owner == nullptr) return;
  const std::string text = GUIDToString(owner->GetGUID());
  // The first argument, the HTML form, is left empty; the GUID goes out as plain text.
  PutHtmlOnClipboard({}, text);
}

void TFormOwnerList::UpdateObj(const TLirvoRootObject& /*object*/) {
  // Whichever object changed, all rows are read again. The page beside the list is not written
  // anew here.
  FModel->Refresh();
  clbOwner->viewport()->update();
}

void TFormOwnerList::ProjectReplaced() {
  // FActOwner is kept over the change. When the owner list does not hold that GUID any more,
  // ActOwner gives nullptr and ShowInfo leaves the page empty.
  FillList();
  ShowInfo();
}

}  // namespace lirvo
