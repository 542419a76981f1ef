/*
 * Checks which databases WriteJet4 refuses, mostly by giving it a single cell that breaks one
 * rule. OneCell builds such a database, and FailureOf writes it to a new temporary directory and
 * returns the error's message. An empty message means that the write succeeded, so the tests
 * compare with "" in both directions. Several cases sit just past a limit, and some are paired
 * with a neighbour that must still be accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "JetWriter.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "toolkit/Error.h"

using zv::Money;
using zv::Row;
using zv::mdbgen::JetColumn;
using zv::mdbgen::JetDatabase;
using zv::mdbgen::JetTable;
using zv::mdbgen::JetType;

namespace {

// The message WriteJet4 fails with, checking that it leaves no file behind.
std::string FailureOf(const JetDatabase& db) {
  TempDir dir;
  const std::string path = dir.File("x.mdb");
  try {
    // Only zv::Error counts as a refusal; another exception leaves this function and fails the
    // test.
    zv::mdbgen::WriteJet4(db, path);
  } catch (const zv::Error& e) {
    EXPECT_FALSE(std::filesystem::exists(path));
    return e.what();
  }
  return "";
}

// The column and the value are the only things that vary, so a refusal comes from them and not
// from the rest of the database.
JetDatabase OneCell(JetColumn column, zv::Value value) {
  JetDatabase db;
  db.tables = {JetTable{"Goods", {std::move(column)}, {Row{std::move(value)}}}};
  return db;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(JetWriterErrors, NamesTableAndColumnOfAValueThatDoesNotFit) {
  const std::string message = FailureOf(OneCell({"Name", JetType::Text, 3}, std::string("abcd")));
  EXPECT_TRUE(Contains(message, "Goods") && Contains(message, "Name")) << message;
}

TEST(JetWriterErrors, RejectsValuesOfTheWrongKindOrRange) {
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Long}, std::string("1"))), "");
  // 256, -1, 32768 and 2147483648 each lie one step outside their column's range.
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Byte}, std::int64_t{256})), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Byte}, std::int64_t{-1})), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Integer}, std::int64_t{32768})), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Long}, std::int64_t{2147483648})), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Currency}, 1.5)), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Boolean}, std::int64_t{1})), "");
  // The byte FF cannot occur in valid UTF-8.
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Text, 10}, std::string("\xFF"))), "");
}

TEST(JetWriterErrors, RejectsNumericsThatDoNotFit) {
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Numeric, 255, 18, 4}, std::string("1.23456"))), "");
  // The fifth decimal is a zero, so the value fits a scale of 4 without loss, unlike 1.23456
  // above.
  EXPECT_EQ(FailureOf(OneCell({"N", JetType::Numeric, 255, 18, 4}, std::string("1.23450"))), "");
  // Precision 5 with scale 2 leaves three digits before the point. 1234.5 has four, although it
  // has only five digits in all.
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Numeric, 255, 5, 2}, std::string("1234.5"))), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Numeric, 255, 18, 4}, std::string("12a"))), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Numeric, 255, 18, 4}, std::string("-"))), "");
  // The next two columns are wrong in themselves, whatever the value: 29 digits is one more than
  // the 28 allowed, and a scale of 5 exceeds a precision of 4.
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Numeric, 255, 29, 0}, std::string("1"))), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Numeric, 255, 4, 5}, std::string("1"))), "");
}

TEST(JetWriterErrors, RejectsBadTableShapes) {
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Text, 0}, std::string())), "");
  EXPECT_NE(FailureOf(OneCell({"N", JetType::Text, 256}, std::string())), "");
  JetDatabase wrongWidth = OneCell({"N", JetType::Long}, std::int64_t{1});
  wrongWidth.tables[0].rows.push_back(Row{});
  EXPECT_NE(FailureOf(wrongWidth), "");
  JetDatabase sameColumns = OneCell({"N", JetType::Long}, std::int64_t{1});
  sameColumns.tables[0].columns.push_back({"n", JetType::Long});
  // The row gets a second value to match the second column; otherwise its width would be refused,
  // and not the names that differ only in case.
  sameColumns.tables[0].rows[0] = Row{std::int64_t{1}, std::int64_t{2}};
  EXPECT_NE(FailureOf(sameColumns), "");
  JetDatabase noColumns;
  noColumns.tables = {JetTable{"Empty", {}, {}}};
  EXPECT_NE(FailureOf(noColumns), "");
}

TEST(JetWriterErrors, RejectsRepeatedOrReservedTableNames) {
  JetDatabase same = OneCell({"N", JetType::Long}, std::int64_t{1});
  same.tables.push_back(same.tables[0]);
  same.tables[1].name = "GOODS";
  EXPECT_NE(FailureOf(same), "");
  JetDatabase reserved = OneCell({"N", JetType::Long}, std::int64_t{1});
  // MSysObjects is Jet's own catalogue table.
  reserved.tables[0].name = "MSysObjects";
  EXPECT_NE(FailureOf(reserved), "");
}

TEST(JetWriterErrors, RejectsARowTooLongForAPage) {
  JetDatabase db;
  JetTable& table = db.tables.emplace_back(JetTable{"Wide", {}, {Row{}}});
  // Each text is 510 bytes in UTF-16. Eight make 4,080 bytes before the row's own bookkeeping, too
  // much for a 4,096-byte page, while seven make 3,570.
  for (int i = 0; i < 8; ++i) {
    table.columns.push_back({"T" + std::to_string(i), JetType::Text, 255});
    table.rows[0].push_back(ChineseText(255));
  }
  EXPECT_TRUE(Contains(FailureOf(db), "too long")) << FailureOf(db);
  // Column and value go together, so that the row stays as wide as the table.
  table.columns.pop_back();
  table.rows[0].pop_back();
  EXPECT_EQ(FailureOf(db), "") << "seven fit";
}

TEST(JetWriterErrors, RejectsACreationDateBefore1899) {
  JetDatabase db = OneCell({"N", JetType::Long}, std::int64_t{1});
  // This is twelve hours before day zero of Jet's dates. Cells may hold earlier dates, as the
  // Dates table does; the limit is on the creation date.
  db.created = zv::DateTime::FromParts(1899, 12, 29, 12);
  EXPECT_NE(FailureOf(db), "");
}
