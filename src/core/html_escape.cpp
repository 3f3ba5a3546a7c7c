/*
 * Prepares data texts for markup: one function escapes for HTML, one only filters for XML, and one
 * checks how a link begins. The text functions walk the input by code point, with NextCodePoint
 * moving the position on, and both drop what IsUnwritableInMarkup names.
 */
#include "core/html_escape.h"

#include "core/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lirvo {

std::string EncodeHtmlChars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = NextCodePoint(text, pos);
    if (IsUnwritableInMarkup(cp)) continue;  // a page with one is no valid HTML
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (cp < 128) out += static_cast<char>(cp);
        else out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
    }
  }
  return out;
}

std::string XmlSafeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = NextCodePoint(text, pos);
    if (!IsUnwritableInMarkup(cp)) AppendUtf8(out, cp);
  }
  return out;
}

bool NeedsXmlSafeText(std::string_view text) {
  // Most texts are plain printable ASCII: no decoding for them.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && !IsUnwritableInMarkup(byte);
  });
  // Filtering and comparing happen only after a byte failed the quick test; valid text with an
  // umlaut then compares equal and answers false.
  return !plain && XmlSafeText(text) != text;
}

bool IsSafeHtmlLink(std::string_view url) {
  static constexpr std::array<std::string_view, 5> kSchemes = {"http:", "https:", "mailto:", "obj:", "q6:"};
  std::string lower;
  // Eight characters are enough, since the longest scheme, "mailto:", has seven; lowering them
  // lets "HTTP:" match too.
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::any_of(kSchemes.begin(), kSchemes.end(),
                     [&](std::string_view s) { return lower.compare(0, s.size(), s) == 0; });
}

}  // namespace lirvo
