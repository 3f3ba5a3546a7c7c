#include "exchange/workbook/reference_workbook.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/workbook/object_sheets_internal.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/workbook.h"
#include "project/project.h"
#include "refdata/references.h"

#include <cmath>
#include <set>
#include <string>

namespace lirvo {

using object_sheets::CellNumber;
using object_sheets::Sheet;

std::optional<int> ImportReferenceWorkbook(TWorkbook& book) {
  const TWorksheet& id = Sheet(book, "ID");
  TWorksheet& lit = Sheet(book, "lit");
  const std::optional<TGUID> owner =
      FindOwnerLinkGUID(RasterCellFormula(id, kReferenceOwnerRow, kReferenceOwnerColumn));
  if (!owner) return std::nullopt;
  if (*owner != Q6().Settings().UserId() && !Q6().MakerMode) {
    Q6().UI().ShowMessage(Tr("Sie können nur ihre eigenen Daten importieren"));
    return std::nullopt;
  }
  // An empty date would make every stored reference look newer than the
  // workbook: the date must be there.
  const std::optional<double> date =
      RasterCellText(id, kReferenceDateRow, kReferenceDateColumn).empty()
          ? std::nullopt
          : CellNumber(id, kReferenceDateRow, kReferenceDateColumn);
  if (!date || !std::isfinite(*date))
    throw EQ6Error(SheetCellName(id, kReferenceDateRow, kReferenceDateColumn) + ": " +
                   TrFormat("'%s' ist keine Zahl.", CellValueText(id, kReferenceDateRow, kReferenceDateColumn)));

  // The references the rows would make are counted first: a workbook that
  // would take the collection beyond what its file holds is refused before
  // anything is added. A name made once is found by the rows after it.
  if (TReferenceCollection* references = CurrentProject().References()) {
    std::set<std::string> made;
    for (int row = kReferenceFirstRow;; ++row) {
      const std::string name = RasterCellText(lit, row, 1);
      if (name.empty() || RasterCellText(lit, row, 2).empty()) break;
      if (!FindReferenceOfRow(lit, row, owner)) made.insert(name);
    }
    references->CheckRoomFor(static_cast<int>(made.size()));
  }

  int count = 0;
  bool written = false;  // a GUID written back into the row; the workbook is not saved
  for (int row = kReferenceFirstRow;; ++row) {
    const std::string name = RasterCellText(lit, row, 1);
    const std::string text = RasterCellText(lit, row, 2);
    if (name.empty() || text.empty()) break;
    TReferenceCollection* references = CurrentProject().References();
    const int known = references ? references->Count() : 0;
    TReference* reference = ImportReferenceRow(lit, row, written, owner);
    if (reference == nullptr) continue;
    // A reference made for the row is as old as the workbook.
    if (references && references->Count() > known) reference->SetLastModified(*date);
    // A reference changed in the project after the workbook was written keeps its text.
    if (reference->GetLastModified() > *date) continue;
    reference->SetCommentDom(text);
    reference->SetLastModified(*date);
    ++count;
  }
  Q6().UI().ShowMessage(count > 0 ? TrFormat("%d Referenzen importiert", std::to_string(count))
                                  : Tr("Keine Referenzen importiert"));
  return count;
}

std::optional<int> ImportReferenceWorkbook(const std::filesystem::path& file) {
  if (!CheckDataRasterLoaded()) return std::nullopt;
  TWorkbook book = TWorkbook::Open(file);
  return ImportReferenceWorkbook(book);
}

}  // namespace lirvo
