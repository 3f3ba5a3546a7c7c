/*
 * Serialises a copied table into bytes, parses such bytes back with checks, and hands table data
 * to the clipboard or clears it. TBlockWriter and TBlockReader hold the basic encodings; WriteCell
 * and ReadCell build on them and must keep the same field order, so a change of layout touches
 * both and calls for a new kVersion. Parsing throws at the first mismatch and returns a block only
 * once the last byte is used up. Apart from that, PutTableOnClipboard records the object it hands
 * over, and ClearTableClipboard compares that record with what the clipboard holds.
 */
#include "ui/framework/grids/table_clipboard.h"

#include "core/errors.h"
#include "ui/framework/base/shell_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace lirvo {

namespace {

constexpr char kSignature[] = "SarnTable";
// Leaves out the literal's terminating zero: the array has 10 bytes, the block carries 9.
constexpr std::size_t kSignatureLength = sizeof kSignature - 1;
constexpr std::uint8_t kVersion = 1;

const std::string kSource = "clipboard table block";

class TBlockWriter {
 public:
  void Bytes(const void* data, std::size_t count) { FOut.append(static_cast<const char*>(data), qsizetype(count)); }
  void U8(std::uint8_t v) { Bytes(&v, 1); }
  // Shifting puts the lowest byte first whatever the machine's own byte order: 0x01020304 goes out
  // as 04 03 02 01.
  void U32(std::uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    Bytes(b, 4);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // The bit pattern goes out low half first, so a double comes back bit for bit: 1.0 gives four
  // zero bytes, then 00 00 F0 3F.
  void F64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(bits & 0xffffffffu));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Text(const QString& text) {
    // Converted first because the length prefix counts UTF-8 bytes, not characters: "ä" has length
    // 2.
    const QByteArray utf8 = text.toUtf8();
    U32(static_cast<std::uint32_t>(utf8.size()));
    FOut.append(utf8);
  }
  // Moves the buffer out, so it belongs after the last write.
  QByteArray Take() { return std::move(FOut); }

 private:
  QByteArray FOut;
};

/// Reads the block and refuses any read past its end.
class TBlockReader {
 public:
  explicit TBlockReader(const QByteArray& bytes) : FData(bytes) {}

  // Every read passes through this check. FPos never gets beyond the size, so Left() cannot wrap
  // around, and comparing count with Left() avoids a sum that could overflow. The pointer returned
  // leads into FData and is not a copy.
  const char* Take(std::size_t count, const char* what) {
    if (count > Left())
      throw EQ6Error(kSource + ": " + what + " needs " + std::to_string(count) + " bytes at offset " +
                     std::to_string(FPos) + ", only " + std::to_string(Left()) + " left");
    const char* p = FData.constData() + FPos;
    FPos += count;
    return p;
  }
  std::uint8_t U8(const char* what) { return static_cast<std::uint8_t>(*Take(1, what)); }
  std::uint32_t U32(const char* what) {
    // Unsigned bytes matter here: a signed char of 0x80 or more would be sign-extended and spoil
    // the higher bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(Take(4, what));
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
  }
  std::int32_t I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }
  double F64(const char* what) {
    // Two statements fix the order of the reads; within one expression the high half could be read
    // first.
    const std::uint64_t low = U32(what);
    const std::uint64_t high = U32(what);
    return std::bit_cast<double>(low | high << 32);
  }
  std::size_t Left() const { return static_cast<std::size_t>(FData.size()) - FPos; }
  std::size_t Pos() const { return FPos; }

 private:
  // A reference, so the byte array must outlive the reader.
  const QByteArray& FData;
  std::size_t FPos = 0;
};

std::string SlotName(std::size_t slot) { return "slot " + std::to_string(slot); }

QString ReadText(TBlockReader& in, std::size_t slot) {
  const std::uint32_t length = in.U32("a text length");
  // Checked before the bytes are taken: a length of 1048577 is refused even if the block holds
  // that many.
  if (length > kTableBlockMaxText)
    throw EQ6Error(kSource + ", " + SlotName(slot) + ": text length " + std::to_string(length) + " > " +
                   std::to_string(kTableBlockMaxText));
  const char* bytes = in.Take(length, "a text");
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(QByteArrayView(bytes, length));
  if (decoder.hasError()) throw EQ6Error(kSource + ", " + SlotName(slot) + ": text is not UTF-8");
  return text;
}

TQ6CellInfo ReadCell(TBlockReader& in, std::size_t slot) {
  const std::uint8_t type = in.U8("a cell type");
  // Tested on the raw byte before the cast, so each type that passes has a case in the switch
  // below.
  if (type > kLastColType)
    throw EQ6Error(kSource + ", " + SlotName(slot) + ": cell type " + std::to_string(type) + " > " +
                   std::to_string(kLastColType));
  TQ6CellInfo cell;
  cell.ct = static_cast<TColType>(type);
  switch (cell.ct) {
    case TColType::ct_Fix:
    case TColType::ct_Double:
      cell.ciFloat = in.F64("a number");
      // F64 accepts any bit pattern, including those of infinity and NaN, so they are turned away
      // here.
      if (!std::isfinite(cell.ciFloat)) throw EQ6Error(kSource + ", " + SlotName(slot) + ": number is not finite");
      break;
    case TColType::ct_Long:
    case TColType::ct_Index: cell.ciLong = in.I32("an integer"); break;
    case TColType::ct_CheckBox: {
      const std::uint8_t checked = in.U8("a check mark");
      if (checked > 1)
        throw EQ6Error(kSource + ", " + SlotName(slot) + ": check mark " + std::to_string(checked) + " is not 0 or 1");
      cell.ciChecked = checked == 1;
      break;
    }
    case TColType::ct_String: cell.ciName = ReadText(in, slot); break;
    case TColType::ct_ComboBox:
      // The index precedes the text, as WriteCell puts them.
      cell.ciLong = in.I32("an item index");
      cell.ciName = ReadText(in, slot);
      break;
    case TColType::ct_Wide: cell.ciWide = ReadText(in, slot); break;
  }
  return cell;
}

void WriteCell(TBlockWriter& out, const TQ6CellInfo& cell) {
  out.U8(static_cast<std::uint8_t>(cell.ct));
  switch (cell.ct) {
    case TColType::ct_Fix:
    case TColType::ct_Double: out.F64(cell.ciFloat); break;
    case TColType::ct_Long:
    case TColType::ct_Index: out.I32(cell.ciLong); break;
    case TColType::ct_CheckBox: out.U8(cell.ciChecked ? 1 : 0); break;
    case TColType::ct_String: out.Text(cell.ciName); break;
    case TColType::ct_ComboBox:
      out.I32(cell.ciLong);
      out.Text(cell.ciName);
      break;
    case TColType::ct_Wide: out.Text(cell.ciWide); break;
  }
}

// Rules out negative indexes, so a parsed block has at least one slot column and one slot row.
void CheckIndex(std::int32_t value, const char* what) {
  if (value < 0 || value > kTableBlockMaxIndex)
    throw EQ6Error(kSource + ": " + what + " " + std::to_string(value) + " outside 0.." +
                   std::to_string(kTableBlockMaxIndex));
}

}  // namespace

// Turns a last index into a count, capped at the block's columns: LastCol 4 gives 5, LastCol 50
// gives 31, and -1 gives 0.
int TTableBlock::SlotColumns() const { return std::min(LastCol, kTableBlockColumns - 1) + 1; }
int TTableBlock::SlotRows() const { return std::min(LastRow, kTableBlockRows - 1) + 1; }

const TQ6CellInfo* TTableBlock::Slot(int col, int row) const {
  if (col < 0 || row < 0 || col >= SlotColumns() || row >= SlotRows()) return nullptr;
  // Column by column: with 101 slot rows, column 2 and row 5 lie at 2 * 101 + 5 = 207.
  const std::size_t index = static_cast<std::size_t>(col) * SlotRows() + row;
  // Slots may be shorter than the indexes imply: a default block names one slot but holds none,
  // and gets nullptr here.
  return index < Slots.size() ? &Slots[index] : nullptr;
}

QByteArray SerialiseTableBlock(const TTableBlock& block) {
  TBlockWriter out;
  out.Bytes(kSignature, kSignatureLength);
  out.U8(kVersion);
  out.I32(block.LastCol);
  out.I32(block.LastRow);
  // The count comes from Slots itself, so the caller must have sized it to SlotColumns() *
  // SlotRows(); ParseTableBlock refuses any other count.
  out.U32(static_cast<std::uint32_t>(block.Slots.size()));
  for (const TQ6CellInfo& cell : block.Slots) WriteCell(out, cell);
  return out.Take();
}

TTableBlock ParseTableBlock(const QByteArray& bytes) {
  TBlockReader in(bytes);
  if (std::memcmp(in.Take(kSignatureLength, "the signature"), kSignature, kSignatureLength) != 0)
    throw EQ6Error(kSource + ": signature missing");
  const std::uint8_t version = in.U8("the version");
  if (version != kVersion) throw EQ6Error(kSource + ": version " + std::to_string(version) + " unknown");
  TTableBlock block;
  block.LastCol = in.I32("the last column");
  CheckIndex(block.LastCol, "last column");
  block.LastRow = in.I32("the last row");
  CheckIndex(block.LastRow, "last row");
  const std::uint32_t count = in.U32("the slot count");
  // After both index checks the product lies between 1 and 31 * 101 = 3131, which also bounds the
  // reserve below.
  const auto expected = static_cast<std::uint32_t>(block.SlotColumns() * block.SlotRows());
  if (count != expected)
    throw EQ6Error(kSource + ": slot count " + std::to_string(count) + " does not match " +
                   std::to_string(expected) + " slots of the table");
  block.Slots.reserve(count);
  for (std::size_t slot = 0; slot < count; ++slot) block.Slots.push_back(ReadCell(in, slot));
  if (in.Left() != 0) throw EQ6Error(kSource + ": " + std::to_string(in.Left()) + " bytes after the last slot");
  return block;
}

bool ClipboardHasTable() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasFormat(kSarnTableMimeType);
}

namespace {

/// The data this program put on the clipboard last; the clipboard owns it
/// and deletes it when something else takes the clipboard.
struct TOwnTableData {
  // Turns null by itself when the object is deleted, so it cannot dangle.
  QPointer<QMimeData> Data;
};

QPointer<QMimeData>& OwnTableData() { return ShellState<TOwnTableData>().Data; }

}  // namespace

void PutTableOnClipboard(std::unique_ptr<QMimeData> cells) {
  QMimeData* data = cells.release();
  // Recorded before the hand-over, while the object surely exists; the clipboard may delete it at
  // any time afterwards.
  OwnTableData() = data;
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes it
}

void ClearTableClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Without a clipboard held stays null, which also keeps clear() below from being called on a
  // null pointer.
  const QMimeData* held = clipboard ? clipboard->mimeData() : nullptr;
  QPointer<QMimeData>& own = OwnTableData();
  // The same object is required, not just the same format, since a block from another program has
  // this MIME type too.
  if (held != nullptr && own && held == own.data() && held->hasFormat(kSarnTableMimeType)) clipboard->clear();
  // Forgotten in either case, so a second call leaves the clipboard alone.
  own.clear();
}

}  // namespace lirvo
