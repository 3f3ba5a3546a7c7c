/*
 * Edits or shows the comments that document where data come from, in the domestic language and in
 * English. ReferenceEditorFactory picks the window: two plain lines for a URL reference, otherwise
 * the rich-text window with source, quality and master-data mark. The rich-text window has one
 * edit for both languages; FShowEnglish tells which comment is in it, so the text must be stored
 * before that flag changes. Both editors write back only text marked as modified, and loading
 * clears the mark. TFormInfoComment is a read-only view with one tab per language.
 */
#include "ui/editors/refdata/reference_windows.h"

#include "core/context.h"
#include "core/lirvo_object.h"
#include "core/restore_on_exit.h"
#include "core/rich_text.h"
#include "core/ui_services.h"
#include "refdata/references.h"
#include "ui/framework/controls/object_combo.h"
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/richtext/format_bar.h"
#include "ui/framework/richtext/rtf_document.h"
#include "ui/framework/base/languages.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/object_editor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace lirvo {

namespace {

// The position in this list is the button id, which QualityItemOf supplies and ApplyQualityItem
// receives, so the order must agree with those two. N_ merely marks the texts; they are translated
// when the buttons are made.
constexpr const char* kQualityItems[] = {
    N_("sehr gut (validierte Daten)"), N_("gut (Primärdaten)"), N_("mittel (sekundäre, abgeleitete D.)"),
    N_("Einfache Schätzung"),          N_("vorläufig (nicht fertig)"),
};

/// The native name of the language of `locale`.
QString LanguageOfLocale(TLocaleId locale) {
  // The low ten bits of a locale id are its primary language, the bits above them the regional
  // variant. So 0x0407 and 0x0807 both give 0x07, German.
  return ToQString(NativeLanguageName(LanguageItemOfPrimaryLanguage(static_cast<int>(locale & 0x3FF))));
}

/// A stored comment as one line: rich text as its plain text.
QString CommentLine(const std::string& comment) {
  // A line edit would show the markup of rich text as characters, hence the conversion.
  return ToQString(IsRichText(comment) ? RichTextToPlain(comment) : comment).trimmed();
}

}  // namespace

// ---- TFormReference -----------------------------------------------------------------

TFormReference::TFormReference(TLirvoRootObject& object, QWidget* parent) : TQ6RootObjectWindow(object, parent) {
  setObjectName(QStringLiteral("FormReference"));
  setWindowTitle(_("Referenz '%s'"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);

  auto* top = new QWidget(this);
  auto* grid = new QGridLayout(top);
  grid->setContentsMargins(0, 0, 0, 0);
  cbSource = new TQ6CustomComboBox(top);
  cbSource->setObjectName(QStringLiteral("cbSource"));
  cbSource->setToolTip(_("Datenquelle"));
  cbSource->SetListTyp(TListTyp::lt_Sources);
  cbGeneric = new QCheckBox(_("Stammdaten"), top);
  cbGeneric->setObjectName(QStringLiteral("cbGeneric"));
  grid->addWidget(new QLabel(_("Quelle"), top), 0, 0);
  grid->addWidget(cbSource, 1, 0);
  grid->addWidget(cbGeneric, 2, 0);

  gbQuality = new QGroupBox(_("Datenqualitätsindikator"), top);
  gbQuality->setObjectName(QStringLiteral("rgQuality"));
  gbQuality->setToolTip(_("Datenqualität"));
  auto* qualityLayout = new QGridLayout(gbQuality);
  rgQuality = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    auto* button = new QRadioButton(_(kQualityItems[i]), gbQuality);
    rgQuality->addButton(button, i);
    // Fills the grid by columns of three: items 0 to 2 go to column 0, items 3 and 4 to rows 0 and
    // 1 of column 1.
    qualityLayout->addWidget(button, i % 3, i / 3);
  }
  grid->addWidget(gbQuality, 0, 1, 4, 1);

  gbLanguage = new QGroupBox(_("Sprache Kommentarfeld"), top);
  gbLanguage->setObjectName(QStringLiteral("rgLanguage"));
  gbLanguage->setToolTip(_("Wähle Sprache, in der die Beschreibung eingegeben wird"));
  auto* languageLayout = new QGridLayout(gbLanguage);
  rgLanguage = new QButtonGroup(this);
  // "Foreign" is replaced in SetupData by the language of the object's locale. Id 0 is the
  // domestic comment, id 1 the English one.
  const QString items[] = {QStringLiteral("Foreign"), _("Englisch")};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QRadioButton(items[i], gbLanguage);
    rgLanguage->addButton(button, i);
    languageLayout->addWidget(button, 0, i);
  }
  grid->addWidget(gbLanguage, 3, 0);
  grid->setColumnStretch(1, 1);
  layout->addWidget(top);

  reComment = new QTextEdit(this);
  reComment->setObjectName(QStringLiteral("reComment"));
  reComment->setToolTip(_("Erläuterung der Datenherkunft"));
  reComment->setAcceptRichText(true);
  reComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The filter shows the format toolbar when the edit gets the focus and stores the comment when
  // it loses it.
  reComment->installEventFilter(this);
  layout->addWidget(reComment, 1);
  resize(615, 312);

  connect(rgQuality, &QButtonGroup::idClicked, this, &TFormReference::QualityClicked);
  connect(rgLanguage, &QButtonGroup::idClicked, this, [this](int id) {
    if (!FUpdating) ShowLanguage(id == 1);
  });
  connect(cbSource, &QComboBox::activated, this, [this] { SourceChanged(); });
}

// The format toolbar can outlive this window, so it is hidden if it still works on this edit. The
// comparison leaves it alone when it serves the edit of another window. The edit still exists
// here, as child widgets are deleted later, by the base class.
TFormReference::~TFormReference() {
  if (FormatToolbar() && FormatToolbar()->ActRichEdit() == reComment) HideFormatToolbar();
}

TLirvoObject* TFormReference::LirvoObject() const { return dynamic_cast<TLirvoObject*>(Object()); }

void TFormReference::SetupData() {
  TQ6RootObjectWindow::SetupData();
  const TLirvoObject* object = LirvoObject();
  FShowEnglish = object && object->ShowEnglish();
  if (object) rgLanguage->button(0)->setText(LanguageOfLocale(object->Locale()));
}

void TFormReference::SetSimpleData() {
  TQ6RootObjectWindow::SetSimpleData();
  const TRestoreOnExit updating(FUpdating, true);
  TLirvoObject* object = LirvoObject();
  if (!object) return;
  // The edit starts with the domestic comment, and the language group says so.
  FShowEnglish = false;
  LoadShownComment();
  cbGeneric->setChecked(object->SystemDaten());
  // The mark can be changed in maker mode only; GenericClicked tests the mode once more before it
  // stores.
  cbGeneric->setEnabled(Q6().MakerMode);
  // Either branch brings the list up to date before SetActObject selects the source in it.
  if (cbSource->Model().Filter() == &AcceptAnyObject)
    cbSource->UpdateList();
  else
    cbSource->SetFilter(&AcceptAnyObject);
  cbSource->SetActObject(object->GetSource());
  // The item must be an id from 0 to 4, since button() returns nullptr for an id it does not know.
  rgQuality->button(QualityItemOf(*object))->setChecked(true);
  // Connected only now, so that filling the box above stores nothing.
  connect(cbGeneric, &QCheckBox::clicked, this, &TFormReference::GenericClicked, Qt::UniqueConnection);
}

void TFormReference::LoadShownComment() {
  const TLirvoObject* object = LirvoObject();
  if (!object) return;
  const TRestoreOnExit updating(FUpdating, true);
  rgLanguage->button(FShowEnglish ? 1 : 0)->setChecked(true);
  LoadComment(*reComment->document(), FShowEnglish ? object->CommentEng() : object->CommentDom());
  // Loading changes the document. Clearing the mark makes it stand for the user's edits alone,
  // which is what StoreComment tests.
  reComment->document()->setModified(false);
}

void TFormReference::ShowLanguage(bool english) {
  // Must run while FShowEnglish still names the old language. After typing domestic text and
  // clicking English, this writes the domestic comment; only then does the flag change and the
  // English comment replace the text. In the other order the domestic text would land in the
  // English comment.
  StoreComment();
  FShowEnglish = english;
  LoadShownComment();
}

void TFormReference::StoreComment() {
  TLirvoObject* object = LirvoObject();
  // Unedited text is not written back, so a comment stored as plain text does not become RTF just
  // by being looked at.
  if (!object || !reComment->document()->isModified()) return;
  const std::string rtf = WriteRtf(*reComment->document());
  // Cleared before the setter is called, so that a further call arriving meanwhile finds nothing
  // to store.
  reComment->document()->setModified(false);
  const std::string& stored = FShowEnglish ? object->CommentEng() : object->CommentDom();
  // Edits that cancel out, such as a letter typed and deleted again, can give the same RTF; the
  // object is then left untouched.
  if (rtf == stored) return;
  if (FShowEnglish)
    object->SetCommentEng(rtf);
  else
    object->SetCommentDom(rtf);
}

void TFormReference::QualityClicked(int index) {
  TLirvoObject* object = LirvoObject();
  if (FUpdating || !object) return;
  ApplyQualityItem(*object, index);
}

void TFormReference::GenericClicked(bool checked) {
  TLirvoObject* object = LirvoObject();
  if (FUpdating || !object || !Q6().MakerMode) return;
  ApplyGenericBox(*object, checked, *cbGeneric);
}

void TFormReference::SourceChanged() {
  TLirvoObject* object = LirvoObject();
  if (FUpdating || !object) return;
  ApplySourceChoice(*object, *cbSource);
}

bool TFormReference::eventFilter(QObject* watched, QEvent* event) {
  if (watched == reComment) {
    if (event->type() == QEvent::FocusIn) {
      ShowFormatToolbar(*reComment);
    } else if (event->type() == QEvent::FocusOut) {
      // Text is stored on every loss of focus, also when the focus moves to the format toolbar.
      StoreComment();
      // The format tool keeps the edit while one of its own controls is used.
      if (!QApplication::focusWidget() || !FormatToolbar() || !FormatToolbar()->isAncestorOf(QApplication::focusWidget()))
        HideFormatToolbar();
    }
    // The event is only observed; returning true would keep the edit from handling its own focus
    // change.
    return false;
  }
  return TQ6RootObjectWindow::eventFilter(watched, event);
}

bool TFormReference::GetCanCopy() const { return reComment->hasFocus() && reComment->textCursor().hasSelection(); }
// No selection is needed, because EditDelete then removes the character before the caret.
bool TFormReference::GetCanDelete() const { return reComment->hasFocus(); }
bool TFormReference::GetCanPaste() const { return reComment->hasFocus(); }
bool TFormReference::GetCanUndo() const { return reComment->hasFocus() && reComment->document()->isUndoAvailable(); }

void TFormReference::EditCopy() { reComment->copy(); }
void TFormReference::EditCut() { reComment->cut(); }

void TFormReference::EditDelete() {
  if (!reComment->hasFocus()) {
    Q6().UI().ShowMessage(_("Kann Text nur in Eingabefeld einfügen/löschen").toStdString());
    return;
  }
  // textCursor() returns a copy. Deleting through it changes the document, but the edit's own
  // caret is set by setTextCursor at the end. With nothing selected this acts like backspace: at
  // position 5 the fifth character goes, at position 0 nothing happens.
  QTextCursor cursor = reComment->textCursor();
  if (cursor.hasSelection())
    cursor.removeSelectedText();
  else if (cursor.position() > 0)
    cursor.deletePreviousChar();
  reComment->setTextCursor(cursor);
}

void TFormReference::EditPaste() {
  if (!reComment->hasFocus()) {
    Q6().UI().ShowMessage(_("Kann Text nur in Eingabefeld einfügen/löschen").toStdString());
    return;
  }
  reComment->paste();
}

void TFormReference::EditUndo() {
  // Unlike deleting and pasting, undo without the focus is ignored without a message.
  if (reComment->hasFocus()) reComment->undo();
}

// ---- TFormReferenceHtml -------------------------------------------------------------

TFormReferenceHtml::TFormReferenceHtml(TLirvoRootObject& object, QWidget* parent)
    : TQ6RootObjectWindow(object, parent) {
  setObjectName(QStringLiteral("FormReferenceHtml"));
  setWindowTitle(_("Referenz '%s'"));
  auto* grid = new QGridLayout(this);
  edtDescriptionDom = new QLineEdit(this);
  edtDescriptionDom->setObjectName(QStringLiteral("edtDescriptionDom"));
  edtDescriptionEng = new QLineEdit(this);
  edtDescriptionEng->setObjectName(QStringLiteral("edtDescriptionEng"));
  grid->addWidget(new QLabel(QStringLiteral("URL"), this), 0, 0);
  grid->addWidget(edtDescriptionDom, 0, 1);
  grid->addWidget(new QLabel(_("English"), this), 1, 0);
  grid->addWidget(edtDescriptionEng, 1, 1);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(2, 1);
  resize(479, 71);
  // editingFinished comes with the Return key and again when the focus leaves. The second signal
  // finds the field unmodified and stores nothing.
  for (QLineEdit* edit : {edtDescriptionDom, edtDescriptionEng})
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { StoreEdit(*edit); });
}

TFormReferenceHtml::~TFormReferenceHtml() = default;

TReference* TFormReferenceHtml::Reference() const { return dynamic_cast<TReference*>(Object()); }

void TFormReferenceHtml::SetSimpleData() {
  TQ6RootObjectWindow::SetSimpleData();
  const TReference* reference = Reference();
  if (!reference) return;
  edtDescriptionDom->setText(CommentLine(reference->CommentDom()));
  edtDescriptionEng->setText(CommentLine(reference->CommentEng()));
  // StoreEdit skips a field that is not modified. This matters for rich text: the field shows its
  // plain form, which differs from the stored comment, and merely visiting the field would
  // otherwise overwrite the formatted text.
  edtDescriptionDom->setModified(false);
  edtDescriptionEng->setModified(false);
}

void TFormReferenceHtml::StoreEdit(QLineEdit& edit) {
  TReference* reference = Reference();
  if (!reference || !edit.isModified()) return;
  edit.setModified(false);
  const std::string text = edit.text().toStdString();
  // The address of the field decides which of the two comments is written.
  if (&edit == edtDescriptionDom) {
    if (text == reference->CommentDom()) return;
    reference->SetCommentDom(text);
  } else {
    if (text == reference->CommentEng()) return;
    reference->SetCommentEng(text);
  }
}

QLineEdit& TFormReferenceHtml::FocusedEdit() const {
  // With the focus in neither field this gives the English one, so the callers have a field to
  // work on in every case.
  return edtDescriptionDom->hasFocus() ? *edtDescriptionDom : *edtDescriptionEng;
}

bool TFormReferenceHtml::GetCanCopy() const { return FocusedEdit().hasSelectedText(); }
// Stricter than EditDelete below needs: del() without a selection would remove the character to
// the right of the caret.
bool TFormReferenceHtml::GetCanDelete() const { return FocusedEdit().hasSelectedText(); }
bool TFormReferenceHtml::GetCanPaste() const { return true; }
bool TFormReferenceHtml::GetCanUndo() const { return FocusedEdit().isUndoAvailable(); }

void TFormReferenceHtml::EditCopy() { FocusedEdit().copy(); }
void TFormReferenceHtml::EditCut() { FocusedEdit().cut(); }
void TFormReferenceHtml::EditDelete() { FocusedEdit().del(); }
void TFormReferenceHtml::EditPaste() { FocusedEdit().paste(); }
void TFormReferenceHtml::EditUndo() { FocusedEdit().undo(); }

// ---- TFormInfoComment ---------------------------------------------------------------

TFormInfoComment::TFormInfoComment(TLirvoObject& object, QWidget* parent) : TQ6Window(parent) {
  setObjectName(QStringLiteral("FormInfoComment"));
  setWindowTitle(ToQString(object.GetName()));
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // Takes the member pointer by reference and sets it, so reDom and reEng are valid only after
  // their makePage call and comments can be loaded only then.
  const auto makePage = [this](QTextEdit*& edit, const char* name) {
    auto* page = new QWidget(PageControl);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    edit = new QTextEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    layout->addWidget(edit);
    return page;
  };
  tsDom = makePage(reDom, "reDom");
  tsEng = makePage(reEng, "reEng");
  PageControl->addTab(tsDom, LanguageOfLocale(object.Locale()));
  PageControl->addTab(tsEng, _("Englisch"));
  // The comments are copied into the documents once, while the window is built; later changes to
  // the object do not show up here.
  LoadComment(*reDom->document(), object.CommentDom());
  LoadComment(*reEng->document(), object.CommentEng());
  // Otherwise the domestic tab, added first, stays in front.
  if (object.ShowEnglish()) PageControl->setCurrentWidget(tsEng);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl);
  resize(467, 301);
}

TFormInfoComment::~TFormInfoComment() = default;

TFormInfoComment* TFormInfoComment::CreateFromObj(TLirvoObject& object) {
  auto* window = new TFormInfoComment(object);
  ShowChildWindow(window);
  return window;
}

// ---- Registration -------------------------------------------------------------------

TEditorWindowFactory ReferenceEditorFactory() {
  return [](TLirvoObject& object) -> std::unique_ptr<TQ6RootObjectWindow> {
    const auto* reference = dynamic_cast<const TReference*>(&object);
    // An object that is not a TReference makes the cast give nullptr and gets the rich-text
    // window, which needs no more than a TLirvoObject.
    if (reference && reference->RefType() == TRefType::rtUrl)
      return TQ6RootObjectWindow::Q6Create<TFormReferenceHtml>(object);
    return TQ6RootObjectWindow::Q6Create<TFormReference>(object);
  };
}

}  // namespace lirvo
