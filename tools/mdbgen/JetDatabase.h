#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/DateTime.h"
#include "toolkit/Value.h"

// An Access database described in memory, for writing as a Jet 4 or Jet 3 .mdb file.
namespace zv::mdbgen {

enum class JetType { Boolean, Byte, Integer, Long, Currency, Single, Double, DateTime, Text, Memo, Numeric };

struct JetColumn {
  std::string name;
  JetType type = JetType::Text;
  int length = 255;    // Text: the declared length in characters (1..255)
  int precision = 18;  // Numeric
  int scale = 0;       // Numeric
};

// Cells per column type: NULL is std::monostate; Boolean a bool (NULL is stored as false,
// as Access does); Byte/Integer/Long an int64; Single/Double a double; Currency a Money;
// DateTime a DateTime; Text/Memo a UTF-8 string; Numeric its exact decimal text ("-12.50").
struct JetTable {
  std::string name;
  std::vector<JetColumn> columns;
  std::vector<Row> rows;
  bool system = false;  // a system table, hidden from table lists as Access hides its own
  // Pages left unwritten before the table's rows, a hole the file system keeps sparse: the
  // rows lie as far into the file as in a large one, without writing one.
  std::uint32_t pagesBefore = 0;
};

struct JetDatabase {
  std::vector<JetTable> tables;
  std::optional<std::string> password;  // the database password; none when empty
  // Nonzero: the header names this key and the pages after it are encrypted, each with RC4
  // under the key XORed with its page number.
  std::uint32_t pageKey = 0;
  DateTime created = DateTime::FromParts(2011, 3, 1, 9, 30, 0);
  std::uint16_t codePage = 1252;  // named in the header; Jet 3 keeps names and texts in it
};

}  // namespace zv::mdbgen
