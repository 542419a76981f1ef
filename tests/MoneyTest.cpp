/*
 * Checks Money, a signed 64-bit count of ten-thousandths, by converting text, doubles and integers
 * to ticks and ticks back to text and doubles. Text and doubles that fall half way between two
 * ticks go to the even one. Malformed text and values past the 64-bit range must throw
 * ConversionError rather than wrap or clamp.
 */
#include "toolkit/Money.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "toolkit/Error.h"

using zv::ConversionError;
using zv::Money;

TEST(Money, ReadsDecimalTextRoundingHalvesToEven) {
  // 1.00005 is 10000.5 ticks and goes to 10000, 1.00015 is 10001.5 and goes to 10002. 1.000051 is
  // just past the half, so digits after the fifth decimal still count and give 10001.
  struct Case {
    const char* text;
    std::int64_t ticks;
  } cases[] = {
      {"0", 0},           {"12.34", 123400},      {"-12.34", -123400},  {"+5", 50000},
      {".5", 5000},       {"1.00005", 10000},     {"1.00015", 10002},   {"1.000051", 10001},
      {"-1.00005", -10000}, {"-1.00015", -10002}, {"1e3", 10000000},    {"12.5E-2", 1250},
      {"922337203685477.5807", INT64_MAX},        {"-922337203685477.5808", INT64_MIN},
      {"0000000000000000000000000000000000001", 10000},
  };
  for (const auto& c : cases) EXPECT_EQ(Money::FromText(c.text).ticks, c.ticks) << c.text;
}

TEST(Money, RejectsTextThatIsNotANumber) {
  // The positive 922337203685477.5808 is one tick above INT64_MAX, though the same digits with a
  // minus sign read as INT64_MIN.
  for (const char* text : {"", "-", ".", "abc", "1,5", "1.2.3", "12 ", " 12", "1e", "922337203685477.5808", "NaN"}) {
    EXPECT_THROW(Money::FromText(text), ConversionError) << text;
  }
}

TEST(Money, WritesTheShortestDecimalForm) {
  struct Case {
    std::int64_t ticks;
    const char* text;
  } cases[] = {{0, "0"}, {123400, "12.34"}, {-5, "-0.0005"}, {10000, "1"}, {1, "0.0001"},
               {INT64_MIN, "-922337203685477.5808"}, {INT64_MAX, "922337203685477.5807"}};
  for (const auto& c : cases) EXPECT_EQ(Money{c.ticks}.ToText(), c.text);
}

TEST(Money, ConvertsFromFloatingPointHalvesToEven) {
  // These three decimals have no exact binary form, yet must still count as exact halves.
  EXPECT_EQ(Money::FromDouble(0.00005).ticks, 0);  // 0.5 ticks: even is 0
  EXPECT_EQ(Money::FromDouble(0.00025).ticks, 2);  // 2.5 ticks: even is 2
  EXPECT_EQ(Money::FromDouble(0.00035).ticks, 4);  // 3.5 ticks: even is 4
  EXPECT_EQ(Money::FromDouble(-2.5).ticks, -25000);
  EXPECT_EQ(Money::FromDouble(19.99 * 3).ticks, 599700);
  EXPECT_EQ(Money::FromInteger(-7).ticks, -70000);
  EXPECT_THROW(Money::FromDouble(1e300), ConversionError);
  // The count fits 64 bits, but not once multiplied by 10000.
  EXPECT_THROW(Money::FromInteger(INT64_MAX), ConversionError);
}

// Every value from 0 to 10.0000 becomes the double its decimal text reads as, the one
// nearest to it (0.95, not 0.95000000000000007).
TEST(Money, ToDoubleGivesTheNearestDouble) {
  // Counting mismatches gives one failure for the whole sweep instead of up to 100,001.
  int differing = 0;
  for (std::int64_t ticks = 0; ticks <= 100'000; ++ticks) {
    Money money{ticks};
    if (money.ToDouble() != std::strtod(money.ToText().c_str(), nullptr)) ++differing;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(Money{9500}.ToDouble(), 0.95);
  EXPECT_EQ(Money{-9500}.ToDouble(), -0.95);
}
