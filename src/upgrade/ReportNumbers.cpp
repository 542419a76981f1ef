#include "upgrade/ReportNumbers.h"

#include <cstdint>

namespace zv {
namespace {

// The ticks without their sign; the most negative money too.
std::uint64_t Magnitude(Money money) {
  return money.ticks < 0 ? 0 - static_cast<std::uint64_t>(money.ticks) : money.ticks;
}

// The sign and the digits with a comma before every third digit from the right.
std::string Grouped(bool negative, std::uint64_t magnitude) {
  std::string digits = std::to_string(magnitude);
  std::string grouped = negative ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string GroupedUnits(Money money) { return Grouped(money.ticks < 0, Magnitude(money) / Money::kTicksPerUnit); }

// The four decimals of the ten-thousandths, "0500" for 0.05.
std::string Decimals(Money money) {
  std::string decimals = std::to_string(Magnitude(money) % Money::kTicksPerUnit);
  return std::string(4 - decimals.size(), '0') + decimals;
}

}  // namespace

std::string MoneyText(Money money) {
  std::string decimals = Decimals(money);
  if (decimals.ends_with("00")) decimals.resize(2);
  return GroupedUnits(money) + "." + decimals;
}

std::string QuantityText(Money quantity) {
  std::string decimals = Decimals(quantity);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  return GroupedUnits(quantity) + (decimals.empty() ? "" : "." + decimals);
}

std::string CountText(std::int64_t count) {
  return Grouped(count < 0, count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count));
}

}  // namespace zv
