/*
 * Checks how a type name and a length, both as catalog text, turn into a column's kind, size and
 * Unicode flag. Each case goes through DeclaredFromCatalog and then DescribeColumn, and the
 * tables' columns are judged by the ColumnInfo that comes out.
 */
#include "targets/DeclaredType.h"

#include <gtest/gtest.h>

using namespace zv;

// Catalog rows as SQL Server (through FreeTDS) and the SQLite ODBC driver give them.
TEST(DeclaredType, CatalogRowsGiveKindAndLength) {
  // What size means depends on the kind. For text it is the length, for integers and dates the
  // storage bytes, taken from the type name: "int identity" with length 10 and "INT" with 9 both
  // give 4. Memo, money, bit and float give 0. Only the varchar rows expect unicode to be false.
  struct Case {
    const char* typeName;
    const char* length;
    ColumnKind kind;
    int size;
    bool unicode;
  } cases[] = {
      {"nvarchar", "50", ColumnKind::Text, 50, true},
      {"varchar", "6", ColumnKind::Text, 6, false},
      {"nchar", "1", ColumnKind::Text, 1, true},
      {"nvarchar", "0", ColumnKind::Memo, 0, true},            // nvarchar(max)
      {"varchar", "2147483647", ColumnKind::Memo, 0, false},   // varchar(max)
      {"nvarchar", "1073741823", ColumnKind::Memo, 0, true},
      {"ntext", "1073741823", ColumnKind::Memo, 0, true},
      {"int identity", "10", ColumnKind::Integer, 4, true},
      {"tinyint", "3", ColumnKind::Integer, 1, true},
      {"money", "19", ColumnKind::Money, 0, true},
      {"bit", "1", ColumnKind::Boolean, 0, true},
      {"datetime", "23", ColumnKind::DateTime, 8, true},       // the storage bytes set its dates
      {"smalldatetime", "16", ColumnKind::DateTime, 4, true},
      {"date", "10", ColumnKind::DateTime, 3, true},
      {"DATETIME", "", ColumnKind::DateTime, 8, true},
      {"float", "53", ColumnKind::Float, 0, true},
      {"nvarchar(5)", "5", ColumnKind::Text, 5, true},          // the SQLite driver
      {"INT", "9", ColumnKind::Integer, 4, true},
  };
  for (const auto& c : cases) {
    ColumnInfo column = DescribeColumn("C", DeclaredFromCatalog(c.typeName, c.length), "T");
    EXPECT_EQ(column.kind, c.kind) << c.typeName << " " << c.length;
    EXPECT_EQ(column.size, c.size) << c.typeName << " " << c.length;
    EXPECT_EQ(column.unicode, c.unicode) << c.typeName << " " << c.length;
    EXPECT_EQ(column.table, "T");
  }
}
