// libFuzzer entry point: every input is one rich-text comment. The scanner's
// events must stay well formed whatever the bytes (balanced groups within the
// depth limit, control words of letters only, text that is valid UTF-8), and
// the plain-text reader of comments must come through as well.
#include "core/rich_text.h"
#include "core/rtf_scanner.h"
#include "core/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "rtf scanner: %s\n", what);
  std::abort();
}

bool IsLetters(std::string_view word) {
  for (const char c : word)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return !word.empty();
}

class TCheckingEvents : public lirvo::IRtfEvents {
 public:
  void GroupOpen() override {
    if (++FDepth > lirvo::kRtfMaxGroupDepth) Fail("group deeper than the limit");
  }
  void GroupClose() override {
    if (--FDepth < 0) Fail("group closed that was never opened");
  }
  void ControlWord(std::string_view word, std::optional<std::int32_t> /*param*/) override {
    if (!IsLetters(word) || word.size() > lirvo::kRtfMaxWordLength) Fail("control word not of letters or too long");
    if (word == "u" || word == "uc" || word == "bin") Fail("a word the scanner handles itself was reported");
  }
  void ControlSymbol(char symbol) override {
    if ((symbol >= 'a' && symbol <= 'z') || (symbol >= 'A' && symbol <= 'Z')) Fail("letter reported as symbol");
  }
  void Text(std::string_view utf8) override {
    if (utf8.empty()) Fail("empty text reported");
    // Valid UTF-8 survives the way through UTF-16 unchanged.
    if (lirvo::Utf16ToUtf8(lirvo::Utf8ToUtf16(utf8)) != utf8) Fail("text is not valid UTF-8");
  }
  int Depth() const { return FDepth; }

 private:
  int FDepth = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  TCheckingEvents events;
  lirvo::ScanRtf(rtf, events);
  if (events.Depth() != 0) Fail("groups left open at the end");
  (void)lirvo::RichTextToPlain(rtf);
  return 0;
}
