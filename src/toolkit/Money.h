#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zv {

// A money value: a signed 64-bit count of ten-thousandths.
struct Money {
  std::int64_t ticks = 0;

  static constexpr std::int64_t kTicksPerUnit = 10000;

  static Money FromInteger(std::int64_t units);
  // Rounds to the nearest ten-thousandth, halves to the even count.
  static Money FromDouble(double value);
  // Reads a decimal number ("." separator, optional sign and exponent) and rounds it to
  // four places, halves to even. Throws ConversionError for anything else.
  static Money FromText(std::string_view text);

  // The double nearest the money value: 0.95 stays 0.95, as Jet compares it.
  double ToDouble() const { return static_cast<double>(ticks) / kTicksPerUnit; }
  // The shortest decimal form: "12.5", "-3", "0.0001".
  std::string ToText() const;

  friend bool operator==(Money, Money) = default;
};

}  // namespace zv
