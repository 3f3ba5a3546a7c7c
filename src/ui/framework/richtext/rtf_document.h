/// Rich-text (RTF) comments in a QTextDocument: a reader that builds the
/// document from RTF and a writer that turns a document back into RTF. Both
/// cover what the formatting bars produce: fonts, colours, bold, italic,
/// underline, size, alignment, indents and bullets.
#ifndef UI_FRAMEWORK_RICHTEXT_RTF_DOCUMENT_H
#define UI_FRAMEWORK_RICHTEXT_RTF_DOCUMENT_H

#include <cstddef>
#include <string>
#include <string_view>

class QTextDocument;

namespace lirvo {

/// The most entries the reader takes from a font table and from a colour
/// table, and the longest font name it keeps; the rest is read and dropped.
inline constexpr std::size_t kRtfMaxFonts = 512;
inline constexpr std::size_t kRtfMaxColours = 512;
inline constexpr std::size_t kRtfMaxFontName = 128;

/// Replaces the content of `document` with the RTF document `rtf`. Unknown
/// control words and destinations are skipped; damaged input is read as far
/// as it makes sense and never fails.
void ReadRtf(QTextDocument& document, std::string_view rtf);

/// The RTF form of `document`: ASCII only (characters of Windows-1252 as
/// "\'hh", the others as "\uN?"), with a font table, a colour table, and one
/// paragraph per block.
std::string WriteRtf(const QTextDocument& document);

/// Loads a stored comment: a text that starts (after white space) with
/// "{\rtf" is read as RTF, any other as plain text (UTF-8).
void LoadComment(QTextDocument& document, std::string_view text);

}  // namespace lirvo

#endif
