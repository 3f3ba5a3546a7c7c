/*
 * Asks for printer, pages and page layout, and prints the picture of a widget on one page. The
 * chosen layout and the replacement chooser live in one ShellState record: ShowPrinterSetup stores
 * the layout, and ChoosePrinter puts it on the printer before anybody is asked. A print therefore
 * calls ChoosePrinter first and opens its painter only after the answer true. EditPageLayout
 * stands in for the platform's page set-up when the printer is not a native one.
 */
#include "ui/framework/reports/printing.h"
#include "ui/framework/base/shell_state.h"
#include "ui/framework/base/ui_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace lirvo {

namespace {

/// The installed chooser of printer and page range.
struct TInstalledPrinterChooser {
  // Empty means that ChoosePrinter shows the print dialog.
  TPrinterChooser Chooser;
  /// The page layout chosen in the page set-up; none until then.
  std::optional<QPageLayout> PageLayout;
};

// Hands out a reference, so SetPrinterChooser can swap the stored chooser in place.
TPrinterChooser& InstalledChooser() { return ShellState<TInstalledPrinterChooser>().Chooser; }

TPrintRange RangeOf(QAbstractPrintDialog::PrintRange range) {
  switch (range) {
    case QAbstractPrintDialog::AllPages: return TPrintRange::AllPages;
    case QAbstractPrintDialog::Selection: return TPrintRange::Selection;
    case QAbstractPrintDialog::PageRange: return TPrintRange::PageRange;
    case QAbstractPrintDialog::CurrentPage: return TPrintRange::CurrentPage;
  }
  // Reached only by a value outside the four cases; the whole document is then the answer.
  return TPrintRange::AllPages;
}

}  // namespace

bool ChoosePrinter(QPrinter& printer, QWidget* parent, int minPage, int maxPage, TPrintAnswer& answer) {
  // Must come before the chooser and the dialog, so that both start from the kept layout.
  if (const std::optional<QPageLayout>& layout = ShellState<TInstalledPrinterChooser>().PageLayout)
    printer.setPageLayout(*layout);
  if (const TPrinterChooser& chooser = InstalledChooser()) return chooser(printer, minPage, maxPage, answer);
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setMinMax(minPage, maxPage);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The answer is written only after acceptance; on Cancel the caller's values stay as they were.
  // The page numbers are copied whatever the range is, so read them only for PageRange.
  answer.Range = RangeOf(dialog.printRange());
  answer.FromPage = dialog.fromPage();
  answer.ToPage = dialog.toPage();
  return true;
}

bool ShowPrinterSetup(QWidget* parent) {
  // A reference into the shared record: assigning to it below is what makes the next ChoosePrinter
  // use the layout.
  std::optional<QPageLayout>& kept = ShellState<TInstalledPrinterChooser>().PageLayout;
  QPrinter printer(QPrinter::HighResolution);
  if (kept) printer.setPageLayout(*kept);
  if (printer.outputFormat() != QPrinter::NativeFormat) {
    // No print system: the platform's page set-up refuses PDF output, so the
    // program asks for the page itself.
    QPageLayout layout = printer.pageLayout();
    // The dialog works on a copy, so Cancel leaves the kept layout alone.
    if (!EditPageLayout(layout, parent)) return false;
    kept = layout;
    return true;
  }
  QPageSetupDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The platform's dialog writes its choice into the printer, from where it is read back.
  kept = printer.pageLayout();
  return true;
}

// Fills the form from `layout` and writes back only after OK. The dialog lives on the stack and
// owns its controls, so their values must be read before the function returns.
bool EditPageLayout(QPageLayout& layout, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("DlgPageSetup"));
  dialog.setWindowTitle(_("Seite einrichten"));
  auto* form = new QFormLayout(&dialog);
  auto* paper = new QComboBox(&dialog);
  paper->setObjectName(QStringLiteral("cbPaper"));
  for (const QPageSize::PageSizeId id :
       {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::Letter, QPageSize::Legal})
    paper->addItem(QPageSize::name(id), static_cast<int>(id));
  // findData gives -1 for a paper outside the five; max turns that into 0, so A4 is preselected.
  paper->setCurrentIndex(std::max(0, paper->findData(static_cast<int>(layout.pageSize().id()))));
  form->addRow(_("Papier"), paper);
  auto* orientation = new QComboBox(&dialog);
  orientation->setObjectName(QStringLiteral("cbOrientation"));
  orientation->addItems({_("Hochformat"), _("Querformat")});
  // Index 0 is portrait and 1 landscape; the reading after OK relies on the same order.
  orientation->setCurrentIndex(layout.orientation() == QPageLayout::Landscape ? 1 : 0);
  form->addRow(_("Ausrichtung"), orientation);
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  std::array<QDoubleSpinBox*, 4> edges{};
  // Left, top, right, bottom: the captions and the QMarginsF built after OK follow this order.
  const std::array<double, 4> values{margins.left(), margins.top(), margins.right(), margins.bottom()};
  const std::array<const char*, 4> captions{N_("Rand links (mm)"), N_("Rand oben (mm)"), N_("Rand rechts (mm)"),
                                            N_("Rand unten (mm)")};
  for (std::size_t i = 0; i < edges.size(); ++i) {
    edges[i] = new QDoubleSpinBox(&dialog);
    edges[i]->setRange(0, 100);
    edges[i]->setDecimals(1);
    edges[i]->setValue(values[i]);
    form->addRow(_(captions[i]), edges[i]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  layout.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(paper->currentData().toInt())));
  layout.setOrientation(orientation->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  // setMargins takes its numbers in the layout's current units, so millimetres must be set first;
  // otherwise 20 could mean 20 points.
  layout.setUnits(QPageLayout::Millimeter);
  // Margins beyond what the paper allows leave the previous ones.
  layout.setMargins(QMarginsF(edges[0]->value(), edges[1]->value(), edges[2]->value(), edges[3]->value()));
  return true;
}

TPrinterChooser SetPrinterChooser(TPrinterChooser chooser) { return std::exchange(InstalledChooser(), std::move(chooser)); }

bool PrintWidgetImage(QWidget& widget) {
  QPrinter printer(QPrinter::HighResolution);
  TPrintAnswer answer;
  // With a single page there is no range to apply, so only the yes or no counts.
  if (!ChoosePrinter(printer, &widget, 1, 1, answer)) return false;
  const QPixmap picture = widget.grab();
  QPainter painter(&printer);
  // The painter is inactive when the printer could not be started; the answer is then false, as on
  // Cancel.
  if (!painter.isActive()) return false;
  const QRect page = painter.viewport();
  QSize size = picture.size();
  // The largest size of the picture's proportions that fits: 800 x 600 on a page of 4000 x 6000
  // becomes 4000 x 3000.
  size.scale(page.size(), Qt::KeepAspectRatio);
  painter.setViewport(page.x(), page.y(), size.width(), size.height());
  // The window sets the logical coordinates to the picture's pixels, and the viewport maps them to
  // the scaled area at the page's top left.
  painter.setWindow(picture.rect());
  painter.drawPixmap(0, 0, picture);
  return true;
}

}  // namespace lirvo
