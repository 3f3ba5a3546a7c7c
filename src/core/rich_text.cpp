/*
 * Reduces a rich-text document to its visible text in one forward pass. Run dispatches on braces,
 * backslashes and plain characters; the control methods decode escapes and hand the result to
 * EmitCharacter or EmitText. Both write to the output only if the innermost group is not hidden. A
 * stack holds the settings of each open group, while the pending fallback count and a waiting
 * surrogate belong to the parser as a whole.
 */
#include "core/rich_text.h"

#include "core/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace lirvo {

namespace {

// Groups whose content is never shown.
constexpr std::array<std::string_view, 25> kHiddenDestinations = {
    "fonttbl",  "colortbl",  "stylesheet", "info",      "pict",     "object",   "header",
    "headerl",  "headerr",   "headerf",    "footer",    "footerl",  "footerr",  "footerf",
    "fldinst",  "generator", "listtable",  "listoverridetable",     "rsidtbl",  "themedata",
    "filetbl",  "revtbl",    "latentstyles", "datastore", "xmlnstbl",
};

struct TSpecialWord {
  std::string_view Word;
  std::string_view Text;
};

// Control words that stand for characters.
constexpr std::array<TSpecialWord, 14> kSpecialWords = {{
    {"par", "\r\n"},
    {"line", "\r\n"},
    {"sect", "\r\n"},
    {"page", "\r\n"},
    {"row", "\r\n"},
    {"tab", "\t"},
    {"cell", "\t"},
    {"emdash", "\u2014"},
    {"endash", "\u2013"},
    {"bullet", "\u2022"},
    {"lquote", "\u2018"},
    {"rquote", "\u2019"},
    {"ldblquote", "\u201C"},
    {"rdblquote", "\u201D"},
}};

// Settings that last until the closing brace. An inner group starts with a copy of the outer
// one's, so everything nested in a hidden group is hidden too.
struct TGroupState {
  bool Hidden = false;
  int SkipPerUnicode = 1;  // \ucN: characters that follow \uN as its fallback
};

class TRtfParser {
 public:
  explicit TRtfParser(std::string_view text) : FText(text) {}

  std::string Run() {
    // This bottom entry belongs to no brace. It keeps State() valid for text outside every group.
    FStack.push_back({});
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      if (c == '{') {
        ++FPos;
        FStack.push_back(FStack.back());
        // Marks that nothing has followed the brace yet. Only in that position can a control word
        // or \* hide the group.
        FGroupStart = true;
        continue;
      }
      if (c == '}') {
        ++FPos;
        // A surplus closing brace must not remove the bottom entry, because State() reads the back
        // of the stack unchecked.
        if (FStack.size() > 1) FStack.pop_back();
        FGroupStart = false;
        continue;
      }
      if (c == '\\') {
        ControlSequence();
        continue;
      }
      FGroupStart = false;
      ++FPos;
      if (c == '\r' || c == '\n') continue;  // line breaks of the file carry no meaning
      EmitCharacter(std::string_view(&c, 1));
    }
    while (!FOut.empty() && (FOut.back() == '\r' || FOut.back() == '\n')) FOut.pop_back();
    return FOut;
  }

 private:
  TGroupState& State() { return FStack.back(); }

  // Text of the document; while the fallback of a \uN is pending it is skipped.
  void EmitCharacter(std::string_view utf8) {
    if (FSkip > 0) {
      --FSkip;
      return;
    }
    if (!State().Hidden) FOut += utf8;
  }

  void EmitText(std::string_view utf8) {
    // Text that comes from a control word or symbol ends a pending fallback instead of being
    // counted as part of it.
    FSkip = 0;
    if (!State().Hidden) FOut += utf8;
  }

  void ControlSequence() {
    ++FPos;  // the backslash
    if (FPos >= FText.size()) return;
    const char c = FText[FPos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ControlSymbol(c);
      return;
    }
    const std::size_t wordStart = FPos;
    while (FPos < FText.size() && std::isalpha(static_cast<unsigned char>(FText[FPos]))) ++FPos;
    const std::string_view word = FText.substr(wordStart, FPos - wordStart);
    bool hasParam = false;
    long param = 0;
    const std::size_t numStart = FPos;
    if (FPos < FText.size() && (FText[FPos] == '-' || std::isdigit(static_cast<unsigned char>(FText[FPos])))) {
      ++FPos;
      while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])) && FPos - numStart < 10)
        ++FPos;
      param = std::strtol(std::string(FText.substr(numStart, FPos - numStart)).c_str(), nullptr, 10);
      // A lone minus sign is consumed but is no parameter; "-5" is one. The scan above takes at
      // most ten characters, sign included.
      hasParam = FPos - numStart > 1 || FText[numStart] != '-';
    }
    if (FPos < FText.size() && FText[FPos] == ' ') ++FPos;  // the delimiter belongs to the word
    ControlWord(word, hasParam, param);
  }

  // One UTF-16 unit of a \uN; a pair of surrogates makes one character.
  void EmitUnicode(char32_t unit) {
    std::string utf8;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      FHighSurrogate = unit;
      FSkip = 0;
      return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // For the units D83D and DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A second
      // half with no first half waiting becomes U+FFFD.
      AppendUtf8(utf8, FHighSurrogate ? 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD);
    } else {
      AppendUtf8(utf8, unit);
    }
    FHighSurrogate = 0;
    EmitText(utf8);
  }

  void ControlSymbol(char c) {
    ++FPos;
    const bool groupStart = FGroupStart;
    FGroupStart = false;
    switch (c) {
      case '*':
        if (groupStart) State().Hidden = true;  // an optional destination
        return;
      case '\'': {
        if (FPos + 2 > FText.size()) return;
        const std::string hex(FText.substr(FPos, 2));
        FPos += 2;
        char* end = nullptr;
        const long value = std::strtol(hex.c_str(), &end, 16);
        // Both characters must be hex digits. Otherwise the escape yields nothing, and its two
        // characters have already been passed over.
        if (end != hex.c_str() + 2) return;
        const char byte = static_cast<char>(value);
        EmitCharacter(Cp1252ToUtf8(std::string_view(&byte, 1)));
        return;
      }
      case '~': EmitText("\u00A0"); return;
      case '_': EmitText("-"); return;
      case '-': return;  // optional hyphen
      case '\r':
      case '\n': EmitText("\r\n"); return;
      default: EmitCharacter(std::string_view(&c, 1)); return;  // \\ \{ \} and the rest literally
    }
  }

  void ControlWord(std::string_view word, bool hasParam, long param) {
    const bool groupStart = FGroupStart;
    FGroupStart = false;
    if (groupStart && std::find(kHiddenDestinations.begin(), kHiddenDestinations.end(), word) !=
                          kHiddenDestinations.end()) {
      // Stays set until this group's closing brace pops the state, which brings back the outer
      // group's visibility.
      State().Hidden = true;
      return;
    }
    if (word == "uc" && hasParam) {
      State().SkipPerUnicode = static_cast<int>(std::clamp(param, 0L, 10L));
      return;
    }
    if (word == "u" && hasParam) {
      // Units above 32767 may be written as negative numbers: -10179 + 65536 = 55357, which is
      // 0xD83D. Values still outside 16 bits are clamped.
      const auto unit = static_cast<char32_t>(std::clamp(param < 0 ? param + 65536 : param, 0L, 0xFFFFL));
      EmitUnicode(unit);
      // Must come after EmitUnicode, which sets the count to 0 on its way.
      FSkip = State().SkipPerUnicode;
      return;
    }
    // Words that are not in the table, such as formatting, leave no trace in the text.
    for (const TSpecialWord& special : kSpecialWords) {
      if (special.Word == word) {
        EmitText(special.Text);
        return;
      }
    }
  }

  std::string_view FText;
  std::size_t FPos = 0;
  std::vector<TGroupState> FStack;
  bool FGroupStart = false;
  int FSkip = 0;
  char32_t FHighSurrogate = 0;
  std::string FOut;
};

}  // namespace

bool IsRichText(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && text.substr(start, 5) == "{\\rtf";
}

std::string RichTextToPlain(std::string_view text) {
  if (!IsRichText(text)) return std::string(text);
  return TRtfParser(text).Run();
}

}  // namespace lirvo
