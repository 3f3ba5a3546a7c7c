/*
 * Shows and edits a table whose contents come cell by cell from the grid's own methods as
 * TQ6CellInfo values. The view asks the model, which asks the grid for the edit right and the
 * cell; an edit travels from the delegate's editor through setData to StoreEdit and ends in a
 * repaint. Grid row 0 is the heading row, so model row r is grid row r + 1, while columns have the
 * same number in both. Loaded prepares hint, menu and column widths. The grid also copies and
 * pastes through the clipboard and writes itself into a workbook sheet.
 */
#include "ui/framework/table_grid.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "ui/framework/generic_dialogs.h"
#include "ui/framework/report_services.h"
#include "ui/framework/table_clipboard.h"
#include "ui/framework/ui_text.h"
#include "exchange/workbook/workbook.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace lirvo {

namespace {

constexpr int kDefaultRowHeight = 19;
// Applied twice: the line editors accept no longer text, and setData cuts off longer text that
// reaches the model another way.
constexpr int kMaxTextLength = 255;

/// A cell text on one line of the copied text: carriage returns become
/// blanks, line feeds go, and a tab would split the cell, so it becomes a blank.
QString OneLine(QString text) {
  // Replacing the carriage return and then removing the line feed turns a Windows line end into
  // one blank: "a\r\nb" becomes "a b".
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.remove(QLatin1Char('\n'));
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return text;
}

QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

}  // namespace

// ---- TQ6TableModel ----

TQ6TableModel::TQ6TableModel(TQ6BasicTable& table) : FTable(table) {}

// RowLimit counts the heading row, which the model leaves out: a limit of 10 gives 9 model rows, a
// limit of 1 gives none. A valid parent has no children, as the table is flat.
int TQ6TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FTable.RowLimit() - 1, 0);
}

int TQ6TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FTable.ColCount(), 0);
}

// Besides invalid indexes this refuses those of another model and those left over from a time when
// the table was larger.
bool TQ6TableModel::IsCell(const QModelIndex& index) const {
  return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

// Answers in two stages. Edit right, sum row and colours come first and are given for hidden cells
// too; the cell itself is fetched only afterwards, for the roles that need its contents.
QVariant TQ6TableModel::data(const QModelIndex& index, int role) const {
  if (!IsCell(index)) return {};
  const int col = index.column();
  const int row = index.row() + 1;
  const TCanEdit edit = FTable.CellEditRight(col, row);
  switch (role) {
    case CanEditRole: return static_cast<int>(edit);
    case SumRowRole: return FTable.IsSumRow(row);
    case Qt::BackgroundRole: {
      const auto colour = FTable.CellBackground(col, row, edit);
      return colour ? QVariant(*colour) : QVariant();
    }
    case Qt::ForegroundRole: {
      const auto colour = FTable.CellForeground(col, row, edit);
      return colour ? QVariant(*colour) : QVariant();
    }
    default: break;
  }
  // A hidden cell gives up no content in any role, not even its type.
  if (edit == TCanEdit::ce_Hidden) return {};
  const TQ6CellInfo cell = FTable.CellInfo(col, row);
  switch (role) {
    case Qt::DisplayRole:
      // A check box cell has no text; its state is given under CheckStateRole.
      return cell.ct == TColType::ct_CheckBox ? QVariant() : QVariant(FTable.DisplayText(col, cell));
    case Qt::EditRole:
      // For a combo box the edit value is the item's position, which setEditorData passes straight
      // to the box. The item's name is not used there.
      return cell.ct == TColType::ct_ComboBox ? QVariant(cell.ciLong) : cell.AsVariant();
    case Qt::CheckStateRole:
      if (cell.ct != TColType::ct_CheckBox) return {};
      return cell.ciChecked ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (cell.IsNumber() || cell.ct == TColType::ct_Long) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case RawValueRole: return cell.AsVariant();
    case CellTypeRole: return static_cast<int>(cell.ct);
    case ComboItemsRole:
      return cell.ct == TColType::ct_ComboBox ? QVariant(FTable.ComboItems(col, row)) : QVariant();
    default: return {};
  }
}

// Column sections equal grid columns, but row sections are shifted: section 0 asks for the name of
// grid row 1.
QVariant TQ6TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0) return {};
  if (orientation == Qt::Horizontal) return section < columnCount() ? QVariant(FTable.GetColName(section)) : QVariant();
  return section < rowCount() ? QVariant(FTable.GetRowName(section + 1)) : QVariant();
}

Qt::ItemFlags TQ6TableModel::flags(const QModelIndex& index) const {
  if (!IsCell(index)) return Qt::NoItemFlags;
  const int col = index.column();
  const int row = index.row() + 1;
  const TCanEdit edit = FTable.CellEditRight(col, row);
  // Enabled without being selectable: the hidden cell cannot be chosen or edited.
  if (edit == TCanEdit::ce_Hidden) return Qt::ItemIsEnabled;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (edit != TCanEdit::ce_ReadWrite) return result;
  const TQ6CellInfo cell = FTable.CellInfo(col, row);
  // Toggled directly in the cell through CheckStateRole, so it is not marked editable and gets no
  // editor.
  if (cell.ct == TColType::ct_CheckBox) return result | Qt::ItemIsUserCheckable;
  if (cell.ct == TColType::ct_Index) return result;  // an index cell shows nothing to edit
  return result | Qt::ItemIsEditable;
}

// Starts from the cell's present contents and replaces only the field that belongs to its type,
// then offers the result to StoreEdit. A value that does not fit returns false before anything is
// stored.
bool TQ6TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!IsCell(index)) return false;
  const int col = index.column();
  const int row = index.row() + 1;
  if (FTable.CellEditRight(col, row) != TCanEdit::ce_ReadWrite) return false;
  TQ6CellInfo cell = FTable.CellInfo(col, row);
  if (role == Qt::CheckStateRole) {
    if (cell.ct != TColType::ct_CheckBox) return false;
    // Only the full tick counts; a partially checked state is stored as unticked.
    cell.ciChecked = value.toInt() == Qt::Checked;
  } else if (role == Qt::EditRole) {
    bool ok = true;
    switch (cell.ct) {
      case TColType::ct_Fix:
      case TColType::ct_Double:
        // Text from the line editor is read by ParseFieldText in the user's notation. Other
        // variants are converted directly, and there infinity and NaN are refused.
        if (value.typeId() == QMetaType::QString) {
          const auto number = ParseFieldText(value.toString());
          ok = number.has_value();
          if (ok) cell.ciFloat = *number;
        } else {
          cell.ciFloat = value.toDouble(&ok);
          ok = ok && std::isfinite(cell.ciFloat);
        }
        break;
      // Blanks at the ends are dropped, so " 42 " gives 42. Empty text, "3.5" and numbers beyond
      // the range of int fail and leave the cell as it was.
      case TColType::ct_Long: cell.ciLong = value.toString().trimmed().toInt(&ok); break;
      case TColType::ct_ComboBox: {
        const QStringList items = FTable.ComboItems(col, row);
        const int item = value.toInt(&ok);
        // With three items 0 to 2 are accepted; -1, which a combo box reports when nothing is
        // selected, is refused.
        ok = ok && item >= 0 && item < items.size();
        if (ok) {
          // Position and name are set together so that they cannot disagree: the position drives
          // the editor, the name is what the export writes.
          cell.ciLong = item;
          cell.ciName = items[item];
        }
        break;
      }
      case TColType::ct_CheckBox: cell.ciChecked = value.toBool(); break;
      case TColType::ct_String: cell.ciName = value.toString().left(kMaxTextLength); break;
      case TColType::ct_Wide: cell.ciWide = value.toString().left(kMaxTextLength); break;
      case TColType::ct_Index: ok = false; break;
    }
    if (!ok) return false;
  } else {
    return false;
  }
  // The grid has the last word. The base StoreEdit refuses everything, so a table accepts edits
  // only with a StoreEdit of its own.
  if (!FTable.StoreEdit(col, row, cell)) return false;
  // A sum row or a neighbouring cell may follow from the edited one.
  Repaint();
  return true;
}

// Needed when the number of rows or columns changes. It also makes the view drop its selection and
// current cell, so Repaint is the gentler choice when only contents changed.
void TQ6TableModel::Reset() {
  beginResetModel();
  endResetModel();
}

// Announces changed contents and headings while selection and current cell stay. The checks keep
// an empty table from sending ranges that end at -1.
void TQ6TableModel::Repaint() {
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// Takes grid rows, both ends included; a negative `last` means down to the end. With a RowLimit of
// 10, a call with first 0 and last -1 becomes grid rows 1 to 9, sent as model rows 0 to 8.
void TQ6TableModel::RepaintCol(int col, int first, int last) {
  if (last < 0) last = FTable.RowLimit() - 1;
  first = std::max(first, 1);
  last = std::min(last, FTable.RowLimit() - 1);
  if (col < 0 || col >= columnCount() || first > last) return;
  emit dataChanged(index(first - 1, col), index(last - 1, col));
}

// Takes a grid row. Row 0 and rows past the end are ignored, so callers need not check first.
void TQ6TableModel::RepaintRow(int row) {
  if (row < 1 || row > rowCount() || columnCount() == 0) return;
  emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1));
}

// ---- TQ6CellDelegate ----

TQ6CellDelegate::TQ6CellDelegate(TQ6BasicTable& table) : QStyledItemDelegate(&table), FTable(table) {}

// Chooses the editor by the cell type that the model reports for the index.
QWidget* TQ6CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  const auto ct = static_cast<TColType>(index.data(TQ6TableModel::CellTypeRole).toInt());
  switch (ct) {
    case TColType::ct_ComboBox: {
      auto* box = new QComboBox(parent);  // the view owns its editors
      box->addItems(index.data(TQ6TableModel::ComboItemsRole).toStringList());
      return box;
    }
    case TColType::ct_Long: {
      auto* edit = new QLineEdit(parent);
      // Without explicit limits the validator admits the range of int, the same that setData can
      // convert. The line edit is its parent and deletes it.
      edit->setValidator(new QIntValidator(edit));
      return edit;
    }
    case TColType::ct_Fix:
    case TColType::ct_Double:
    case TColType::ct_String:
    case TColType::ct_Wide: {
      auto* edit = new QLineEdit(parent);
      edit->setMaxLength(kMaxTextLength);
      return edit;
    }
    // No editor: a check box is toggled in the cell, and an index cell is not edited.
    case TColType::ct_CheckBox:
    case TColType::ct_Index: return nullptr;
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void TQ6CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    box->setCurrentIndex(index.data(Qt::EditRole).toInt());
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) return QStyledItemDelegate::setEditorData(editor, index);
  const auto ct = static_cast<TColType>(index.data(TQ6TableModel::CellTypeRole).toInt());
  // Numbers start in the notation of NumberFormat, the same one DisplayText uses, so the editor
  // opens with the text seen in the cell.
  if (ct == TColType::ct_Fix || ct == TColType::ct_Double)
    edit->setText(FieldText(index.data(Qt::EditRole).toDouble(), FTable.NumberFormat(index.column(), ct)));
  else
    edit->setText(index.data(Qt::EditRole).toString());
}

void TQ6CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // Passes on the position, not the text, which is what setData expects for a combo box.
    model->setData(index, box->currentIndex(), Qt::EditRole);
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) return QStyledItemDelegate::setModelData(editor, model, index);
  // Number texts are parsed by the model in the user's notation; a text that
  // is no number is refused there and the cell keeps its value.
  model->setData(index, edit->text(), Qt::EditRole);
}

// ---- TQ6BasicTable ----

TQ6BasicTable::TQ6BasicTable(QWidget* parent)
    : QTableView(parent),
      FModel(std::make_unique<TQ6TableModel>(*this)),
      FDelegate(std::make_unique<TQ6CellDelegate>(*this)) {
  setFrameShape(QFrame::NoFrame);
  setModel(FModel.get());
  setItemDelegate(FDelegate.get());
  // Row names are still supplied by GetRowName, and the export uses them although the view does
  // not show them.
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Headings wrap their text, as the heading row of the tables always did.
  horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A single click only selects; editing starts with a double click, the edit key or by typing.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  QPalette outside = palette();
  outside.setColor(QPalette::Window, ButtonFace());
  setPalette(outside);
}

// Both members are destroyed before the QTableView base, which would otherwise still point at
// them. The delegate also has the grid as its QObject parent; deleting it through its unique_ptr
// first takes it off the parent's list, so it is not deleted twice.
TQ6BasicTable::~TQ6BasicTable() {
  // The view lets go of model and delegate before they are destroyed.
  setItemDelegate(nullptr);
  setModel(nullptr);
}

// May run again without doubling the copy item, because BuildPopupMenu looks for it first.
void TQ6BasicTable::Loaded() {
  InitCells();
  UpdateHint();
  BuildPopupMenu();
  ApplyColumnWidths();
}

void TQ6BasicTable::SetColCount(int count) {
  count = std::max(count, 1);
  // Leaving early on an equal count spares the view a reset and keeps the user's current cell.
  if (count == FColCount) return;
  FColCount = count;
  FModel->Reset();
  // Must follow the reset, as the header has to know the new columns before their widths can be
  // set.
  ApplyColumnWidths();
}

// The limit counts the heading row and is at least 1, which means a table without data rows.
void TQ6BasicTable::SetRowLimit(int limit) {
  limit = std::max(limit, 1);
  if (limit == FRowLimit) return;
  FRowLimit = limit;
  FModel->Reset();
}

// Data rows without heading and sum row: a limit of 10 gives 9, or 8 when the sum row is shown.
int TQ6BasicTable::ActiveLines() const { return FRowLimit - 1 - (FShowSum ? 1 : 0); }

// The reverse of ActiveLines: 8 lines need a limit of 9, or 10 with a sum row. The sum setting
// should therefore be made before this call.
void TQ6BasicTable::SetActiveLines(int lines) {
  const int count = std::max(lines, 0);
  SetRowLimit(count + 1 + (FShowSum ? 1 : 0));
}

// The row limit stays as it is, so showing the sum takes a line away: with a limit of 10
// ActiveLines falls from 9 to 8. To keep 9 lines, SetActiveLines(9) must follow, which raises the
// limit to 11.
void TQ6BasicTable::SetShowSum(bool show) {
  if (show == FShowSum) return;
  FShowSum = show;
  FModel->RepaintRow(FRowLimit - 1);
}

void TQ6BasicTable::SetCanInsert(bool canInsert) {
  FCanNew = canInsert;
  UpdateHint();
}

void TQ6BasicTable::UpdateHint() {
  setToolTip(FCanNew ? _("Drücken sie die rechte Maustaste, um Elemente einzufügen oder zu löschen")
                     : _("Drücken sie die rechte Maustaste, um die Tabelle zu exportieren"));
}

// The object name is the key, so it must be unique within the menu. Gives nullptr for an unknown
// name and also before the first item has created the menu.
QAction* TQ6BasicTable::FindMenuAction(const QString& objectName) const {
  if (!FPopupMenu) return nullptr;
  for (QAction* action : FPopupMenu->actions())
    if (action->objectName() == objectName) return action;
  return nullptr;
}

QAction* TQ6BasicTable::AddPopupMenuItem(const QString& caption, const QString& hint, const QString& objectName,
                                         std::function<void()> onClick) {
  if (!FPopupMenu) FPopupMenu = new QMenu(this);  // owned by the grid
  QAction* action = FPopupMenu->addAction(caption);
  action->setObjectName(objectName);
  action->setStatusTip(hint);
  action->setToolTip(hint);
  // The grid is the connection's context, so the callback cannot run once the grid has been
  // destroyed.
  connect(action, &QAction::triggered, this, [onClick = std::move(onClick)] { onClick(); });
  return action;
}

void TQ6BasicTable::ShowPopupMenu(const QPoint& globalPos) {
  if (!FPopupMenu) return;
  // Runs before each showing so that the items fit the state of the table at that moment.
  UpdatePopupMenu();
  FPopupMenu->popup(globalPos);
}

void TQ6BasicTable::contextMenuEvent(QContextMenuEvent* event) {
  ShowPopupMenu(event->globalPos());
  event->accept();
}

void TQ6BasicTable::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click runs the menu's default item where the cell is not edited.
  const QModelIndex index = indexAt(event->position().toPoint());
  // An editable cell keeps the usual double click, which opens its editor.
  if (index.isValid() && (index.flags() & Qt::ItemIsEditable)) return QTableView::mouseDoubleClickEvent(event);
  if (FPopupMenu) {
    // The default item's enabled state is read just below, so the menu has to be brought up to
    // date first.
    UpdatePopupMenu();
    QAction* action = FPopupMenu->defaultAction();
    if (action && action->isEnabled()) {
      // The clicked cell becomes current before the action runs, so that an action asking
      // ActiveCell works on it.
      setCurrentIndex(index);
      action->trigger();
      return;
    }
  }
  QTableView::mouseDoubleClickEvent(event);
}

QString TQ6BasicTable::GetColName(int col) const { return QStringLiteral("Col %1").arg(col); }
QString TQ6BasicTable::GetRowName(int row) const { return QStringLiteral("Row %1").arg(row); }

// Stores nothing. Paste hands its cells to this method, so a table takes pasted values only with a
// version of its own.
void TQ6BasicTable::SetCellInfo(int /*col*/, int /*row*/, const TQ6CellInfo& /*cell*/) {}

// Each call starts from a fresh cell, so GetCellInfo needs to fill only what applies and nothing
// is carried over from the cell before.
TQ6CellInfo TQ6BasicTable::CellInfo(int col, int row) const {
  TQ6CellInfo cell;
  GetCellInfo(col, row, cell);
  return cell;
}

// Heading row, first column and sum row are read-only. Negative positions are too, so the {-1, -1}
// of ActiveCell can be passed in.
TCanEdit TQ6BasicTable::CellEditRight(int col, int row) const {
  if (row <= 0 || col <= 0 || IsSumRow(row)) return TCanEdit::ce_ReadOnly;
  return TCanEdit::ce_ReadWrite;
}

// Cells that cannot be written get the button colour; nullopt leaves the background to the view.
std::optional<QColor> TQ6BasicTable::CellBackground(int /*col*/, int /*row*/, TCanEdit edit) const {
  if (edit == TCanEdit::ce_ReadWrite) return std::nullopt;
  return ButtonFace();
}

std::optional<QColor> TQ6BasicTable::CellForeground(int /*col*/, int /*row*/, TCanEdit /*edit*/) const {
  return std::nullopt;
}

QStringList TQ6BasicTable::ComboItems(int /*col*/, int /*row*/) const { return {}; }

TFieldFormat TQ6BasicTable::NumberFormat(int /*col*/, TColType ct) const {
  TFieldFormat format;
  // Every type but ct_Fix is shown in scientific notation; the number of decimals comes from the
  // settings for both.
  format.Scientific = ct != TColType::ct_Fix;
  format.Decimals = Q6().Settings().NachKomma();
  return format;
}

bool TQ6BasicTable::StoreEdit(int /*col*/, int /*row*/, const TQ6CellInfo& /*cell*/) { return false; }

QString TQ6BasicTable::DisplayText(int col, const TQ6CellInfo& cell) const {
  if (cell.IsNumber()) return FieldText(cell.ciFloat, NumberFormat(col, cell.ct));
  return cell.GetCellString();
}

// Gives column and grid row, the numbering of CellInfo, so model row 0 is reported as 1. {-1, -1}
// means that no cell is current.
QPoint TQ6BasicTable::ActiveCell() const {
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return {-1, -1};
  return {index.column(), index.row() + 1};
}

void TQ6BasicTable::Redraw() { FModel->Repaint(); }

void TQ6BasicTable::InitCells() {
  FDummyString.clear();
  FDummyValue = 0;
}

void TQ6BasicTable::BuildPopupMenu() {
  if (FindMenuAction(QStringLiteral("MenuCopyTable"))) return;
  AddPopupMenuItem(_("Tabelle kopieren"), _("Tabelle in die Zwischenablage kopieren"),
                   QStringLiteral("MenuCopyTable"), [this] { CopyToClipboard(); });
}

void TQ6BasicTable::UpdatePopupMenu() {}

int TQ6BasicTable::ColWidth(int /*col*/) const { return 80; }

void TQ6BasicTable::ApplyColumnWidths() {
  for (int col = 0; col < FColCount; ++col) horizontalHeader()->resizeSection(col, ColWidth(col));
}

// Puts the table on the clipboard in two forms: tab-separated text for other programs, and a block
// of typed cells that PasteFromClipboard can read back.
void TQ6BasicTable::CopyToClipboard() {
  TTableBlock block;
  block.LastCol = FColCount - 1;
  block.LastRow = FRowLimit - 1;
  // The cast comes before the multiplication, so the product is computed in std::size_t and not in
  // int.
  block.Slots.resize(static_cast<std::size_t>(block.SlotColumns()) * block.SlotRows());
  QString text;
  for (int row = 0; row < FRowLimit; ++row) {
    for (int col = 0; col < FColCount; ++col) {
      // Row 0 and column 0 are read this way too, so GetCellInfo must be able to answer for
      // heading cells.
      const TQ6CellInfo cell = CellInfo(col, row);
      if (col > 0) text += QLatin1Char('\t');
      text += OneLine(cell.GetCellString());
      // The slots are stored column by column: with 10 slot rows, column 2, row 3 lies at 2 * 10 +
      // 3 = 23. The check keeps cells outside the block's slots from being written past the
      // vector.
      if (col < block.SlotColumns() && row < block.SlotRows())
        block.Slots[static_cast<std::size_t>(col) * block.SlotRows() + row] = cell;
    }
    text += QStringLiteral("\r\n");
  }
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  data->setData(kSarnTableMimeType, SerialiseTableBlock(block));
  QGuiApplication::clipboard()->setMimeData(data.release());  // the clipboard takes it
}

void TQ6BasicTable::PasteFromClipboard() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // Only the typed block is accepted; plain text from another program is ignored without a
  // message.
  if (!data || !data->hasFormat(kSarnTableMimeType)) return;
  TTableBlock block;
  // The block is parsed completely before the grid is touched, so damaged data ends in a message
  // and an unchanged table.
  try {
    block = ParseTableBlock(data->data(kSarnTableMimeType));
  } catch (const EQ6Error& error) {
    Q6().UI().ShowMessage(
        (_("Die Tabelle in der Zwischenablage ist beschädigt und wird nicht eingefügt:") + QLatin1Char('\n') +
         QString::fromUtf8(error.what()))
            .toStdString(),
        TMsgKind::Error);
    return;
  }
  // The two %d are filled in turn, rows first. The second search runs on the already changed text,
  // where the first mark is gone. A translation must keep both marks in this order.
  const QString question = _("Einfügen von\r\nZeilen  = %d\r\nSpalten = %d");
  const QString asked = QString(question).replace(question.indexOf(QLatin1String("%d")), 2,
                                                  QString::number(block.LastRow));
  const QString text = QString(asked).replace(asked.indexOf(QLatin1String("%d")), 2, QString::number(block.LastCol));
  if (Q6().UI().Ask(text.toStdString(), TMsgButtons::YesNo) != TMsgResult::Yes) return;
  // Only what lies inside this grid and inside the block's slots is pasted.
  const int lastRow = std::min(block.SlotRows(), FRowLimit) - 1;
  // Turns the smaller of the two counts into a last index: 6 slot columns on a grid of 4 columns
  // give 3, and the block's other columns are left out.
  const int lastCol = std::min(block.SlotColumns(), FColCount) - 1;
  for (int row = 0; row <= lastRow; ++row)
    for (int col = 0; col <= lastCol; ++col) {
      const TQ6CellInfo* copied = block.Slot(col, row);
      if (!copied) continue;
      const TQ6CellInfo target = CellInfo(col, row);
      // A cell is taken over only when its type equals the target's, so a text does not end up in
      // a number column. Cells that do not match are passed over without a message.
      if (copied->ct == target.ct) SetCellInfo(col, row, *copied);
    }
  Redraw();
}

// Asks for the file, then for the sheet, and writes only when both were answered; cancelling
// either one leaves the file untouched.
void TQ6BasicTable::ExportToExcel() {
  const TSaveDialogSettings settings = ExcelSaveDialogSettings();
  QFileDialog dialog(this, settings.Title, settings.Folder, settings.Filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(settings.DefaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The table goes into the chosen workbook: its sheets are offered (one of
  // them is overwritten) and the user may name a new one.
  const std::filesystem::path file = dialog.selectedFiles().first().toStdString();
  const std::vector<std::string> sheets = ExportSheetChoices(file);
  // The standard name is the preselection, and the same variable takes the user's answer.
  std::string sheet = kExportSheetName;
  if (!SelectName(_("Wähle Arbeitsblatt"), &sheets, sheet)) return;
  try {
    ExportToExcelFile(file, sheet);
  } catch (const EQ6Error& error) {
    Q6().UI().ShowMessage(error.what(), TMsgKind::Error);
  }
}

namespace {

/// The workbook already in `file`, or none when there is no readable workbook
/// there (a file that is none is replaced, as the save dialog asked).
std::optional<TWorkbook> ExistingWorkbook(const std::filesystem::path& file) {
  // With the error_code form a missing or unreachable path counts as no file and does not throw.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  try {
    return TWorkbook::Open(file);
  } catch (const EQ6Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> TQ6BasicTable::ExportSheetChoices(const std::filesystem::path& file) {
  std::vector<std::string> sheets;
  if (const auto book = ExistingWorkbook(file)) sheets = book->SheetNames();
  // The standard sheet name is added unless the workbook already has it, so the list has at least
  // one entry, even for a new file.
  if (std::find(sheets.begin(), sheets.end(), kExportSheetName) == sheets.end()) sheets.push_back(kExportSheetName);
  return sheets;
}

// Builds the complete workbook in memory and saves it at the end, so an error while the cells are
// collected leaves the file on disk as it was.
void TQ6BasicTable::ExportToExcelFile(const std::filesystem::path& file, const std::string& sheetName) {
  // The table's sheet joins the workbook already there; its other sheets stay.
  TWorkbook book = ExistingWorkbook(file).value_or(TWorkbook{});
  // An existing sheet is cleared before it is filled. Otherwise a table of 5 rows written over an
  // older one of 20 would leave rows 6 to 20 standing.
  TWorksheet* target = book.FindSheet(sheetName);
  if (target)
    target->ClearRange(1, 1, 1048576, 16384);
  else
    target = &book.AddSheet(sheetName);
  TWorksheet& sheet = *target;
  // Grid column c goes to sheet column c + 1, grid row r to sheet row r + 1.
  for (int col = 0; col < FColCount; ++col) sheet.SetText(1, col + 1, GetColName(col).toStdString());
  // Sheet column 1 holds the row names and sheet row 1 the column names; the cell loop below
  // therefore starts at 1 in both directions.
  for (int row = 1; row < FRowLimit; ++row) sheet.SetText(row + 1, 1, GetRowName(row).toStdString());
  for (int row = 1; row < FRowLimit; ++row)
    for (int col = 1; col < FColCount; ++col) {
      const TQ6CellInfo cell = CellInfo(col, row);
      // Values are written with their type and not as displayed, so numbers keep their full
      // precision. A combo box gives the item's name, as its position would mean nothing in the
      // sheet.
      switch (cell.ct) {
        case TColType::ct_Fix:
        case TColType::ct_Double: sheet.SetNumber(row + 1, col + 1, cell.ciFloat); break;
        case TColType::ct_Long:
        case TColType::ct_Index: sheet.SetNumber(row + 1, col + 1, cell.ciLong); break;
        case TColType::ct_CheckBox: sheet.SetBoolean(row + 1, col + 1, cell.ciChecked); break;
        case TColType::ct_Wide: sheet.SetText(row + 1, col + 1, cell.ciWide.toStdString()); break;
        case TColType::ct_String:
        case TColType::ct_ComboBox: sheet.SetText(row + 1, col + 1, cell.ciName.toStdString()); break;
      }
    }
  try {
    book.Save(file);
  } catch (const EQ6Error& error) {
    // The file's path is put before the reason, because ExportToExcel shows this text to the user
    // as it is.
    throw EQ6Error(file.string() + ": " + error.what());
  }
}

void TQ6BasicTable::ImportFromExcel() {
  Q6().UI().ShowMessage("This function is not (jet) implemented: ImportTableFromExcel");
}

}  // namespace lirvo
