/*
 * Implements three grids on top of TQ6BasicTable that hold no cell values themselves but fetch and
 * store them through callbacks set by their owner. TQ6Table leaves types, rights, colours and menu
 * commands to the callbacks, with defaults where one is not set. TQ6OneColTable and TQ6AuxTable
 * have fixed columns and show numbers in a chosen unit: reading multiplies by the factor w() of
 * the unit, and StoreEdit divides by the same factor. Row 0 is the header, data starts at row 1,
 * and a sum row adds up the rows above it.
 */
#include "ui/framework/event_tables.h"

#include "core/context.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "ui/framework/table_clipboard.h"
#include "ui/framework/ui_text.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace lirvo {

namespace {

// The palette is read on each call, so a changed colour scheme is followed without any stored
// colour to renew.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }
QColor WindowColour() { return QApplication::palette().color(QPalette::Base); }

constexpr int kValueColumnWidth = 80;
constexpr int kHeaderLineHeight = 16;

// Falls back to the dash unit while the unit table is not built, so a grid can be created before
// it. The cast gives both branches one reference type, so no unit is copied.
const TSimpleUnit& DefaultLengthUnit() {
  return UnitTableBuilt() ? static_cast<const TSimpleUnit&>(UnitTable().Family(TUnitFamily::Length)) : UnitDash();
}

// Scientific display uses 0 for Decimals, plain display uses 4; the other fields keep their
// defaults.
TFieldFormat ValueFormat(bool scientific) {
  TFieldFormat format;
  format.Scientific = scientific;
  format.Decimals = scientific ? 0 : 4;
  return format;
}

}  // namespace

// ---- TQ6Table ----

TQ6Table::TQ6Table(QWidget* parent) : TQ6BasicTable(parent) {
  Loaded();
  SetHeaderLines(1);
}

// Cuts the links to the owner, whose objects the callbacks may refer to. Afterwards the methods
// below use their defaults, and menu items still present do nothing when triggered. A callback
// added to the class belongs in this list too.
void TQ6Table::DetachHandlers() {
  OnGetCanEdit = nullptr;
  OnGetColName = nullptr;
  OnGetRowName = nullptr;
  OnGetColType = nullptr;
  OnGetColWidth = nullptr;
  OnGetCustomColor = nullptr;
  OnGetCellData = nullptr;
  OnSetCellData = nullptr;
  OnGetComboItems = nullptr;
  OnDoDelete = nullptr;
  OnDoExplain = nullptr;
  OnDoInsert = nullptr;
}

void TQ6Table::SetCanPaste(bool canPaste) {
  FCanPaste = canPaste;
  RebuildPopupMenu();
}

void TQ6Table::SetHeaderLines(int lines) {
  // Values outside 1 to 4 are pulled to the nearer end. Two lines give a height of 2 * 16 + 3 = 35
  // pixels, and a request for 9 lines gives 4 * 16 + 3 = 67.
  FHeaderLines = std::clamp(lines, 1, 4);
  horizontalHeader()->setFixedHeight(FHeaderLines * kHeaderLineHeight + 3);
}

TColType TQ6Table::GetColType(int col) const {
  if (OnGetColType) return OnGetColType(col);
  return col == 0 ? TColType::ct_String : TColType::ct_Double;
}

QString TQ6Table::GetColName(int col) const {
  return OnGetColName ? OnGetColName(col) : TQ6BasicTable::GetColName(col);
}

QString TQ6Table::GetRowName(int row) const {
  return OnGetRowName ? OnGetRowName(row) : TQ6BasicTable::GetRowName(row);
}

// The order of the tests matters: a hidden cell stays empty even in the header, and the header row
// and the name column never reach OnGetCellData. The column's type is filled in before the
// callback, which may replace it.
void TQ6Table::GetCellInfo(int col, int row, TQ6CellInfo& cell) const {
  cell = TQ6CellInfo();
  if (CellEditRight(col, row) == TCanEdit::ce_Hidden) return;
  if (row == 0) {
    cell.ciName = GetColName(col);
    return;
  }
  if (col == 0) {
    cell.ciName = GetRowName(row);
    return;
  }
  cell.ct = GetColType(col);
  if (OnGetCellData) OnGetCellData(col, row, cell);
  if (cell.ct == TColType::ct_ComboBox) {
    // The copied text and the workbook carry the item shown, not its number.
    const QStringList items = ComboItems(col, row);
    // ciLong is the index of the item. An index outside the list leaves ciName as the callback set
    // it.
    if (cell.ciLong >= 0 && cell.ciLong < items.size()) cell.ciName = items[cell.ciLong];
  }
}

// Counterpart of GetCellInfo for values coming from outside, such as a paste. Cells that are not
// writable and sum rows are skipped without a message. For items "A" and "B" the text "B" becomes
// ciLong 1; of two equal texts the first is taken.
void TQ6Table::SetCellInfo(int col, int row, const TQ6CellInfo& cell) {
  if (CellEditRight(col, row) != TCanEdit::ce_ReadWrite || IsSumRow(row)) return;
  TQ6CellInfo value = cell;
  if (value.ct == TColType::ct_ComboBox) {
    // An item is found again by its text; one this cell doesn't offer is left out.
    const int item = static_cast<int>(ComboItems(col, row).indexOf(value.ciName));
    if (item < 0) return;
    value.ciLong = item;
  }
  StoreEdit(col, row, value);
}

// OnGetCanEdit decides alone when it is set, also for row 0 and column 0. Without it these two are
// read-only and the rest can be edited.
TCanEdit TQ6Table::CellEditRight(int col, int row) const {
  if (OnGetCanEdit) return OnGetCanEdit(col, row);
  return row <= 0 || col <= 0 ? TCanEdit::ce_ReadOnly : TCanEdit::ce_ReadWrite;
}

std::optional<QColor> TQ6Table::CellBackground(int col, int row, TCanEdit edit) const {
  QColor colour = edit == TCanEdit::ce_ReadWrite ? WindowColour() : ButtonFace();
  // The callback receives the default colour by reference; if it leaves it alone, the default
  // stands.
  if (OnGetCustomColor) OnGetCustomColor(col, row, colour);
  return colour;
}

QStringList TQ6Table::ComboItems(int col, int row) const {
  return OnGetComboItems ? OnGetComboItems(col, row) : QStringList();
}

TFieldFormat TQ6Table::NumberFormat(int col, TColType ct) const {
  TFieldFormat format = TQ6BasicTable::NumberFormat(col, ct);
  // A value set in FDecimalPlaces replaces the decimals of the base class for each column alike.
  if (FDecimalPlaces) format.Decimals = *FDecimalPlaces;
  return format;
}

// Returns false without a setter, so the caller learns that nothing was stored.
bool TQ6Table::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  if (!OnSetCellData) return false;
  OnSetCellData(col, row, cell);
  return true;
}

void TQ6Table::RedrawCol(int col, int first, int last) { Model().RepaintCol(col, first, last); }
void TQ6Table::RedrawRow(int row) { Model().RepaintRow(row); }

// Removes the items except the copy command and lets BuildPopupMenu add those now wanted. Removing
// all of them first also restores their order, as new items are added one after another.
void TQ6Table::RebuildPopupMenu() {
  if (QMenu* menu = PopupMenu()) {
    for (QAction* action : menu->actions())
      if (action->objectName() != QLatin1String("MenuCopyTable")) {
        menu->removeAction(action);
        // Deletion waits for the event loop, because the action may still be running when its own
        // command causes the rebuild.
        action->deleteLater();
      }
  }
  BuildPopupMenu();
}

// May run more than once on the same menu, so each item is added only if its name is not found.
// The commands ask for the active cell when triggered, x being the column and y the row. They test
// their callback again because DetachHandlers may have cleared it since.
void TQ6Table::BuildPopupMenu() {
  TQ6BasicTable::BuildPopupMenu();
  if (OnDoExplain && !FindMenuAction(QStringLiteral("MenuExplain")))
    AddPopupMenuItem(_("Erkläre Wert"), _("Beschreibe den Rechengang für das angezeigte Ergebnis"),
                     QStringLiteral("MenuExplain"), [this] {
                       const QPoint at = ActiveCell();
                       if (OnDoExplain) OnDoExplain(at.x(), at.y());
                     });
  if (FCanPaste && !FindMenuAction(QStringLiteral("MenuPaste")))
    AddPopupMenuItem(_("Tabelle einfügen"), _("Inhalt der Zwischenablage einfügen"), QStringLiteral("MenuPaste"),
                     [this] { PasteFromClipboard(); });
  if (OnDoInsert && !FindMenuAction(QStringLiteral("MenuInsert")))
    AddPopupMenuItem(_("Neues Element einfügen"), _("Neues Element an aktuelle Position einfügen"),
                     QStringLiteral("MenuInsert"), [this] {
                       const QPoint at = ActiveCell();
                       if (OnDoInsert) OnDoInsert(at.x(), at.y());
                     });
  if (OnDoDelete && !FindMenuAction(QStringLiteral("MenuDelete")))
    AddPopupMenuItem(_("Element löschen"), _("Element an aktueller Position löschen"), QStringLiteral("MenuDelete"),
                     [this] {
                       const QPoint at = ActiveCell();
                       if (OnDoDelete) OnDoDelete(at.x(), at.y());
                     });
}

void TQ6Table::UpdatePopupMenu() {
  // Callbacks are often assigned after the grid was built: the items follow them.
  QStringList wanted{QStringLiteral("MenuCopyTable")};
  // The names are compared in order, so this sequence must match the one in BuildPopupMenu;
  // otherwise each call would rebuild the menu. If OnDoInsert is set late, wanted holds copy and
  // insert while present holds only copy, and the menu is rebuilt.
  if (OnDoExplain) wanted << QStringLiteral("MenuExplain");
  if (FCanPaste) wanted << QStringLiteral("MenuPaste");
  if (OnDoInsert) wanted << QStringLiteral("MenuInsert");
  if (OnDoDelete) wanted << QStringLiteral("MenuDelete");
  QStringList present;
  if (PopupMenu())
    for (const QAction* action : PopupMenu()->actions()) present << action->objectName();
  if (present != wanted) RebuildPopupMenu();
  // What the clipboard holds can change at any time, so paste is enabled or disabled on each
  // update, not when the menu is built.
  if (QAction* paste = FindMenuAction(QStringLiteral("MenuPaste"))) paste->setEnabled(ClipboardHasTable());
  if (QAction* explain = FindMenuAction(QStringLiteral("MenuExplain"))) explain->setEnabled(bool(OnDoExplain));
}

int TQ6Table::ColWidth(int col) const {
  int width = 80;
  switch (GetColType(col)) {
    case TColType::ct_String:
    case TColType::ct_ComboBox: width = 200; break;
    case TColType::ct_CheckBox: width = 120; break;
    case TColType::ct_Index: width = 20; break;
    case TColType::ct_Fix:
    case TColType::ct_Double:
    case TColType::ct_Wide:
    case TColType::ct_Long: width = 80; break;
  }
  // The callback gets the default width of the column's type and may change it or leave it.
  if (OnGetColWidth) OnGetColWidth(col, width);
  return width;
}

// ---- TQ6OneColTable ----

TQ6OneColTable::TQ6OneColTable(QWidget* parent) : TQ6BasicTable(parent), FEinheit(&UnitDash()) {
  FHeader[0] = QStringLiteral("Links");
  FHeader[1] = QString::fromStdString(FEinheit->BracketName());
  SetColCount(2);
  Loaded();
  FitWidth();
}

void TQ6OneColTable::DetachHandlers() {
  OnGetColWidthName = nullptr;
  OnGetData = nullptr;
  OnGetName = nullptr;
  OnSetData = nullptr;
  OnTestProtected = nullptr;
  OnGetCustomColor = nullptr;
}

// Only the address is kept, so the unit must outlive its use by this grid. The stored data stays
// as it is; the new factor takes effect on the next read or edit.
void TQ6OneColTable::SetEinheit(const TSimpleUnit& unit) {
  FEinheit = &unit;
  SetHeaderRight(QString::fromStdString(unit.BracketName()));
  Redraw();
}

void TQ6OneColTable::SetHeaderLeft(const QString& text) {
  FHeader[0] = text;
  Model().headerDataChanged(Qt::Horizontal, 0, 0);
}

void TQ6OneColTable::SetHeaderRight(const QString& text) {
  FHeader[1] = text;
  Model().headerDataChanged(Qt::Horizontal, 1, 1);
}

void TQ6OneColTable::SetScientific(bool scientific) {
  FScientific = scientific;
  Redraw();
}

// A stored 5000 with the factor 0.001 shows as 5. The sum adds the converted values of the rows
// above and so is already in the shown unit. Without OnGetData a row shows its own number: with
// three data rows the sum in row 4 is 1 + 2 + 3 = 6.
double TQ6OneColTable::RowValue(int row) const {
  if (IsSumRow(row)) {
    double sum = 0;
    for (int r = 1; r < row; ++r) sum += RowValue(r);
    return sum;
  }
  return OnGetData ? OnGetData(row) * FEinheit->w() : row;
}

QString TQ6OneColTable::GetColName(int col) const { return col >= 0 && col < 2 ? FHeader[col] : QString(); }

QString TQ6OneColTable::GetRowName(int row) const {
  if (IsSumRow(row)) return _("Summe");
  if (OnGetName) return OnGetName(row);
  return QStringLiteral("Name %1").arg(row);
}

void TQ6OneColTable::GetCellInfo(int col, int row, TQ6CellInfo& cell) const {
  if (row == 0) {
    cell = TQ6CellInfo::String(GetColName(col));
  } else if (col == 0) {
    cell = TQ6CellInfo::String(GetRowName(row));
  } else {
    cell = TQ6CellInfo::Number(RowValue(row));
  }
}

TCanEdit TQ6OneColTable::CellEditRight(int col, int row) const {
  if (col != 1 || row <= 0) return TCanEdit::ce_ReadOnly;
  TCanEdit edit = IsSumRow(row) ? TCanEdit::ce_ReadOnly : TCanEdit::ce_ReadWrite;
  // OnTestProtected has the last word on the value column, as it can change the right by
  // reference. Names and the header never reach it.
  if (OnTestProtected) OnTestProtected(col, row, edit);
  return edit;
}

std::optional<QColor> TQ6OneColTable::CellBackground(int /*col*/, int row, TCanEdit edit) const {
  // The owner's colour applies to writable cells only; others keep the button colour, so
  // protection stays visible.
  if (edit != TCanEdit::ce_ReadWrite) return ButtonFace();
  QColor colour = WindowColour();
  if (OnGetCustomColor) OnGetCustomColor(row, colour);
  return colour;
}

std::optional<QColor> TQ6OneColTable::CellForeground(int /*col*/, int /*row*/, TCanEdit edit) const {
  if (edit == TCanEdit::ce_Hidden) return ButtonFace();  // the value is not to be seen
  return std::nullopt;
}

TFieldFormat TQ6OneColTable::NumberFormat(int /*col*/, TColType /*ct*/) const { return ValueFormat(FScientific); }

bool TQ6OneColTable::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  if (col != 1 || row <= 0 || IsSumRow(row) || !OnSetData || !cell.IsNumber()) return false;
  // Reverses the conversion of RowValue: an entered 5 with the factor 0.001 is handed over as
  // 5000.
  OnSetData(row, cell.ciFloat / FEinheit->w());
  return true;
}

int TQ6OneColTable::ColWidth(int col) const {
  if (col == 1) return kValueColumnWidth;
  return OnGetColWidthName ? OnGetColWidthName() : 280;
}

void TQ6OneColTable::resizeEvent(QResizeEvent* event) {
  TQ6BasicTable::resizeEvent(event);
  FitWidth();
}

void TQ6OneColTable::showEvent(QShowEvent* event) {
  // The owner may have set the name column's width after the table was built.
  ApplyColumnWidths();
  FitWidth();
  TQ6BasicTable::showEvent(event);
}

// The grid is exactly as wide as both columns plus a scroll bar: 280 + 80 + 16 = 376 for a bar of
// 16 pixels.
void TQ6OneColTable::FitWidth() {
  const int width = ColWidth(0) + kValueColumnWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // setFixedWidth can cause a resizeEvent, which calls this method again; the comparison ends that
  // circle.
  if (this->width() != width) setFixedWidth(width);
}

// ---- TQ6AuxTable ----

TQ6AuxTable::TQ6AuxTable(QWidget* parent)
    : TQ6BasicTable(parent), FEinheitMenge(&UnitDash()), FEinheitLength(&DefaultLengthUnit()) {
  SetColCount(5);
  Loaded();
  horizontalHeader()->setFixedHeight(35);
}

// Keeps the address, not a copy, so the unit has to live as long as the grid uses it.
// SetEinheitLength does the same.
void TQ6AuxTable::SetEinheitMenge(const TSimpleUnit& unit) {
  FEinheitMenge = &unit;
  Redraw();
}

void TQ6AuxTable::SetEinheitLength(const TSimpleUnit& unit) {
  FEinheitLength = &unit;
  Redraw();
}

void TQ6AuxTable::SetLabelSource(const QString& text) {
  FLabelSource = text;
  Redraw();
}

void TQ6AuxTable::SetLabelProduct(const QString& text) {
  FLabelProduct = text;
  Redraw();
}

void TQ6AuxTable::SetScientific(bool scientific) {
  FScientific = scientific;
  Redraw();
}

// Converts the stored amount to the shown unit; without a callback the row number stands in.
// Distance works alike with the length unit.
double TQ6AuxTable::Amount(int row) const {
  return OnGetProductValue ? OnGetProductValue(row) * FEinheitMenge->w() : row;
}

double TQ6AuxTable::Distance(int row) const {
  return OnGetTransportLength ? OnGetTransportLength(row) * FEinheitLength->w() : row;
}

QString TQ6AuxTable::GetColName(int col) const {
  switch (col) {
    case 0: return FLabelSource;
    case 1: return FLabelProduct;
    // The unit replaces "%s" after translation, so each language can place it where its wording
    // needs it.
    case 2: return _("Menge %s").replace(QLatin1String("%s"), QString::fromStdString(FEinheitMenge->BracketName()));
    case 3: return _("Transportmittel");
    case 4:
      return _("Transportent- fernung %s")
          .replace(QLatin1String("%s"), QString::fromStdString(FEinheitLength->BracketName()));
    default: return {};
  }
}

QString TQ6AuxTable::GetRowName(int row) const {
  if (IsSumRow(row)) return _("Summe");
  return OnGetSourceName ? OnGetSourceName(row) : QStringLiteral("Source %1").arg(row);
}

// Columns 0, 1 and 3 carry text in ciWide, columns 2 and 4 carry numbers. The sum row totals the
// amounts only; its other cells stay empty apart from the caption "Summe" in column 0.
void TQ6AuxTable::GetCellInfo(int col, int row, TQ6CellInfo& cell) const {
  cell = TQ6CellInfo();
  if (row == 0) {
    cell.ciName = GetColName(col);
    return;
  }
  if (IsSumRow(row)) {
    if (col == 0) cell.ciName = _("Summe");
    if (col != 2) return;
    double sum = 0;
    for (int r = 1; r < row; ++r) sum += Amount(r);
    cell = TQ6CellInfo::Number(sum);
    return;
  }
  switch (col) {
    case 0:
    case 1:
    case 3: {
      cell.ct = TColType::ct_Wide;
      if (col == 0) cell.ciWide = GetRowName(row);
      if (col == 1)
        cell.ciWide = OnGetProductName ? OnGetProductName(row) : QStringLiteral("Product %1").arg(row);
      if (col == 3)
        cell.ciWide = OnGetTransportName ? OnGetTransportName(row) : QStringLiteral("Transport %1").arg(row);
      return;
    }
    case 2: cell = TQ6CellInfo::Number(Amount(row)); return;
    case 4: cell = TQ6CellInfo::Number(Distance(row)); return;
    default: return;
  }
}

// Only the amount and the distance of a data row can be edited, the two columns StoreEdit accepts.
TCanEdit TQ6AuxTable::CellEditRight(int col, int row) const {
  if (row <= 0 || IsSumRow(row) || (col != 2 && col != 4)) return TCanEdit::ce_ReadOnly;
  return TCanEdit::ce_ReadWrite;
}

std::optional<QColor> TQ6AuxTable::CellBackground(int col, int row, TCanEdit edit) const {
  if (edit != TCanEdit::ce_ReadWrite) return ButtonFace();
  QColor colour = WindowColour();
  if (OnGetCustomColor) OnGetCustomColor(col, row, colour);
  return colour;
}

TFieldFormat TQ6AuxTable::NumberFormat(int col, TColType /*ct*/) const {
  // Distances keep the plain format even when the amounts are shown in scientific form.
  if (col == 4) return ValueFormat(false);
  return ValueFormat(FScientific);
}

// Each column divides by its own unit, the reverse of Amount and Distance. False means that
// nothing was stored, because of the cell, a value that is no number or a setter not set.
bool TQ6AuxTable::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  if (row <= 0 || IsSumRow(row) || !cell.IsNumber()) return false;
  if (col == 2 && OnSetProductValue) {
    OnSetProductValue(row, cell.ciFloat / FEinheitMenge->w());
    return true;
  }
  if (col == 4 && OnSetTransportLength) {
    OnSetTransportLength(row, cell.ciFloat / FEinheitLength->w());
    return true;
  }
  return false;
}

int TQ6AuxTable::ColWidth(int col) const {
  static constexpr int kWidths[] = {280, 140, 80, 280, 80};
  return col >= 0 && col < 5 ? kWidths[col] : 80;
}

}  // namespace lirvo
