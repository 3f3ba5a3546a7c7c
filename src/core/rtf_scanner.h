/// The lexical layer of rich-text (RTF) documents: a scanner that turns the
/// bytes of a document into a stream of events (group open and close, control
/// words and symbols, text), with the escapes for characters already decoded.
/// Readers that build a document or a plain text consume the events.
#ifndef CORE_RTF_SCANNER_H
#define CORE_RTF_SCANNER_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace lirvo {

/// The deepest group nesting the scanner reports. Deeper groups are read as
/// part of the group at this depth (their braces are not reported), so a
/// consumer that keeps one state per group never holds more than this many.
inline constexpr int kRtfMaxGroupDepth = 100;
/// The most letters a control word may have; a longer one is read (with its
/// parameter) and dropped: no reader knows it.
inline constexpr std::size_t kRtfMaxWordLength = 32;
/// The most fallback characters "\ucN" may ask to skip after "\uN".
inline constexpr int kRtfMaxUnicodeSkip = 16;

/// What a consumer of the scanner hears. Every event refers to the scanned
/// document or to a buffer of the scanner: copy what must outlive the call.
class IRtfEvents {
 public:
  virtual ~IRtfEvents() = default;
  /// "{": a group begins.
  virtual void GroupOpen() = 0;
  /// "}": the innermost open group ends. Groups left open at the end of the
  /// document are closed there; a "}" without an open group is not reported.
  virtual void GroupClose() = 0;
  /// A control word ("\b", "\fs20", "\li-360") with its parameter (clamped to
  /// the range of a 32-bit integer); nullopt when it has none. "\u", "\uc" and
  /// "\bin" are handled by the scanner and not reported.
  virtual void ControlWord(std::string_view word, std::optional<std::int32_t> param) = 0;
  /// A control symbol that is not a character: "*" (an optional destination
  /// follows), "-" (an optional hyphen), "|", ":".
  virtual void ControlSymbol(char symbol) = 0;
  /// Text in UTF-8: plain text of the document (which is UTF-8 inside the
  /// program; malformed bytes become U+FFFD), "\'hh" read as Windows-1252, "\uN" as Unicode, and the escaped
  /// characters "\\", "\{", "\}", "\~" (no-break space), "\_" (no-break hyphen).
  /// Line breaks of the source are not text.
  virtual void Text(std::string_view utf8) = 0;
};

/// Scans `rtf` and tells `events` what it finds, in order. Never fails:
/// damaged input (unbalanced braces, truncated escapes, out-of-range numbers)
/// is read as far as it makes sense; every count and depth is bounded.
void ScanRtf(std::string_view rtf, IRtfEvents& events);

}  // namespace lirvo

#endif
