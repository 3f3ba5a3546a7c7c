/// Printing of windows and reports through Qt Print Support. A PDF file
/// always counts as an available printer, so printing works on machines
/// without a print system.
#ifndef UI_FRAMEWORK_REPORTS_PRINTING_H
#define UI_FRAMEWORK_REPORTS_PRINTING_H

#include <functional>

class QPageLayout;
class QPrinter;
class QWidget;

namespace lirvo {

/// The pages the user chose to print.
enum class TPrintRange { AllPages, Selection, PageRange, CurrentPage };

/// What the print dialog answered: the range and, for a page range, its pages.
struct TPrintAnswer {
  TPrintRange Range = TPrintRange::AllPages;
  int FromPage = 0;
  int ToPage = 0;
};

/// Asks the user for a printer and pages (the print dialog, with printing to
/// a file and page numbers offered, pages `minPage` to `maxPage`). Fills
/// `printer`; false when the user cancelled. Tests install a chooser instead.
using TPrinterChooser = std::function<bool(QPrinter& printer, int minPage, int maxPage, TPrintAnswer& answer)>;
bool ChoosePrinter(QPrinter& printer, QWidget* parent, int minPage, int maxPage, TPrintAnswer& answer);
/// Installs `chooser` in place of the print dialog (an empty one restores
/// the dialog); answers the one installed before.
TPrinterChooser SetPrinterChooser(TPrinterChooser chooser);

/// "Druckereinstellungen": the page set-up dialog (paper, orientation,
/// margins) over the program's printer settings. On OK every later print
/// starts from the chosen page layout. Answers whether OK was pressed.
bool ShowPrinterSetup(QWidget* parent);

/// Paper, orientation and margins of `layout` in a dialog of the program's
/// own (for PDF output, which the platform's page set-up refuses). On OK
/// `layout` takes them and the answer is true.
bool EditPageLayout(QPageLayout& layout, QWidget* parent);

/// Prints the picture of `widget` on one page, scaled to fit, after asking
/// for the printer; false when cancelled.
bool PrintWidgetImage(QWidget& widget);

}  // namespace lirvo

#endif
