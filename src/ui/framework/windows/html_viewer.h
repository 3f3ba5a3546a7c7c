/// The report window: an HTML report of the model (explanations of result
/// cells, lists of processes, object descriptions) written into a memory
/// writer and shown in a child window, with copy, print and the links of the
/// report.
#ifndef UI_FRAMEWORK_WINDOWS_HTML_VIEWER_H
#define UI_FRAMEWORK_WINDOWS_HTML_VIEWER_H

#include "core/context.h"
#include "core/html_writer.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/window_browser.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTextDocument;
class QUrl;

namespace lirvo {

class TFormHtmlViewer;

/// A report window. ShowResultWindow opens it busy; the report maker writes
/// into Writer() and calls MakeWindow, which shows the text and ends the busy
/// state. A window closed before MakeWindow ends the busy state as well.
/// How many printer pages `document` takes on the default printer.
int PrintPageCountOf(const QTextDocument& document);
/// Prints `document` after asking for the printer and the pages (1 to its
/// page count): a page range prints those pages, all or a selection the whole.
void PrintDocumentWithChoice(const QTextDocument& document, QWidget* parent);

class TFormHtmlViewer : public TQ6Window {
  Q_OBJECT

 public:
  explicit TFormHtmlViewer(QWidget* parent = nullptr);
  ~TFormHtmlViewer() override;

  /// The writer of the report, created on first use; owned by the window.
  TQ6CustomHtmlWriter& Writer();
  /// What has been written so far (empty before the first write).
  const std::string& Text() const;
  /// A red background for an alarming report, the button face otherwise.
  void SetAlert(bool alert);
  /// Shows what has been written and ends the busy state.
  void MakeWindow();
  /// True from ShowResultWindow until MakeWindow or the window's end.
  bool HoldsBusy() const { return FBusy.has_value(); }
  /// The viewer (borrowed).
  QTextBrowser& Viewer() const { return *HTMLViewer1; }

  /// The selection when the user has selected part of the report; otherwise
  /// the whole report as its HTML source text, as HTML and as the "HTML
  /// Format" block.
  void EditCopy() override;
  /// Prints the report after asking for the printer and the pages.
  void PrintObject() override;
  /// Follows a link of the report: anchors of the page scroll, the program's
  /// own schemes go to their handler, a link to the export page of an object
  /// of the project shows that object, web and mail links go to the desktop,
  /// and anything else only after the user said Yes.
  void FollowLink(const QUrl& url);
  /// How many printer pages the report takes on the default printer.
  int PrintPageCount() const;

 protected:
  bool GetCanCopy() const override { return true; }

 private:
  friend TFormHtmlViewer* ShowResultWindow(const QString& title, THtmlStyle style);

  std::unique_ptr<TQ6HtmlMemoryWriter> FHtmlWriter;
  TQ6WindowBrowser* HTMLViewer1;
  /// The busy state from ShowResultWindow to MakeWindow.
  std::optional<TBusyScope> FBusy;
};

/// Opens a new report window: when `title` is not empty it is written as the
/// first line in `style` and becomes the caption (see ReportCaption). The
/// window is busy until MakeWindow. Owned by the MDI area; it is deleted when
/// it closes.
TFormHtmlViewer* ShowResultWindow(const QString& title, THtmlStyle style);

/// Opens a report window, lets `maker` write the report and shows it. When
/// the maker throws, the window shows what was written so far, the busy state
/// ends, and the exception goes on to the caller.
TFormHtmlViewer* ShowReport(const QString& title, THtmlStyle style,
                            const std::function<void(TQ6CustomHtmlWriter&)>& maker);

/// The caption of a report title: "<sup>" becomes "E" and "</sup>" goes, so
/// that "CO<sup>2</sup>-Äquivalent" reads "COE2-Äquivalent"; line breaks
/// become blanks.
QString ReportCaption(QString title);

/// A handler of one of the program's own link schemes ("obj:"); the report
/// window the link was clicked in is borrowed for the call.
using TLinkHandler = std::function<void(const QUrl& url, TFormHtmlViewer& window)>;
/// Installs the handler of a scheme (without the colon, any case); an empty
/// handler removes it. Answers the handler installed before.
TLinkHandler RegisterLinkScheme(const QString& scheme, TLinkHandler handler);

/// Opens a URL outside the program (the desktop's browser, mail program or
/// file viewer); false when nothing could open it.
using TUrlOpener = std::function<bool(const QUrl& url)>;
/// Installs `opener` in place of the desktop (tests); an empty one restores
/// the desktop. Answers the one installed before.
TUrlOpener SetUrlOpener(TUrlOpener opener);
/// Opens `url` outside the program through the installed opener (the
/// desktop by default); false when nothing could open it.
bool OpenUrlOutside(const QUrl& url);
/// Follows a link that leads out of the program: web and mail links open at
/// once, links that would run code never (with a message), anything else (a
/// file, another program's scheme) only after the user said Yes. True when
/// the link was opened.
bool FollowOutsideLink(const QUrl& url);

}  // namespace lirvo

#endif
