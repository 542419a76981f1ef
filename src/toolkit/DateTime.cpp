/*
 * Turns date-times, held as one count of milliseconds from 1899-12-30, into calendar parts, OLE
 * day numbers and texts, and back. Parts, texts and the clock all enter through FromParts, which
 * checks the ranges; day numbers enter through TryFromOleDays with limits of their own. On the way
 * out both text forms share SplitMillis, while ToOleDays divides the count itself. Input that is
 * no date ends in a ConversionError, except that TryFromOleDays returns nothing.
 */
#include "toolkit/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "toolkit/Error.h"

namespace zv {
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last, where it shifts no other month.
  y -= m <= 2;
  // Division rounds toward zero, so negative years are moved down first: year -1 gives era -1 and
  // year 399 of that era, not era 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The days before a month counted from March: 0 for March, 155 / 5 = 31 for April. The fraction
  // 153 / 5 spreads the 30 and 31 day months correctly.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

// The inverse of DaysFromCivil, with the same eras and years from March.
Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. Day 1460 is the leap day ending the fourth
  // year: 1460 - 1 = 1459 gives year 3, where a plain division would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February go back to the calendar year they belong to.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Comes to -25569, the distance between day 0 of OLE dates and 1970-01-01.
const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12, as it indexes the table unchecked.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

[[noreturn]] void ThrowNotDate() { throw ConversionError("不是日期时间（yyyy-mm-dd hh:nn:ss）"); }

// Reads exactly `width` digits at `pos`.
int ReadDigits(std::string_view text, std::size_t& pos, int width) {
  // Checked before any digit is read, so a text that ends early is an error and not a read past
  // its end.
  if (pos + width > text.size()) ThrowNotDate();
  int value = 0;
  for (int i = 0; i < width; ++i, ++pos) {
    char c = text[pos];
    if (c < '0' || c > '9') ThrowNotDate();
    value = value * 10 + (c - '0');
  }
  return value;
}

void Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) ThrowNotDate();
  ++pos;
}

struct Split {
  Civil date;
  int hour, minute, second, millisecond;
};

Split SplitMillis(std::int64_t millis) {
  // Rounds down for times before the epoch too, so the time of day is never negative: -1 becomes
  // day -1 with 86,399,999 ms, which is 1899-12-29 23:59:59.999.
  std::int64_t days = millis >= 0 ? millis / DateTime::kMillisPerDay
                                  : -((-millis + DateTime::kMillisPerDay - 1) / DateTime::kMillisPerDay);
  auto ofDay = static_cast<int>(millis - days * DateTime::kMillisPerDay);
  return {CivilFromDays(days + kEpochDays), ofDay / 3'600'000, ofDay / 60'000 % 60, ofDay / 1000 % 60,
          ofDay % 1000};
}

// Writes `value` as `width` digits at `out`.
char* PutDigits(char* out, unsigned value, int width) {
  // Fills from the right with leading zeros; digits beyond `width` are lost, so callers pass
  // values that fit.
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
  return out + width;
}

// The local calendar time of a moment; unlike std::localtime, safe from several threads.
std::tm LocalTime(std::time_t moment) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &moment);
#else
  localtime_r(&moment, &local);
#endif
  return local;
}

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  // The month is tested before the day, because DaysInMonth may only be asked about a valid month.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0 || millisecond < 0 ||
      millisecond > 999) {
    ThrowNotDate();
  }
  // 1900-01-01 gives day 2.
  std::int64_t days = DaysFromCivil(year, month, day) - kEpochDays;
  return DateTime{days * kMillisPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond};
}

std::optional<DateTime> DateTime::TryFromOleDays(double days) {
  constexpr double kFirstDay = -657'434;   // 100-01-01
  constexpr double kLastDay = 2'958'465;   // 9999-12-31
  // In an OLE date the fraction counts forward from midnight even when the day is negative. So
  // -1.25 is day -1 plus a quarter day, 1899-12-29 06:00, and the two parts have to be taken
  // separately.
  double whole = std::trunc(days);
  if (!(whole >= kFirstDay && whole <= kLastDay)) return std::nullopt;  // NaN too
  double timeOfDay = std::fabs(days - whole);
  auto millis = static_cast<std::int64_t>(whole) * kMillisPerDay +
                static_cast<std::int64_t>(std::llround(timeOfDay * kMillisPerDay));
  // A time a hair below midnight of the last day rounds up into the year 10000.
  if (millis >= (static_cast<std::int64_t>(kLastDay) + 1) * kMillisPerDay) return std::nullopt;
  return DateTime{millis};
}

DateTime DateTime::FromOleDays(double days) {
  if (auto date = TryFromOleDays(days)) return *date;
  throw ConversionError("超出日期时间的范围（0100-01-01 至 9999-12-31）");
}

double DateTime::ToOleDays() const {
  // Rounds down to the day as SplitMillis does; for a negative day the time is then subtracted to
  // match the OLE form. -64,800,000 ms is day -1 and 0.25, returned as -1.25.
  std::int64_t days = millis >= 0 ? millis / kMillisPerDay : -((-millis + kMillisPerDay - 1) / kMillisPerDay);
  double timeOfDay = static_cast<double>(millis - days * kMillisPerDay) / kMillisPerDay;
  return days >= 0 ? static_cast<double>(days) + timeOfDay : static_cast<double>(days) - timeOfDay;
}

DateTime DateTime::Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm local = LocalTime(seconds);
  // Taken from the same clock reading as the seconds, so the two belong to one moment.
  int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                   millis);
}

DateTime DateTime::FromText(std::string_view text) {
  std::size_t pos = 0;
  int year = ReadDigits(text, pos, 4);
  Expect(text, pos, '-');
  int month = ReadDigits(text, pos, 2);
  Expect(text, pos, '-');
  int day = ReadDigits(text, pos, 2);
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  // The text may end after the date, which means midnight; once a time begins, hours, minutes and
  // seconds are all required.
  if (pos < text.size()) {
    Expect(text, pos, ' ');
    hour = ReadDigits(text, pos, 2);
    Expect(text, pos, ':');
    minute = ReadDigits(text, pos, 2);
    Expect(text, pos, ':');
    second = ReadDigits(text, pos, 2);
    if (pos < text.size()) {
      Expect(text, pos, '.');
      // The first digit is worth 100 ms, so ".5" is 500. From the fourth digit on the scale is 0:
      // ".1239" gives 123, but such digits must still be digits.
      int scale = 100;
      // A point with nothing after it is refused.
      if (pos >= text.size()) ThrowNotDate();
      for (; pos < text.size(); ++pos, scale /= 10) {
        if (text[pos] < '0' || text[pos] > '9') ThrowNotDate();
        millisecond += (text[pos] - '0') * scale;
      }
    }
  }
  return FromParts(year, month, day, hour, minute, second, millisecond);
}

std::string DateTime::ToText() const {
  Split s = SplitMillis(millis);
  char buffer[40];
  // Only an exact midnight is written as a bare date. Milliseconds decide this but are not shown,
  // so half a second past midnight reads 00:00:00.
  if (s.hour == 0 && s.minute == 0 && s.second == 0 && s.millisecond == 0) {
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(s.date.year), s.date.month,
                  s.date.day);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(s.date.year),
                  s.date.month, s.date.day, s.hour, s.minute, s.second);
  }
  return buffer;
}

// Written for every date of every row: the usual four-digit years without printf.
std::string DateTime::ToStorageText() const {
  Split s = SplitMillis(millis);
  if (s.date.year >= 0 && s.date.year <= 9999) {
    // The fixed length of "yyyy-mm-dd hh:nn:ss.fff". As every field has its full width, these
    // texts sort in the order of time.
    std::string text(23, ' ');
    char* out = PutDigits(text.data(), static_cast<unsigned>(s.date.year), 4);
    *out++ = '-';
    out = PutDigits(out, s.date.month, 2);
    *out++ = '-';
    out = PutDigits(out, s.date.day, 2);
    // Steps over the blank already there between date and time.
    ++out;
    out = PutDigits(out, static_cast<unsigned>(s.hour), 2);
    *out++ = ':';
    out = PutDigits(out, static_cast<unsigned>(s.minute), 2);
    *out++ = ':';
    out = PutDigits(out, static_cast<unsigned>(s.second), 2);
    *out++ = '.';
    PutDigits(out, static_cast<unsigned>(s.millisecond), 3);
    return text;
  }
  // Years outside four digits need more room than the fixed layout has, so printf sets their
  // width.
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02d:%02d:%02d.%03d", static_cast<long long>(s.date.year),
                s.date.month, s.date.day, s.hour, s.minute, s.second, s.millisecond);
  return buffer;
}

}  // namespace zv
