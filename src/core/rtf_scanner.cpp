/*
 * Reads a rich-text document once from front to back and reports it as events for groups, control
 * words, symbols and text. Decoded characters collect in FText, which is flushed before every
 * other event so that the receiver sees everything in document order. Unicode escapes, their skip
 * counts and binary data are dealt with here and not passed on. Groups still open at the end are
 * closed, so each reported opening gets its closing.
 */
#include "core/rtf_scanner.h"

#include "core/text_encoding.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lirvo {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char32_t kReplacement = 0xFFFD;

// Keeps a view of the document and a reference to the receiver, so both must outlive the scan.
class TRtfScanner {
 public:
  TRtfScanner(std::string_view rtf, IRtfEvents& events) : FRtf(rtf), FEvents(events) {
    // Depth 0 (outside every group) has its own skip count too.
    FSkipCounts.push_back(1);
  }

  void Run() {
    while (FPos < FRtf.size()) {
      const char c = FRtf[FPos];
      switch (c) {
        case '{':
          ++FPos;
          OpenGroup();
          break;
        case '}':
          ++FPos;
          CloseGroup();
          break;
        case '\\':
          ++FPos;
          ReadControl();
          break;
        case '\r':
        case '\n':
        case '\0':
          ++FPos;  // line breaks of the source and stray NULs are no text
          break;
        default:
          ReadPlainRun();
      }
    }
    // Comes before the closing events so that the last text still arrives inside its own group.
    FlushText();
    while (Depth() > 0) {
      FSkipCounts.pop_back();
      FEvents.GroupClose();
    }
  }

 private:
  int Depth() const { return static_cast<int>(FSkipCounts.size()) - 1; }

  void OpenGroup() {
    // Groups beyond the limit are counted but not reported, and their content goes to the deepest
    // reported group. The count lets CloseGroup swallow the matching braces first, which keeps the
    // outer nesting right.
    if (Depth() >= kRtfMaxGroupDepth) {
      ++FIgnoredOpen;
      return;
    }
    FlushText();
    FSkipCounts.push_back(FSkipCounts.back());
    FEvents.GroupOpen();
  }

  void CloseGroup() {
    if (FIgnoredOpen > 0) {
      --FIgnoredOpen;
      return;
    }
    if (Depth() == 0) return;  // a brace that closes nothing
    FlushText();
    FSkipCounts.pop_back();
    FEvents.GroupClose();
  }

  // The run ends only at ASCII bytes, which never occur inside a multi-byte UTF-8 character, so no
  // character is cut in two.
  void ReadPlainRun() {
    const std::size_t start = FPos;
    while (FPos < FRtf.size()) {
      const char c = FRtf[FPos];
      if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n' || c == '\0') break;
      ++FPos;
    }
    AppendRaw(FRtf.substr(start, FPos - start));
  }

  void ReadControl() {
    if (FPos >= FRtf.size()) return;  // a backslash at the very end
    const char c = FRtf[FPos];
    if (IsLetter(c)) {
      ReadControlWord();
      return;
    }
    ++FPos;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        AppendRaw(std::string_view(&c, 1));
        break;
      case '~':
        AppendCodePoint(0x00A0);
        break;
      case '_':
        AppendCodePoint(0x2011);
        break;
      case '\'':
        ReadHexEscape();
        break;
      case '\r':
      case '\n':
        // A backslash before a line break stands for \par.
        FlushText();
        FEvents.ControlWord("par", std::nullopt);
        break;
      default:
        FlushText();
        FEvents.ControlSymbol(c);
    }
  }

  void ReadHexEscape() {
    // Both digits must be there; a truncated escape is dropped.
    if (FPos + 1 >= FRtf.size() || HexValue(FRtf[FPos]) < 0 || HexValue(FRtf[FPos + 1]) < 0) {
      // In "\'4x" the 4 is dropped with the escape and the x stays as text.
      if (FPos < FRtf.size() && HexValue(FRtf[FPos]) >= 0) ++FPos;
      return;
    }
    // For "e4" this is 14 * 16 + 4 = 228.
    const char byte = static_cast<char>(HexValue(FRtf[FPos]) * 16 + HexValue(FRtf[FPos + 1]));
    FPos += 2;
    AppendUtf8Text(Cp1252ToUtf8(std::string_view(&byte, 1)));
  }

  void ReadControlWord() {
    const std::size_t start = FPos;
    while (FPos < FRtf.size() && IsLetter(FRtf[FPos])) ++FPos;
    const std::string_view word = FRtf.substr(start, FPos - start);
    const std::optional<std::int32_t> param = ReadParameter();
    if (FPos < FRtf.size() && FRtf[FPos] == ' ') ++FPos;  // the word's delimiter

    if (word == "u") {
      // "\u" without a number stands for no character.
      if (!param) return;
      AppendUnicode(*param);
      SkipFallback();
      return;
    }
    if (word == "uc") {
      FSkipCounts.back() = std::clamp(param.value_or(1), 0, kRtfMaxUnicodeSkip);
      return;
    }
    if (word == "bin") {
      // Binary data is no text; skip it, never past the end.
      const std::size_t length = static_cast<std::size_t>(std::max(param.value_or(0), 0));
      FPos += std::min(length, FRtf.size() - FPos);
      return;
    }
    // The parameter and delimiter are already consumed, so an overlong word vanishes whole. As
    // nothing is flushed, the text on both sides of it stays in one piece.
    if (word.size() > kRtfMaxWordLength) return;
    FlushText();
    FEvents.ControlWord(word, param);
  }

  std::optional<std::int32_t> ReadParameter() {
    std::size_t pos = FPos;
    const bool negative = pos < FRtf.size() && FRtf[pos] == '-';
    if (negative) ++pos;
    // FPos has not moved yet, so a minus sign without digits after it remains in the text.
    if (pos >= FRtf.size() || !IsDigit(FRtf[pos])) return std::nullopt;
    std::int64_t value = 0;
    constexpr std::int64_t kCap = std::int64_t{1} << 31;
    while (pos < FRtf.size() && IsDigit(FRtf[pos])) {
      // Capping at each digit keeps a number of any length from overflowing. The cap is 2^31, not
      // 2^31 - 1, so that -2147483648 can still be reached; the final clamp brings a positive
      // value down to 2147483647.
      value = std::min(value * 10 + (FRtf[pos] - '0'), kCap);
      ++pos;
    }
    FPos = pos;
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  }

  // "\uN" is followed by ucN characters for readers without Unicode.
  void SkipFallback() {
    int left = FSkipCounts.back();
    while (left > 0 && FPos < FRtf.size()) {
      const char c = FRtf[FPos];
      // The brace is left for Run; skipping it would upset the group nesting.
      if (c == '{' || c == '}') return;
      if (c == '\r' || c == '\n') {
        ++FPos;
        continue;
      }
      if (c == '\\') {
        // An escaped byte counts as one fallback character, whether or not both of its digits are
        // there.
        if (FPos + 1 < FRtf.size() && FRtf[FPos + 1] == '\'') {
          FPos += 2;
          for (int i = 0; i < 2 && FPos < FRtf.size() && HexValue(FRtf[FPos]) >= 0; ++i) ++FPos;
          --left;
          continue;
        }
        return;  // a control word ends the fallback
      }
      // One character, however many bytes its UTF-8 form has.
      ++FPos;
      while (FPos < FRtf.size() && (static_cast<unsigned char>(FRtf[FPos]) & 0xC0) == 0x80) ++FPos;
      --left;
    }
  }

  void AppendUnicode(std::int32_t param) {
    // Code units above 32767 are written as negative numbers.
    const std::int32_t unit = param < 0 ? param + 65536 : param;
    // Catches numbers that are no 16-bit unit even after the shift, such as 70000 or -70000.
    if (unit < 0 || unit > 0xFFFF) {
      AppendCodePoint(kReplacement);
      return;
    }
    const auto code = static_cast<char16_t>(unit);
    if (code >= 0xD800 && code <= 0xDBFF) {
      // Two first halves in a row: the earlier one can no longer be completed and becomes U+FFFD.
      FlushPendingSurrogate();
      FPendingHigh = code;
      return;
    }
    if (code >= 0xDC00 && code <= 0xDFFF) {
      if (!FPendingHigh) {
        AppendCodePoint(kReplacement);
        return;
      }
      // The units D834 and DD1E give 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E.
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(FPendingHigh) - 0xD800) << 10) + (code - 0xDC00);
      FPendingHigh = 0;
      AppendUtf8(FText, cp);
      return;
    }
    AppendCodePoint(code == 0 ? kReplacement : code);
  }

  void FlushPendingSurrogate() {
    if (!FPendingHigh) return;
    FPendingHigh = 0;
    AppendUtf8(FText, kReplacement);
  }

  // As in the other append methods, a waiting first half is settled before the new text, so its
  // U+FFFD lands at the right place.
  void AppendCodePoint(char32_t cp) {
    FlushPendingSurrogate();
    AppendUtf8(FText, cp);
  }
  void AppendUtf8Text(std::string_view utf8) {
    FlushPendingSurrogate();
    FText.append(utf8);
  }
  /// Text of the document itself: malformed UTF-8 becomes U+FFFD.
  void AppendRaw(std::string_view bytes) {
    FlushPendingSurrogate();
    for (std::size_t pos = 0; pos < bytes.size();) {
      if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
        FText += bytes[pos++];
        continue;
      }
      // Moves pos past the character it decodes; the loop has no step of its own.
      AppendUtf8(FText, NextCodePoint(bytes, pos));
    }
  }

  void FlushText() {
    FlushPendingSurrogate();
    // The receiver is never called with empty text, however many events follow one another.
    if (FText.empty()) return;
    FEvents.Text(FText);
    FText.clear();
  }

  std::string_view FRtf;
  IRtfEvents& FEvents;
  std::size_t FPos = 0;
  /// The "\uc" count of each open group, the outermost level first.
  std::vector<int> FSkipCounts;
  /// Groups opened beyond the depth limit, still open.
  std::size_t FIgnoredOpen = 0;
  std::string FText;
  // 0 means that none is waiting, which is unambiguous because 0 is not a surrogate.
  char16_t FPendingHigh = 0;
};

}  // namespace

void ScanRtf(std::string_view rtf, IRtfEvents& events) { TRtfScanner(rtf, events).Run(); }

}  // namespace lirvo
