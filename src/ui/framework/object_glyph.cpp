#include "ui/framework/object_glyph.h"

#include "core/bitmap.h"
#include "core/class_tags.h"
#include "core/root_object.h"
#include "refdata/references.h"
#include "ui/framework/glyphs.h"
#include "ui/framework/object_predicates.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <functional>
#include <optional>

namespace lirvo {

namespace {

/// The number of the program-wide glyph that stands for `object`'s class;
/// none for a class without one. The transport glyphs stand for what a
/// transport delivers, not for the process, so a process keeps its own picture.
std::optional<int> GlyphNumberOf(const TLirvoRootObject& object) {
  if (const auto* reference = dynamic_cast<const TReference*>(&object))
    return glyph::kFirstRefType + static_cast<int>(reference->RefType());
  struct TClassGlyph {
    std::int16_t Tag;
    int Number;
  };
  static constexpr TClassGlyph kClassGlyphs[] = {
      {kTagTEMScenario, glyph::kEnergyScenario},
      {kTagTLirvoScenario, glyph::kGenericScenario},
      {kTagTQ6Source, glyph::kDataSource},
      {kTagTQ6Owner, glyph::kOwner},
  };
  for (const TClassGlyph& entry : kClassGlyphs)
    if (IsInstanceOfTag(&object, entry.Tag)) return entry.Number;
  return std::nullopt;
}

/// The glyph of a process's kind, for a process whose category brings no
/// picture; the most special kind first. None for any other object.
std::optional<int> KindGlyphNumberOf(const TLirvoRootObject& object) {
  if (!IsInstanceOfTag(&object, kTagTProzess)) return std::nullopt;
  struct TKindGlyph {
    std::int16_t Tag;
    int Number;
  };
  static constexpr TKindGlyph kKindGlyphs[] = {
      {kTagTQ6CHPProcess, glyph::kCHP},
      {kTagTVerbrennung, glyph::kCombustion},
      {kTagTFilter, glyph::kFlueGasStage},
      {kTagTFuelMixer, glyph::kFuelMixer},
      {kTagTEDispatcher, glyph::kMixer},
      {kTagTPDispatcher, glyph::kMixer},
      {kTagTVDispatcher, glyph::kMixer},
      {kTagTPipeline, glyph::kPipeline},
      {kTagTVerkehrsmittel, glyph::kVehicle},
      {kTagTTransport, glyph::kTransport},
      {kTagTGewinnung, glyph::kExtraction},
      {kTagTResidualHandler, glyph::kResidualHandler},
      {kTagTSewage, glyph::kSewage},
      {kTagTMoneyService, glyph::kService},
      {kTagTEUmwandlung, glyph::kEnergyConversion},
      {kTagTPUmwandlung, glyph::kMaterialConversion},
      {kTagTUmwandlung, glyph::kConversion},
  };
  for (const TKindGlyph& entry : kKindGlyphs)
    if (IsInstanceOfTag(&object, entry.Tag)) return entry.Number;
  return glyph::kProcess;
}

/// `image` as a pixmap fitted into kGlyphSize square, cached under `key`;
/// a null pixmap when there is no image.
QPixmap CachedPixmap(const QString& key, const std::function<QImage()>& image) {
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  const QImage made = image();
  if (made.isNull()) return {};
  const QSize square(kGlyphSize, kGlyphSize);
  pixmap = QPixmap::fromImage(made.size() == square ? made : made.scaled(square, Qt::KeepAspectRatio));
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

/// The picture decoded from its BMP bytes; cached by content, so that a list
/// of a hundred products of one category decodes it once.
QPixmap DecodedPicture(const TBitmap& bitmap) {
  const QByteArray bytes = QByteArray::fromRawData(bitmap.Bytes().data(), static_cast<qsizetype>(bitmap.Bytes().size()));
  const QString key = QStringLiteral("lirvo-glyph-%1-%2").arg(qHash(bytes)).arg(bytes.size());
  return CachedPixmap(key, [&bitmap] { return ImageOf(bitmap); });
}

/// The empty frame an object without any picture shows, in its colour: an
/// outline only, so that the row's background shows through.
QPixmap EmptyFrame(const QColor& colour) {
  QImage image(kGlyphSize, kGlyphSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(colour);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(4, 4, kGlyphSize - 9, kGlyphSize - 9);
  painter.end();
  return QPixmap::fromImage(image);
}

/// The program's glyph `number` as a cached pixmap.
QPixmap ProgramGlyph(int number) {
  return CachedPixmap(QStringLiteral("lirvo-table-glyph-%1").arg(number), [number] { return GlyphFor(number); });
}

}  // namespace

QColor BgrToQColor(std::int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QPixmap ObjectGlyph(const TLirvoRootObject& object) {
  if (const std::optional<int> number = GlyphNumberOf(object)) {
    QPixmap glyph = ProgramGlyph(*number);
    if (!glyph.isNull()) return glyph;
  }
  if (const TBitmap* bitmap = object.GetBitmap(TBitmapSource::bmp_Self)) {
    QPixmap picture = DecodedPicture(*bitmap);
    if (!picture.isNull()) return picture;
  }
  if (const std::optional<int> kind = KindGlyphNumberOf(object)) {
    QPixmap glyph = ProgramGlyph(*kind);
    if (!glyph.isNull()) return glyph;
  }
  return EmptyFrame(BgrToQColor(object.GetColor()));
}

}  // namespace lirvo
