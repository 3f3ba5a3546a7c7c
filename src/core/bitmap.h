/// Pictures of model objects (category icons, picture references) held as the
/// bytes of a BMP file, as they are embedded in the binary records: reading an
/// embedded image sized by its own header, the older device-independent record,
/// writing, and files.
#ifndef CORE_BITMAP_H
#define CORE_BITMAP_H

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace lirvo {

class TQ6BinaryReader;
class TQ6BinaryWriter;

/// A picture: the complete image of a BMP file (file header, info header,
/// colour table, pixels), checked when it is made. The model never draws it;
/// the shell decodes the bytes.
class TBitmap {
 public:
  /// Size of the BMP file header in front of the info header.
  static constexpr std::size_t kFileHeaderSize = 14;

  /// Takes a BMP file image. Raises EQ6Error naming `source` when the bytes are
  /// no BMP file, the header's sizes do not fit the bytes, or the picture has no
  /// width or height. Bytes after the size the header gives are dropped.
  [[nodiscard]] static std::unique_ptr<TBitmap> FromBmpImage(std::string bytes, const std::string& source);
  /// Reads a BMP file image embedded in a record: the file header's size says
  /// how many bytes it takes, so the record goes on right after the picture. A
  /// size larger than the data left (or one that cannot hold the headers) is
  /// refused with EQ6Error naming `source` and the size.
  [[nodiscard]] static std::unique_ptr<TBitmap> ReadBmpImage(TQ6BinaryReader& reader, const std::string& source);
  /// Reads the device-independent bitmap record of old files (Word colour
  /// count, Word info size, the info block with its colour table, Int32 size of
  /// the bits, the bits) and makes a BMP image of it. Counts and sizes beyond
  /// the data are refused with EQ6Error naming `source`.
  [[nodiscard]] static std::unique_ptr<TBitmap> ReadDibRecord(TQ6BinaryReader& reader, const std::string& source);
  /// Loads a BMP file; EQ6Error naming the file when it cannot be read or is no BMP file.
  [[nodiscard]] static std::unique_ptr<TBitmap> LoadFromFile(const std::filesystem::path& file);
  /// A white 24-bit picture of `width` x `height` pixels (both at least 1).
  [[nodiscard]] static std::unique_ptr<TBitmap> MakeBlank(int width, int height);

  /// Width and height in pixels.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  /// The BMP file image.
  const std::string& Bytes() const { return FBytes; }

  /// Writes the BMP file image into a record.
  void WriteBmpImage(TQ6BinaryWriter& writer) const;
  /// Saves the BMP file (atomically); EQ6Error naming the file on failure.
  void SaveToFile(const std::filesystem::path& file) const;
  /// A copy of the picture.
  [[nodiscard]] std::unique_ptr<TBitmap> Clone() const;

 private:
  TBitmap(std::string bytes, int width, int height) : FBytes(std::move(bytes)), FWidth(width), FHeight(height) {}

  std::string FBytes;
  int FWidth;
  int FHeight;
};

}  // namespace lirvo

#endif
