/*
 * Asks for a printer and a page range, and prints the picture of a widget on one page.
 * ChoosePrinter asks the chooser that SetPrinterChooser installed in the shell state, or Qt's
 * print dialog while none is installed; PrintWidgetImage goes through it too.
 */
#include "ui/framework/printing.h"
#include "ui/framework/shell_state.h"

#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <utility>

namespace lirvo {

namespace {

/// The installed chooser of printer and page range.
struct TInstalledPrinterChooser {
  TPrinterChooser Chooser;
};

TPrinterChooser& InstalledChooser() { return ShellState<TInstalledPrinterChooser>().Chooser; }

TPrintRange RangeOf(QAbstractPrintDialog::PrintRange range) {
  switch (range) {
    case QAbstractPrintDialog::AllPages: return TPrintRange::AllPages;
    case QAbstractPrintDialog::Selection: return TPrintRange::Selection;
    case QAbstractPrintDialog::PageRange: return TPrintRange::PageRange;
    case QAbstractPrintDialog::CurrentPage: return TPrintRange::CurrentPage;
  }
  return TPrintRange::AllPages;
}

}  // namespace

bool ChoosePrinter(QPrinter& printer, QWidget* parent, int minPage, int maxPage, TPrintAnswer& answer) {
  if (const TPrinterChooser& chooser = InstalledChooser()) return chooser(printer, minPage, maxPage, answer);
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setMinMax(minPage, maxPage);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Written only after acceptance: a cancelled dialog leaves the caller's answer as it was.
  answer.Range = RangeOf(dialog.printRange());
  answer.FromPage = dialog.fromPage();
  answer.ToPage = dialog.toPage();
  return true;
}

// Hands back the previous chooser so that the caller can reinstall it; an empty one brings the Qt
// dialog back.
TPrinterChooser SetPrinterChooser(TPrinterChooser chooser) { return std::exchange(InstalledChooser(), std::move(chooser)); }

bool PrintWidgetImage(QWidget& widget) {
  QPrinter printer(QPrinter::HighResolution);
  TPrintAnswer answer;
  if (!ChoosePrinter(printer, &widget, 1, 1, answer)) return false;
  const QPixmap picture = widget.grab();
  QPainter painter(&printer);
  // False stands for a print that could not start as well as for a cancelled choice.
  if (!painter.isActive()) return false;
  const QRect page = painter.viewport();
  QSize size = picture.size();
  // Keeps the proportions: 800 x 400 on a page of 4000 x 6000 becomes 4000 x 2000.
  size.scale(page.size(), Qt::KeepAspectRatio);
  painter.setViewport(page.x(), page.y(), size.width(), size.height());
  painter.setWindow(picture.rect());
  painter.drawPixmap(0, 0, picture);
  return true;
}

}  // namespace lirvo
