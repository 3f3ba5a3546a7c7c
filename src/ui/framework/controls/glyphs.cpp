/*
 * Draws small figures with QPainter from a constant table and keeps them in a map keyed by number.
 * The whole map is filled on the first lookup, whichever number is asked for. Lookup by HTML name
 * and writing to a BMP file both go through the lookup by number, so an unknown number reaches
 * them as a null image. Decoding a picture of the model at the end stands apart and uses neither
 * table nor map.
 */
#include "ui/framework/controls/glyphs.h"

#include "core/bitmap.h"
#include "core/errors.h"
#include "refdata/references.h"
#include "ui/framework/base/ui_text.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <map>
#include <string>

namespace lirvo {

namespace {

// The coordinates in Draw are written out for a 24-pixel square, so changing this value alone
// resizes the canvas but not the figures.
constexpr int kSize = 24;

enum class TShape : std::uint8_t { Tile, Disc, Document, Person, Folder, Tree, CheckBox, Plant };

/// How one glyph looks: a figure in a colour with a short mark on it.
struct TGlyphLook {
  // Key in the map of AllGlyphs; if two rows shared a number, the first would win.
  int Number;
  TShape Shape;
  // Written as 0xAARRGGBB; the leading ff makes the colour opaque.
  QRgb Colour;
  // Must not be null, since Draw reads its first character for a Tree; an empty string means no
  // mark.
  const char* Mark;  // data, not a translated text: two or three letters at most
  // Read for the CheckBox shape only.
  bool Checked = false;
};

// The reference types from rtEmpty to rtProject, then the other glyphs.
const TGlyphLook kLooks[] = {
    {glyph::kEnergyScenario, TShape::Tile, 0xff1f5fbf, "E"},
    {glyph::kEnergyScenarioTimeTable, TShape::Tile, 0xff1f5fbf, "Et"},
    {glyph::kGenericScenario, TShape::Tile, 0xff2f9f8f, "S"},
    {glyph::kFreightTransport, TShape::Disc, 0xffd9822b, "tkm"},
    {glyph::kPassengerTransport, TShape::Disc, 0xffc0504d, "Pkm"},
    {glyph::kDataSource, TShape::Tile, 0xff8b5a2b, "Q"},
    {glyph::kProducts, TShape::Disc, 0xff3f9f3f, "P"},
    {glyph::kProcesses, TShape::Tile, 0xff5f5f5f, "Pr"},
    {glyph::kScenarios, TShape::Tile, 0xff2f9f8f, "Sz"},
    {glyph::kGroups, TShape::Folder, 0xffd4a017, ""},
    {glyph::kOwner, TShape::Person, 0xff6f4fa0, ""},
    {12, TShape::Document, 0xffa0a0a0, ""},
    {13, TShape::Document, 0xff404040, "Txt"},
    {14, TShape::Document, 0xffe06020, "Htm"},
    {15, TShape::Document, 0xff2060a0, "Rtf"},
    {16, TShape::Document, 0xff8f3fbf, "Tif"},
    {17, TShape::Document, 0xffc00000, "Pdf"},
    {18, TShape::Document, 0xff0080c0, "Url"},
    {19, TShape::Document, 0xff1f7f3f, "Xls"},
    {20, TShape::Document, 0xff2b579a, "Doc"},
    {21, TShape::Document, 0xffb05fa0, "Jpg"},
    {22, TShape::Document, 0xff707070, "*"},
    {23, TShape::Document, 0xff1f5fbf, "Prj"},
    {glyph::kPlus, TShape::Tree, 0xff000000, "+"},
    {glyph::kMinus, TShape::Tree, 0xff000000, "-"},
    {glyph::kFactorSetSelected, TShape::CheckBox, 0xff2f8f2f, "", true},
    {glyph::kFactorSetUnselected, TShape::CheckBox, 0xff808080, ""},
    // The kinds of process: a plant with a chimney, coloured by kind.
    {glyph::kExtraction, TShape::Plant, 0xff8b5a2b, "Ex"},
    {glyph::kCombustion, TShape::Plant, 0xffd9531e, "V"},
    {glyph::kCHP, TShape::Plant, 0xffb22222, "KWK"},
    {glyph::kEnergyConversion, TShape::Plant, 0xff1f5fbf, "E"},
    {glyph::kMaterialConversion, TShape::Plant, 0xff3f8f3f, "M"},
    {glyph::kConversion, TShape::Plant, 0xff5f6f7f, "U"},
    {glyph::kFlueGasStage, TShape::Plant, 0xff6f7f8f, "F"},
    {glyph::kTransport, TShape::Plant, 0xffc08a1e, "T"},
    {glyph::kPipeline, TShape::Plant, 0xff2f8f9f, "Pi"},
    {glyph::kVehicle, TShape::Plant, 0xffc0504d, "Fz"},
    {glyph::kMixer, TShape::Plant, 0xff7f4fbf, "Mx"},
    {glyph::kFuelMixer, TShape::Plant, 0xff9f3f9f, "BMx"},
    {glyph::kResidualHandler, TShape::Plant, 0xff6b6b2b, "R"},
    {glyph::kService, TShape::Plant, 0xff2f9f8f, "DL"},
    {glyph::kProcess, TShape::Plant, 0xff5f5f5f, "P"},
};

// Changes the painter's font and pen and does not restore them, so Draw calls it as the last step
// of a figure.
void DrawMark(QPainter& painter, const QRect& area, const char* mark, QColor colour) {
  const QString text = QString::fromLatin1(mark);
  if (text.isEmpty()) return;
  QFont font = painter.font();
  font.setBold(true);
  // Longer marks get smaller letters to fit the same figure: "E" is drawn at 14 pixels, "Et" at 10
  // and "tkm" at 8.
  font.setPixelSize(text.size() <= 1 ? 14 : text.size() == 2 ? 10 : 8);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(area, Qt::AlignCenter, text);
}

/// The expand (+) or collapse (−) link of tree-like HTML pages: a framed
/// square of 9 × 9 pixels that sits in a line of text.
QImage TreeGlyph(bool plus) {
  // A format without alpha: this glyph is opaque white, unlike the larger ones.
  QImage image(9, 9, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::gray);
  // A one-pixel outline reaches one pixel beyond the given width and height, so 8 by 8 fills
  // pixels 0 to 8, the full 9.
  painter.drawRect(0, 0, 8, 8);
  painter.setPen(Qt::black);
  // Pixels 2 to 6 of row 4, the middle row; the upright stroke for plus mirrors it in column 4.
  painter.drawLine(2, 4, 6, 4);
  if (plus) painter.drawLine(4, 2, 4, 6);
  return image;
}

QImage Draw(const TGlyphLook& look) {
  // Leaves before the 24-pixel canvas is made, because tree links have their own size. Only the
  // first character of the mark counts: anything but '+' gives the minus.
  if (look.Shape == TShape::Tree) return TreeGlyph(look.Mark[0] == '+');
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = QColor::fromRgba(look.Colour);
  const QRect all(0, 0, kSize, kSize);
  switch (look.Shape) {
    case TShape::Tile:
      painter.setPen(colour.darker(150));
      painter.setBrush(colour);
      // Half-pixel coordinates centre the one-pixel pen on whole pixels, which keeps straight
      // edges sharp under antialiasing: 1.5 plus 21 ends at 22.5, leaving one free pixel on each
      // side.
      painter.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
      DrawMark(painter, all, look.Mark, Qt::white);
      break;
    case TShape::Disc:
      painter.setPen(colour.darker(150));
      painter.setBrush(colour);
      painter.drawEllipse(QRectF(1.5, 1.5, 21, 21));
      DrawMark(painter, all, look.Mark, Qt::white);
      break;
    case TShape::Document: {
      QPainterPath page;
      page.moveTo(3.5, 1.5);
      page.lineTo(15.5, 1.5);
      page.lineTo(20.5, 6.5);
      page.lineTo(20.5, 22.5);
      page.lineTo(3.5, 22.5);
      page.closeSubpath();
      painter.setPen(colour.darker(130));
      painter.setBrush(Qt::white);
      painter.drawPath(page);
      // The band fills columns 4 to 19 and rows 13 to 21, just inside the outline at 3.5, 20.5 and
      // 22.5, so the page's border stays visible.
      painter.fillRect(QRect(4, 13, 16, 9), colour);
      // Wider and higher than the band but with the same centre, which gives three-letter marks
      // more room without shifting them.
      DrawMark(painter, QRect(2, 12, 20, 11), look.Mark, Qt::white);
      break;
    }
    case TShape::Person:
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(QRectF(7, 2, 10, 10));
      painter.drawRoundedRect(QRectF(3, 13, 18, 10), 5, 5);
      break;
    case TShape::Folder:
      painter.setPen(colour.darker(140));
      painter.setBrush(colour.lighter(120));
      // The tab goes first: it reaches down to 9.5 and the body starts at 7.5, so the body covers
      // its lower edge.
      painter.drawRoundedRect(QRectF(1.5, 4.5, 9, 5), 1.5, 1.5);
      painter.setBrush(colour);
      painter.drawRoundedRect(QRectF(1.5, 7.5, 21, 14), 2, 2);
      break;
    case TShape::Tree:  // drawn by TreeGlyph
      break;
    case TShape::Plant: {
      // A building with a chimney on its left; the mark on the building.
      painter.setPen(colour.darker(150));
      painter.setBrush(colour);
      // The chimney ends at 9.5 and the building begins at 8.5; drawing the building second hides
      // the chimney's foot.
      painter.drawRect(QRectF(3.5, 1.5, 4, 8));
      painter.drawRoundedRect(QRectF(1.5, 8.5, 21, 14), 2, 2);
      DrawMark(painter, QRect(1, 9, 22, 14), look.Mark, Qt::white);
      break;
    }
    case TShape::CheckBox:
      painter.setPen(QPen(colour, 1.5));
      painter.setBrush(Qt::white);
      painter.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
      if (look.Checked) {
        // A thicker pen with round ends for the tick, drawn over the finished box.
        painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(7, 12), QPointF(11, 16), QPointF(17, 7)}));
      }
      break;
  }
  return image;
}

}  // namespace

namespace {

/// Every glyph, drawn once on first use and never changed afterwards.
const std::map<int, QImage>& AllGlyphs() {
  // A function-local static is initialised once even if several threads arrive together. Drawing
  // the marks needs fonts, so the Qt GUI application object must exist before the first call.
  static const std::map<int, QImage> glyphs = [] {
    std::map<int, QImage> drawn;
    for (const TGlyphLook& look : kLooks) drawn.emplace(look.Number, Draw(look));
    return drawn;
  }();
  return glyphs;
}

}  // namespace

QImage GlyphFor(int number) {
  const std::map<int, QImage>& glyphs = AllGlyphs();
  const auto found = glyphs.find(number);
  // The returned QImage shares its pixels with the map's entry; a caller that paints on it gets
  // its own copy first, so the stored glyph stays as drawn.
  return found != glyphs.end() ? found->second : QImage();
}

QImage GlyphForHtmlName(const QString& name) {
  if (name.compare(QLatin1String("plus.bmp"), Qt::CaseInsensitive) == 0) return GlyphFor(glyph::kPlus);
  if (name.compare(QLatin1String("minus.bmp"), Qt::CaseInsensitive) == 0) return GlyphFor(glyph::kMinus);
  // Relies on the reference types running from 0 in the same order as their glyph numbers: type 5
  // gives glyph 12 + 5 = 17. The first type whose name fits is taken.
  for (int t = 0; t <= static_cast<int>(kLastRefType); ++t) {
    const QString file = ToQString(RefTypeDescription(static_cast<TRefType>(t))) + QLatin1String(".bmp");
    if (name.compare(file, Qt::CaseInsensitive) == 0) return GlyphFor(glyph::kFirstRefType + t);
  }
  return {};
}

void SaveResourceBitmapToFile(int number, const std::filesystem::path& file) {
  const QImage image = GlyphFor(number);
  // Checked before any painting, so an unknown number leaves no file behind.
  if (image.isNull()) throw EQ6InternalError("SaveResourceBitmapToFile: no glyph " + std::to_string(number));
  // BMP keeps no transparency: the glyph sits on white, as on the pages that show it.
  QImage opaque(image.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  // The temporary painter is destroyed at the end of this statement, so painting is finished
  // before the image is saved.
  QPainter(&opaque).drawImage(0, 0, image);
  // The format is named explicitly, so the file's extension does not decide it.
  if (!opaque.save(QString::fromStdString(file.string()), "BMP"))
    throw EQ6Error(file.string() + ": the picture cannot be written");
}

QImage ImageOf(const TBitmap& bitmap) {
  const std::string& bytes = bitmap.Bytes();
  // The bytes are read as BMP, and the decoded image owns its pixels, so it stays valid after the
  // bitmap is gone.
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP");
}

}  // namespace lirvo
