#include <gtest/gtest.h>

#include <cstdlib>

#include "Expectations.h"
#include "JetHeader.h"
#include "MdbReaderTool.h"
#include "WrittenDatabase.h"

using zv::mdbgen::JetColumn;
using zv::mdbgen::JetDatabase;
using zv::mdbgen::JetTable;
using zv::mdbgen::JetType;

namespace {

class JetMdbReader : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MdbReaderTool::Get().Problem().empty()) GTEST_SKIP() << MdbReaderTool::Get().Problem();
  }
};

const char* TypeName(JetType type) {
  switch (type) {
    case JetType::Boolean: return "boolean";
    case JetType::Byte: return "byte";
    case JetType::Integer: return "integer";
    case JetType::Long: return "long";
    case JetType::Currency: return "currency";
    case JetType::Single: return "float";
    case JetType::Double: return "double";
    case JetType::DateTime: return "datetime";
    case JetType::Text: return "text";
    case JetType::Memo: return "memo";
    case JetType::Numeric: return "numeric";
  }
  return "";
}

void ExpectColumn(const JetColumn& column, const DumpedColumn& dumped) {
  EXPECT_EQ(dumped.name, column.name);
  EXPECT_EQ(dumped.type, TypeName(column.type));
  if (column.type == JetType::Text) {
    EXPECT_EQ(dumped.size, std::to_string(2 * column.length));
  }
  if (column.type == JetType::Numeric) {
    EXPECT_EQ(dumped.precision, std::to_string(column.precision));
    EXPECT_EQ(dumped.scale, std::to_string(column.scale));
  }
}

// mdb-reader prints floating-point values in their shortest round-trip form.
void ExpectFloat(const JetColumn& column, const zv::Value& written, const std::string& dumped) {
  const double value = std::get<double>(written);
  const double expected = column.type == JetType::Single ? static_cast<float>(value) : value;
  EXPECT_EQ(std::strtod(dumped.c_str(), nullptr), expected) << dumped;
}

void ExpectCell(const JetColumn& column, const zv::Value& written, const std::optional<std::string>& dumped) {
  const bool floating = column.type == JetType::Single || column.type == JetType::Double;
  if (floating && !zv::IsNull(written)) {
    ASSERT_TRUE(dumped.has_value());
    ExpectFloat(column, written, *dumped);
    return;
  }
  const std::optional<std::string> expected = floating ? std::nullopt : expect::MdbReaderText(column, written);
  ASSERT_EQ(dumped.has_value(), expected.has_value());
  if (!expected) return;
  ASSERT_EQ(dumped->size(), expected->size());
  EXPECT_TRUE(*dumped == *expected) << "the values differ";
}

void ExpectTable(const JetTable& table, const DumpedTable& dumped) {
  SCOPED_TRACE("table " + table.name);
  EXPECT_EQ(dumped.name, table.name);
  EXPECT_EQ(dumped.rowCount, std::to_string(table.rows.size()));
  ASSERT_EQ(dumped.columns.size(), table.columns.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) ExpectColumn(table.columns[c], dumped.columns[c]);
  ASSERT_EQ(dumped.rows.size(), table.rows.size());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      SCOPED_TRACE("column " + table.columns[c].name);
      ExpectCell(table.columns[c], table.rows[r][c], dumped.rows[r][c]);
    }
  }
}

JetDatabase SmallDatabase(std::optional<std::string> password) {
  JetDatabase db;
  db.password = std::move(password);
  db.tables = {JetTable{"T", {{"Id", JetType::Long}}, {{std::int64_t{1}}}}};
  return db;
}

}  // namespace

TEST_F(JetMdbReader, ReadsEveryValueWritten) {
  const WrittenDatabase& written = WrittenDatabase::Interesting();
  const Dump dump = MdbReaderTool::Get().Read(written.Path());
  ASSERT_EQ(dump.tables.size(), written.Db().tables.size());
  for (std::size_t t = 0; t < dump.tables.size(); ++t) ExpectTable(written.Db().tables[t], dump.tables[t]);
  EXPECT_EQ(dump.password, std::nullopt);
  EXPECT_EQ(dump.created, std::to_string(expect::MdbReaderMillis(written.Db().created)));
}

// mdb-reader decodes the Jet 4 password from the header but, for Jet 4, opens a file with
// any password; so the check here is that it decodes the one written.
TEST_F(JetMdbReader, DecodesThePassword) {
  for (const char* password : {"pelmur", "密码测试", "12345678901234567890"}) {
    const WrittenDatabase written(SmallDatabase(std::string(password)));
    const Dump dump = MdbReaderTool::Get().Read(written.Path(), password);
    EXPECT_EQ(dump.password, std::string(password));
    ASSERT_EQ(dump.tables.size(), 1u);
    EXPECT_EQ(dump.tables[0].rows.size(), 1u);
  }
  EXPECT_EQ(MdbReaderTool::Get().Read(WrittenDatabase(SmallDatabase(std::nullopt)).Path()).password, std::nullopt);
}
