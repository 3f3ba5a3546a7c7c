/*
 * Decides what three kinds of grid show, which cells may be edited and how an edit gets back to
 * the data; the views add popup items to one and a fitted width to another. Row 0 holds the
 * headings and data starts at row 1. The data comes through small hook methods such as FillCell,
 * Value and LineAmount, which have plain defaults here. In the two grids with units a value is
 * multiplied by the unit's w() for display and divided by it in StoreEdit, so both directions must
 * use the same unit.
 */
#include "ui/framework/grids/grid_kinds.h"

#include "core/context.h"
#include "core/settings.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "ui/framework/grids/table_clipboard.h"
#include "ui/framework/base/ui_text.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace lirvo {

namespace {

QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }
QColor WindowColour() { return QApplication::palette().color(QPalette::Base); }

constexpr int kValueColumnWidth = 80;

// Until the unit table is built there is no length family to ask, so the dash unit is used; a
// model built that early keeps it until SetEinheitLength is called. The cast gives both branches
// one type.
const TSimpleUnit& DefaultLengthUnit() {
  return UnitTableBuilt() ? static_cast<const TSimpleUnit&>(UnitTable().Family(TUnitFamily::Length)) : UnitDash();
}

TFieldFormat ValueFormat(bool scientific) {
  TFieldFormat format;
  format.Scientific = scientific;
  format.Decimals = scientific ? 0 : 4;
  return format;
}

/// Whether `name` is one of the menu items the table adds after its copy
/// item; an owner's items (an explanation) are not.
bool IsOwnMenuItem(const QString& name) {
  // RebuildPopupMenu removes just the items named here, so a name that BuildPopupMenu adds must be
  // listed too, or its item would outlive its command.
  return name == QLatin1String("MenuPaste") || name == QLatin1String("MenuInsert") ||
         name == QLatin1String("MenuDelete");
}

}  // namespace

// ---- TTypedGridModel ----

TColType TTypedGridModel::ColType(int col) const { return col == 0 ? TColType::ct_String : TColType::ct_Double; }

TQ6CellInfo TTypedGridModel::Cell(int col, int row) const {
  TQ6CellInfo cell;
  // Tested before the headings, so a hidden cell stays empty even in row 0 or column 0 and
  // FillCell is not asked for it.
  if (EditRight(col, row) == TCanEdit::ce_Hidden) return cell;
  if (row == 0) return TQ6CellInfo::String(ColName(col));
  if (col == 0) return TQ6CellInfo::String(RowName(row));
  cell.ct = ColType(col);
  // The type is set first so that FillCell knows which field to fill. It is read again afterwards,
  // so FillCell may also turn a single cell into a combo box.
  FillCell(col, row, cell);
  if (cell.ct == TColType::ct_ComboBox) {
    // The copied text and the workbook carry the item shown, not its number.
    const QStringList items = ComboItems(col, row);
    if (cell.ciLong >= 0 && cell.ciLong < items.size()) cell.ciName = items[cell.ciLong];
  }
  return cell;
}

void TTypedGridModel::FillCell(int /*col*/, int /*row*/, TQ6CellInfo& /*cell*/) const {}

std::optional<QColor> TTypedGridModel::Background(int /*col*/, int /*row*/, TCanEdit edit) const {
  return edit == TCanEdit::ce_ReadWrite ? WindowColour() : ButtonFace();
}

TFieldFormat TTypedGridModel::NumberFormat(int col, TColType ct) const {
  TFieldFormat format = TGridModel::NumberFormat(col, ct);
  if (FDecimalPlaces) format.Decimals = *FDecimalPlaces;
  return format;
}

// A pasted combo-box cell is matched by its text, and its number is looked up in the target cell's
// own list: with the items A, B and C, the text B becomes ciLong 1. Text that matches no item is
// dropped and the cell keeps its value.
void TTypedGridModel::PasteCell(int col, int row, const TQ6CellInfo& cell) {
  if (EditRight(col, row) != TCanEdit::ce_ReadWrite || IsSumRow(row)) return;
  TQ6CellInfo value = cell;
  if (value.ct == TColType::ct_ComboBox) {
    const int item = static_cast<int>(ComboItems(col, row).indexOf(value.ciName));
    if (item < 0) return;
    value.ciLong = item;
  }
  StoreEdit(col, row, value);
}

int TTypedGridModel::ColWidth(int col) const {
  switch (ColType(col)) {
    case TColType::ct_String:
    case TColType::ct_ComboBox: return 200;
    case TColType::ct_CheckBox: return 120;
    case TColType::ct_Index: return 20;
    case TColType::ct_Fix:
    case TColType::ct_Double:
    case TColType::ct_Wide:
    case TColType::ct_Long: return 80;
  }
  return 80;
}

// ---- TQ6Table ----

TQ6Table::TQ6Table(std::unique_ptr<TTypedGridModel> model, QWidget* parent)
    : TQ6BasicTable(std::move(model), parent) {
  Loaded();  // again, now that the table's own popup items can join
  SetHeaderLines(1);
}

void TQ6Table::SetCanPaste(bool canPaste) {
  FCanPaste = canPaste;
  RebuildPopupMenu();
}

void TQ6Table::RedrawCol(int col, int first, int last) { Model().RepaintCol(col, first, last); }
void TQ6Table::RedrawRow(int row) { Model().RepaintRow(row); }

// Takes out the table's own items and has BuildPopupMenu add those wanted now; the other items
// stay. actions() returns its list by value, so removing items does not disturb the loop, and
// deleteLater keeps each action alive until the event loop runs.
void TQ6Table::RebuildPopupMenu() {
  if (QMenu* menu = PopupMenu()) {
    for (QAction* action : menu->actions())
      if (IsOwnMenuItem(action->objectName())) {
        menu->removeAction(action);
        action->deleteLater();
      }
  }
  BuildPopupMenu();
}

// Runs again on each rebuild, so an item is added only when none of its name is present. The order
// paste, insert, delete must match the list in UpdatePopupMenu, which compares in sequence.
void TQ6Table::BuildPopupMenu() {
  TQ6BasicTable::BuildPopupMenu();
  if (FCanPaste && !FindMenuAction(QStringLiteral("MenuPaste")))
    AddPopupMenuItem(_("Tabelle einfügen"), _("Inhalt der Zwischenablage einfügen"), QStringLiteral("MenuPaste"),
                     [this] { PasteFromClipboard(); });
  if (OnDoInsert && !FindMenuAction(QStringLiteral("MenuInsert")))
    AddPopupMenuItem(_("Neues Element einfügen"), _("Neues Element an aktuelle Position einfügen"),
                     QStringLiteral("MenuInsert"), [this] {
                       const QPoint at = ActiveCell();
                       // Tested again because the callback may have been cleared since the item
                       // was added.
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
  // Commands are often set after the grid was built: the table's own items follow them.
  QStringList wanted;
  if (FCanPaste) wanted << QStringLiteral("MenuPaste");
  if (OnDoInsert) wanted << QStringLiteral("MenuInsert");
  if (OnDoDelete) wanted << QStringLiteral("MenuDelete");
  QStringList present;
  if (PopupMenu())
    for (const QAction* action : PopupMenu()->actions())
      if (IsOwnMenuItem(action->objectName())) present << action->objectName();
  // Names and order both count: with paste and delete wanted but only paste present, the menu is
  // rebuilt; equal lists leave the actions alone.
  if (present != wanted) RebuildPopupMenu();
  // Looked up only after a possible rebuild, which replaces the action object. Without a table on
  // the clipboard the item stays visible but disabled.
  if (QAction* paste = FindMenuAction(QStringLiteral("MenuPaste"))) paste->setEnabled(ClipboardHasTable());
}

// ---- TOneColGridModel ----

TOneColGridModel::TOneColGridModel(QObject* parent) : TGridModel(parent), FEinheit(&UnitDash()) {
  FHeader[0] = QStringLiteral("Links");
  FHeader[1] = QString::fromStdString(FEinheit->BracketName());
  SetColCount(2);
}

// Keeps only the address, so the unit must outlive its use here. The heading of column 1 is
// overwritten with the unit's name; a different text has to be set after this call.
void TOneColGridModel::SetEinheit(const TSimpleUnit& unit) {
  FEinheit = &unit;
  SetHeaderRight(QString::fromStdString(unit.BracketName()));
  Repaint();
}

void TOneColGridModel::SetHeaderLeft(const QString& text) {
  FHeader[0] = text;
  emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void TOneColGridModel::SetHeaderRight(const QString& text) {
  FHeader[1] = text;
  emit headerDataChanged(Qt::Horizontal, 1, 1);
}

void TOneColGridModel::SetScientific(bool scientific) {
  FScientific = scientific;
  Repaint();
}

// Returns the value in the display unit: with a w() of 0.001, a Value of 2500 gives 2.5. The sum
// adds values already converted, so it is not multiplied again; 2.5 and 4 give 6.5. Units are
// compared by address, so an equal unit stored elsewhere is left out.
double TOneColGridModel::RowValue(int row) const {
  if (IsSumRow(row)) {
    double sum = 0;
    // Amounts of another unit do not add to the grid's.
    for (int r = 1; r < row; ++r)
      if (&RowEinheit(r) == FEinheit) sum += RowValue(r);
    return sum;
  }
  return Value(row) * RowEinheit(row).w();
}

QString TOneColGridModel::ColName(int col) const { return col >= 0 && col < 2 ? FHeader[col] : QString(); }

QString TOneColGridModel::RowName(int row) const {
  if (IsSumRow(row)) return _("Summe");
  return Name(row);
}

TQ6CellInfo TOneColGridModel::Cell(int col, int row) const {
  if (row == 0) return TQ6CellInfo::String(ColName(col));
  if (col == 0) return TQ6CellInfo::String(RowName(row));
  return TQ6CellInfo::Number(RowValue(row));
}

TCanEdit TOneColGridModel::EditRight(int col, int row) const {
  if (col != 1 || row <= 0) return TCanEdit::ce_ReadOnly;
  // The sum row goes through the same hook but starts as read-only, so it can be hidden; StoreEdit
  // refuses it whatever the hook answers.
  if (IsSumRow(row)) return ValueEditRight(row, TCanEdit::ce_ReadOnly);
  return ValueEditRight(row, TCanEdit::ce_ReadWrite);
}

std::optional<QColor> TOneColGridModel::Background(int /*col*/, int row, TCanEdit edit) const {
  // Foreground paints the text of a hidden cell in this same colour. Changing one without the
  // other would make hidden values readable.
  if (edit != TCanEdit::ce_ReadWrite) return ButtonFace();
  return ValueColour(row);
}

std::optional<QColor> TOneColGridModel::Foreground(int /*col*/, int /*row*/, TCanEdit edit) const {
  if (edit == TCanEdit::ce_Hidden) return ButtonFace();  // the value is not to be seen
  return std::nullopt;
}

TFieldFormat TOneColGridModel::NumberFormat(int /*col*/, TColType /*ct*/) const { return ValueFormat(FScientific); }

bool TOneColGridModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  if (col != 1 || row <= 0 || IsSumRow(row) || !cell.IsNumber()) return false;
  // Reverses the conversion in RowValue with the same row's unit: at a w() of 0.001, a typed 3 is
  // stored as 3000.
  return SetValue(row, cell.ciFloat / RowEinheit(row).w());
}

int TOneColGridModel::ColWidth(int col) const { return col == 1 ? kValueColumnWidth : NameWidth(); }

QString TOneColGridModel::Name(int row) const { return QStringLiteral("Name %1").arg(row); }
const TSimpleUnit& TOneColGridModel::RowEinheit(int /*row*/) const { return *FEinheit; }
double TOneColGridModel::Value(int row) const { return row; }
bool TOneColGridModel::SetValue(int /*row*/, double /*value*/) { return false; }
TCanEdit TOneColGridModel::ValueEditRight(int /*row*/, TCanEdit edit) const { return edit; }
QColor TOneColGridModel::ValueColour(int /*row*/) const { return WindowColour(); }
int TOneColGridModel::NameWidth() const { return 280; }

// ---- TQ6OneColTable ----

TQ6OneColTable::TQ6OneColTable(std::unique_ptr<TOneColGridModel> model, QWidget* parent)
    : TQ6BasicTable(std::move(model), parent) {
  Loaded();
  FitWidth();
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

void TQ6OneColTable::FitWidth() {
  // The columns may be wider than the model asks where their headings need it.
  const int width = horizontalHeader()->sectionSize(0) + horizontalHeader()->sectionSize(1) +
                    style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // setFixedWidth can trigger resizeEvent, which calls FitWidth again; this test ends the cycle
  // once the width fits. Columns of 280 and 80 with a scroll bar of 16 give 376.
  if (this->width() != width) setFixedWidth(width);
}

// ---- TAuxGridModel ----

TAuxGridModel::TAuxGridModel(bool scientific, QObject* parent)
    : TGridModel(parent),
      FEinheitMenge(&UnitDash()),
      FEinheitLength(&DefaultLengthUnit()),
      FScientific(scientific) {
  SetColCount(kColumns);
}

void TAuxGridModel::SetEinheitMenge(const TSimpleUnit& unit) {
  FEinheitMenge = &unit;
  Repaint();
}

void TAuxGridModel::SetEinheitLength(const TSimpleUnit& unit) {
  FEinheitLength = &unit;
  Repaint();
}

void TAuxGridModel::SetLabelSource(const QString& text) {
  FLabelSource = text;
  Repaint();
}

void TAuxGridModel::SetLabelProduct(const QString& text) {
  FLabelProduct = text;
  Repaint();
}

void TAuxGridModel::SetLabels(const QString& source, const QString& product) {
  FLabelSource = source;
  FLabelProduct = product;
  Repaint();
}

void TAuxGridModel::SetScientific(bool scientific) {
  FScientific = scientific;
  Repaint();
}

// A row without a line counts as 0, so the sum in Cell can add the rows above it without testing
// them.
double TAuxGridModel::ShownAmount(int row) const {
  return HasLine(row) ? LineAmount(row) * FEinheitMenge->w() : 0;
}

double TAuxGridModel::ShownDistance(int row) const {
  return HasLine(row) ? LineLength(row) * FEinheitLength->w() : 0;
}

QString TAuxGridModel::ColName(int col) const {
  switch (col) {
    case kSupplier: return FLabelSource;
    case kProduct: return FLabelProduct;
    case kAmount: return _("Menge %s").replace(QLatin1String("%s"), QString::fromStdString(FEinheitMenge->BracketName()));
    case kTransport: return _("Transportmittel");
    // For the distance, the break is replaced before the unit's name goes in, so a "- " inside
    // that name stays as it is.
    case kDistance:
      // The text breaks its word where the heading wraps ("- "): the break
      // becomes a line of its own instead of a hyphen in the middle of a line.
      return _("Transportent- fernung %s")
          .replace(QLatin1String("- "), QLatin1String("-\n"))
          .replace(QLatin1String("%s"), QString::fromStdString(FEinheitLength->BracketName()));
    default: return {};
  }
}

QString TAuxGridModel::RowName(int row) const { return IsSumRow(row) ? _("Summe") : QString::number(row); }

TQ6CellInfo TAuxGridModel::Cell(int col, int row) const {
  if (row == 0) return TQ6CellInfo::String(ColName(col));
  // Only amounts are totalled; distances stay empty on this row. ShownAmount has converted each
  // one already: 2 and 3 at a w() of 1000 add up to 5000.
  if (IsSumRow(row)) {
    if (col == kSupplier) return TQ6CellInfo::String(_("Summe"));
    if (col != kAmount) return {};
    double sum = 0;
    for (int r = 1; r < row; ++r) sum += ShownAmount(r);
    return TQ6CellInfo::Number(sum);
  }
  // A row without a line shows 0 in the number columns and nothing in the others, and the text
  // hooks are not called for it.
  if (!HasLine(row)) return col == kAmount || col == kDistance ? TQ6CellInfo::Number(0) : TQ6CellInfo{};
  switch (col) {
    case kSupplier: return TextCell(SupplierText(row));
    case kProduct: return TextCell(ProductText(row));
    case kAmount: return TQ6CellInfo::Number(ShownAmount(row));
    case kTransport: return TextCell(TransportText(row));
    case kDistance: return TQ6CellInfo::Number(ShownDistance(row));
    default: return {};
  }
}

TCanEdit TAuxGridModel::EditRight(int col, int row) const {
  if (row <= 0 || IsSumRow(row) || (col != kAmount && col != kDistance) || !HasLine(row)) return TCanEdit::ce_ReadOnly;
  return TCanEdit::ce_ReadWrite;
}

std::optional<QColor> TAuxGridModel::Background(int col, int row, TCanEdit edit) const {
  if (edit != TCanEdit::ce_ReadWrite) return TGridModel::Background(col, row, edit);
  return EditableColour(col, row);
}

TFieldFormat TAuxGridModel::NumberFormat(int col, TColType /*ct*/) const {
  return ValueFormat(col != kDistance && FScientific);
}

// Checks the row again itself, so a caller that did not ask EditRight still cannot write to the
// heading, the sum row or a row without a line. At a w() of 0.001, a typed 12 is handed on as
// 12000.
bool TAuxGridModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  if (row <= 0 || IsSumRow(row) || !cell.IsNumber() || !HasLine(row)) return false;
  if (col == kAmount) return StoreLineAmount(row, cell.ciFloat / FEinheitMenge->w());
  if (col == kDistance) return StoreLineLength(row, cell.ciFloat / FEinheitLength->w());
  return false;
}

int TAuxGridModel::ColWidth(int col) const {
  // Indexed by column number, so the list needs one entry for each of the kColumns columns, in
  // their order; any other column gets 80.
  static constexpr int kWidths[] = {280, 140, 80, 280, 80};
  return col >= 0 && col < kColumns ? kWidths[col] : 80;
}

bool TAuxGridModel::HasLine(int /*row*/) const { return true; }

TQ6CellInfo TAuxGridModel::TextCell(const QString& text) const { return TQ6CellInfo::String(text); }

QString TAuxGridModel::SupplierText(int row) const { return QStringLiteral("Source %1").arg(row); }
QString TAuxGridModel::ProductText(int row) const { return QStringLiteral("Product %1").arg(row); }
QString TAuxGridModel::TransportText(int row) const { return QStringLiteral("Transport %1").arg(row); }
// By default the line hooks return the row number and the store hooks refuse the edit, so a model
// that overrides only the reading side discards typed values.
double TAuxGridModel::LineAmount(int row) const { return row; }
double TAuxGridModel::LineLength(int row) const { return row; }
bool TAuxGridModel::StoreLineAmount(int /*row*/, double /*value*/) { return false; }
bool TAuxGridModel::StoreLineLength(int /*row*/, double /*value*/) { return false; }
QColor TAuxGridModel::EditableColour(int /*col*/, int /*row*/) const { return WindowColour(); }

}  // namespace lirvo
