#include "steps/SourceReads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "JetWriter.h"
#include "TempDir.h"
#include "TestTarget.h"
#include "access/AccessConnection.h"
#include "app/terminal/TerminalView.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "targets/EmbeddedTarget.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/FieldModes.h"
#include "upgrade/TargetReset.h"
#include "upgrade/UpgradeDriver.h"

using namespace zv;

namespace {

bool Listed(const std::string& table, const std::string& column) {
  for (const SourceTableReads& reads : kSourceReads) {
    if (!SameName(reads.table, table)) continue;
    return std::any_of(reads.columns.begin(), reads.columns.end(), [&](const char* c) { return SameName(c, column); });
  }
  return false;
}

// The 2.3 file as the tasks would see it if it held no column but the listed ones: a task
// that reads another column fails.
class ListedColumnsOnly : public Connection {
 public:
  ListedColumnsOnly(const std::string& file, const std::string& password) : source_(file, password) {}

  ResultSet Select(const std::string& sql, const std::vector<Value>& params) override {
    ResultSet result = source_.Select(sql, params);
    std::vector<bool> hidden;
    for (const ColumnInfo& column : result.columns) hidden.push_back(Hidden(column));
    Keep(result.columns, hidden);
    for (Row& row : result.rows) Keep(row, hidden);
    return result;
  }
  const TableInfo& Table(const std::string& name) override {
    TableInfo& table = tables_[AsciiLower(name)] = source_.Table(name);
    std::erase_if(table.columns, [&](const ColumnInfo& column) { return Hidden(column); });
    return table;
  }
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params) override {
    return source_.Execute(sql, params);
  }
  void ExecuteBatch(const std::vector<BatchStatement>& statements) override { source_.ExecuteBatch(statements); }
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override {
    source_.CallProcedure(name, params);
  }
  std::uint64_t StatementsSent() const override { return source_.StatementsSent(); }

 private:
  // A column of the table itself that the list leaves out; an alias stays.
  bool Hidden(const ColumnInfo& column) {
    const TableInfo& table = source_.Table(column.table);
    bool own = std::any_of(table.columns.begin(), table.columns.end(),
                           [&](const ColumnInfo& c) { return c.name == column.name; });
    return own && !Listed(table.name, column.name);
  }
  template <class Items>
  static void Keep(Items& items, const std::vector<bool>& hidden) {
    Items kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!hidden[i]) kept.push_back(std::move(items[i]));
    }
    items = std::move(kept);
  }

  AccessConnection source_;
  std::unordered_map<std::string, TableInfo> tables_;
};

class SourceOpener : public ConnectionOpener {
 public:
  SourceOpener(std::string target, bool listedOnly) : target_(std::move(target)), listedOnly_(listedOnly) {}
  std::unique_ptr<Connection> OpenSource(const std::string& file, const std::string& password) override {
    if (listedOnly_) return std::make_unique<ListedColumnsOnly>(file, password);
    return std::make_unique<AccessConnection>(file, password);
  }
  std::unique_ptr<Connection> OpenTarget(const UpgradeSettings&) override { return OpenTestTarget(target_); }

 private:
  std::string target_;
  bool listedOnly_;
};

// The rows each 3.0 table holds after an upgrade of the sample.
std::vector<std::int64_t> RowsAfterUpgrade(bool listedOnly) {
  TempDir dir;
  mdbgen::WriteJet4(mdbgen::MakeSample23(), dir.File("db23.mdb"));
  CreateEmbeddedTarget(dir.File("zv30.db"), false);
  SourceOpener opener(dir.File("zv30.db"), listedOnly);
  std::ostringstream shown;
  TerminalView view(shown, shown, 0, false);
  UpgradeDriver driver(view, opener);
  UpgradeSettings settings;
  settings.server = "sqlite:" + dir.File("zv30.db");
  settings.sourceFile = dir.File("db23.mdb");
  settings.sourceDbPassword = "pelmur";
  EXPECT_TRUE(driver.Run(settings)) << shown.str();
  EXPECT_NE(shown.str().find("升级完毕！"), std::string::npos) << shown.str();
  std::vector<std::int64_t> rows;
  for (std::string_view table : kResetTables) {
    ResultSet count = driver.LastRun()->target.Select("select count(*) from " + std::string(table));
    rows.push_back(modes::ReadInteger(count.rows.at(0).at(0)));
  }
  return rows;
}

}  // namespace

// The list holds every column the tasks read: the sample upgrades through a source that
// shows them nothing else, and gives the rows of a run on the whole file.
TEST(SourceReads, TheTasksReadNoColumnTheListLeavesOut) {
  std::vector<std::int64_t> whole = RowsAfterUpgrade(false);
  EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](std::int64_t rows) { return rows > 0; }), 20);
  EXPECT_EQ(RowsAfterUpgrade(true), whole);
}

// Nothing in the list is a column the 2.3 file lacks.
TEST(SourceReads, TheSampleHoldsEveryListedTableAndColumn) {
  TempDir dir;
  mdbgen::WriteJet4(mdbgen::MakeSample23(), dir.File("db23.mdb"));
  AccessConnection source(dir.File("db23.mdb"), "pelmur");
  EXPECT_EQ(FindSourceGaps(source), std::vector<std::string>{});
}

namespace {

// Renames a column of the sample's table, or drops it when `to` is empty.
void ChangeColumn(mdbgen::JetDatabase& sample, const char* table, const char* column, const char* to) {
  mdbgen::JetTable& found = mdbgen::FindTable(sample, table);
  for (std::size_t i = 0; i < found.columns.size(); ++i) {
    if (found.columns[i].name != column) continue;
    if (*to) {
      found.columns[i].name = to;
      return;
    }
    found.columns.erase(found.columns.begin() + static_cast<std::ptrdiff_t>(i));
    for (Row& row : found.rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

}  // namespace

// Access names ignore letter case: a table or column stored in another case is there; a
// column that is not is named.
TEST(SourceReads, NamesInAnotherLetterCaseAreNoGap) {
  struct Case {
    const char* table;
    const char* column;
    const char* to;
    std::vector<std::string> gaps;
  };
  const Case cases[] = {
      {"kx_Shop", "Linkman", "LINKMAN", {}},
      {"kx_Goods", "GoodsNO", "goodsno", {}},
      {"kx_Notes", "warningDateTime", "WarningDatetime", {}},
      {"kx_Shop", "Linkman", "", {"2.3数据库的 kx_Shop 中没有列 Linkman"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    mdbgen::JetDatabase sample = mdbgen::MakeSample23();
    ChangeColumn(sample, c.table, c.column, c.to);
    mdbgen::WriteJet4(sample, dir.File("db23.mdb"));
    AccessConnection source(dir.File("db23.mdb"), "pelmur");
    EXPECT_EQ(FindSourceGaps(source), c.gaps) << c.table << "." << c.column << " as " << c.to;
  }
  mdbgen::JetDatabase sample = mdbgen::MakeSample23();
  mdbgen::FindTable(sample, "kx_Notes").name = "KX_NOTES";
  mdbgen::WriteJet4(sample, dir.File("db23.mdb"));
  AccessConnection source(dir.File("db23.mdb"), "pelmur");
  EXPECT_EQ(FindSourceGaps(source), std::vector<std::string>{});
}
