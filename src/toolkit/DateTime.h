#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// A date and time, counted in milliseconds from 1899-12-30 00:00:00, the zero of the
// date-time values both databases use. Zero is what a NULL date reads as.
struct DateTime {
  std::int64_t millis = 0;

  static constexpr std::int64_t kMillisPerDay = 86'400'000;

  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);
  // An OLE date: whole days from 1899-12-30, the fraction's magnitude the time of day
  // (so -1.25 is 1899-12-29 06:00), within Access's range of 100-01-01 to 9999-12-31;
  // nullopt outside it. FromOleDays throws ConversionError instead.
  static std::optional<DateTime> TryFromOleDays(double days);
  static DateTime FromOleDays(double days);
  // Reads the system's text form: "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss", optionally with
  // fractional seconds. Throws ConversionError for anything else.
  static DateTime FromText(std::string_view text);
  // The local date and time of this machine, to the millisecond.
  static DateTime Now();

  // The system's text form "yyyy-mm-dd hh:nn:ss", the time left out at exactly midnight;
  // milliseconds are not shown.
  std::string ToText() const;
  // "yyyy-mm-dd hh:nn:ss.zzz", the form stored in the embedded database (sorts as it compares).
  std::string ToStorageText() const;
  double ToOleDays() const;

  friend bool operator==(DateTime, DateTime) = default;
  friend auto operator<=>(DateTime, DateTime) = default;
};

}  // namespace zv
