/// The filer base and the binary reader: typed little-endian primitives read from
/// a byte buffer held in memory (object copies, blobs, clipboard blocks, and the
/// body of part files, which are read whole before parsing).
#ifndef CORE_BINARY_READER_H
#define CORE_BINARY_READER_H

#include "core/guid.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace lirvo {

/// The newest format version; every writer writes it, data in memory has it.
inline constexpr std::int16_t kQ6FileVersion = 243;
/// The oldest format version a file reader accepts.
inline constexpr std::int16_t kQ6MinFileVersion = 130;

/// Bytes read from a file into memory that was not cleared first (a part file
/// may be tens of megabytes).
struct TFileBytes {
  std::unique_ptr<char[]> Data;
  std::size_t Size = 0;
};

/// Base of readers and writers: the name of the file behind the data (empty for
/// data in memory), for messages.
class TQ6Filer {
 public:
  virtual ~TQ6Filer() = default;
  TQ6Filer(const TQ6Filer&) = delete;
  TQ6Filer& operator=(const TQ6Filer&) = delete;

  /// The file name as given; empty for data in memory.
  const std::string& FileName() const { return FFileName; }
  /// The file name for messages; `inMemory` for data in memory.
  std::string SourceName(const char* inMemory = "data in memory") const {
    return FFileName.empty() ? std::string(inMemory) : FFileName;
  }
  /// The file name in single quotes for messages; "data in memory" for data in memory.
  std::string QuotedSourceName() const {
    return FFileName.empty() ? std::string("data in memory") : "'" + FFileName + "'";
  }

 protected:
  explicit TQ6Filer(std::string fileName = {}) : FFileName(std::move(fileName)) {}

 private:
  std::string FFileName;
};

/// Reads the primitives of the binary format from bytes it holds. A read that
/// wants more bytes than remain never touches memory outside the data: it moves
/// to the end, yields zero (an empty text, a null GUID) and sets ReadPastEnd(),
/// which the collection reader reports as an unexpected end of file. Every length
/// prefix is checked against the remaining bytes in the same way.
class TQ6BinaryReader : public TQ6Filer {
 public:
  /// A reader over a copy of `data`; `fileName` only names the source in messages.
  explicit TQ6BinaryReader(std::string data = {}, std::string fileName = {});

  /// The format version of the data (record readers choose their layout by it):
  /// 243 here and for data in memory, the header's version for files.
  virtual std::int16_t Version() const { return kQ6FileVersion; }

  // The fixed-size reads are inline: a load reads millions of them.

  /// One byte; any value but 0 is true.
  bool ReadBoolean() { return ReadByte() != 0; }
  std::uint8_t ReadByte() { return ReadLittleEndian<std::uint8_t>(); }
  std::uint16_t ReadWord() { return ReadLittleEndian<std::uint16_t>(); }
  std::int8_t ReadInt8() { return static_cast<std::int8_t>(ReadByte()); }
  std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadWord()); }
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadLittleEndian<std::uint32_t>()); }
  double ReadDouble() { return std::bit_cast<double>(ReadLittleEndian<std::uint64_t>()); }
  /// `count` Doubles in a row into `values`, as that many ReadDouble calls
  /// read them (a record's blocks of factors are read in one copy).
  void ReadDoubles(double* values, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
      if (count <= Remaining() / sizeof(double)) {
        std::memcpy(values, FBytes + FPos, count * sizeof(double));
        FPos += count * sizeof(double);
        return;
      }
    }
    for (std::size_t i = 0; i < count; ++i) values[i] = ReadDouble();
  }
  /// Length byte and that many Windows-1252 bytes, as UTF-8; the text ends at
  /// the first zero byte, but all bytes of the record are consumed.
  std::string ReadShortString();
  /// UInt16 length and that many Windows-1252 bytes, as UTF-8.
  std::string ReadAnsiString();
  /// UInt16 count and that many UTF-16LE code units, as UTF-8.
  std::string ReadString();
  /// D1, D2, D3 little-endian, then the 8 bytes of D4; the null GUID past the end.
  TGUID ReadGUID() {
    if constexpr (std::endian::native == std::endian::little && sizeof(TGUID) == 16) {
      // The record's bytes are the structure's own: one copy.
      TGUID g;
      if (const unsigned char* p = Take(16)) std::memcpy(&g, p, 16);
      return g;
    } else {
      return ReadGUIDBytes();
    }
  }
  /// Reads an Int16 class tag; true when it is 0 (no object follows).
  bool ReadTag();
  /// Copies up to `count` raw bytes into `buffer` and answers how many were
  /// there; the rest of the buffer is zeroed and ReadPastEnd() set.
  std::size_t Read(void* buffer, std::size_t count);

  /// True once a read wanted more bytes than remained.
  bool ReadPastEnd() const { return FReadPastEnd; }
  /// Offset of the next byte to read.
  std::size_t Position() const { return FPos; }
  std::size_t Size() const { return FSize; }
  std::size_t Remaining() const { return FSize - FPos; }

 protected:
  /// Replaces the data and starts reading at `position` (clamped to the size).
  void SetData(std::string data, std::size_t position = 0);
  void SetData(TFileBytes data, std::size_t position = 0);

 private:
  /// The next `count` bytes, or nullptr (position at the end, flag set) when
  /// fewer remain.
  const unsigned char* Take(std::size_t count) {
    if (count > Remaining()) return TakePastEnd();
    const unsigned char* p = FBytes + FPos;
    FPos += count;
    return p;
  }
  /// Moves to the end and sets ReadPastEnd(); answers nullptr.
  const unsigned char* TakePastEnd();
  /// ReadGUID byte by byte, on any machine.
  TGUID ReadGUIDBytes();
  /// The next sizeof(T) bytes as an unsigned little-endian number; 0 past the end.
  template <typename T>
  T ReadLittleEndian() {
    const unsigned char* p = Take(sizeof(T));
    if (!p) return T{0};
    T v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p, sizeof v);  // one copy on a little-endian machine
    } else {
      for (std::size_t i = sizeof v; i-- > 0;) v = static_cast<T>((v << 8) | p[i]);
    }
    return v;
  }

  /// Points the reads at `size` bytes from `bytes` (held by FData or FBlock),
  /// starting at `position` (clamped to the size).
  void ReadFrom(const char* bytes, std::size_t size, std::size_t position);

  // The data, held in one of two forms; FBytes and FSize point at it.
  std::string FData;
  std::unique_ptr<char[]> FBlock;
  const unsigned char* FBytes = nullptr;
  std::size_t FSize = 0;
  std::size_t FPos = 0;
  bool FReadPastEnd = false;
};

/// A reader over a byte block from memory (object copies, blobs, clipboard);
/// its version is always 243, whatever the data came from.
class TQ6MemoryReader : public TQ6BinaryReader {
 public:
  /// An empty reader; LoadFromHandle gives it data.
  TQ6MemoryReader() = default;
  explicit TQ6MemoryReader(std::string block) : TQ6BinaryReader(std::move(block)) {}

  /// Replaces the data by the block and starts reading at its first byte.
  void LoadFromHandle(std::string block) { SetData(std::move(block)); }
};

/// A reader over bytes in memory that answers the format version of the file
/// they came from (a part file's body handed to several readers, a record of
/// an older file).
class TQ6VersionedReader : public TQ6BinaryReader {
 public:
  TQ6VersionedReader(std::string data, std::int16_t version, std::string fileName = {})
      : TQ6BinaryReader(std::move(data), std::move(fileName)), FVersion(version) {}
  std::int16_t Version() const override { return FVersion; }

 private:
  std::int16_t FVersion;
};

}  // namespace lirvo

#endif
