/*
 * Writes a model object's properties as an HTML page and shows that page in a window beside the
 * object's two comments. BuildPage has WriteObjectInfoPage fill the memory writer and hands the
 * text to the browser; clicks come back to FollowLink and picture requests to GetHtmlImage. Object
 * links carry a GUID in braces instead of a pointer, and ObjectOfLink looks it up in the project
 * at each use, so a page may outlive the objects it names. Folded parts are kept in the settings,
 * so a switch link changes a setting and the page is written again.
 */
#include "ui/framework/windows/object_info.h"

#include "core/context.h"
#include "core/enums.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/settings.h"
#include "processes/process.h"
#include "ui/framework/controls/glyphs.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/windows/object_window.h"
#include "ui/framework/richtext/rtf_document.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/shell_state.h"

#include <QApplication>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace lirvo {

namespace {

std::string Label(const char* german) { return _(german).toStdString(); }

/// The image source of a process's badge, followed by the process's GUID
/// without its braces: a page's links to the process itself stay the only
/// places that name it in braces.
constexpr char kBadgeScheme[] = "badge:";

}  // namespace

std::string ProcessBadgeMarkup(const TLirvoRootObject& object) {
  const auto* process = dynamic_cast<const TProzess*>(&object);
  if (!process) return {};
  const std::string guid = process->GUIDString();
  return std::string("<img src=\"") + kBadgeScheme + guid.substr(1, guid.size() - 2) +
         "\" width=\"24\" height=\"24\" alt=\"\"><BR>\r\n";
}

QImage ProcessBadgeOfLink(const QString& name) {
  if (!name.startsWith(QLatin1String(kBadgeScheme))) return {};
  // sizeof counts the terminating zero, so for "badge:" it is 7 and the GUID starts at index 6.
  const QString guid = name.mid(qsizetype(sizeof kBadgeScheme) - 1);
  // The braces go back on because ObjectOfLink reads only what stands between them; a null or
  // non-process result ends in a null image.
  const auto* process = dynamic_cast<const TProzess*>(ObjectOfLink(u'{' + guid + u'}'));
  return process ? ProcessBadgeImage(*process) : QImage();
}

// ---- The page -------------------------------------------------------------------------

int InfoPageFlags(const TEnumExclude& exclude) {
  int flags = 0;
  if (exclude.Contains(nEnumExclude::ExcludeReference)) flags |= property_flags::kReferencesCollapsed;
  if (exclude.Contains(nEnumExclude::ExcludeMeta)) flags |= property_flags::kMetaCollapsed;
  return flags;
}

void WriteObjectInfoPage(TLirvoObject& object, TQ6CustomHtmlWriter& writer) {
  writer.WriteHTMLHeader(object.GetName());
  // A process shows its badge (review status, reference year, location)
  // above its page; the image is painted when the viewer asks for it.
  writer.WriteMarkup(ProcessBadgeMarkup(object));
  // The same page as the report window and the HTML export, with the
  // switches that fold its parts; the folded parts are the user's choice.
  const TEnumExclude exclude = Q6().HasSettings() ? Q6().Settings().InfoExclude() : TEnumExclude{};
  object.EnumProperties(true, writer, true, true, false, InfoPageFlags(exclude));
  writer.WriteHTMLFooter();
}

TLirvoObject* ObjectOfLink(const QString& link) {
  const qsizetype open = link.indexOf(QLatin1Char('{'));
  // Searching from the opening brace ignores a stray closing one before it. Without an opening
  // brace the start is -1, and the test below rejects the link whatever this finds.
  const qsizetype close = link.indexOf(QLatin1Char('}'), open);
  if (open < 0 || close < 0) return nullptr;
  // The + 1 keeps both braces: in "obj:{GUID}" with a 36-character GUID, open is 4 and close is
  // 41, so 38 characters are parsed.
  const std::optional<TGUID> guid = TryStringToGUID(link.mid(open, close - open + 1).toStdString());
  if (!guid) return nullptr;
  // The first slot holding a TLirvoObject with this GUID wins; slots without a collection are
  // passed over.
  for (const TCollectionSlot slot : kAllCollectionSlots)
    if (const TLirvoCollection* collection = Q6().ProjectCollections.Get(slot))
      if (auto* object = dynamic_cast<TLirvoObject*>(collection->GetLirvoObjectByGUID(*guid))) return object;
  return nullptr;
}

void RegisterObjectLinks() {
  RegisterLinkScheme(QStringLiteral("obj"), [](const QUrl& url, TFormHtmlViewer& /*window*/) {
    // The project may have changed since the report was written: the GUID
    // is looked up now, and a link to an object that is gone only beeps.
    if (TLirvoObject* object = ObjectOfLink(QUrl::fromPercentEncoding(url.toEncoded())))
      object->ShowIt();
    else
      QApplication::beep();
  });
}

// ---- The viewer -----------------------------------------------------------------------

// ---- The window -----------------------------------------------------------------------

TFormObjectInfo::TFormObjectInfo(TLirvoObject& object, QWidget* parent)
    : TQ6Window(parent), FObj(std::make_unique<TObjectHandle>(object)),
      FHtmlWriter(std::make_unique<TQ6HtmlMemoryWriter>()) {
  setObjectName(QStringLiteral("FormObjectInfo"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ObjectCaption(_("Info: '%s' "), ToQString(object.GetName())));

  PageControl = new QTabWidget(this);
  hvInfo = new TQ6WindowBrowser(*this);
  hvInfo->setObjectName(QStringLiteral("hvInfo"));
  hvInfo->setFrameShape(QFrame::NoFrame);
  // Left on, the browser would load the clicked target itself and replace the page; anchorClicked
  // is emitted either way and leaves the choice to FollowLink.
  hvInfo->setOpenLinks(false);
  // Has to precede BuildPage: a document applies its default style sheet only to HTML set
  // afterwards.
  hvInfo->document()->setDefaultStyleSheet(QStringLiteral("a { text-decoration: none; }"));
  reDom = new QTextEdit(this);
  reDom->setReadOnly(true);
  reEng = new QTextEdit(this);
  reEng->setReadOnly(true);
  PageControl->addTab(hvInfo, _("Info"));
  PageControl->addTab(reDom, _("Kommentar Landesssprache"));
  PageControl->addTab(reEng, _("Kommentar Englisch"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl);
  resize(752, 530);

  connect(hvInfo, &QTextBrowser::anchorClicked, this, &TFormObjectInfo::FollowLink);
  connect(hvInfo, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
          [this](const QUrl& url) { setToolTip(url.isEmpty() ? QString() : LinkHint(url)); });
  BuildPage();
}

TFormObjectInfo::~TFormObjectInfo() = default;

// The window frees itself on closing (WA_DeleteOnClose), so the caller must not delete the answer
// or use it after that.
TFormObjectInfo* TFormObjectInfo::CreateFromObj(TLirvoObject& object) {
  auto* window = new TFormObjectInfo(object);
  ShowChildWindow(window);
  return window;
}

TLirvoObject* TFormObjectInfo::Object() const { return dynamic_cast<TLirvoObject*>(FObj->Get()); }

const std::string& TFormObjectInfo::PageHtml() const { return FHtmlWriter->GetText(); }

void TFormObjectInfo::BuildPage() {
  hvInfo->clear();
  FHtmlWriter->Clear();
  TLirvoObject* object = Object();
  if (!object) return;
  try {
    WriteObjectInfoPage(*object, *FHtmlWriter);
    LoadComment(*reDom->document(), object->CommentDom());
    LoadComment(*reEng->document(), object->CommentEng());
  } catch (const std::exception& error) {
    // What was written so far is shown, followed by what went wrong.
    FHtmlWriter->WriteTextHtmlCr(THtmlStyle::hstNone, Label("Ignoriere schweren Ausnahmefehler"));
    FHtmlWriter->WriteTextHtmlCr(THtmlStyle::hstNone, error.what());
  }
  hvInfo->setHtml(QString::fromStdString(FHtmlWriter->GetText()));
}

void TFormObjectInfo::SetUnitData() { BuildPage(); }
void TFormObjectInfo::ShowUnitData() { BuildPage(); }

QImage TFormObjectInfo::GetHtmlImage(const QString& name) const {
  // Matches three-letter schemes such as "ext:", whose colon is at index 3; in "badge:" it is at
  // index 5. Other names, and objects without a bitmap of their own, are left to the base class.
  if (name.size() > 3 && name[3] == QLatin1Char(':'))
    if (const TLirvoObject* object = ObjectOfLink(name))
      if (const TBitmap* bitmap = object->GetBitmap(TBitmapSource::bmp_Self)) return ImageOf(*bitmap);
  return TQ6Window::GetHtmlImage(name);
}

void TFormObjectInfo::FollowLink(const QUrl& url) {
  // toEncoded turns the braces into %7B and %7D; decoding brings back the form ObjectOfLink
  // searches for.
  const QString link = QUrl::fromPercentEncoding(url.toEncoded());
  if (link.isEmpty()) return;
  // Tested before the switch links, so an object link whose kind starts with 't' still opens its
  // object.
  if (link.contains(QLatin1Char('{'))) {
    if (TLirvoObject* object = ObjectOfLink(link)) object->ShowIt();
    return;
  }
  if (link.startsWith(QLatin1Char('t'))) {
    if (Q6().HasSettings()) Q6().Settings().Toggle(link.toStdString());
    // Must follow the toggle, since WriteObjectInfoPage reads the fold state from the settings.
    BuildPage();
    return;
  }
  if (link.size() > 511) return;
  if (!OpenUrlOutside(url)) QApplication::beep();
}

QString TFormObjectInfo::LinkHint(const QUrl& url) const {
  const QString link = QUrl::fromPercentEncoding(url.toEncoded());
  if (link.contains(QLatin1Char('{'))) {
    try {
      const TLirvoObject* object = ObjectOfLink(link);
      return object ? ToQString(object->GetName()) : QString();
    } catch (const std::exception& error) {
      // Called from a signal handler, through which no exception may pass, so the error text
      // becomes the hint.
      return QString::fromStdString(error.what());
    }
  }
  if (link.startsWith(QLatin1Char('t'))) return _("Ein-/ausblenden");
  return link;
}

namespace {
struct TInstalledCommentOpener {
  TCommentWindowOpener Opener;
};
TCommentWindowOpener& CommentOpenerSlot() { return ShellState<TInstalledCommentOpener>().Opener; }
}  // namespace

TCommentWindowOpener SetCommentWindowOpener(TCommentWindowOpener opener) {
  return std::exchange(CommentOpenerSlot(), std::move(opener));
}

// Refers to the slot itself, so a later SetCommentWindowOpener changes what the caller's reference
// holds.
const TCommentWindowOpener& CommentWindowOpener() { return CommentOpenerSlot(); }

}  // namespace lirvo
