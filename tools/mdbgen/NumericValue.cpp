#include "NumericValue.h"

#include <string>

#include "LittleEndian.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

struct Decimal {
  bool negative = false;
  std::string digits;  // the integer part followed by the decimals
  std::size_t decimals = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

Decimal Parse(std::string_view text) {
  Decimal value;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) value.negative = text[pos++] == '-';
  bool point = false;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '.' && !point) {
      point = true;
    } else if (IsDigit(text[pos])) {
      value.digits += text[pos];
      value.decimals += point ? 1 : 0;
    } else {
      throw Error("is not a decimal number");
    }
  }
  if (value.digits.empty()) throw Error("is not a decimal number");
  return value;
}

// The digits of the value times 10^scale, without leading zeros.
std::string Scaled(Decimal value, int scale) {
  const auto wanted = static_cast<std::size_t>(scale);
  for (; value.decimals > wanted; --value.decimals) {
    if (value.digits.back() != '0') throw Error("has more decimal places than the column's " + std::to_string(scale));
    value.digits.pop_back();
  }
  value.digits.append(wanted - value.decimals, '0');
  const std::size_t first = value.digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : value.digits.substr(first);
}

// The magnitude as 32-bit words, the least significant first.
std::array<std::uint32_t, 4> Words(const std::string& digits) {
  std::array<std::uint32_t, 4> words{};
  for (char digit : digits) {
    std::uint64_t carry = static_cast<std::uint64_t>(digit - '0');
    for (std::uint32_t& word : words) {
      carry += static_cast<std::uint64_t>(word) * 10;
      word = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
  }
  return words;
}

}  // namespace

NumericBytes EncodeNumeric(std::string_view text, int precision, int scale) {
  const Decimal value = Parse(text);
  const std::string digits = Scaled(value, scale);
  if (digits.size() > static_cast<std::size_t>(precision)) {
    throw Error("does not fit a precision of " + std::to_string(precision));
  }
  NumericBytes bytes{};
  bytes[0] = value.negative && !digits.empty() ? 0x80 : 0x00;
  const auto words = Words(digits);
  for (int i = 0; i < 4; ++i) PutU32(&bytes[1 + 4 * i], words[3 - i]);
  return bytes;
}

}  // namespace zv::mdbgen
