/*
 * Fills the translated message in a single pass, so a "%g" or "%s" inside the process name is
 * copied, not replaced.
 */
#include "core/demand_errors.h"

#include "core/translate.h"

#include <array>
#include <charconv>

namespace lirvo {

std::string DemandNumberText(double value) {
  std::array<char, 32> buffer{};
  // to_chars writes no terminating zero, so the string is built from the range up to `end`.
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

EQ6Error NonFiniteDemandError(std::string_view text, std::string_view process, std::initializer_list<double> values) {
  std::string message = Tr("Nachfrageweitergabe angehalten: ");
  const std::string pattern = Tr(std::string(text));
  // `pattern` owns the characters `text` views from here on and must outlive the loop.
  text = pattern;
  const double* next = values.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char placeholder = text[i] == '%' && i + 1 < text.size() ? text[i + 1] : '\0';
    if (placeholder == 's') {
      message += process;
    } else if (placeholder == 'g' && next != values.end()) {
      message += DemandNumberText(*next++);
    } else {
      message += text[i];
      continue;
    }
    // Skips the placeholder's letter; the loop's own step skips the '%'.
    ++i;
  }
  return EQ6Error(message);
}

}  // namespace lirvo
