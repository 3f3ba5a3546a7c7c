#include "ui/framework/windows/html_viewer.h"

#include "core/lirvo_object.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "ui/framework/reports/clipboard.h"
#include "ui/framework/windows/object_info.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/shell_state.h"

#include <QDesktopServices>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPageRanges>
#include <QPalette>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

namespace lirvo {

namespace {

/// The handlers of the program's own link schemes, by scheme.
struct TLinkHandlers {
  QMap<QString, TLinkHandler> Handlers;
};

/// The installed opener of links that leave the program.
struct TInstalledUrlOpener {
  TUrlOpener Opener;
};

QMap<QString, TLinkHandler>& LinkHandlers() { return ShellState<TLinkHandlers>().Handlers; }

TUrlOpener& InstalledOpener() { return ShellState<TInstalledUrlOpener>().Opener; }

bool OpenOutside(const QUrl& url) {
  if (const TUrlOpener& opener = InstalledOpener()) return opener(url);
  return QDesktopServices::openUrl(url);
}

/// Schemes the program builds its own links with; such a link never leaves
/// the program, even while no window has installed its handler yet.
bool IsOwnScheme(const QString& scheme) {
  return scheme == QLatin1String("obj") || scheme == QLatin1String("q6");
}

/// Schemes that go to the desktop without a question: the links reports may
/// carry from data.
bool IsWebOrMail(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

/// Schemes whose links would run code; they are never followed.
bool RunsCode(const QString& scheme) {
  return scheme == QLatin1String("javascript") || scheme == QLatin1String("vbscript") ||
         scheme == QLatin1String("data");
}

std::string WithLink(const char* german, const QUrl& url) {
  return _(german).replace(QStringLiteral("%s"), url.toDisplayString()).toStdString();
}

/// Prepares `printer` and lays `document` out for it the way
/// QTextDocument::print does for a document without a page size of its own:
/// paper margins of 2 mm when the printer has none, 2 cm around the text
/// (given in screen pixels, which the layout scales), the printer's page and
/// font metrics.
void LayOutForPrinter(QTextDocument& document, QPrinter& printer) {
  if (printer.pageLayout().margins(QPageLayout::Millimeter).isNull())
    printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal screenDpiX = screen ? screen->logicalDotsPerInchX() : 96;
  const qreal screenDpiY = screen ? screen->logicalDotsPerInchY() : 96;
  document.documentLayout()->setPaintDevice(&printer);
  QTextFrameFormat format = document.rootFrame()->frameFormat();
  format.setLeftMargin(static_cast<int>(2 / 2.54 * screenDpiX));
  format.setRightMargin(static_cast<int>(2 / 2.54 * screenDpiX));
  format.setTopMargin(static_cast<int>(2 / 2.54 * screenDpiY));
  format.setBottomMargin(static_cast<int>(2 / 2.54 * screenDpiY));
  document.rootFrame()->setFrameFormat(format);
  document.setPageSize(QSizeF(printer.width(), printer.height()));
}

}  // namespace

// ---- The viewer ------------------------------------------------------------------------

// ---- The report window -----------------------------------------------------------------

TFormHtmlViewer::TFormHtmlViewer(QWidget* parent) : TQ6Window(parent), HTMLViewer1(new TQ6WindowBrowser(*this)) {
  setObjectName(QStringLiteral("FormHtmlViewer"));
  setWindowTitle(_("Ergebnisse"));
  resize(528, 339);
  HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
  HTMLViewer1->setOpenLinks(false);
  HTMLViewer1->setOpenExternalLinks(false);
  HTMLViewer1->setUndoRedoEnabled(false);
  connect(HTMLViewer1, &QTextBrowser::anchorClicked, this, &TFormHtmlViewer::FollowLink);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(HTMLViewer1);
  SetAlert(false);
}

TFormHtmlViewer::~TFormHtmlViewer() = default;

TQ6CustomHtmlWriter& TFormHtmlViewer::Writer() {
  if (!FHtmlWriter) FHtmlWriter = std::make_unique<TQ6HtmlMemoryWriter>();
  return *FHtmlWriter;
}

const std::string& TFormHtmlViewer::Text() const {
  static const std::string kNothing;
  return FHtmlWriter ? FHtmlWriter->GetText() : kNothing;
}

void TFormHtmlViewer::SetAlert(bool alert) {
  QPalette palette = HTMLViewer1->palette();
  palette.setColor(QPalette::Base, alert ? QColor(Qt::red) : palette.color(QPalette::Button));
  HTMLViewer1->setPalette(palette);
}

void TFormHtmlViewer::MakeWindow() {
  if (!Text().empty()) HTMLViewer1->setHtml(QString::fromStdString(Text()));
  FBusy.reset();
  HTMLViewer1->viewport()->unsetCursor();
  update();
}

void TFormHtmlViewer::EditCopy() {
  if (HTMLViewer1->textCursor().hasSelection()) {
    HTMLViewer1->copy();
    return;
  }
  PutHtmlOnClipboard(Text(), Text());
}

int PrintPageCountOf(const QTextDocument& document) {
  QPrinter printer(QPrinter::HighResolution);
  const std::unique_ptr<QTextDocument> copy(document.clone());
  LayOutForPrinter(*copy, printer);
  return std::max(copy->pageCount(), 1);
}

void PrintDocumentWithChoice(const QTextDocument& document, QWidget* parent) {
  const int pages = PrintPageCountOf(document);
  QPrinter printer(QPrinter::HighResolution);
  TPrintAnswer answer;
  if (!ChoosePrinter(printer, parent, 1, pages, answer)) return;
  switch (answer.Range) {
    case TPrintRange::PageRange: {
      QPageRanges ranges;
      ranges.addRange(answer.FromPage, answer.ToPage);
      printer.setPageRanges(ranges);
      break;
    }
    case TPrintRange::AllPages:
    case TPrintRange::Selection:
      printer.setPageRanges({});
      break;
    case TPrintRange::CurrentPage:
      return;  // a page of HTML has no current page
  }
  document.print(&printer);
}

int TFormHtmlViewer::PrintPageCount() const { return PrintPageCountOf(*HTMLViewer1->document()); }

void TFormHtmlViewer::PrintObject() { PrintDocumentWithChoice(*HTMLViewer1->document(), this); }

void TFormHtmlViewer::FollowLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme.isEmpty() && url.path().isEmpty() && url.hasFragment()) {
    HTMLViewer1->scrollToAnchor(url.fragment());
    return;
  }
  if (const auto handler = LinkHandlers().constFind(scheme); handler != LinkHandlers().constEnd()) {
    (*handler)(url, *this);
    return;
  }
  if (IsOwnScheme(scheme)) return;  // no window follows these yet
  // The model links an object of the project to its page of the HTML export
  // ("../<folder>/{GUID}.htm"); here the object itself is shown.
  if (scheme.isEmpty() && url.path().endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
    if (TLirvoObject* object = ObjectOfLink(url.path())) {
      object->ShowIt();
      return;
    }
  FollowOutsideLink(url);
}

// ---- Opening reports ---------------------------------------------------------------------

QString ReportCaption(QString title) {
  title.replace(QLatin1String("<sup>"), QLatin1String("E")).remove(QLatin1String("</sup>"));
  // A caption is one line; titles of messages may have several.
  title.replace(QLatin1String("\r\n"), QLatin1String(" "));
  title.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  return title;
}

TFormHtmlViewer* ShowResultWindow(const QString& title, THtmlStyle style) {
  auto* window = new TFormHtmlViewer;  // deletes itself when closed
  if (!title.isEmpty()) {
    window->Writer().WriteTextHtmlCr(style, title.toStdString());
    window->setWindowTitle(ReportCaption(title));
  }
  window->HTMLViewer1->viewport()->setCursor(Qt::WaitCursor);
  window->FBusy.emplace();
  ShowChildWindow(window);
  return window;
}

TFormHtmlViewer* ShowReport(const QString& title, THtmlStyle style,
                            const std::function<void(TQ6CustomHtmlWriter&)>& maker) {
  const QPointer<TFormHtmlViewer> window = ShowResultWindow(title, style);
  /// Shows the report however the maker ends; a window the user closed
  /// meanwhile took its busy state with it.
  struct TMakeAtEnd {
    const QPointer<TFormHtmlViewer>& Window;
    ~TMakeAtEnd() {
      if (Window) Window->MakeWindow();
    }
  } makeAtEnd{window};
  maker(window->Writer());
  return window;
}

TLinkHandler RegisterLinkScheme(const QString& scheme, TLinkHandler handler) {
  const QString key = scheme.toLower();
  TLinkHandler previous = LinkHandlers().take(key);
  if (handler) LinkHandlers().insert(key, std::move(handler));
  return previous;
}

TUrlOpener SetUrlOpener(TUrlOpener opener) { return std::exchange(InstalledOpener(), std::move(opener)); }

bool OpenUrlOutside(const QUrl& url) { return OpenOutside(url); }

bool FollowOutsideLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (IsWebOrMail(scheme)) return OpenOutside(url);
  if (RunsCode(scheme)) {
    Q6().UI().ShowMessage(WithLink("Der Link '%s' wird nicht geöffnet, da er ein Programm ausführen würde.", url),
                          TMsgKind::Warning);
    return false;
  }
  if (Q6().UI().Ask(WithLink("Soll der Link '%s' geöffnet werden ?", url), TMsgButtons::YesNo) != TMsgResult::Yes)
    return false;
  return OpenOutside(url);
}

}  // namespace lirvo
