/// The private clipboard block of tables ("SarnTable"): the type and value of
/// the cells of a copied table, serialised so that a paste never depends on
/// anything of the program that copied it. A pasted block is outside input:
/// every count, length and type is checked before a cell is used.
#ifndef UI_FRAMEWORK_GRIDS_TABLE_CLIPBOARD_H
#define UI_FRAMEWORK_GRIDS_TABLE_CLIPBOARD_H

#include "ui/framework/grids/table_cells.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace lirvo {

/// The MIME type of the block.
inline const QString kSarnTableMimeType = QStringLiteral("application/x-sarnwerk-sarntable");

/// Columns 0..30 and rows 0..100 of a copied table have slots in the block;
/// the text beside it carries the whole table.
inline constexpr int kTableBlockColumns = 31;
inline constexpr int kTableBlockRows = 101;
/// The longest cell text a block may carry (in UTF-8 bytes).
inline constexpr std::uint32_t kTableBlockMaxText = 1u << 20;
/// The highest last column and last row index a block may name.
inline constexpr std::int32_t kTableBlockMaxIndex = 1 << 20;

/// The cells of a copied table: its last column and row index and the slots
/// of columns 0..min(LastCol, 30) and rows 0..min(LastRow, 100), column-major.
struct TTableBlock {
  std::int32_t LastCol = 0;
  std::int32_t LastRow = 0;
  std::vector<TQ6CellInfo> Slots;

  /// How many slot columns and rows a block of these indexes has.
  int SlotColumns() const;
  int SlotRows() const;
  /// The copied cell of column `col` and row `row`; nullptr where the block
  /// has no slot. Borrowed from the block.
  const TQ6CellInfo* Slot(int col, int row) const;
};

/// The block as bytes: a signature and version, the two indexes, the slot
/// count, then per slot its type and value (numbers little-endian, texts as
/// a byte length and UTF-8).
QByteArray SerialiseTableBlock(const TTableBlock& block);
/// The block in `bytes`. Raises EQ6Error naming what is wrong (signature,
/// version, an index or count out of range, a cell type beyond ct_Wide, a
/// text length beyond the data or the limit, a number that is not finite, a
/// check box that is neither 0 nor 1, bytes left over) before any cell is
/// handed out.
TTableBlock ParseTableBlock(const QByteArray& bytes);

/// True when the clipboard holds a table block.
bool ClipboardHasTable();

/// Puts `cells` (its text and its table block) on the clipboard and keeps in
/// mind that this program put it there.
void PutTableOnClipboard(std::unique_ptr<QMimeData> cells);
/// At the end of the program: empties the clipboard when it still holds the
/// table block this program put there, so that no block outlives the program
/// that can read it. A block of another program stays.
void ClearTableClipboard();

}  // namespace lirvo

#endif
