#include "ui/framework/object_glyph.h"

#include "core/bitmap.h"
#include "core/root_object.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

namespace lirvo {

namespace {

/// The picture decoded from its BMP bytes; cached by content, so that a list
/// of a hundred products of one category decodes it once.
QPixmap DecodedPicture(const TBitmap& bitmap) {
  const QByteArray bytes = QByteArray::fromRawData(bitmap.Bytes().data(), static_cast<qsizetype>(bitmap.Bytes().size()));
  const QString key = QStringLiteral("lirvo-glyph-%1-%2").arg(qHash(bytes)).arg(bytes.size());
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QImage image;
  if (!image.loadFromData(bytes, "BMP")) return {};
  pixmap = QPixmap::fromImage(image.scaled(kGlyphSize, kGlyphSize, Qt::KeepAspectRatio));
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QPixmap ColourSquare(const QColor& colour) {
  QPixmap pixmap(kGlyphSize, kGlyphSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(colour.darker(150));
  painter.setBrush(colour);
  painter.drawRect(4, 4, kGlyphSize - 9, kGlyphSize - 9);
  return pixmap;
}

}  // namespace

QColor BgrToQColor(std::int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QPixmap ObjectGlyph(const TLirvoRootObject& object) {
  if (const TBitmap* bitmap = object.GetBitmap(TBitmapSource::bmp_Self)) {
    QPixmap picture = DecodedPicture(*bitmap);
    if (!picture.isNull()) return picture;
  }
  return ColourSquare(BgrToQColor(object.GetColor()));
}

}  // namespace lirvo
