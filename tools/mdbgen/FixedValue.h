#pragma once

#include <cstdint>

#include "ColumnLayout.h"
#include "toolkit/Value.h"

namespace zv::mdbgen {

// Writes the non-NULL value of a fixed-size column (other than Boolean) into its place in a
// row's fixed area. Throws zv::Error when the value is not of the column's kind or out of
// its range.
void EncodeFixedValue(const ColumnLayout& column, const Value& value, std::uint8_t* out);

// The value of a Boolean cell: NULL is false, as Access stores it.
bool BooleanValue(const Value& value);

}  // namespace zv::mdbgen
