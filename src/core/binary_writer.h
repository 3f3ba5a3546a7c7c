/// The binary writer: typed little-endian primitives written to a sink, and the
/// sink that collects them in memory (object copies, blobs, clipboard blocks).
/// The writer of part files with their header is in core/part_file.h.
#ifndef CORE_BINARY_WRITER_H
#define CORE_BINARY_WRITER_H

#include "core/binary_reader.h"
#include "core/guid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

/// Writes the primitives of the binary format, always in the newest form
/// (version 243). Texts come in as UTF-8: 8-bit strings are written in
/// Windows-1252 (characters outside it become '?'), wide strings in UTF-16LE;
/// every length prefix counts the encoded bytes or code units. A text too long
/// for its prefix raises ERangeError before any byte of it is written. Sink
/// failures raise EQ6Error ("Schreibfehler: ...").
class TQ6BinaryWriter : public TQ6Filer {
 public:
  /// Largest length a ShortString, resp. an 8-bit or wide string, can hold.
  static constexpr std::size_t kMaxShortString = 255;
  static constexpr std::size_t kMaxString = 65535;

  void WriteBoolean(bool value);
  void WriteByte(std::uint8_t value);
  void WriteWord(std::uint16_t value);
  void WriteInt8(std::int8_t value);
  void WriteInt16(std::int16_t value);
  void WriteInt32(std::int32_t value);
  void WriteDouble(double value);
  /// Length byte and the Windows-1252 bytes; more than 255 of them raise
  /// ERangeError (callers that may cut the text use CutShortString first).
  void WriteShortString(std::string_view utf8);
  /// UInt16 length and the Windows-1252 bytes; more than 65535 raise ERangeError.
  void WriteAnsiString(std::string_view utf8);
  /// UInt16 count and the UTF-16LE code units; more than 65535 units raise ERangeError.
  void WriteWideString(std::string_view utf8);
  /// D1, D2, D3 little-endian, then the 8 bytes of D4.
  void WriteGUID(const TGUID& guid);
  /// Writes Int16 0: no object follows.
  void WriteTag();
  /// Raw bytes.
  void Write(const void* buffer, std::size_t count);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

  /// Bytes written so far (a file's header included).
  std::size_t BytesWritten() const { return FWritten; }

 protected:
  explicit TQ6BinaryWriter(std::string fileName = {}) : TQ6Filer(std::move(fileName)) {}
  /// Hands the bytes to the sink.
  virtual void WriteBytes(const void* data, std::size_t count) = 0;

 private:
  void WriteLittleEndian(std::uint64_t value, std::size_t count);

  std::size_t FWritten = 0;
};

/// A binary writer into memory, without header.
class TQ6MemoryBinaryWriter : public TQ6BinaryWriter {
 public:
  TQ6MemoryBinaryWriter() = default;

  /// A copy of everything written as one byte block (for TQ6MemoryReader::
  /// LoadFromHandle, the clipboard or a blob); none when nothing was written.
  std::optional<std::string> MakeHandle() const;
  /// The bytes written so far.
  const std::string& Data() const { return FData; }

 protected:
  void WriteBytes(const void* data, std::size_t count) override;

 private:
  std::string FData;
};

/// The UTF-8 text cut to the 255 characters a ShortString holds (each character
/// is one byte in Windows-1252); shorter texts come back unchanged.
std::string CutShortString(std::string_view utf8);

}  // namespace lirvo

#endif
