/// Escaping of data texts for the HTML and XML the program writes.
#ifndef CORE_HTML_ESCAPE_H
#define CORE_HTML_ESCAPE_H

#include <string>
#include <string_view>

namespace lirvo {

/// Escapes a data text (UTF-8) for HTML: & < > " become entities and every
/// character from 128 on a numeric reference ("Grüße" -> "Gr&#252;&#223;e"), so
/// the result is plain ASCII. Characters beyond the 16-bit range get one
/// reference of their code point. The characters IsUnwritableInMarkup names are
/// dropped. Names, comments, anything read from a file,
/// workbook or database goes through here; the program's own markup never does.
std::string EncodeHtmlChars(std::string_view text);

/// True for a character that XML and HTML cannot carry, not even as a
/// reference: the control characters but tab, line feed and carriage
/// return, DEL (U+007F, a control character HTML refuses), and the
/// non-characters U+FFFE and U+FFFF. Every writer of markup (HTML pages,
/// workbook parts, EcoSpold datasets) drops it by this one rule.
constexpr bool IsUnwritableInMarkup(char32_t cp) {
  return (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0x7F || cp == 0xFFFE || cp == 0xFFFF;
}

/// `text` as XML may carry it: invalid UTF-8 becomes U+FFFD and the characters
/// IsUnwritableInMarkup names are dropped; every other character stays.
std::string XmlSafeText(std::string_view text);

/// True when XmlSafeText would change `text`.
bool NeedsXmlSafeText(std::string_view text);

/// True when a link taken from data may be written as an href: http, https,
/// mailto, and the program's own schemes (obj:, and those given).
bool IsSafeHtmlLink(std::string_view url);

}  // namespace lirvo

#endif
