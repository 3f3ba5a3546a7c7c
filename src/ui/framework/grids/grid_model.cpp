/*
 * Turns the cell rules of a grid into the roles, flags and edits that Qt's views ask for, and
 * edits cells with widgets chosen by cell type. Reads go from a view through data to EditRight,
 * the colour hooks and Cell, so values are fetched anew on each request and only the shape is
 * kept. A typed value travels from the delegate's editor through setData, which checks it against
 * the cell's type, to StoreEdit; a stored edit repaints the grid and is then announced by
 * CellEdited. Change notices lead to Refresh, which compares the kept shape with WantedShape and
 * either resets the model or just repaints.
 */
#include "ui/framework/grids/grid_model.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "ui/framework/base/ui_text.h"

#include <QApplication>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace lirvo {

namespace {

// Shared by the line editors and EditedCell: setData can be called without an editor, so the model
// cuts texts to this length itself.
constexpr int kMaxTextLength = 255;

// Read from the palette on each call, so the colour follows a changed application palette.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

/// The cell after a typed `value` for it; nothing when the value doesn't fit
/// the cell's type.
std::optional<TQ6CellInfo> EditedCell(TQ6CellInfo cell, const QVariant& value, const QStringList& items) {
  bool ok = true;
  switch (cell.ct) {
    case TColType::ct_Fix:
    case TColType::ct_Double:
      // Text comes from the line editor and is parsed in the user's notation; other variants are
      // converted directly and must be finite.
      if (value.typeId() == QMetaType::QString) {
        const auto number = ParseFieldText(value.toString());
        ok = number.has_value();
        if (ok) cell.ciFloat = *number;
      } else {
        cell.ciFloat = value.toDouble(&ok);
        ok = ok && std::isfinite(cell.ciFloat);
      }
      break;
    // Goes through text so that nothing is rounded: a double 2.5 becomes "2.5", which toInt
    // refuses, while " 12 " is trimmed and taken as 12.
    case TColType::ct_Long: cell.ciLong = value.toString().trimmed().toInt(&ok); break;
    case TColType::ct_ComboBox: {
      const int item = value.toInt(&ok);
      // With three items the indexes 0 to 2 pass; the -1 of a combo box without a selection is
      // refused.
      ok = ok && item >= 0 && item < items.size();
      if (ok) {
        cell.ciLong = item;
        // Index and text are set together so that the stored cell doesn't carry the text of its
        // former item.
        cell.ciName = items[item];
      }
      break;
    }
    case TColType::ct_CheckBox: cell.ciChecked = value.toBool(); break;
    case TColType::ct_String: cell.ciName = value.toString().left(kMaxTextLength); break;
    case TColType::ct_Wide: cell.ciWide = value.toString().left(kMaxTextLength); break;
    case TColType::ct_Index: ok = false; break;
  }
  if (!ok) return std::nullopt;
  return cell;
}

}  // namespace

// ---- TGridModel ----

TGridModel::TGridModel(QObject* parent) : QAbstractTableModel(parent) { ListenToNotices(); }

// The constructor only makes the connections; the virtual Shows and ShowsResults run later, when a
// notice arrives. Each connection has this model as its context and ends with it.
void TGridModel::ListenToNotices() {
  TModelNotices& notices = ModelNotices();
  connect(&notices, &TModelNotices::ObjectChanged, this, [this](const TLirvoRootObject* object) {
    if (object && Shows(*object)) Refresh();
  });
  connect(&notices, &TModelNotices::ObjectAdded, this,
          [this](const TLirvoList*, const TLirvoRootObject* object) {
            if (object && Shows(*object)) Refresh();
          });
  // The object still belongs to its list when this is told: the grid follows
  // once the removal is done.
  connect(&notices, &TModelNotices::ObjectRemoved, this,
          [this](const TLirvoList*, const TLirvoRootObject* object) {
            // Shows is asked at once, while the object can still be read; the delayed call
            // captures only the model and is dropped if the model is destroyed first.
            if (object && Shows(*object)) QTimer::singleShot(0, this, [this] { Refresh(); });
          });
  connect(&notices, &TModelNotices::CalcStateChanged, this, [this](TCalcState) {
    if (ShowsResults()) Refresh();
  });
  // Resets even when the shape stays equal, since every cell may now stand for another object.
  connect(&notices, &TModelNotices::ProjectReplaced, this, [this] { Reset(); });
}

int TGridModel::rowCount(const QModelIndex& parent) const {
  // The heading row is no model row: a shape of 6 rows gives 5 here. Children of a cell have no
  // rows, as a table model requires.
  return parent.isValid() ? 0 : std::max(FShape.Rows - 1, 0);
}

int TGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FShape.Cols, 0);
}

// Keeps the hooks from being asked about cells of another model or outside the present shape.
bool TGridModel::IsCell(const QModelIndex& index) const {
  return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < columnCount();
}

QVariant TGridModel::data(const QModelIndex& index, int role) const {
  if (!IsCell(index)) return {};
  const int col = index.column();
  // From here on rows are grid rows: model row 0 is grid row 1.
  const int row = index.row() + 1;
  const TCanEdit edit = EditRight(col, row);
  // Edit right, sum flag and colours are answered before the hidden test, so a hidden cell still
  // gets its colours although its content is withheld.
  switch (role) {
    case CanEditRole: return static_cast<int>(edit);
    case SumRowRole: return IsSumRow(row);
    case Qt::BackgroundRole: {
      const auto colour = Background(col, row, edit);
      return colour ? QVariant(*colour) : QVariant();
    }
    case Qt::ForegroundRole: {
      const auto colour = Foreground(col, row, edit);
      return colour ? QVariant(*colour) : QVariant();
    }
    default: break;
  }
  if (edit == TCanEdit::ce_Hidden) return {};
  const TQ6CellInfo cell = Cell(col, row);
  switch (role) {
    case Qt::DisplayRole:
      // A check-box cell has no text; its state goes out under CheckStateRole.
      return cell.ct == TColType::ct_CheckBox ? QVariant() : QVariant(DisplayText(col, cell));
    // A combo box is edited by item index, which setEditorData passes to setCurrentIndex;
    // RawValueRole gives the cell's AsVariant value instead.
    case Qt::EditRole: return cell.ct == TColType::ct_ComboBox ? QVariant(cell.ciLong) : cell.AsVariant();
    case Qt::CheckStateRole:
      if (cell.ct != TColType::ct_CheckBox) return {};
      return cell.ciChecked ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (cell.IsNumber() || cell.ct == TColType::ct_Long) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case RawValueRole: return cell.AsVariant();
    case CellTypeRole: return static_cast<int>(cell.ct);
    case ComboItemsRole: return cell.ct == TColType::ct_ComboBox ? QVariant(ComboItems(col, row)) : QVariant();
    default: return {};
  }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section < 0) return {};
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return section < columnCount() ? QVariant(ColName(section)) : QVariant();
  // Vertical sections count model rows, so section 0 asks for the name of grid row 1.
  return section < rowCount() ? QVariant(RowName(section + 1)) : QVariant();
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const {
  if (!IsCell(index)) return Qt::NoItemFlags;
  const int col = index.column();
  const int row = index.row() + 1;
  const TCanEdit edit = EditRight(col, row);
  // Enabled but not selectable, and never editable.
  if (edit == TCanEdit::ce_Hidden) return Qt::ItemIsEnabled;
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (edit != TCanEdit::ce_ReadWrite) return result;
  const TQ6CellInfo cell = Cell(col, row);
  if (cell.ct == TColType::ct_CheckBox) return result | Qt::ItemIsUserCheckable;
  if (cell.ct == TColType::ct_Index) return result;  // an index cell shows nothing to edit
  return result | Qt::ItemIsEditable;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!IsCell(index)) return false;
  const int col = index.column();
  const int row = index.row() + 1;
  if (EditRight(col, row) != TCanEdit::ce_ReadWrite) return false;
  // Starts from the present cell, so StoreEdit receives its type and the fields that the edit
  // leaves alone.
  TQ6CellInfo cell = Cell(col, row);
  if (role == Qt::CheckStateRole) {
    if (cell.ct != TColType::ct_CheckBox) return false;
    // Only Qt::Checked sets the box; a partially checked state counts as unchecked.
    cell.ciChecked = value.toInt() == Qt::Checked;
  } else if (role == Qt::EditRole) {
    const QStringList items = cell.ct == TColType::ct_ComboBox ? ComboItems(col, row) : QStringList();
    const std::optional<TQ6CellInfo> edited = EditedCell(cell, value, items);
    if (!edited) return false;
    cell = *edited;
  } else {
    return false;
  }
  try {
    if (!StoreEdit(col, row, cell)) return false;
  } catch (const EInvalidValue& e) {
    // A number the model could not go on with: the cell keeps its value.
    Q6().UI().ShowMessage(e.what(), TMsgKind::Error);
    return false;
  }
  // A sum row or a neighbouring cell may follow from the edited one.
  Repaint();
  // Sent after StoreEdit has taken the value, so a receiver that reads the model finds the new
  // state.
  emit CellEdited(col, row);
  return true;
}

// At least the name column remains. An unchanged count causes no reset, which would cost the views
// their selection and current cell.
void TGridModel::SetColCount(int count) {
  TGridShape shape = FShape;
  shape.Cols = std::max(count, 1);
  if (shape != FShape) Reshape(shape);
}

void TGridModel::SetRowLimit(int limit) {
  TGridShape shape = FShape;
  shape.Rows = std::max(limit, 1);
  if (shape != FShape) Reshape(shape);
}

// Counts the sum row only if it is on already: 5 lines give a row limit of 7 with it and 6
// without. Calling SetShowSum(true) afterwards leaves 4 data rows, so switch the sum on first.
void TGridModel::SetActiveLines(int lines) { SetRowLimit(std::max(lines, 0) + 1 + (FShape.Sum ? 1 : 0)); }

void TGridModel::SetShowSum(bool show) {
  if (show == FShape.Sum) return;
  FShape.Sum = show;
  // The row count is unchanged, so repainting the last row is enough and no reset is needed.
  RepaintRow(FShape.Rows - 1);
}

QString TGridModel::ColName(int col) const { return QStringLiteral("Col %1").arg(col); }
QString TGridModel::RowName(int row) const { return QStringLiteral("Row %1").arg(row); }

TCanEdit TGridModel::EditRight(int col, int row) const {
  // Grid row 0 and column 0 hold names; derived models that override this decide on those cells
  // themselves.
  if (row <= 0 || col <= 0 || IsSumRow(row)) return TCanEdit::ce_ReadOnly;
  return TCanEdit::ce_ReadWrite;
}

std::optional<QColor> TGridModel::Background(int /*col*/, int /*row*/, TCanEdit edit) const {
  if (edit == TCanEdit::ce_ReadWrite) return std::nullopt;
  return ButtonFace();
}

std::optional<QColor> TGridModel::Foreground(int /*col*/, int /*row*/, TCanEdit /*edit*/) const {
  return std::nullopt;
}

QStringList TGridModel::ComboItems(int /*col*/, int /*row*/) const { return {}; }

TFieldFormat TGridModel::NumberFormat(int /*col*/, TColType ct) const {
  TFieldFormat format;
  // The decimals are filled in for both notations; ct_Fix alone switches the scientific one off.
  format.Scientific = ct != TColType::ct_Fix;
  format.Decimals = Q6().Settings().NachKomma();
  return format;
}

bool TGridModel::StoreEdit(int /*col*/, int /*row*/, const TQ6CellInfo& /*cell*/) { return false; }

void TGridModel::PasteCell(int col, int row, const TQ6CellInfo& cell) {
  // The sum row is tested again because an overridden EditRight may call it read-write. The cell
  // goes straight to StoreEdit without setData's checks, repaint, CellEdited signal or catch of
  // EInvalidValue, so these are left to the caller.
  if (EditRight(col, row) != TCanEdit::ce_ReadWrite || IsSumRow(row)) return;
  StoreEdit(col, row, cell);
}

int TGridModel::ColWidth(int /*col*/) const { return 80; }

QString TGridModel::DisplayText(int col, const TQ6CellInfo& cell) const {
  // A value without a number to show (a factor that cannot convert) is not available.
  if (cell.IsNumber() && !std::isfinite(cell.ciFloat)) return _("n/a");
  if (cell.IsNumber()) return FieldText(cell.ciFloat, NumberFormat(col, cell.ct));
  return cell.GetCellString();
}

bool TGridModel::Shows(const TLirvoRootObject& /*object*/) const { return false; }

// The shape must change between the begin and end calls: views drop their indexes at the first and
// read the new counts after the second.
void TGridModel::Reshape(const TGridShape& shape) {
  beginResetModel();
  FShape = shape;
  endResetModel();
}

void TGridModel::Reset() { Reshape(WantedShape()); }

void TGridModel::Repaint() {
  // An empty grid has no valid corner indexes to report, hence the tests. The headings are
  // announced separately because views don't read them through dataChanged.
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void TGridModel::RepaintCol(int col, int first, int last) {
  // With a row limit of 6, first 0 and last -1 become grid rows 1 to 5, which are model rows 0 to
  // 4. The heading isn't repainted.
  if (last < 0) last = FShape.Rows - 1;
  first = std::max(first, 1);
  last = std::min(last, FShape.Rows - 1);
  if (col < 0 || col >= columnCount() || first > last) return;
  emit dataChanged(index(first - 1, col), index(last - 1, col));
}

void TGridModel::RepaintRow(int row) {
  if (row < 1 || row > rowCount() || columnCount() == 0) return;
  emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1));
}

void TGridModel::Refresh() {
  // A reset is kept for a changed shape, because a plain repaint leaves selection, current cell
  // and scroll position alone.
  const TGridShape wanted = WantedShape();
  if (wanted != FShape)
    Reshape(wanted);
  else
    Repaint();
}

// ---- TGridCellDelegate ----

QWidget* TGridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  const auto ct = static_cast<TColType>(index.data(TGridModel::CellTypeRole).toInt());
  switch (ct) {
    case TColType::ct_ComboBox: {
      auto* box = new QComboBox(parent);  // the view owns its editors
      box->addItems(index.data(TGridModel::ComboItemsRole).toStringList());
      return box;
    }
    case TColType::ct_Long: {
      auto* edit = new QLineEdit(parent);
      // The line edit owns its validator, so both go together.
      edit->setValidator(new QIntValidator(edit));
      return edit;
    }
    case TColType::ct_Fix:
    case TColType::ct_Double:
    case TColType::ct_String:
    case TColType::ct_Wide: {
      auto* edit = new QLineEdit(parent);
      // Number cells get no validator here; their text is judged when setData parses it.
      edit->setMaxLength(kMaxTextLength);
      return edit;
    }
    case TColType::ct_CheckBox:
    // A null editor tells the view not to open one.
    case TColType::ct_Index: return nullptr;
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void TGridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    box->setCurrentIndex(index.data(Qt::EditRole).toInt());
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) return QStyledItemDelegate::setEditorData(editor, index);
  const auto ct = static_cast<TColType>(index.data(TGridModel::CellTypeRole).toInt());
  // Null when the index belongs to another kind of model, such as a proxy; the value then appears
  // as plain text.
  const auto* grid = qobject_cast<const TGridModel*>(index.model());
  // Numbers are written in the cell's own format, so the editor opens with the notation that the
  // grid shows.
  if (grid && (ct == TColType::ct_Fix || ct == TColType::ct_Double))
    edit->setText(FieldText(index.data(Qt::EditRole).toDouble(), grid->NumberFormat(index.column(), ct)));
  else
    edit->setText(index.data(Qt::EditRole).toString());
}

void TGridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    model->setData(index, box->currentIndex(), Qt::EditRole);
    return;
  }
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) return QStyledItemDelegate::setModelData(editor, model, index);
  // Number texts are parsed by the model in the user's notation; a text that
  // is no number is refused there and the cell keeps its value, which the
  // user is told rather than left to wonder where the typed text went.
  const auto ct = static_cast<TColType>(index.data(TGridModel::CellTypeRole).toInt());
  const bool number = ct == TColType::ct_Fix || ct == TColType::ct_Double;
  // The warning is only for number cells whose text doesn't parse. A valid number that StoreEdit
  // turns down gets no message here; setData reports EInvalidValue itself.
  if (model->setData(index, edit->text(), Qt::EditRole) || !number || ParseFieldText(edit->text())) return;
  Q6().UI().ShowMessage(
      (_("Keine gültige Zahl.") + QLatin1Char('\n') +
       _("Die Eingabe wurde nicht übernommen; es gilt weiter %1.").arg(index.data(Qt::DisplayRole).toString()))
          .toStdString(),
      TMsgKind::Warning);
}

}  // namespace lirvo
