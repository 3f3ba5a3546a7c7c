#include "ui/framework/controls/object_glyph.h"

#include "core/bitmap.h"
#include "core/class_tags.h"
#include "core/context.h"
#include "core/root_object.h"
#include "core/settings.h"
#include "project/em_scenario.h"
#include "refdata/factor_sets.h"
#include "refdata/locations.h"
#include "refdata/references.h"
#include "ui/framework/controls/glyphs.h"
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
#include "ui/framework/controls/object_predicates.h"
#include "ui/framework/base/ui_text.h"

#include <QFontMetrics>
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
  if (const auto* scenario = dynamic_cast<const TEMScenario*>(&object); scenario && scenario->TimeTable())
    return glyph::kEnergyScenarioTimeTable;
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

std::int32_t QColorToBgr(const QColor& colour) { return colour.red() | colour.green() << 8 | colour.blue() << 16; }

QColor HhvColour() { return BgrToQColor(Q6().Settings().HhvColor()); }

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

QImage ProcessBadgeImage(const TProzess& process) {
  constexpr int kHalf = kGlyphSize / 2;
  const TProcessBadge badge = ProcessBadge(process);
  QImage image(kGlyphSize, kGlyphSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(0, 0, kGlyphSize, kHalf, BgrToQColor(static_cast<std::int32_t>(badge.Colour)));
  if (!badge.Year.empty()) {
    QFont font = painter.font();
    font.setPointSize(7);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(2, 1, kGlyphSize - 2, kHalf - 1), Qt::AlignLeft | Qt::AlignTop, ToQString(badge.Year));
  }
  if (badge.HasLocation)
    if (const QImage flag = LocationFlagImage(process.GetLocation()); !flag.isNull())
      painter.drawImage(QPoint(0, kHalf), flag);
  return image;
}

namespace {

/// The flag tile with `text` on it: kGlyphSize wide and half as high.
QImage FlagTile(const std::string& text) {
  QImage image(kGlyphSize, kGlyphSize / 2, QImage::Format_RGB32);
  image.fill(QColor(0xE8, 0xEE, 0xF6));
  QPainter painter(&image);
  painter.setPen(QColor(0x40, 0x50, 0x70));
  painter.drawRect(0, 0, kGlyphSize - 1, kGlyphSize / 2 - 1);
  painter.setFont(FlagTileFont(ToQString(text)));
  painter.drawText(QRect(0, 0, kGlyphSize, kGlyphSize / 2), Qt::AlignCenter, ToQString(text));
  return image;
}

}  // namespace

QFont FlagTileFont(const QString& text) {
  QFont font;
  font.setBold(true);
  // The frame takes a pixel on each side; a longer name ("World") gets smaller type.
  for (int size = 9; size >= 5; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(text) <= kGlyphSize - 2) break;
  }
  return font;
}

QImage LocationFlagImage(const TQ6Location& location) {
  const std::string text = location.FlagText();
  if (text.empty()) return {};
  return FlagTile(text);
}

QImage CountryFlagImage(std::uint16_t countryCode) {
  if (countryCode == kWorldCountryCode || countryCode == kUnknownCountryCode) return {};
  const std::string text = CountryShortName(countryCode);
  if (text.empty()) return {};
  return FlagTile(text);
}

namespace {

/// A cost set's country flag in the lower half of a transparent square; a
/// null pixmap when its location is no country of a world region or the
/// country has no flag.
QPixmap CostSetFlag(const TCostFactor& costs) {
  const TQ6LocationLink& link = costs.GetLocation();
  if (link.Kind() != TKindLocation::lCountry) return {};
  const std::uint8_t region = CountryRegion(static_cast<TCountryCode>(link.Number()));
  if (region == 0 || !IsRegionId(region)) return {};
  const QImage flag = LocationFlagImage(link.Location());
  if (flag.isNull()) return {};
  QImage image(kGlyphSize, kGlyphSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.drawImage(QPoint(0, kGlyphSize / 2), flag);
  painter.end();
  return QPixmap::fromImage(image);
}

}  // namespace

QPixmap AdditionalGlyph(const TLirvoRootObject& object) {
  if (const auto* process = dynamic_cast<const TProzess*>(&object))
    return QPixmap::fromImage(ProcessBadgeImage(*process));
  if (const auto* costs = dynamic_cast<const TCostFactor*>(&object)) return CostSetFlag(*costs);
  return {};
}

QPixmap OutputGlyph(const TProzess& process) {
  if (dynamic_cast<const TPersonenVerkehr*>(&process)) return ProgramGlyph(glyph::kPassengerTransport);
  if (dynamic_cast<const TGueterVerkehr*>(&process)) return ProgramGlyph(glyph::kFreightTransport);
  if (const TBitmap* bitmap = process.GetBitmap(TBitmapSource::bmp_Output)) return DecodedPicture(*bitmap);
  return {};
}

}  // namespace lirvo
