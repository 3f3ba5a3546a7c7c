/// Printing an HTML document with a header and a footer on every page: the
/// body is laid out for the page less the room the two take, and each page
/// gets its own header and footer (they may carry the page number).
#ifndef UI_FRAMEWORK_REPORTS_FRAMED_PRINT_H
#define UI_FRAMEWORK_REPORTS_FRAMED_PRINT_H

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;
class QTextDocument;
class QWidget;

namespace lirvo {

/// The HTML of a page's header and footer, given the page number (from 1).
struct TPageFrame {
  std::function<QString(int page)> Header;
  std::function<QString(int page)> Footer;
};

/// One line of a header or footer: `left` on the left and `right` aligned
/// right, both already HTML, bold 10-point Arial on white, the full width.
QString PageFrameLine(const QString& left, const QString& right);

/// A document cut into pages of `page` (device pixels of `device`) with room
/// for the header and footer of `frame`.
class TFramedPages {
 public:
  TFramedPages(const QTextDocument& document, QPaintDevice& device, QSizeF page, TPageFrame frame);
  ~TFramedPages();
  TFramedPages(const TFramedPages&) = delete;
  TFramedPages& operator=(const TFramedPages&) = delete;

  int PageCount() const;
  /// Paints page `page` (from 1) with its header at the top and its footer
  /// at the bottom of the page.
  void PaintPage(QPainter& painter, int page) const;

 private:
  std::unique_ptr<QTextDocument> LaidOutFrame(const QString& html) const;

  std::unique_ptr<QTextDocument> FBody;
  QPaintDevice& FDevice;
  QSizeF FPage;
  TPageFrame FFrame;
  qreal FHeaderHeight = 0;
  qreal FFooterHeight = 0;
};

/// Prints `document` with the header and footer of `frame` after asking for
/// the printer and the pages (1 to the framed page count; the dialog's upper
/// bound is 9999): a page range prints those pages, every other choice the
/// whole document. Nothing happens on Cancel.
void PrintFramedDocumentWithChoice(const QTextDocument& document, const TPageFrame& frame, QWidget* parent);

}  // namespace lirvo

#endif
