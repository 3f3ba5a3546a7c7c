/*
 * Holds a picture as the bytes of a complete BMP file together with its width and height. The
 * loading routes, from a file, from a BMP image inside a stream and from a record of info block
 * and pixels, all bring their data into that form and end in FromBmpImage, which checks the
 * headers and reads the measures. MakeBlank and Clone construct the object directly, because their
 * bytes are built here or already held. Saving writes the held bytes as they are. Damaged data is
 * refused with an EQ6Error that names the source.
 */
#include "core/bitmap.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/errors.h"
#include "core/safe_file.h"

#include <cstdint>
#include <limits>

namespace lirvo {

namespace {

// Info header sizes: the OS/2 core header and the Windows headers from
// BITMAPINFOHEADER (40) to BITMAPV5HEADER (124).
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Any size from 40 to 124 passes, not just those of the named headers.
constexpr std::uint32_t kMaxInfoHeaderSize = 124;
// Largest colour table of a palette picture (8 bits per pixel).
constexpr unsigned kMaxColours = 256;
// Pictures are small icons; anything beyond this is damaged data, not a picture.
constexpr std::int64_t kMaxSide = 32768;

std::uint32_t GetLE(const std::string& bytes, std::size_t pos, std::size_t count) {
  std::uint32_t v = 0;
  // Goes from the highest byte down: 36 00 0C 00 gives 0x000C0036. The caller must have made sure
  // that pos + count lies within the bytes, and count may be at most 4.
  for (std::size_t i = count; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[pos + i]);
  return v;
}

void PutLE(std::string& bytes, std::uint32_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

[[noreturn]] void Refuse(const std::string& source, const std::string& what) {
  throw EQ6Error(source + ": " + what);
}

// Makes 14 bytes: the signature, the size of the whole file, four reserved zero bytes and the
// offset of the pixels from the start of the file.
std::string FileHeader(std::uint32_t fileSize, std::uint32_t offBits) {
  std::string h = "BM";
  PutLE(h, fileSize, 4);
  PutLE(h, 0, 4);
  PutLE(h, offBits, 4);
  return h;
}

}  // namespace

std::unique_ptr<TBitmap> TBitmap::FromBmpImage(std::string bytes, const std::string& source) {
  // The 4 extra bytes are the info header's size field, so the three reads below stay inside the
  // data.
  if (bytes.size() < kFileHeaderSize + 4)
    Refuse(source, "bitmap of " + std::to_string(bytes.size()) + " bytes is too short");
  if (bytes[0] != 'B' || bytes[1] != 'M') Refuse(source, "no bitmap (signature missing)");
  const std::uint32_t fileSize = GetLE(bytes, 2, 4);
  const std::uint32_t offBits = GetLE(bytes, 10, 4);
  const std::uint32_t infoSize = GetLE(bytes, kFileHeaderSize, 4);
  // Fewer bytes than declared are refused; surplus ones are accepted here and cut off at the end.
  if (fileSize > bytes.size())
    Refuse(source, "bitmap size " + std::to_string(fileSize) + " > " + std::to_string(bytes.size()) + " bytes");
  if (infoSize != kCoreHeaderSize && (infoSize < kInfoHeaderSize || infoSize > kMaxInfoHeaderSize))
    Refuse(source, "bitmap info header size " + std::to_string(infoSize));
  // Once this holds, the width and height fields read below lie within the data for both kinds of
  // header.
  if (kFileHeaderSize + infoSize > fileSize)
    Refuse(source, "bitmap size " + std::to_string(fileSize) + " cannot hold its headers");
  if (offBits < kFileHeaderSize + infoSize || offBits > fileSize)
    Refuse(source, "bitmap pixel offset " + std::to_string(offBits) + " outside the picture");
  std::int64_t width = 0;
  std::int64_t height = 0;
  if (infoSize == kCoreHeaderSize) {
    width = GetLE(bytes, kFileHeaderSize + 4, 2);
    height = GetLE(bytes, kFileHeaderSize + 6, 2);
  } else {
    // Read as signed 32-bit numbers but kept in 64 bits, so that negating the lowest height,
    // -2147483648, cannot overflow; the result then fails the limit on the side. A negative width
    // is refused. The held bytes keep the sign of the height, only the measure loses it.
    width = static_cast<std::int32_t>(GetLE(bytes, kFileHeaderSize + 4, 4));
    height = static_cast<std::int32_t>(GetLE(bytes, kFileHeaderSize + 8, 4));
    if (height < 0) height = -height;  // rows stored top-down
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    Refuse(source, "bitmap of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
  // Can only shorten, since fileSize was checked against the length above.
  bytes.resize(fileSize);
  return std::unique_ptr<TBitmap>(new TBitmap(std::move(bytes), static_cast<int>(width), static_cast<int>(height)));
}

std::unique_ptr<TBitmap> TBitmap::ReadBmpImage(TQ6BinaryReader& reader, const std::string& source) {
  // Taken before the header is read, because the declared size counts the header too.
  const std::size_t left = reader.Remaining();
  if (left < kFileHeaderSize) Refuse(source, "bitmap header incomplete (" + std::to_string(left) + " bytes left)");
  // The header's own size decides how much is taken, so the records after the
  // picture stay in place; a size beyond the data is damage, never a short read.
  std::string header(kFileHeaderSize, '\0');
  reader.Read(header.data(), header.size());
  if (header[0] != 'B' || header[1] != 'M') Refuse(source, "no bitmap (signature missing)");
  const std::uint32_t fileSize = GetLE(header, 2, 4);
  if (fileSize > left)
    Refuse(source, "bitmap size " + std::to_string(fileSize) + " > " + std::to_string(left) + " bytes left");
  // This lower bound also keeps the subtraction in the second read from going below zero.
  if (fileSize < kFileHeaderSize + kCoreHeaderSize)
    Refuse(source, "bitmap size " + std::to_string(fileSize) + " cannot hold its headers");
  std::string bytes = header;
  // Memory for the picture is claimed only now that its size is known to be covered by the
  // remaining data.
  bytes.resize(fileSize);
  reader.Read(bytes.data() + kFileHeaderSize, fileSize - kFileHeaderSize);
  return FromBmpImage(std::move(bytes), source);
}

std::unique_ptr<TBitmap> TBitmap::ReadDibRecord(TQ6BinaryReader& reader, const std::string& source) {
  // At the end of the data both words read as 0, and the info size of 0 is then refused. The
  // colour count is only checked; the layout depends on the info size alone.
  const unsigned colours = reader.ReadWord();
  const std::uint32_t infoSize = reader.ReadWord();
  if (colours > kMaxColours) Refuse(source, "bitmap colour count " + std::to_string(colours));
  // No upper bound of 124 here, because this size may include a colour table: 40 bytes of header
  // and 256 entries of 4 bytes make 1064. FromBmpImage later reads the header's own size from the
  // block's first field.
  if (infoSize != kCoreHeaderSize && infoSize < kInfoHeaderSize)
    Refuse(source, "bitmap info size " + std::to_string(infoSize));
  if (infoSize > reader.Remaining())
    Refuse(source, "bitmap info size " + std::to_string(infoSize) + " > " + std::to_string(reader.Remaining()) +
                       " bytes left");
  std::string info(infoSize, '\0');
  reader.Read(info.data(), info.size());
  const std::int32_t bitsSize = reader.ReadInt32();
  if (bitsSize < 0 || static_cast<std::size_t>(bitsSize) > reader.Remaining())
    Refuse(source, "bitmap bits size " + std::to_string(bitsSize) + " > " + std::to_string(reader.Remaining()) +
                       " bytes left");
  // Added up in 64 bits, so the sum cannot wrap before it is compared with what the 32-bit size
  // field can hold. An info block of 40 and 12 bytes of pixels give 14 + 40 + 12 = 66, with the
  // pixels at 54.
  const std::uint64_t total = kFileHeaderSize + std::uint64_t{infoSize} + static_cast<std::uint64_t>(bitsSize);
  if (total > std::numeric_limits<std::uint32_t>::max()) Refuse(source, "bitmap too large");
  // The info block carries the info header and the colour table; the pixels follow it.
  std::string bytes = FileHeader(static_cast<std::uint32_t>(total), kFileHeaderSize + infoSize);
  bytes += info;
  const std::size_t bitsAt = bytes.size();
  bytes.resize(bitsAt + static_cast<std::size_t>(bitsSize));
  reader.Read(bytes.data() + bitsAt, static_cast<std::size_t>(bitsSize));
  return FromBmpImage(std::move(bytes), source);
}

std::unique_ptr<TBitmap> TBitmap::LoadFromFile(const std::filesystem::path& file) {
  // The path serves as the source name in the messages.
  return FromBmpImage(ReadWholeFile(file), file.string());
}

std::unique_ptr<TBitmap> TBitmap::MakeBlank(int width, int height) {
  // A size out of range is an error of the caller, not of data, hence the other exception type.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    throw EQ6InternalError("TBitmap.MakeBlank");
  // Three bytes a pixel, with each row rounded up to a multiple of four: width 5 gives 15 + 3 =
  // 18, cut to 16; width 4 stays at 12.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  // Fits 32 bits even at the largest sides: 98304 * 32768 = 3221225472, and the headers still fit
  // on top.
  const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height);
  const std::uint32_t offBits = kFileHeaderSize + kInfoHeaderSize;
  std::string bytes = FileHeader(offBits + pixels, offBits);
  // From here the order and widths of the writes are the header's layout and must add up to the 40
  // bytes announced in this first field.
  PutLE(bytes, kInfoHeaderSize, 4);
  PutLE(bytes, static_cast<std::uint32_t>(width), 4);
  PutLE(bytes, static_cast<std::uint32_t>(height), 4);
  PutLE(bytes, 1, 2);       // planes
  PutLE(bytes, 24, 2);      // bits per pixel
  PutLE(bytes, 0, 4);       // no compression
  PutLE(bytes, pixels, 4);  // image size
  PutLE(bytes, 2835, 4);    // 72 dpi
  PutLE(bytes, 2835, 4);
  PutLE(bytes, 0, 4);  // colours used
  PutLE(bytes, 0, 4);  // important colours
  // All bytes at FF make every pixel white; the padding at the row ends is filled alike.
  bytes.append(pixels, '\xFF');
  return std::unique_ptr<TBitmap>(new TBitmap(std::move(bytes), width, height));
}

// No length goes in front: ReadBmpImage finds the end by the file size in the picture's own
// header.
void TBitmap::WriteBmpImage(TQ6BinaryWriter& writer) const { writer.Write(FBytes); }

void TBitmap::SaveToFile(const std::filesystem::path& file) const { WriteFileAtomically(file, FBytes); }

std::unique_ptr<TBitmap> TBitmap::Clone() const {
  // The copy has its own bytes and skips the checks, which this object's bytes have behind them or
  // never needed.
  return std::unique_ptr<TBitmap>(new TBitmap(FBytes, FWidth, FHeight));
}

}  // namespace lirvo
