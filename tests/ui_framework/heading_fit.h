/// Whether a table's headings fit their columns: a heading fits when the text
/// laid out as the header lays it out (wrapped at word ends where the header's
/// alignment asks for it, in bold as the current column shows it) lies inside
/// the section's width and the heading row's height, less the style's margins.
/// Whether its figures fit their cells: a figure fits when its text is no
/// wider than the room the style gives a cell's text.
#ifndef TESTS_UI_FRAMEWORK_HEADING_FIT_H
#define TESTS_UI_FRAMEWORK_HEADING_FIT_H

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <cmath>
#include <string>
#include <vector>

namespace lirvo::test {

/// The headings of `table` that do not fit their column, each with its
/// room and what it needs.
inline std::vector<std::string> ClippedHeadings(const QTableView& table) {
  std::vector<std::string> clipped;
  const QHeaderView& header = *table.horizontalHeader();
  QFont bold = header.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  const int height = header.height() - 2 * margin;
  const int flags = int(Qt::AlignCenter) | int(header.defaultAlignment() & Qt::Alignment::fromInt(Qt::TextWordWrap));
  for (int col = 0; col < header.count(); ++col) {
    if (header.isSectionHidden(col)) continue;
    const QString text = table.model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.trimmed().isEmpty()) continue;
    const int width = header.sectionSize(col) - 2 * margin;
    const QRect laid =
        metrics.boundingRect(QRect(0, 0, width, 1000), flags, text);
    if (laid.width() > width || laid.height() > height)
      clipped.push_back("\"" + text.toStdString() + "\" needs " + std::to_string(laid.width()) + "x" +
                        std::to_string(laid.height()) + " in " + std::to_string(width) + "x" +
                        std::to_string(height) + " (" + table.objectName().toStdString() + ")");
  }
  return clipped;
}

/// The right-aligned texts (the figures) of `table` that the style would cut
/// short in their cell, each with its room and what it needs.
inline std::vector<std::string> ClippedFigures(const QTableView& table) {
  std::vector<std::string> clipped;
  const QAbstractItemModel& model = *table.model();
  // In fractions of a pixel, as the cell lays the text out.
  const QFontMetricsF metrics(table.font());
  for (int row = 0; row < model.rowCount(); ++row) {
    for (int col = 0; col < model.columnCount(); ++col) {
      if (table.isColumnHidden(col) || table.isRowHidden(row)) continue;
      const QModelIndex index = model.index(row, col);
      const QString text = index.data(Qt::DisplayRole).toString();
      if (text.isEmpty() || !(index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight)) continue;
      QStyleOptionViewItem option;
      option.initFrom(&table);
      option.rect = table.visualRect(index);
      option.font = table.font();
      option.text = text;
      option.features = QStyleOptionViewItem::HasDisplay;
      option.widget = &table;
      const int room = table.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &table).width();
      // The style cuts the text where it is wider than its room less its margin on each side.
      const int margin = table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
      const int needed = static_cast<int>(std::ceil(metrics.horizontalAdvance(text)));
      if (needed > room - 2 * margin)
        clipped.push_back("\"" + text.toStdString() + "\" needs " + std::to_string(needed) + " in " +
                          std::to_string(room - 2 * margin) + " (" + table.objectName().toStdString() +
                          ", column " + std::to_string(col) + ")");
    }
  }
  return clipped;
}

}  // namespace lirvo::test

#endif
