#pragma once

#include <cstdint>
#include <string>

#include "JetDatabase.h"
#include "JetFormat.h"

namespace zv::mdbgen {

// One column as the table definition describes it.
struct ColumnLayout {
  std::string name;
  std::uint8_t code = 0;       // a jet::ColumnCode
  std::uint16_t length = 0;    // its size in the fixed area; for text, its declared length in bytes
  std::uint8_t precision = 0;  // Numeric only
  std::uint8_t scale = 0;      // Numeric only
  // Set by TableLayout:
  std::uint16_t number = 0;
  std::uint16_t variableIndex = 0;  // for fixed columns, the variable columns before it
  std::uint16_t fixedOffset = 0;

  // Text, Memo, Binary and OLE columns live in the variable area of a row.
  bool IsFixed() const;
  // A Boolean's value lives in the null mask, not in the fixed area.
  std::uint16_t FixedAreaSize() const;
};

// Throws zv::Error for a Text length outside 1..255, a Numeric precision outside 1..28 or
// scale outside 0..precision, or a Numeric in Jet 3, which has none.
ColumnLayout LayoutFor(const JetColumn& column, const jet::Format& format);

}  // namespace zv::mdbgen
