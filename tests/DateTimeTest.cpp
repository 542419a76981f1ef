/*
 * Checks the conversions of DateTime between text, calendar parts, stored milliseconds and the day
 * numbers Access uses. Text must survive a round trip, and anything not in the exact form is
 * refused with ConversionError. For day numbers the tests fix how negative values are read and
 * where the accepted range ends, to the last representable double.
 */
#include "toolkit/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "toolkit/Error.h"

using zv::ConversionError;
using zv::DateTime;

// The dates sit where calendar arithmetic tends to slip: the first and last year, leap days, and 1
// March in 1600, which had a leap day, and in 2100, which has none.
TEST(DateTime, TextFormRoundTrips) {
  for (const char* text : {"1899-12-30", "2011-01-01", "2012-02-29 23:59:59", "1753-01-01 00:00:01", "0001-01-01",
                           "9999-12-31 23:59:59", "1600-03-01 12:00:00", "2100-03-01 06:07:08", "2000-02-29"}) {
    EXPECT_EQ(DateTime::FromText(text).ToText(), text);
  }
}

// A fraction in the text is read as a decimal, so ".5" is 500 milliseconds and not 5.
TEST(DateTime, ZeroIsTheEpochAndMidnightLeavesOutTheTime) {
  EXPECT_EQ(DateTime{}.ToText(), "1899-12-30");
  EXPECT_EQ(DateTime::FromParts(2020, 5, 6, 0, 0, 1).ToText(), "2020-05-06 00:00:01");
  EXPECT_EQ(DateTime::FromParts(2020, 5, 6, 0, 0, 0, 250).ToStorageText(), "2020-05-06 00:00:00.250");
  EXPECT_EQ(DateTime::FromText("2020-05-06 10:11:12.5").millis % 1000, 500);
}

// Short fields are padded with zeros: 60 milliseconds must give ".060", since ".60" would read
// back as 600.
TEST(DateTime, StorageTextCarriesEveryFieldAtItsWidth) {
  struct Case {
    DateTime date;
    const char* text;
  };
  const Case cases[] = {
      {DateTime::FromParts(1, 1, 1, 0, 0, 0, 0), "0001-01-01 00:00:00.000"},
      {DateTime::FromParts(100, 2, 3, 4, 5, 6, 7), "0100-02-03 04:05:06.007"},
      {DateTime::FromParts(1899, 12, 30, 23, 59, 59, 999), "1899-12-30 23:59:59.999"},
      {DateTime::FromParts(2024, 11, 28, 13, 47, 58, 60), "2024-11-28 13:47:58.060"},
      {DateTime::FromParts(9999, 12, 31, 23, 59, 59, 999), "9999-12-31 23:59:59.999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.date.ToStorageText(), c.text);
    EXPECT_EQ(DateTime::FromText(c.text).millis, c.date.millis) << c.text;
  }
}

// Unpadded fields, other separators, days not in the calendar, hour 24, missing seconds, a
// trailing blank and a bare trailing point are each refused.
TEST(DateTime, RejectsOtherForms) {
  for (const char* text : {"", "2011-1-1", "2011/01/01", "2011-02-30", "2011-13-01", "2011-01-01 24:00:00",
                           "2011-01-01T10:00:00", "2011-01-01 10:00", "2011-01-01 ", "abc", "2011-01-01 10:00:00."}) {
    EXPECT_THROW(DateTime::FromText(text), ConversionError) << text;
  }
}

// The fraction counts forward from midnight even when the number is negative: -1.25 is one day
// before the epoch, then a quarter day on, so 1899-12-29 06:00 and not 1899-12-28 18:00.
TEST(DateTime, OleDaysCountFromTheEpochWithTimeAsMagnitude) {
  struct Case {
    double days;
    const char* text;
  } cases[] = {{0, "1899-12-30"}, {1.5, "1899-12-31 12:00:00"}, {-1.25, "1899-12-29 06:00:00"},
               {2.0, "1900-01-01"},  {40544, "2011-01-01"},        {-657434, "0100-01-01"},
               {40544 + 86399 / 86400.0, "2011-01-01 23:59:59"}};
  for (const auto& c : cases) {
    DateTime d = DateTime::FromOleDays(c.days);
    EXPECT_EQ(d.ToText(), c.text) << c.days;
    EXPECT_DOUBLE_EQ(d.ToOleDays(), c.days);
  }
}

// Access keeps dates from 100-01-01 to 9999-12-31; a stored number beyond either edge, or
// one that rounds past the last millisecond, is no date.
TEST(DateTime, OleDaysWithinAccesssRangeOnly) {
  // The lower edge reaches below -657434, because -657434.5 is noon of that same first day; only
  // -657435 is a day too early.
  struct Case {
    double days;
    const char* text;  // nullptr: outside the range
  } cases[] = {{-657434, "0100-01-01"},
               {-657434.5, "0100-01-01 12:00:00"},
               {-657435, nullptr},
               {2958465, "9999-12-31"},
               {2958465 + 86399 / 86400.0, "9999-12-31 23:59:59"},
               {2958465.9999999999, nullptr},  // the same double as 2958466
               // The largest double below 2958466 and the smallest that round up to midnight,
               // and the largest that stays at 23:59:59.999.
               {std::nextafter(2958466.0, 0.0), nullptr},
               {0x1.69240fffffff4p+21, nullptr},
               {0x1.69240fffffff3p+21, "9999-12-31 23:59:59"},
               {2958466, nullptr},
               {1e7, nullptr},
               {-3e6, nullptr},
               {std::numeric_limits<double>::quiet_NaN(), nullptr},
               {std::numeric_limits<double>::infinity(), nullptr},
               {-std::numeric_limits<double>::infinity(), nullptr}};
  for (const auto& c : cases) {
    std::optional<DateTime> date = DateTime::TryFromOleDays(c.days);
    if (!c.text) {
      EXPECT_FALSE(date) << c.days;
      // The throwing and the optional form must agree on what is out of range.
      EXPECT_THROW(DateTime::FromOleDays(c.days), ConversionError) << c.days;
      continue;
    }
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(date) << c.days;
    // ToText leaves out milliseconds, so 23:59:59.999 is expected as 23:59:59.
    EXPECT_EQ(date->ToText(), c.text) << c.days;
  }
}
