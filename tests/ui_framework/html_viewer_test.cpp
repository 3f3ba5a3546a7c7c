// The report window: its caption and busy state, copy with and without a
// selection (with the "HTML Format" header), printing to PDF, the links of a
// report, and reports the model shows through the user-interface seam.
#include "ui/framework/windows/html_viewer.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "ui/framework/reports/clipboard.h"
#include "ui/framework/reports/printing.h"
#include "ui/framework/shell/qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lirvo {
namespace {

/// A report window that is gone at the end of its scope (before the
/// context it was made in).
struct TOpenReport {
  explicit TOpenReport(const QString& title = {}, THtmlStyle style = THtmlStyle::hstHeader2)
      : Window(ShowResultWindow(title, style)) {}
  // The pointer is null once the window has deleted itself, for instance after close(), and
  // deleting null does nothing. A test may therefore close its window early.
  ~TOpenReport() { delete Window.data(); }
  // Yields null after the window has gone, so a test that closes the window must ask
  // Window.isNull() instead of calling through the arrow.
  TFormHtmlViewer* operator->() const { return Window; }
  QPointer<TFormHtmlViewer> Window;
};

/// The report window that is open now and was not among `before`.
TFormHtmlViewer* NewReportWindow(const QList<TQ6Window*>& before) {
  // Takes the first window missing from the older list that is also a report. Other kinds of new
  // window are skipped, and null means that no report was opened.
  for (TQ6Window* window : ChildWindows())
    if (!before.contains(window))
      if (auto* report = qobject_cast<TFormHtmlViewer*>(window)) return report;
  return nullptr;
}

TEST(ReportWindow, CaptionOfATitle) {
  struct TCase {
    const char* title;
    const char* caption;
  };
  const TCase cases[] = {
      {"CO<sup>2</sup>-Äquivalent", "COE2-Äquivalent"},
      {"m<sup>3</sup>/a und m<sup>2</sup>", "mE3/a und mE2"},
      {"SO<sub>2</sub>", "SO<sub>2</sub>"},  // only exponents change
      {"Fehler in Prozess:\r\nKessel", "Fehler in Prozess: Kessel"},
      {"", ""},
  };
  // The literals are UTF-8, so both sides go through fromUtf8 to keep the umlaut intact. In the
  // fourth case the CR LF pair turns into one blank, not two.
  for (const TCase& c : cases) EXPECT_EQ(ReportCaption(QString::fromUtf8(c.title)), QString::fromUtf8(c.caption));
}

TEST(ReportWindow, TheTitleIsTheFirstLineAndTheCaption) {
  // Declared before the reports so that it is destroyed after them. The other tests here keep the
  // same order.
  TScopedContext context;
  // The style picks the headline's tag, here H3. In the text the angle brackets become entities
  // and Ä, code 196, becomes &#196;, while the caption turns the exponent into E2.
  TOpenReport report(QString::fromUtf8("CO<sup>2</sup>-Äquivalent"), THtmlStyle::hstHeader3);
  EXPECT_EQ(report->windowTitle(), QString::fromUtf8("COE2-Äquivalent"));
  // The title is data: escaped, in the headline's tags, then a line break.
  EXPECT_EQ(report->Text(), "<H3>CO&lt;sup&gt;2&lt;/sup&gt;-&#196;quivalent</H3><BR>\r\n");
  TOpenReport untitled;
  // Without a title the caption falls back to a default, yet no headline is written. The text
  // stays empty, and copying is still offered.
  EXPECT_EQ(untitled->windowTitle().toStdString(), "Ergebnisse");
  EXPECT_EQ(untitled->Text(), "");
  EXPECT_TRUE(untitled->CanCopy());
}

TEST(ReportWindow, FontFromTheSettingsAndAlertColour) {
  TScopedContext context;
  {
    TOpenReport report;
    // Read before MakeWindow, so the font from the settings is already in place while the report
    // is still being written.
    EXPECT_EQ(report->Viewer().document()->defaultFont().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(report->Viewer().document()->defaultFont().pointSize(), 10);
    report->MakeWindow();
  }
  // Changed only after the first report has left its scope; the second report is opened afterwards
  // and must show the new values.
  Q6().Settings().SetHtmlFontName("Courier New");
  Q6().Settings().SetHtmlFontSize(12);
  TOpenReport report;
  report->MakeWindow();
  EXPECT_EQ(report->Viewer().document()->defaultFont().family(), QStringLiteral("Courier New"));
  EXPECT_EQ(report->Viewer().document()->defaultFont().pointSize(), 12);
  report->SetAlert(true);
  EXPECT_EQ(report->Viewer().palette().color(QPalette::Base), QColor(Qt::red));
  report->SetAlert(false);
  // Without the alert the page takes the palette's button colour, so the check compares two
  // palette roles instead of naming a fixed colour.
  EXPECT_EQ(report->Viewer().palette().color(QPalette::Base), report->Viewer().palette().color(QPalette::Button));
}

TEST(ReportWindow, IsBusyUntilMadeHoweverTheMakerEnds) {
  TScopedContext context;
  TQtUserInterface ui;
  // Installed before a report opens, because the busy state is checked in three places: the
  // context, this interface and the application's override cursor.
  TScopedUserInterface installed(ui);
  {
    TOpenReport report(QStringLiteral("Bericht"));
    EXPECT_TRUE(Q6().Busy());
    EXPECT_TRUE(ui.IsBusy());
    // Qt returns null when no override cursor is set. The assertion stops the test here, before
    // the next line would dereference that null.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    report->Writer().WritelnText("Inhalt");
    report->MakeWindow();
    EXPECT_FALSE(Q6().Busy());
    // Qt keeps override cursors on a stack, so null means that each one set has also been taken
    // back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(report->Viewer().toPlainText().contains(QStringLiteral("Inhalt")));
  }
  // A window closed before it was made takes its busy state with it.
  {
    TOpenReport report(QStringLiteral("Abgebrochen"));
    EXPECT_TRUE(Q6().Busy());
    report->close();
    // No event loop runs in the test, so the deletion that close() leaves pending has to be
    // delivered by hand. Only then is the pointer null and the busy state given back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(report.Window.isNull());
    EXPECT_FALSE(Q6().Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // A maker that fails: the part written is shown, the busy state ends, the
  // error goes on to the caller.
  QPointer<TFormHtmlViewer> failed;
  // Taken before ShowReport, so that the maker can tell the new window from those already open.
  const QList<TQ6Window*> before = ChildWindows();
  EXPECT_THROW(ShowReport(QStringLiteral("Erkläre Wert"), THtmlStyle::hstHeader2,
                          [&failed, &before](TQ6CustomHtmlWriter& writer) {
                            // The window is caught from inside the maker because ShowReport ends
                            // with an exception here and returns nothing to the test.
                            failed = NewReportWindow(before);
                            EXPECT_TRUE(Q6().Busy());
                            writer.WritelnText("Erste Zeile");
                            throw EQ6Error("Tabelle fehlt");
                          }),
               EQ6Error);
  EXPECT_FALSE(Q6().Busy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The window outlives the exception. The assertion guards the calls through the pointer below.
  ASSERT_FALSE(failed.isNull());
  EXPECT_FALSE(failed->HoldsBusy());
  EXPECT_TRUE(failed->Viewer().toPlainText().contains(QStringLiteral("Erste Zeile")));
  // No TOpenReport holds this window, so the test deletes it itself, before the interface and the
  // context go out of scope.
  delete failed.data();
}

TEST(ReportWindow, HtmlFormatHeaderNamesItsOwnLength) {
  struct TCase {
    std::size_t bytes;
    std::size_t start;
    std::size_t end;
  };
  // The fixed text and a five-character StartHTML field take 40 bytes, and EndHTML adds at least
  // five, which gives 45. For 99955 bytes the end would be 99955 + 45 = 100000, six digits; the
  // header then grows to 46 and the end becomes 100001.
  const TCase cases[] = {
      {0, 45, 45},
      {1000, 45, 1045},
      {99954, 45, 99999},      // the last report with five digits
      {99955, 46, 100001},     // EndHTML gains a digit, and moves the start
      {200000, 46, 200046},
      {999953, 46, 999999},
      {999954, 47, 1000001},   // seven digits: the header grows once more
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string header = HtmlFormatHeader(c.bytes);
    unsigned start = 0, end = 0;
    // %u skips the blanks that pad the numbers, so one pattern reads each width. A result of 2
    // means that both numbers were found.
    ASSERT_EQ(std::sscanf(header.c_str(), "Version:0.9\r\nStartHTML:%u\r\nEndHTML:%u\r\n", &start, &end), 2);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    // The start offset must equal the header's own length, since the HTML follows it directly.
    EXPECT_EQ(header.size(), c.start);
  }
  // Compared literally because sscanf ignores the padding: the numbers are right-aligned in five
  // places, and only EndHTML grows beyond that.
  EXPECT_EQ(HtmlFormatHeader(1000), "Version:0.9\r\nStartHTML:   45\r\nEndHTML: 1045\r\n");
  EXPECT_EQ(HtmlFormatHeader(200000), "Version:0.9\r\nStartHTML:   46\r\nEndHTML:200046\r\n");
}

TEST(ReportWindow, CopiesTheWholeReportOrTheSelection) {
  TScopedContext context;
  TOpenReport report;
  // A report of exactly 200 000 bytes.
  const std::string start = "<p>", end = "</p>\r\n";
  // The tags take 3 and 6 bytes, so 199991 letters fill up the 200000. WriteMarkup adds nothing,
  // and a report without a title has no headline to count.
  report->Writer().WriteMarkup(start + std::string(200000 - start.size() - end.size(), 'x') + end);
  report->MakeWindow();
  ASSERT_EQ(report->Text().size(), 200000u);
  report->EditCopy();
  // The mime data belongs to the clipboard and is replaced by the next copy, so the pointer is
  // fetched anew after the second EditCopy.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text().toStdString(), report->Text());  // the HTML source as text
  EXPECT_TRUE(data->hasHtml());
  EXPECT_TRUE(data->html().startsWith(QStringLiteral("<p>xxx")));
  const QByteArray block = data->data(kHtmlFormatMimeType);
  // 200000 bytes of report and a header of 46, because EndHTML needs six digits here.
  EXPECT_EQ(block.size(), 200046);
  EXPECT_TRUE(block.startsWith("Version:0.9\r\nStartHTML:   46\r\nEndHTML:200046\r\n<p>xxx"));
  EXPECT_TRUE(block.endsWith("</p>\r\n"));

  TOpenReport selected;
  selected->Writer().WritelnMarkup("<p>Erdgas <b>Kessel</b> Strom</p>");
  selected->MakeWindow();
  // find() returns a cursor that has the match selected, so handing it to the viewer selects the
  // word as a user would. A null cursor would mean that the word was not found.
  QTextCursor cursor = selected->Viewer().document()->find(QStringLiteral("Kessel"));
  ASSERT_FALSE(cursor.isNull());
  selected->Viewer().setTextCursor(cursor);
  selected->EditCopy();
  data = QApplication::clipboard()->mimeData();
  EXPECT_EQ(data->text(), QStringLiteral("Kessel"));
  // A selection is copied without the "HTML Format" block, which tells this copy apart from that
  // of a whole report.
  EXPECT_FALSE(data->hasFormat(kHtmlFormatMimeType));
}

/// Prints to PDF files: the test's chooser answers with `Answer` and records
/// the pages offered; nullopt answers Cancel.
struct TPdfPrinting {
  TPdfPrinting() {
    // The chooser captures this object, so it must be taken out again before the object dies; the
    // destructor does that by putting the previous one back.
    FPrevious = SetPrinterChooser([this](QPrinter& printer, int minPage, int maxPage, TPrintAnswer& answer) {
      MinPage = minPage;
      MaxPage = maxPage;
      // The page range is stored before this test, so it is recorded on Cancel too. False tells
      // the caller to print nothing.
      if (!Answer) return false;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(File());
      answer = *Answer;
      return true;
    });
  }
  ~TPdfPrinting() { SetPrinterChooser(FPrevious); }
  // Each print job writes to the same name, so TakeFile has to remove the file, or a later check
  // could read the pages of an earlier job.
  QString File() const { return Dir.filePath(QStringLiteral("report.pdf")); }
  /// The file's bytes; empty when no file was written (then removes nothing).
  QByteArray TakeFile() const {
    QFile file(File());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    file.remove();
    return bytes;
  }

  QTemporaryDir Dir;
  std::optional<TPrintAnswer> Answer;
  // -1 shows that the chooser has not been asked yet, since offered pages start at 1.
  int MinPage = -1, MaxPage = -1;

 private:
  TPrinterChooser FPrevious;
};

/// The pages of a PDF file: its page objects ("/Type /Page", not "/Pages").
int PdfPageCount(const QByteArray& pdf) {
  int pages = 0;
  // The search text is 11 characters long, so the character at + 11 is the one behind it. An "s"
  // there marks the page tree, which is not counted. indexOf returns -1 at the end.
  for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1))
    if (pdf.mid(at + 11, 1) != "s") ++pages;
  return pages;
}

TEST(ReportWindow, PrintsChosenPagesToPdf) {
  TScopedContext context;
  TOpenReport report(QStringLiteral("Lange Liste"));
  for (int i = 1; i <= 300; ++i) report->Writer().WriteTextHtmlCr(THtmlStyle::hstSimple, "Zeile " + std::to_string(i));
  report->MakeWindow();
  const int pages = report->PrintPageCount();
  // The range 2 to 3 printed below needs at least three pages.
  ASSERT_GT(pages, 2);
  TPdfPrinting printing;

  printing.Answer = TPrintAnswer{TPrintRange::AllPages, 0, 0};
  report->PrintObject();
  EXPECT_EQ(printing.MinPage, 1);
  EXPECT_EQ(printing.MaxPage, pages);
  QByteArray pdf = printing.TakeFile();
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  const int all = PdfPageCount(pdf);
  EXPECT_EQ(all, pages);

  // Both ends count: pages 2 to 3 make two pages.
  printing.Answer = TPrintAnswer{TPrintRange::PageRange, 2, 3};
  report->PrintObject();
  pdf = printing.TakeFile();
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  EXPECT_EQ(PdfPageCount(pdf), 2);

  // Nothing is selected in the viewer, and the whole report is printed.
  printing.Answer = TPrintAnswer{TPrintRange::Selection, 0, 0};
  report->PrintObject();
  EXPECT_EQ(PdfPageCount(printing.TakeFile()), all);

  // A current page means nothing in a report, and Cancel prints nothing.
  printing.Answer = TPrintAnswer{TPrintRange::CurrentPage, 0, 0};
  report->PrintObject();
  EXPECT_TRUE(printing.TakeFile().isEmpty());
  printing.Answer.reset();
  report->PrintObject();
  EXPECT_TRUE(printing.TakeFile().isEmpty());
}

TEST(ReportWindow, FollowsLinksByScheme) {
  TScopedContext context;
  THeadlessUI headless;
  TScopedUserInterface installed(headless);
  std::vector<QString> opened, handled;
  // Records the address and reports success, so that no browser or mail program starts during the
  // test.
  const TUrlOpener previousOpener = SetUrlOpener([&opened](const QUrl& url) {
    opened.push_back(url.toString());
    return true;
  });
  // Registered in capitals while the link below says "obj:", which shows that the case of a scheme
  // does not matter.
  const TLinkHandler previousHandler = RegisterLinkScheme(
      QStringLiteral("OBJ"), [&handled](const QUrl& url, TFormHtmlViewer&) { handled.push_back(url.toString()); });
  TOpenReport report;
  report->MakeWindow();

  struct TCase {
    const char* url;
    std::optional<TMsgResult> answer;  ///< scripted answer; nullopt: no question expected
    bool opened;
    bool handled;
    bool message;  ///< a message that the link stays closed
  };
  const TCase cases[] = {
      {"http://www.sarnwerk.de/lirvo", std::nullopt, true, false, false},
      {"HTTPS://www.sarnwerk.de/", std::nullopt, true, false, false},
      {"mailto:info@sarnwerk.de", std::nullopt, true, false, false},
      {"obj:{6F9619FF-8B86-D011-B42D-00C04FC964FF}", std::nullopt, false, true, false},
      {"q6:process", std::nullopt, false, false, false},  // own scheme without a handler yet
      {"#summe", std::nullopt, false, false, false},      // an anchor of the page
      {"file:///etc/passwd", TMsgResult::No, false, false, false},
      {"file:///tmp/bericht.htm", TMsgResult::Yes, true, false, false},
      {"ftp://example.org/daten", TMsgResult::No, false, false, false},
      {"javascript:alert(1)", std::nullopt, false, false, true},
      {"data:text/html,<script>alert(1)</script>", std::nullopt, false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.url);
    opened.clear();
    handled.clear();
    // Drops the records of the previous case, because the checks below look at the first record
    // only.
    headless.Clear();
    // An answer is scripted just for the links that are expected to raise a question.
    if (c.answer) headless.ScriptAnswers({*c.answer});
    // Through the viewer's own signal, as a click on the link emits it.
    emit report->Viewer().anchorClicked(QUrl(QString::fromUtf8(c.url)));
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(handled.size(), c.handled ? 1u : 0u);
    const auto& records = headless.Records();
    const bool asked = !records.empty() && records.front().question;
    EXPECT_EQ(asked, c.answer.has_value());
    const bool told = !records.empty() && !records.front().question;
    EXPECT_EQ(told, c.message);
    if (asked || told) {
      // The expected text goes through QUrl as well, since its display form can differ from the
      // literal in the table.
      const std::string shown = QUrl(QString::fromUtf8(c.url)).toDisplayString().toStdString();
      EXPECT_NE(records.front().text.find(shown), std::string::npos);
    }
  }
  // Both registrations outlast this test, and the lambdas refer to its local vectors. The previous
  // ones must be back before those vectors are destroyed.
  RegisterLinkScheme(QStringLiteral("obj"), previousHandler);
  SetUrlOpener(previousOpener);
}

TEST(ReportWindow, TakesPicturesFromTheWindowNeverFromFiles) {
  TScopedContext context;
  TOpenReport report;
  report->Writer().WritelnMarkup("<img src=\"plus.bmp\"><img src=\"/etc/hostname\">");
  report->MakeWindow();
  QTextDocument* document = report->Viewer().document();
  // The document asks for its pictures by URL; "plus.bmp" is answered with the 9 by 9 tree-link
  // glyph.
  const QVariant glyph = document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("plus.bmp")));
  EXPECT_EQ(glyph.value<QImage>().size(), QSize(9, 9));
  // Tried as a bare path and as a file URL. The answer is a variant of image type that holds a
  // null image.
  for (const char* file : {"/etc/hostname", "file:///etc/hostname"}) {
    const QVariant read = document->resource(QTextDocument::ImageResource, QUrl(QString::fromUtf8(file)));
    EXPECT_EQ(read.typeId(), QMetaType::QImage) << file;  // not the file's bytes
    EXPECT_TRUE(read.value<QImage>().isNull()) << file;
  }
  // Style sheets take the same road as pictures, so the path is tried with that resource type too.
  const QVariant sheet = document->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("/etc/hostname")));
  EXPECT_TRUE(sheet.toString().isEmpty());
}

TEST(ReportWindow, TheModelsReportsOpenWindows) {
  TScopedContext context;
  TQtUserInterface ui;
  TScopedUserInterface installed(ui);
  // Noted before the model shows its report, since ShowHtmlReport gives the test no window.
  const QList<TQ6Window*> before = ChildWindows();
  TQ6HtmlMemoryWriter writer;
  writer.Headline(THtmlStyle::hstHeader2, "Fehler in Prozess:\r\nKessel");
  writer.Headline(THtmlStyle::hstHeader3, "Fehler in Prozess: Kessel");
  Q6().UI().ShowHtmlReport("Fehler in Prozess:\r\nKessel", writer.GetText());
  TFormHtmlViewer* shown = NewReportWindow(before);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle(), QStringLiteral("Fehler in Prozess: Kessel"));
  // The text arrives unchanged: the title serves as the caption and is not written as one more
  // headline.
  EXPECT_EQ(shown->Text(), writer.GetText());
  EXPECT_TRUE(shown->Viewer().toPlainText().contains(QStringLiteral("Kessel")));
  // The report comes as finished text, so the window is no longer busy and the test need not call
  // MakeWindow.
  EXPECT_FALSE(Q6().Busy());
  // The model's own clipboard copy goes the same way as the window's.
  writer.CopyToClipboard("Kessel");
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Kessel"));
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(kHtmlFormatMimeType));
  // The test owns this window and deletes it while the interface and the context still exist.
  delete shown;
}

}  // namespace
}  // namespace lirvo
