#include "FixedValue.h"

#include <algorithm>
#include <limits>

#include "JetFormat.h"
#include "LittleEndian.h"
#include "NumericValue.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

template <typename T>
const T& Expect(const Value& value, const char* what) {
  if (const T* held = std::get_if<T>(&value)) return *held;
  throw Error(std::string("expects ") + what);
}

template <typename Int>
Int InRange(const Value& value) {
  const std::int64_t number = Expect<std::int64_t>(value, "an integer");
  if (number < std::numeric_limits<Int>::min() || number > std::numeric_limits<Int>::max()) {
    throw Error("value " + std::to_string(number) + " is out of the column's range");
  }
  return static_cast<Int>(number);
}

void EncodeNumber(const ColumnLayout& column, const Value& value, std::uint8_t* out) {
  switch (column.code) {
    case jet::kByte: *out = InRange<std::uint8_t>(value); return;
    case jet::kInteger: PutU16(out, static_cast<std::uint16_t>(InRange<std::int16_t>(value))); return;
    case jet::kLong: PutU32(out, static_cast<std::uint32_t>(InRange<std::int32_t>(value))); return;
    case jet::kSingle: PutFloat(out, static_cast<float>(Expect<double>(value, "a number"))); return;
    case jet::kDouble: PutDouble(out, Expect<double>(value, "a number")); return;
  }
  throw Error("cannot hold a value");
}

}  // namespace

void EncodeFixedValue(const ColumnLayout& column, const Value& value, std::uint8_t* out) {
  switch (column.code) {
    case jet::kCurrency: PutU64(out, static_cast<std::uint64_t>(Expect<Money>(value, "a money value").ticks)); return;
    case jet::kDateTime: PutDouble(out, Expect<DateTime>(value, "a date-time").ToOleDays()); return;
    case jet::kNumeric: {
      const auto bytes = EncodeNumeric(Expect<std::string>(value, "decimal text"), column.precision, column.scale);
      std::copy(bytes.begin(), bytes.end(), out);
      return;
    }
  }
  EncodeNumber(column, value, out);
}

bool BooleanValue(const Value& value) { return !IsNull(value) && Expect<bool>(value, "true or false"); }

}  // namespace zv::mdbgen
