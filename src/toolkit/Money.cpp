#include "toolkit/Money.h"

#include <cmath>
#include <limits>
#include <string>

#include "toolkit/Error.h"

namespace zv {
namespace {

[[noreturn]] void ThrowNotMoney() { throw ConversionError("不是金额"); }

[[noreturn]] void ThrowOutOfRange() { throw ConversionError("超出金额的范围"); }

// An amount of ticks checked against the range of signed 64-bit numbers, whose negative end
// is one further than its positive one.
std::int64_t CheckedTicks(std::uint64_t magnitude, bool negative) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  if (magnitude > kLargest + (negative ? 1 : 0)) ThrowOutOfRange();
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// The number that the decimal digits spell; at most 19 of them, which always fit.
std::uint64_t Spelled(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// The digits' number divided by 10^shift (shift > 0), halves rounded to the even result.
// Only the kept digits are summed: a result of more than 19 digits is out of range anyway.
std::uint64_t DivideRoundHalfEven(std::string_view digits, int shift) {
  long long kept = static_cast<long long>(digits.size()) - shift;
  if (kept > 19) ThrowOutOfRange();
  if (kept < 0) return 0;  // less than a tenth of a tick
  auto cut = static_cast<std::size_t>(kept);
  std::uint64_t quotient = Spelled(digits.substr(0, cut));
  std::string_view dropped = digits.substr(cut);
  int first = dropped[0] - '0';
  bool more = dropped.find_first_not_of('0', 1) != std::string_view::npos;
  if (first > 5 || (first == 5 && (more || quotient % 2 != 0))) ++quotient;
  return quotient;
}

// The digits' number times 10^shift.
std::uint64_t MultiplyByPowerOfTen(std::string_view digits, int shift) {
  if (digits.empty()) return 0;
  if (static_cast<long long>(digits.size()) + shift > 19) ThrowOutOfRange();
  std::uint64_t value = Spelled(digits);
  for (int i = 0; i < shift; ++i) value *= 10;
  return value;
}

}  // namespace

Money Money::FromInteger(std::int64_t units) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kTicksPerUnit;
  if (units > kLimit || units < -kLimit) ThrowOutOfRange();
  return Money{units * kTicksPerUnit};
}

Money Money::FromDouble(double value) {
  double scaled = std::nearbyint(value * kTicksPerUnit);  // default rounding: halves to even
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18) {
    throw ConversionError("超出金额的范围");
  }
  return Money{static_cast<std::int64_t>(scaled)};
}

Money Money::FromText(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::string digits;  // the number without its point, from its first digit that is not 0
  int scale = 0;       // digits after the decimal point
  int count = 0;
  bool pastPoint = false;
  constexpr int kMaxDigits = 30;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '.' && !pastPoint) {
      pastPoint = true;
    } else if (c >= '0' && c <= '9') {
      if (count == 0 && c == '0' && !pastPoint) continue;
      if (++count > kMaxDigits) ThrowNotMoney();
      if (c != '0' || !digits.empty()) digits.push_back(c);
      if (pastPoint) ++scale;
    } else {
      break;
    }
  }
  bool anyDigit = text.find_first_of("0123456789") < pos;
  if (!anyDigit) ThrowNotMoney();
  int exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negativeExponent = text[pos++] == '-';
    std::size_t start = pos;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && exponent < 1000; ++pos) {
      exponent = exponent * 10 + (text[pos] - '0');
    }
    if (pos == start) ThrowNotMoney();
    if (negativeExponent) exponent = -exponent;
  }
  if (pos != text.size()) ThrowNotMoney();
  int shift = scale - exponent - 4;  // digits * 10^(4 - scale + exponent) ticks
  std::uint64_t magnitude = shift > 0 ? DivideRoundHalfEven(digits, shift) : MultiplyByPowerOfTen(digits, -shift);
  return Money{CheckedTicks(magnitude, negative)};
}

std::string Money::ToText() const {
  bool negative = ticks < 0;
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(ticks) : static_cast<unsigned long long>(ticks);
  std::string text = std::to_string(magnitude / kTicksPerUnit);
  unsigned long long fraction = magnitude % kTicksPerUnit;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction + kTicksPerUnit).substr(1);
    digits.erase(digits.find_last_not_of('0') + 1);
    text += "." + digits;
  }
  return negative ? "-" + text : text;
}

}  // namespace zv
