/*
 * Prints a text document with an optional header and footer on each page. TFramedPages lays out a
 * clone of the document in the height the frame leaves free, and PaintPage shows one page-high
 * strip of it. PrintFramedDocumentWithChoice needs two layouts: one to count pages before the
 * printer is chosen, one for the page of the printer then chosen.
 */
#include "ui/framework/reports/framed_print.h"

#include "ui/framework/reports/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <utility>

namespace lirvo {

namespace {

/// The gap between the header or footer and the body, in points.
constexpr qreal kFrameGapPoints = 6;

// A point is 1/72 inch: 6 points at 600 dpi are 50 pixels.
qreal PointsToPixels(const QPaintDevice& device, qreal points) { return points * device.logicalDpiY() / 72.0; }

}  // namespace

QString PageFrameLine(const QString& left, const QString& right) {
  QString html = QStringLiteral(
      "<html><head><style>body { font-family: Arial; font-size: 10pt; font-weight: bold; }</style></head>"
      "<body bgcolor=\"#FFFFFF\" style=\"margin: 0\">"
      "<table border=\"0\" cellspacing=\"2\" cellpadding=\"1\" width=\"100%\"><tr>"
      "<td>#left</td><td align=\"right\">#right</td></tr></table></body></html>");
  // The right text first: a left text that holds "#right" stays as it is.
  html.replace(QLatin1String("#right"), right);
  // Replaces only the first "#left", which is the template's own, so a right text holding "#left"
  // stays intact.
  html.replace(html.indexOf(QLatin1String("#left")), 5, left);
  return html;
}

TFramedPages::TFramedPages(const QTextDocument& document, QPaintDevice& device, QSizeF page, TPageFrame frame)
    : FBody(document.clone()), FDevice(device), FPage(page), FFrame(std::move(frame)) {
  // The first page's header and footer stand for every page's height.
  if (FFrame.Header) FHeaderHeight = LaidOutFrame(FFrame.Header(1))->size().height();
  if (FFrame.Footer) FFooterHeight = LaidOutFrame(FFrame.Footer(1))->size().height();
  const qreal gap = PointsToPixels(device, kFrameGapPoints);
  // Page 1000, header 100, footer 60 and gaps of 10 leave 820; a frame that leaves less than a
  // quarter of the page still gets a body of 250.
  const qreal bodyHeight =
      std::max(FPage.height() - FHeaderHeight - FFooterHeight - 2 * gap, FPage.height() / 4);
  // The clone is measured with the device's resolution, and the caller's document keeps its own
  // layout.
  FBody->documentLayout()->setPaintDevice(&FDevice);
  FBody->setPageSize(QSizeF(FPage.width(), bodyHeight));
}

TFramedPages::~TFramedPages() = default;

std::unique_ptr<QTextDocument> TFramedPages::LaidOutFrame(const QString& html) const {
  auto frame = std::make_unique<QTextDocument>();
  frame->documentLayout()->setPaintDevice(&FDevice);
  frame->setHtml(html);
  frame->setDocumentMargin(0);
  frame->setTextWidth(FPage.width());
  return frame;
}

int TFramedPages::PageCount() const { return std::max(FBody->pageCount(), 1); }

void TFramedPages::PaintPage(QPainter& painter, int page) const {
  const QSizeF body = FBody->pageSize();
  if (FFrame.Header) LaidOutFrame(FFrame.Header(page))->drawContents(&painter);
  painter.save();
  // At its regular height the body starts one gap below the header: with 1000, 100, 60 and 820
  // this is 90 + 20 = 110.
  painter.translate(0, (FPage.height() - body.height()) / 2 + (FHeaderHeight - FFooterHeight) / 2);
  const QRectF shown(0, (page - 1) * body.height(), body.width(), body.height());
  // The clip must come before the shift to the page's strip; set afterwards it would lie on the
  // strip of page 1.
  painter.setClipRect(QRectF(QPointF(0, 0), body));
  painter.translate(0, -shown.top());
  FBody->drawContents(&painter, shown);
  painter.restore();
  if (FFrame.Footer) {
    painter.save();
    painter.translate(0, FPage.height() - FFooterHeight);
    LaidOutFrame(FFrame.Footer(page))->drawContents(&painter);
    painter.restore();
  }
}

void PrintFramedDocumentWithChoice(const QTextDocument& document, const TPageFrame& frame, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  int pages = 0;
  {
    const TFramedPages counted(document, printer, printer.pageLayout().paintRectPixels(printer.resolution()).size(),
                               frame);
    pages = counted.PageCount();
  }
  TPrintAnswer answer;
  // The upper bound lets a page range reach past the pages counted now.
  if (!ChoosePrinter(printer, parent, 1, std::max(pages, 9999), answer)) return;
  int first = 1;
  int last = 9999;
  if (answer.Range == TPrintRange::PageRange) {
    first = std::max(answer.FromPage, 1);
    last = answer.ToPage;
  }
  // The loop below applies the range itself, so the printer's own is cleared.
  printer.setPageRanges({});
  // The chosen printer's page decides the pages.
  const TFramedPages framed(document, printer, printer.pageLayout().paintRectPixels(printer.resolution()).size(),
                            frame);
  // Of 12 pages, a range of 3 to 50 prints 3 to 12; 15 to 20 leaves first above last and returns
  // before the painter begins.
  last = std::min(last, framed.PageCount());
  QPainter painter;
  if (first > last || !painter.begin(&printer)) return;
  for (int page = first; page <= last; ++page) {
    // Called between pages only, so no blank page follows the last.
    if (page > first) printer.newPage();
    framed.PaintPage(painter, page);
  }
}

}  // namespace lirvo
