// The scanner of rich-text comments: the events of well-formed documents, the
// decoding of character escapes, and damaged input read without harm.
#include "core/rtf_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirvo {
namespace {

/// Writes each event as a short token: "{", "}", "\word", "\word=N", "*sym", "'text'".
class TTokenLog : public IRtfEvents {
 public:
  void GroupOpen() override {
    Tokens.push_back("{");
    MaxDepth = std::max(MaxDepth, ++Depth);
  }
  void GroupClose() override {
    Tokens.push_back("}");
    --Depth;
  }
  void ControlWord(std::string_view word, std::optional<std::int32_t> param) override {
    Tokens.push_back("\\" + std::string(word) + (param ? "=" + std::to_string(*param) : std::string()));
  }
  void ControlSymbol(char symbol) override { Tokens.push_back(std::string("*") + symbol); }
  void Text(std::string_view utf8) override { Tokens.push_back("'" + std::string(utf8) + "'"); }

  std::string Joined() const {
    std::string out;
    for (const std::string& token : Tokens) out += (out.empty() ? "" : " ") + token;
    return out;
  }
  std::vector<std::string> Tokens;
  int Depth = 0;
  int MaxDepth = 0;
};

std::string Scan(std::string_view rtf) {
  TTokenLog log;
  ScanRtf(rtf, log);
  return log.Joined();
}

TEST(RtfScanner, ReportsGroupsWordsSymbolsAndText) {
  const struct {
    const char* Rtf;
    const char* Events;
  } cases[] = {
      {"{\\rtf1\\ansi Hallo}", "{ \\rtf=1 \\ansi 'Hallo' }"},
      // One blank after a word is its delimiter; the next one is text.
      {"{\\b  fett\\b0 x}", "{ \\b ' fett' \\b=0 'x' }"},
      {"\\li-360\\fi720 a", "\\li=-360 \\fi=720 'a'"},
      {"{\\*\\generator x;}", "{ ** \\generator 'x;' }"},
      // Escaped braces and backslashes are text; line breaks of the source are not.
      {"a\\{b\\}c\\\\d\r\ne", "'a{b}c\\de'"},
      {"a\\~b\\_c", "'a\xC2\xA0" "b\xE2\x80\x91" "c'"},
      // A backslash before a line break is a paragraph end.
      {"a\\\nb", "'a' \\par 'b'"},
      // A word followed by digits and letters: the parameter ends at the letters.
      {"\\fs20pt", "\\fs=20 'pt'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Rtf), c.Events) << c.Rtf;
}

TEST(RtfScanner, DecodesWindows1252AndUnicodeEscapes) {
  const struct {
    const char* Rtf;
    const char* Text;
  } cases[] = {
      {"Gr\\'fc\\'dfe", "Gr\xC3\xBC\xC3\x9F" "e"},          // Grüße
      {"\\'80 \\'9c", "\xE2\x82\xAC \xC5\x93"},              // € œ from the 0x80 row
      {"\\u1046?x", "\xD0\x96x"},                            // Ж, fallback skipped
      {"\\u-3913?", "\xEF\x82\xB7"},                         // U+F0B7 written negative
      {"\\uc2\\u1046\\'3f\\'3fx", "\xD0\x96x"},              // two fallback characters
      {"\\uc0\\u1046 ?", "\xD0\x96?"},                       // none to skip
      {"\\u-10179?\\u-8704?", "\xF0\x9F\x98\x80"},           // a surrogate pair: U+1F600
      {"\\u-10179?x", "\xEF\xBF\xBDx"},                      // lone high surrogate
      {"\\u-8704?", "\xEF\xBF\xBD"},                         // lone low surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Rtf), std::string("'") + c.Text + "'") << c.Rtf;
}

TEST(RtfScanner, KeepsTheUnicodeSkipCountPerGroup) {
  // The \uc2 of the inner group ends with it.
  EXPECT_EQ(Scan("{\\uc2 a}\\u1046?b"), "{ 'a' } '\xD0\x96" "b'");
}

TEST(RtfScanner, ReadsDamagedInputWithoutHarm) {
  const struct {
    const char* Rtf;
    const char* Events;
  } cases[] = {
      // Braces that close nothing are dropped; open groups close at the end.
      {"}}a{b", "'a' { 'b' }"},
      {"{\\rtf1 {\\b x", "{ \\rtf=1 { \\b 'x' } }"},
      // Truncated escapes.
      {"a\\'8", "'a'"},
      {"a\\'", "'a'"},
      {"a\\'g1", "'ag1'"},
      {"a\\", "'a'"},
      // Numbers beyond 32 bits are clamped.
      {"\\fs99999999999999", "\\fs=2147483647"},
      {"\\li-99999999999999", "\\li=-2147483648"},
      {"\\u99999999999?x", "'\xEF\xBF\xBDx'"},
      {"\\uc99999\\u1046 abcdefghijklmnopqrstuvwxyz", "'\xD0\x96qrstuvwxyz'"},
      // "\u" without a number is no character and no word.
      {"a\\u-b\\u c", "'a-bc'"},
      // Binary data is skipped, never past the end.
      {"\\bin3 abcd", "'d'"},
      {"\\bin99999999 ab", ""},
      // Malformed UTF-8 in the text becomes U+FFFD.
      {"a\xFF" "b", "'a\xEF\xBF\xBD" "b'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Rtf), c.Events) << c.Rtf;
}

TEST(RtfScanner, DropsOverlongControlWords) {
  const std::string word(kRtfMaxWordLength + 1, 'x');
  EXPECT_EQ(Scan("\\" + word + "12 a\\" + std::string(kRtfMaxWordLength, 'y') + " b"),
            "'a' \\" + std::string(kRtfMaxWordLength, 'y') + " 'b'");
}

TEST(RtfScanner, BoundsTheNestingDepthAndStaysBalanced) {
  for (const std::size_t depth : {std::size_t{10}, std::size_t(kRtfMaxGroupDepth), std::size_t{100000}}) {
    TTokenLog log;
    ScanRtf(std::string(depth, '{') + "tief" + std::string(depth, '}') + "danach", log);
    EXPECT_EQ(log.MaxDepth, std::min<int>(static_cast<int>(depth), kRtfMaxGroupDepth)) << depth;
    EXPECT_EQ(log.Depth, 0) << depth;
    EXPECT_EQ(log.Tokens.back(), "'danach'") << depth;
  }
  // Unclosed deep nesting is closed as far as it was reported.
  TTokenLog log;
  ScanRtf(std::string(1000000, '{'), log);
  EXPECT_EQ(log.MaxDepth, kRtfMaxGroupDepth);
  EXPECT_EQ(log.Depth, 0);
}

}  // namespace
}  // namespace lirvo
