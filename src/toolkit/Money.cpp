#include "toolkit/Money.h"

#include <cmath>
#include <limits>

#include "toolkit/Error.h"

namespace zv {
namespace {

__extension__ typedef __int128 Wide;

[[noreturn]] void ThrowNotMoney() { throw ConversionError("不是金额"); }

std::int64_t CheckedTicks(Wide ticks) {
  if (ticks > std::numeric_limits<std::int64_t>::max() ||
      ticks < std::numeric_limits<std::int64_t>::min()) {
    throw ConversionError("超出金额的范围");
  }
  return static_cast<std::int64_t>(ticks);
}

// Divides by 10^shift, rounding halves to the even result.
Wide DivideRoundHalfEven(Wide value, int shift) {
  Wide divisor = 1;
  for (int i = 0; i < shift; ++i) divisor *= 10;
  Wide quotient = value / divisor;
  Wide remainder = value % divisor;
  Wide twice = 2 * (remainder < 0 ? -remainder : remainder);
  int direction = value < 0 ? -1 : 1;
  if (twice > divisor || (twice == divisor && quotient % 2 != 0)) quotient += direction;
  return quotient;
}

}  // namespace

Money Money::FromInteger(std::int64_t units) {
  return Money{CheckedTicks(static_cast<Wide>(units) * kTicksPerUnit)};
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
  Wide digits = 0;
  int scale = 0;  // digits after the decimal point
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
      digits = digits * 10 + (c - '0');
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
  if (negative) digits = -digits;
  int shift = scale - exponent - 4;  // digits * 10^(4 - scale + exponent) ticks
  if (shift > 0) return Money{CheckedTicks(shift > 38 ? 0 : DivideRoundHalfEven(digits, shift))};
  for (int i = 0; i < -shift; ++i) {
    digits *= 10;
    if (digits > std::numeric_limits<std::int64_t>::max() || -digits > std::numeric_limits<std::int64_t>::max()) {
      throw ConversionError("超出金额的范围");
    }
  }
  return Money{CheckedTicks(digits)};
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
