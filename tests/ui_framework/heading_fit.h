/// Whether a table's headings fit their columns: a heading fits when the text
/// laid out as the header lays it out (wrapped at word ends where the header's
/// alignment asks for it, in bold as the current column shows it) lies inside
/// the section's width and the heading row's height, less the style's margins.
#ifndef TESTS_UI_FRAMEWORK_HEADING_FIT_H
#define TESTS_UI_FRAMEWORK_HEADING_FIT_H

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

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

}  // namespace lirvo::test

#endif
