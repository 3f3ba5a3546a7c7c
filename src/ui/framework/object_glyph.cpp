#include "ui/framework/object_glyph.h"

#include "core/bitmap.h"
#include "core/class_tags.h"
#include "core/root_object.h"
#include "refdata/references.h"
#include "ui/framework/glyphs.h"
#include "processes/chp.h"
#include "processes/combustion.h"
#include "processes/energy_conversion.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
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

/// Whether `object` is a T (or derived from it).
template <typename T>
bool Is(const TLirvoRootObject& object) {
  return dynamic_cast<const T*>(&object) != nullptr;
}

/// The glyph of a process's kind, for a process whose category brings no
/// picture; the most special kind first. None for any other object.
std::optional<int> KindGlyphNumberOf(const TLirvoRootObject& object) {
  if (!Is<TProzess>(object)) return std::nullopt;
  using TTest = bool (*)(const TLirvoRootObject&);
  struct TKindGlyph {
    TTest Test;
    int Number;
  };
  static constexpr TKindGlyph kKindGlyphs[] = {
      {Is<TQ6CHPProcess>, glyph::kCHP},
      {Is<TVerbrennung>, glyph::kCombustion},
      {Is<TFilter>, glyph::kFlueGasStage},
      {Is<TFuelMixer>, glyph::kFuelMixer},
      {Is<TDispatcher>, glyph::kMixer},
      {Is<TPipeline>, glyph::kPipeline},
      {Is<TTransport>, glyph::kTransport},
      {Is<TVerkehrsmittel>, glyph::kVehicle},
      {Is<TGewinnung>, glyph::kExtraction},
      {Is<TResidualHandler>, glyph::kResidualHandler},
      {Is<TQ6BasicService>, glyph::kService},
      {Is<TEUmwandlung>, glyph::kEnergyConversion},
      {Is<TPUmwandlung>, glyph::kMaterialConversion},
      {Is<TUmwandlung>, glyph::kConversion},
  };
  for (const TKindGlyph& entry : kKindGlyphs)
    if (entry.Test(object)) return entry.Number;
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
