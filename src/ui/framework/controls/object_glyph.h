/// The small picture and the colour a list row of a model object shows.
#ifndef UI_FRAMEWORK_CONTROLS_OBJECT_GLYPH_H
#define UI_FRAMEWORK_CONTROLS_OBJECT_GLYPH_H

#include <QColor>
#include <QFont>
#include <QPixmap>

#include <cstdint>

namespace lirvo {

class TLirvoRootObject;
class TProzess;
class TQ6Location;

/// The height of a list row of a model object and the width of one glyph slot.
inline constexpr int kGlyphSize = 24;

/// A colour the model keeps as $BBGGRR.
QColor BgrToQColor(std::int32_t bgr);
/// A colour as the model keeps it: $BBGGRR.
std::int32_t QColorToBgr(const QColor& colour);
/// The settings' colour of values shown on the upper heating value.
QColor HhvColour();

/// The object's glyph, kGlyphSize square: the program-wide glyph of its class
/// where there is one (scenarios, data sources, owners, references by their
/// type; see glyphs.h), else its own picture when it has one (a category's,
/// a process's or product's category's), else for a process the glyph of its
/// kind (combustion, transport, extraction, ...), else an empty frame in the
/// object's colour. This is the one place that decides how an object looks
/// in a list.
QPixmap ObjectGlyph(const TLirvoRootObject& object);

/// The second picture a list row of `object` shows beside its glyph: a
/// process's badge, a cost set's country flag in the lower half; a null
/// pixmap for objects without one.
QPixmap AdditionalGlyph(const TLirvoRootObject& object);

/// The kGlyphSize square badge of a process: the upper half coloured by its
/// review status with the reference year in black, the lower half white with
/// the location's flag.
QImage ProcessBadgeImage(const TProzess& process);

/// The flag of a location, kGlyphSize wide and half as high: its short name
/// ("D", "NL", the world's name for a region) on a light tile; a null image
/// for the unknown country.
QImage LocationFlagImage(const TQ6Location& location);
/// The type the flag tile writes `text` in: bold, 9 pixels high, smaller
/// (down to 5 pixels) until the whole text fits the tile's width.
QFont FlagTileFont(const QString& text);
/// The same tile for a country of the country list by its code, whether or
/// not the location tree holds it; a null image for the world and the
/// unknown country.
QImage CountryFlagImage(std::uint16_t countryCode);

/// The picture of what a process delivers: the passenger or freight glyph
/// for a passenger or freight vehicle, else the output product's own picture;
/// a null pixmap when there is none.
QPixmap OutputGlyph(const TProzess& process);

}  // namespace lirvo

#endif
