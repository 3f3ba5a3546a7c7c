/// Dates as the platform's date value: days since 1899-12-30, time as the fraction.
#ifndef CORE_CLOCK_H
#define CORE_CLOCK_H

#include <string>

namespace lirvo {

using TDateTime = double;

/// Source of the current local time; injected so that tests are deterministic.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual TDateTime Now() const = 0;
};

class TSystemClock final : public IClock {
 public:
  TDateTime Now() const override;
};

/// Always answers the time it was set to.
class TFixedClock final : public IClock {
 public:
  explicit TFixedClock(TDateTime t) : FTime(t) {}
  TDateTime Now() const override { return FTime; }
  void Set(TDateTime t) { FTime = t; }

 private:
  TDateTime FTime;
};

/// The date value of a calendar day (proleptic Gregorian).
TDateTime EncodeDate(int year, int month, int day);
/// Year, month and day of a date value.
void DecodeDate(TDateTime date, int& year, int& month, int& day);

/// How the user-interface language writes a date and time, in the letters of
/// Qt's date formats (dd, MM, yyyy, HH, mm, ss): "dd.MM.yyyy HH:mm:ss" in German.
std::string DateTimePattern();
/// `when` written by DateTimePattern, to the second.
std::string DateTimeText(TDateTime when);

}  // namespace lirvo

#endif
