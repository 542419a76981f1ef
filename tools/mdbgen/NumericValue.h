#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zv::mdbgen {

// Jet 4's Numeric value: a sign byte (0x80 when negative), then the magnitude scaled by
// 10^scale as four little-endian 32-bit words, the most significant word first.
using NumericBytes = std::array<std::uint8_t, 17>;

// Reads decimal text ("-12.50": optional sign, digits, optional point and digits). Throws
// zv::Error when it is not such text, has non-zero digits beyond `scale` decimals, or has
// more than `precision` digits once scaled.
NumericBytes EncodeNumeric(std::string_view text, int precision, int scale);

}  // namespace zv::mdbgen
