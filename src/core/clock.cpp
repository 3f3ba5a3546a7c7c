/*
 * Turns the system time and calendar days into day-count values and back, and writes such a value
 * as text. Whole days pass through the std::chrono calendar types, shifted by one fixed offset,
 * while the time of day stays in the fraction. Text output splits a value into date and time
 * fields and fills them into the translated pattern.
 */
#include "core/clock.h"

#include "core/translate.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <string_view>
#include <utility>

namespace lirvo {

namespace {
// Days from 1899-12-30 to 1970-01-01.
constexpr int kUnixEpochOffset = 25569;
}  // namespace

TDateTime TSystemClock::Now() const {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // localtime_r yields whole seconds only, so the milliseconds come from the clock reading itself.
  double ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  double secs = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms / 1000.0;
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + secs / 86400.0;
}

TDateTime EncodeDate(int year, int month, int day) {
  using namespace std::chrono;
  sys_days d = year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)}, std::chrono::day{unsigned(day)}};
  return d.time_since_epoch().count() + kUnixEpochOffset;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  using namespace std::chrono;
  // Rounding down, not towards zero, keeps values before day 0 on their own day: -0.25 gives -1,
  // which is 1899-12-29.
  sys_days d{days{static_cast<int>(std::floor(date)) - kUnixEpochOffset}};
  year_month_day ymd{d};
  year = int(ymd.year());
  month = int(unsigned(ymd.month()));
  day = int(unsigned(ymd.day()));
}

std::string DateTimePattern() { return Tr("dd.MM.yyyy HH:mm:ss"); }

std::string DateTimeText(TDateTime when) {
  int year = 0, month = 0, day = 0;
  double dayPart = std::floor(when);
  // Rounding can fill the day: 0.999999 gives 86399.9 seconds, hence 86400, which without the
  // carry below would show as hour 24.
  long seconds = std::lround((when - dayPart) * 86400.0);
  if (seconds >= 86400) {  // rounded up to the next midnight
    dayPart += 1;
    seconds -= 86400;
  }
  DecodeDate(dayPart, year, month, day);
  // Matching is case-sensitive, so MM is the month and mm the minute; 45000 seconds split into 12,
  // 30 and 0.
  const std::pair<const char*, long> fields[] = {{"yyyy", year},          {"MM", month},
                                                 {"dd", day},             {"HH", seconds / 3600},
                                                 {"mm", seconds / 60 % 60}, {"ss", seconds % 60}};
  const std::string pattern = DateTimePattern();
  std::string text;
  for (std::size_t i = 0; i < pattern.size();) {
    bool filled = false;
    for (const auto& [letters, value] : fields) {
      const std::string_view field(letters);
      if (pattern.compare(i, field.size(), field) != 0) continue;
      std::string digits = std::to_string(value);
      if (digits.size() < field.size()) digits.insert(0, field.size() - digits.size(), '0');
      text += digits;
      i += field.size();
      filled = true;
      break;
    }
    // Characters that start no field are copied as they stand, a single "d" included.
    if (!filled) text += pattern[i++];
  }
  return text;
}

}  // namespace lirvo
