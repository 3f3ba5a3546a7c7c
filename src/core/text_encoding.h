/// Conversions between the UTF-8 used inside and the encodings of files:
/// Windows-1252 for 8-bit texts, UTF-16LE for wide texts.
#ifndef CORE_TEXT_ENCODING_H
#define CORE_TEXT_ENCODING_H

#include <cstddef>
#include <string>
#include <string_view>

namespace lirvo {

/// Windows-1252 bytes to UTF-8. The five unassigned bytes map to the C1 controls.
std::string Cp1252ToUtf8(std::string_view bytes);
/// UTF-8 to Windows-1252; characters outside the code page become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
/// True when every character of the UTF-8 text exists in Windows-1252.
bool FitsCp1252(std::string_view utf8);

/// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
/// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

/// Decodes one code point at pos and advances pos; U+FFFD for malformed input.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);
/// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);
/// The number of characters (code points) of a UTF-8 text.
std::size_t CharacterCount(std::string_view text);
/// The first `maxChars` characters of a UTF-8 text (the whole text when it is not longer).
std::string CutToCharacters(std::string_view text, std::size_t maxChars);

}  // namespace lirvo

#endif
