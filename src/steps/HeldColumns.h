#pragma once

#include <string>

#include "steps/StepKit.h"

// Columns that take a value the step holds for the current record: an id it allocated or
// looked up, or a source value read before the target row was opened. The write mode
// follows the value's kind.
namespace zv {

inline ColumnMap Held(const char* column, const int& value) {
  return Computed(column, Mode::Integer, [&value](Query&) { return std::int64_t{value}; });
}

inline ColumnMap Held(const char* column, const Money& value) {
  return Computed(column, Mode::Currency, [&value](Query&) { return value; });
}

inline ColumnMap Held(const char* column, const bool& value) {
  return Computed(column, Mode::Boolean, [&value](Query&) { return value; });
}

inline ColumnMap Held(const char* column, const std::string& value) {
  return Computed(column, Mode::String, [&value](Query&) { return value; });
}

}  // namespace zv
