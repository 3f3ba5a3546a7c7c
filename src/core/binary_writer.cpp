/*
 * Turns typed values into little-endian bytes and passes them to a sink. Each value, length prefix
 * included, is put together in a local string and leaves through a single Write, so a length check
 * that throws leaves the sink untouched. Write is the one place that calls WriteBytes and counts,
 * which means a derived sink must not count for itself.
 */
#include "core/binary_writer.h"

#include "core/errors.h"
#include "core/text_encoding.h"

#include <bit>

namespace lirvo {

namespace {

void CheckLength(std::size_t length, std::size_t max, const char* routine) {
  if (length > max)
    throw ERangeError(std::string(routine) + ": text of " + std::to_string(length) + " units exceeds " +
                      std::to_string(max));
}

void AppendLittleEndian(std::string& out, std::uint64_t value, std::size_t count) {
  // Lowest byte first: 0x0102 with count 2 appends 02 01. Bytes above count are dropped silently,
  // so the text writers check their lengths before they come here.
  for (std::size_t i = 0; i < count; ++i, value >>= 8) out.push_back(static_cast<char>(value & 0xFF));
}

}  // namespace

void TQ6BinaryWriter::WriteLittleEndian(std::uint64_t value, std::size_t count) {
  std::string bytes;
  AppendLittleEndian(bytes, value, count);
  Write(bytes);
}

void TQ6BinaryWriter::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }

void TQ6BinaryWriter::WriteByte(std::uint8_t value) { WriteLittleEndian(value, 1); }

void TQ6BinaryWriter::WriteWord(std::uint16_t value) { WriteLittleEndian(value, 2); }

void TQ6BinaryWriter::WriteInt8(std::int8_t value) { WriteByte(static_cast<std::uint8_t>(value)); }

void TQ6BinaryWriter::WriteInt16(std::int16_t value) { WriteWord(static_cast<std::uint16_t>(value)); }

// The unsigned cast keeps the bit pattern: -2 is written as FE FF FF FF.
void TQ6BinaryWriter::WriteInt32(std::int32_t value) { WriteLittleEndian(static_cast<std::uint32_t>(value), 4); }

void TQ6BinaryWriter::WriteDouble(double value) { WriteLittleEndian(std::bit_cast<std::uint64_t>(value), 8); }

void TQ6BinaryWriter::WriteShortString(std::string_view utf8) {
  std::string bytes = Utf8ToCp1252(utf8);
  // The limit applies to the encoded text: 200 letters "ä" are 400 bytes of UTF-8 but 200 here,
  // and fit.
  CheckLength(bytes.size(), kMaxShortString, "WriteShortString");
  bytes.insert(bytes.begin(), static_cast<char>(bytes.size()));
  Write(bytes);
}

void TQ6BinaryWriter::WriteAnsiString(std::string_view utf8) {
  std::string text = Utf8ToCp1252(utf8);
  CheckLength(text.size(), kMaxString, "WriteAnsiString");
  std::string bytes;
  bytes.reserve(2 + text.size());
  AppendLittleEndian(bytes, text.size(), 2);
  bytes += text;
  Write(bytes);
}

void TQ6BinaryWriter::WriteWideString(std::string_view utf8) {
  std::u16string units = Utf8ToUtf16(utf8);
  // Counts code units, not characters: one beyond U+FFFF takes two, so 40000 of them make 80000
  // units and are refused.
  CheckLength(units.size(), kMaxString, "WriteWideString");
  std::string bytes;
  bytes.reserve(2 + 2 * units.size());
  AppendLittleEndian(bytes, units.size(), 2);
  for (char16_t u : units) AppendLittleEndian(bytes, u, 2);
  Write(bytes);
}

void TQ6BinaryWriter::WriteGUID(const TGUID& guid) {
  std::string bytes;
  AppendLittleEndian(bytes, guid.D1, 4);
  AppendLittleEndian(bytes, guid.D2, 2);
  AppendLittleEndian(bytes, guid.D3, 2);
  bytes.append(reinterpret_cast<const char*>(guid.D4.data()), guid.D4.size());
  Write(bytes);
}

void TQ6BinaryWriter::WriteTag() { WriteInt16(0); }

void TQ6BinaryWriter::Write(const void* buffer, std::size_t count) {
  // An empty block never reaches the sink.
  if (count == 0) return;
  WriteBytes(buffer, count);
  // Counted after the sink returned, so a write that throws is not included.
  FWritten += count;
}

std::optional<std::string> TQ6MemoryBinaryWriter::MakeHandle() const {
  if (FData.empty()) return std::nullopt;
  return FData;
}

void TQ6MemoryBinaryWriter::WriteBytes(const void* data, std::size_t count) {
  FData.append(static_cast<const char*>(data), count);
}

std::string CutShortString(std::string_view utf8) {
  std::size_t pos = 0;
  // Steps by whole code points, so the cut never splits a UTF-8 sequence: 300 letters "ä" come
  // back as 255 letters in 510 bytes.
  for (std::size_t chars = 0; pos < utf8.size() && chars < TQ6BinaryWriter::kMaxShortString; ++chars)
    NextCodePoint(utf8, pos);
  return std::string(utf8.substr(0, pos));
}

}  // namespace lirvo
