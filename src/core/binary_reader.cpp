/*
 * Decodes little-endian values from one buffer through a moving position. Every source goes
 * through ReadFrom, which keeps the position within the size, so Remaining() cannot wrap below
 * zero. Variable-length reads take their bytes with one Take and give an empty result when it
 * fails; the flag then stays set until new data arrives.
 */
#include "core/binary_reader.h"

#include "core/text_encoding.h"

#include <algorithm>
#include <cstring>

namespace lirvo {

TQ6BinaryReader::TQ6BinaryReader(std::string data, std::string fileName)
    : TQ6Filer(std::move(fileName)), FData(std::move(data)) {
  // The pointer must come from the member, after the move: a short string lies inside its object,
  // so its address changes when it is moved.
  ReadFrom(FData.data(), FData.size(), 0);
}

void TQ6BinaryReader::ReadFrom(const char* bytes, std::size_t size, std::size_t position) {
  FBytes = reinterpret_cast<const unsigned char*>(bytes);
  FSize = size;
  FPos = std::min(position, size);
  FReadPastEnd = false;
}

void TQ6BinaryReader::SetData(std::string data, std::size_t position) {
  FData = std::move(data);
  FBlock.reset();
  ReadFrom(FData.data(), FData.size(), position);
}

void TQ6BinaryReader::SetData(TFileBytes data, std::size_t position) {
  FBlock = std::move(data.Data);
  FData.clear();
  // Without a block the size is taken as 0, whatever data.Size says.
  ReadFrom(FBlock.get(), FBlock ? data.Size : 0, position);
}

const unsigned char* TQ6BinaryReader::TakePastEnd() {
  FPos = FSize;
  FReadPastEnd = true;
  return nullptr;
}

std::string TQ6BinaryReader::ReadShortString() {
  std::size_t n = ReadByte();
  const unsigned char* p = Take(n);
  if (!p) return {};
  std::string_view bytes(reinterpret_cast<const char*>(p), n);
  // With length 5 and the bytes ab, 0, cd the text is "ab", yet the position has moved on by 6.
  return Cp1252ToUtf8(bytes.substr(0, bytes.find('\0')));
}

std::string TQ6BinaryReader::ReadAnsiString() {
  std::size_t n = ReadWord();
  const unsigned char* p = Take(n);
  if (!p) return {};
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

std::string TQ6BinaryReader::ReadString() {
  std::size_t n = ReadWord();
  const unsigned char* p = Take(2 * n);
  if (!p) return {};
  // Most names are plain ASCII, whose UTF-8 is their low bytes: made in one
  // go, four code units at a time while all four are ASCII.
  std::string ascii(n, '\0');
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 4 <= n; i += 4) {
      std::uint64_t units;
      std::memcpy(&units, p + 2 * i, sizeof units);
      // The mask tests bits 7 to 15 of each 16-bit unit. U+00E9 has bit 7 set, so its group of
      // four is left to the loop below.
      if (units & 0xFF80FF80FF80FF80ull) break;
      for (std::size_t k = 0; k < 4; ++k) ascii[i + k] = static_cast<char>(units >> (16 * k));
    }
  }
  // Takes over at i: the last one to three units, a group the fast loop gave up, or the whole text
  // on a big-endian machine.
  for (; i < n && p[2 * i + 1] == 0 && p[2 * i] < 0x80; ++i) ascii[i] = static_cast<char>(p[2 * i]);
  if (i == n) return ascii;
  std::u16string units(n, u'\0');
  // Starts again at 0, because the conversion needs the complete text.
  for (i = 0; i < n; ++i) units[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  return Utf16ToUtf8(units);
}

TGUID TQ6BinaryReader::ReadGUIDBytes() {
  const unsigned char* p = Take(16);
  if (!p) return NullGUID;
  TGUID g;
  // The top byte is widened to unsigned before the shift; as an int, a value from 0x80 on would
  // run into the sign bit.
  g.D1 = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
  g.D2 = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
  g.D3 = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
  std::memcpy(g.D4.data(), p + 8, 8);
  return g;
}

bool TQ6BinaryReader::ReadTag() { return ReadInt16() == 0; }

std::size_t TQ6BinaryReader::Read(void* buffer, std::size_t count) {
  std::size_t n = std::min(count, Remaining());
  // Unlike Take, this hands out what is left: of 10 bytes wanted with 4 remaining, 4 are copied, 6
  // zeroed and 4 is returned. The test for n keeps memcpy from being called with the null pointer
  // of an empty block.
  if (n) std::memcpy(buffer, FBytes + FPos, n);
  if (n < count) {
    std::memset(static_cast<char*>(buffer) + n, 0, count - n);
    FReadPastEnd = true;
  }
  FPos += n;
  return n;
}

}  // namespace lirvo
