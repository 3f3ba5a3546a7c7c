#include "ui/framework/grids/table_grid.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/reports/report_services.h"
#include "ui/framework/grids/table_clipboard.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/base/shell_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace lirvo {

namespace {

constexpr int kDefaultRowHeight = 19;
constexpr int kHeaderLineHeight = 16;

/// The header's font as the heading of the current column shows it.
QFont BoldHeadingFont(const QHeaderView& header) {
  QFont font = header.font();
  font.setBold(true);
  return font;
}

/// The space the style leaves around a heading's text on each side.
int HeadingMargin(const QHeaderView& header) {
  return header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
}

constexpr int kHeadingFlags = int(Qt::AlignCenter) | int(Qt::TextWordWrap);

/// The height of `lines` lines of text laid out as a heading in `font`.
int LaidLinesHeight(const QFont& font, int lines) {
  QString text = QStringLiteral("Ág");
  for (int i = 1; i < lines; ++i) text += QStringLiteral("\nÁg");
  return QFontMetrics(font).boundingRect(QRect(0, 0, 1 << 20, 1 << 20), kHeadingFlags, text).height();
}

/// The height `lines` lines of headings take, in the plain and the bold font.
int HeadingTextHeight(const QHeaderView& header, int lines) {
  return std::max(LaidLinesHeight(header.font(), lines), LaidLinesHeight(BoldHeadingFont(header), lines));
}

/// The height of the heading row of `lines` lines, its margins included.
int HeadingRowHeight(const QHeaderView& header, int lines) {
  return std::max(lines * kHeaderLineHeight + 3, HeadingTextHeight(header, lines) + 2 * HeadingMargin(header));
}

/// A cell text on one line of the copied text: carriage returns become
/// blanks, line feeds go, and a tab would split the cell, so it becomes a blank.
QString OneLine(QString text) {
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.remove(QLatin1Char('\n'));
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return text;
}

QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

}  // namespace

// ---- TQ6BasicTable ----

TQ6BasicTable::TQ6BasicTable(std::unique_ptr<TGridModel> model, QWidget* parent) : TQ6BasicTable(parent) {
  AdoptModel(std::move(model));
  Loaded();
}

TQ6BasicTable::TQ6BasicTable(QWidget* parent)
    : QTableView(parent), FDelegate(std::make_unique<TGridCellDelegate>(this)) {
  setFrameShape(QFrame::NoFrame);
  setItemDelegate(FDelegate.get());
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Headings wrap their text, as the heading row of the tables always did.
  horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  QPalette outside = palette();
  outside.setColor(QPalette::Window, ButtonFace());
  setPalette(outside);
}

TQ6BasicTable::~TQ6BasicTable() {
  // The view lets go of model and delegate before they are destroyed.
  setItemDelegate(nullptr);
  setModel(nullptr);
}

void TQ6BasicTable::SetGridModel(std::unique_ptr<TGridModel> model) {
  AdoptModel(std::move(model));
  ApplyColumnWidths();
}

void TQ6BasicTable::AdoptModel(std::unique_ptr<TGridModel> model) {
  if (!model) throw EQ6InternalError("TQ6BasicTable.SetGridModel");
  // The view lets go of the old model before it is destroyed.
  setModel(model.get());
  FModel = std::move(model);
  connect(FModel.get(), &QAbstractItemModel::modelReset, this, [this] { ApplyColumnWidths(); });
  // A heading that changed (another language, an option renamed) keeps its room.
  connect(FModel.get(), &QAbstractItemModel::headerDataChanged, this,
          [this](Qt::Orientation orientation, int first, int last) {
            if (orientation == Qt::Horizontal) WidenColumns(first, last, &TQ6BasicTable::HeadingWidth);
          });
  // A figure cut short is misread: a changed value keeps its room too.
  connect(FModel.get(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            WidenColumns(topLeft.column(), bottomRight.column(), &TQ6BasicTable::FiguresWidth);
          });
}

void TQ6BasicTable::Loaded() {
  UpdateHint();
  BuildPopupMenu();
  ApplyColumnWidths();
}

void TQ6BasicTable::SetHeaderLines(int lines) {
  FHeaderLines = std::clamp(lines, 1, 4);
  ApplyColumnWidths();
}

int TQ6BasicTable::HeadingWidth(int col) const {
  const QHeaderView& header = *horizontalHeader();
  const QString text = FModel->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
  if (text.trimmed().isEmpty()) return 0;
  const QFontMetrics metrics(BoldHeadingFont(header));
  const int room = HeadingTextHeight(header, FHeaderLines);
  const auto fits = [&](int width) {
    const QRect laid = metrics.boundingRect(QRect(0, 0, width, room * 4), kHeadingFlags, text);
    return laid.width() <= width && laid.height() <= room;
  };
  // The least width between a narrow column and one line of the whole text
  // (or its longest line where it breaks on its own): wrapping only shortens
  // the lines, so the fit holds from some width on.
  int high = metrics.boundingRect(QRect(0, 0, 1 << 20, room * 4), kHeadingFlags, text).width() + 1;
  int low = 1;
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (fits(mid))
      high = mid;
    else
      low = mid + 1;
  }
  return high + 2 * HeadingMargin(header);
}

int TQ6BasicTable::FiguresWidth(int col) const {
  // The cell lays its text out in fractions of a pixel: a width rounded down
  // would cut the last character.
  const QFontMetricsF metrics(font());
  qreal widest = 0;
  for (int row = 0; row < FModel->rowCount(); ++row) {
    const QModelIndex index = FModel->index(row, col);
    switch (static_cast<TColType>(index.data(TGridModel::CellTypeRole).toInt())) {
      case TColType::ct_Fix:
      case TColType::ct_Double:
      case TColType::ct_Long:
        widest = std::max(widest, metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()));
        break;
      default: break;
    }
  }
  if (widest == 0) return 0;
  // The item view's style keeps this much room on each side of a cell's text.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  return static_cast<int>(std::ceil(widest)) + 2 * margin + 1;
}

void TQ6BasicTable::SetCanInsert(bool canInsert) {
  FCanNew = canInsert;
  UpdateHint();
}

void TQ6BasicTable::UpdateHint() {
  setToolTip(FCanNew ? _("Drücken sie die rechte Maustaste, um Elemente einzufügen oder zu löschen")
                     : _("Drücken sie die rechte Maustaste, um die Tabelle zu exportieren"));
}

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
  connect(action, &QAction::triggered, this, [onClick = std::move(onClick)] { onClick(); });
  return action;
}

QAction* TQ6BasicTable::AddExplainMenuItem(std::function<void(int col, int row)> explain) {
  return AddPopupMenuItem(_("Erkläre Wert"), _("Beschreibe den Rechengang für das angezeigte Ergebnis"),
                          QStringLiteral("MenuExplain"), [this, explain = std::move(explain)] {
                            const QPoint at = ActiveCell();
                            explain(at.x(), at.y());
                          });
}

void TQ6BasicTable::ShowPopupMenu(const QPoint& globalPos) {
  if (!FPopupMenu) return;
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
  if (index.isValid() && (index.flags() & Qt::ItemIsEditable)) return QTableView::mouseDoubleClickEvent(event);
  if (FPopupMenu) {
    UpdatePopupMenu();
    QAction* action = FPopupMenu->defaultAction();
    if (action && action->isEnabled()) {
      setCurrentIndex(index);
      action->trigger();
      return;
    }
  }
  QTableView::mouseDoubleClickEvent(event);
}

QPoint TQ6BasicTable::ActiveCell() const {
  const QModelIndex index = currentIndex();
  if (!index.isValid()) return {-1, -1};
  return {index.column(), index.row() + 1};
}

void TQ6BasicTable::Redraw() { FModel->Repaint(); }

void TQ6BasicTable::BuildPopupMenu() {
  if (FindMenuAction(QStringLiteral("MenuCopyTable"))) return;
  AddPopupMenuItem(_("Tabelle kopieren"), _("Tabelle in die Zwischenablage kopieren"),
                   QStringLiteral("MenuCopyTable"), [this] { CopyToClipboard(); });
}

void TQ6BasicTable::UpdatePopupMenu() {}

void TQ6BasicTable::ApplyColumnWidths() {
  QHeaderView& header = *horizontalHeader();
  header.setFixedHeight(HeadingRowHeight(header, FHeaderLines));
  for (int col = 0; col < FModel->ColCount(); ++col)
    header.resizeSection(col, std::max({FModel->ColWidth(col), HeadingWidth(col), FiguresWidth(col)}));
}

void TQ6BasicTable::WidenColumns(int first, int last, int (TQ6BasicTable::*needs)(int) const) {
  QHeaderView& header = *horizontalHeader();
  for (int col = std::max(first, 0); col <= last && col < header.count(); ++col)
    if (const int needed = (this->*needs)(col); header.sectionSize(col) < needed) header.resizeSection(col, needed);
}

void TQ6BasicTable::CopyToClipboard() {
  TTableBlock block;
  const int colCount = ColCount();
  const int rowLimit = RowLimit();
  block.LastCol = colCount - 1;
  block.LastRow = rowLimit - 1;
  block.Slots.resize(static_cast<std::size_t>(block.SlotColumns()) * block.SlotRows());
  QString text;
  for (int row = 0; row < rowLimit; ++row) {
    for (int col = 0; col < colCount; ++col) {
      const TQ6CellInfo cell = CellInfo(col, row);
      if (col > 0) text += QLatin1Char('\t');
      text += OneLine(cell.GetCellString());
      if (col < block.SlotColumns() && row < block.SlotRows())
        block.Slots[static_cast<std::size_t>(col) * block.SlotRows() + row] = cell;
    }
    text += QStringLiteral("\r\n");
  }
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  data->setData(kSarnTableMimeType, SerialiseTableBlock(block));
  PutTableOnClipboard(std::move(data));
}

void TQ6BasicTable::PasteFromClipboard() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(kSarnTableMimeType)) return;
  TTableBlock block;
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
  const QString question = _("Einfügen von\r\nZeilen  = %d\r\nSpalten = %d");
  const QString asked = QString(question).replace(question.indexOf(QLatin1String("%d")), 2,
                                                  QString::number(block.LastRow));
  const QString text = QString(asked).replace(asked.indexOf(QLatin1String("%d")), 2, QString::number(block.LastCol));
  if (Q6().UI().Ask(text.toStdString(), TMsgButtons::YesNo) != TMsgResult::Yes) return;
  // Only what lies inside this grid and inside the block's slots is pasted.
  const int lastRow = std::min(block.SlotRows(), RowLimit()) - 1;
  const int lastCol = std::min(block.SlotColumns(), ColCount()) - 1;
  for (int row = 0; row <= lastRow; ++row)
    for (int col = 0; col <= lastCol; ++col) {
      const TQ6CellInfo* copied = block.Slot(col, row);
      if (!copied) continue;
      const TQ6CellInfo target = CellInfo(col, row);
      if (copied->ct == target.ct) FModel->PasteCell(col, row, *copied);
    }
  Redraw();
}

void TQ6BasicTable::ExportToExcel() {
  const TTableWorkbookExport& exporter = TableWorkbookExport();
  if (!exporter.SheetChoices || !exporter.Write) return;
  const TSaveDialogSettings settings = ExcelSaveDialogSettings();
  // The file dialog of the user-interface seam, as the shell's other exports
  // ask: the table goes into the workbook chosen, which may exist already.
  const std::optional<std::filesystem::path> chosen = Q6().UI().AskFileToWrite(
      settings.Title.toStdString(), settings.Folder.toStdString(), settings.Filter.toStdString());
  if (!chosen || chosen->empty()) return;
  std::filesystem::path file = *chosen;
  if (!file.has_extension()) file += "." + settings.DefaultSuffix.toStdString();
  // Its sheets are offered (one of them is overwritten) and the user may name a new one.
  RememberWorkbookFolder(file);
  const std::vector<std::string> sheets = exporter.SheetChoices(file);
  std::string sheet = kExportSheetName;
  if (!SelectName(_("Wähle Arbeitsblatt"), &sheets, sheet)) return;
  try {
    exporter.Write(*this, file, sheet);
  } catch (const EQ6Error& error) {
    Q6().UI().ShowMessage(error.what(), TMsgKind::Error);
  }
}

namespace {

struct TInstalledWorkbookExport {
  TTableWorkbookExport Exporter;
};

TTableWorkbookExport& InstalledWorkbookExport() { return ShellState<TInstalledWorkbookExport>().Exporter; }

}  // namespace

void InstallTableWorkbookExport(TTableWorkbookExport exporter) { InstalledWorkbookExport() = std::move(exporter); }

const TTableWorkbookExport& TableWorkbookExport() { return InstalledWorkbookExport(); }

void TQ6BasicTable::ImportFromExcel() {
  Q6().UI().ShowMessage("This function is not (jet) implemented: ImportTableFromExcel");
}

}  // namespace lirvo
