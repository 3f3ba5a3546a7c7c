/// The small picture and the colour a list row of a model object shows.
#ifndef UI_FRAMEWORK_OBJECT_GLYPH_H
#define UI_FRAMEWORK_OBJECT_GLYPH_H

#include <QColor>
#include <QPixmap>

#include <cstdint>

namespace lirvo {

class TLirvoRootObject;

/// The height of a list row of a model object and the width of one glyph slot.
inline constexpr int kGlyphSize = 24;

/// A colour the model keeps as $BBGGRR.
QColor BgrToQColor(std::int32_t bgr);

/// The object's glyph, kGlyphSize square: the program-wide glyph of its class
/// where there is one (scenarios, data sources, owners, references by their
/// type; see glyphs.h), else its own picture when it has one (a category's,
/// a process's or product's category's), else for a process the glyph of its
/// kind (combustion, transport, extraction, ...), else an empty frame in the
/// object's colour. This is the one place that decides how an object looks
/// in a list.
QPixmap ObjectGlyph(const TLirvoRootObject& object);

}  // namespace lirvo

#endif
