#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "JetDatabase.h"

// What the readers should give back for a value that was written.
namespace expect {

// A count of 10^-scale units as decimal text with exactly `scale` decimals ("-1.5000").
std::string FixedPoint(std::int64_t units, int scale);

// Decimal text as both readers print a Numeric: no leading zeros, exactly `scale` decimals,
// no sign on zero.
std::string Numeric(const std::string& text, int scale);

// The JavaScript time mdb-reader makes of a date: it reads the OLE double linearly (days plus
// fraction), which is the true instant for dates from 1899-12-30 on and for whole days before
// it; for a time of day before 1899-12-30 it runs the other way (-1.25, 1899-12-29 06:00,
// reads as 1899-12-28 18:00).
std::int64_t MdbReaderMillis(zv::DateTime value);

// NULL Booleans are stored as false.
bool BooleanOf(const zv::Value& value);

// The text mdb-reader prints for a written value; std::nullopt for NULL. Not for Single and
// Double columns, whose values are compared as numbers.
std::optional<std::string> MdbReaderText(const zv::mdbgen::JetColumn& column, const zv::Value& value);

}  // namespace expect
