#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "JetWriter.h"
#include "TempDir.h"
#include "TestTarget.h"
#include "access/AccessConnection.h"
#include "app/TerminalView.h"
#include "mdbgen/Sample23.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqlServerScript.h"
#include "targets/SqlServerTarget.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Lookups.h"
#include "toolkit/SqlText.h"
#include "upgrade/TargetReset.h"
#include "upgrade/UpgradeDriver.h"
#include "SqlFluff.h"

using namespace zv;

namespace {

// Passes everything on to the real target and keeps the text of every statement sent.
class RecordingConnection : public Connection {
 public:
  RecordingConnection(std::unique_ptr<Connection> target, std::set<std::string>& texts)
      : target_(std::move(target)), texts_(texts) {}

  ResultSet Select(const std::string& sql, const std::vector<Value>& params) override {
    texts_.insert(sql);
    return target_->Select(sql, params);
  }
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params) override {
    texts_.insert(sql);
    return target_->Execute(sql, params);
  }
  std::int64_t ExecuteUntimed(const std::string& sql) override {
    texts_.insert(sql);
    return target_->ExecuteUntimed(sql);
  }
  void ExecuteBatch(const std::vector<std::string>& statements) override {
    texts_.insert(statements.begin(), statements.end());
    target_->ExecuteBatch(statements);
  }
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override {
    texts_.insert(SqlServerDialect().CallProcedure(name, params).sql);
    target_->CallProcedure(name, params);
  }
  const TableInfo& Table(const std::string& name) override { return target_->Table(name); }
  std::uint64_t StatementsSent() const override { return target_->StatementsSent(); }
  void HoldForRun() override {
    texts_.insert(SqlServerDialect().HoldForRun());
    target_->HoldForRun();
  }

 private:
  std::unique_ptr<Connection> target_;
  std::set<std::string>& texts_;
};

class OpenerOf : public ConnectionOpener {
 public:
  OpenerOf(std::function<std::unique_ptr<Connection>()> target, std::set<std::string>& texts)
      : target_(std::move(target)), texts_(texts) {}
  std::unique_ptr<Connection> OpenSource(const std::string& file, const std::string& password) override {
    return std::make_unique<AccessConnection>(file, password);
  }
  std::unique_ptr<Connection> OpenTarget(const UpgradeSettings&) override {
    return std::make_unique<RecordingConnection>(target_(), texts_);
  }

 private:
  std::function<std::unique_ptr<Connection>()> target_;
  std::set<std::string>& texts_;
};

// Every table's rows as sorted lines of text; date-times of the run itself read "now", and
// floats show 15 digits, all that the SQLite ODBC driver carries (it passes them as text).
using Snapshot = std::map<std::string, std::multiset<std::string>>;

struct Upgrade {
  Snapshot tables;
  std::set<std::string> texts;
  std::uint64_t statements = 0;
  std::int64_t rowsWritten = 0;
};

std::vector<std::string> SchemaTables(const std::string& embeddedPath) {
  SqliteConnection db(embeddedPath);
  std::vector<std::string> names;
  for (const Row& row : db.Select("select name from sqlite_master where type='table' order by name").rows) {
    names.push_back(modes::ReadString(row[0]));
  }
  return names;
}

std::string CellText(const Value& cell, DateTime started) {
  if (auto* when = std::get_if<DateTime>(&cell); when && *when >= started) return "now";
  if (auto* real = std::get_if<double>(&cell)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", *real);
    return text;
  }
  return modes::ReadString(cell);
}

Upgrade UpgradeSample(const std::string& sample, const std::vector<std::string>& tables,
                      std::function<std::unique_ptr<Connection>()> target) {
  Upgrade upgrade;
  DateTime started = DateTime::FromOleDays(DateTime::Now().ToOleDays() - 1.0 / 24);
  OpenerOf opener(std::move(target), upgrade.texts);
  std::ostringstream shown;
  TerminalView view(shown, shown, 0, false);
  UpgradeDriver driver(view, opener);
  UpgradeSettings settings;
  settings.server = "(local)";  // the opener gives the target; the box need only be filled
  settings.sourceFile = sample;
  settings.sourceDbPassword = "pelmur";
  EXPECT_TRUE(driver.Run(settings)) << shown.str();
  Connection& db = driver.LastRun()->target;
  upgrade.statements = db.StatementsSent();
  for (const std::string& table : tables) {
    for (const Row& row : db.Select("select * from " + QuoteIdentifier(table)).rows) {
      std::string line;
      for (const Value& cell : row) line += CellText(cell, started) + "|";
      upgrade.tables[table].insert(line);
    }
  }
  for (std::string_view table : kResetTables) upgrade.rowsWritten += upgrade.tables[std::string(table)].size();
  return upgrade;
}

// The rows of `rows` that `other` lacks, one a line.
std::string Missing(const std::multiset<std::string>& rows, const std::multiset<std::string>& other) {
  std::vector<std::string> missing;
  std::set_difference(rows.begin(), rows.end(), other.begin(), other.end(), std::back_inserter(missing));
  std::string text;
  for (const std::string& row : missing) text += row + "\n";
  return text;
}

void ExpectSameRows(const Upgrade& expected, const Upgrade& actual) {
  for (const auto& [table, rows] : expected.tables) {
    auto found = actual.tables.find(table);
    ASSERT_TRUE(found != actual.tables.end()) << table;
    EXPECT_TRUE(found->second == rows) << table << "\nexpected, missing:\n"
                                       << Missing(rows, found->second) << "written, not expected:\n"
                                       << Missing(found->second, rows);
  }
  EXPECT_EQ(expected.tables.size(), actual.tables.size());
}

void Report(const char* target, const Upgrade& upgrade) {
  std::cout << target << ": " << upgrade.statements << " statements for " << upgrade.rowsWritten
            << " rows written, " << static_cast<double>(upgrade.statements) / upgrade.rowsWritten << " per row\n";
}

// The sample upgraded once into the embedded database and once through the ODBC backend
// into the same schema over the SQLite ODBC driver.
class OdbcUpgrade : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    mdbgen::WriteJet4(mdbgen::MakeSample23(), Sample());
    CreateEmbeddedTarget(dir_->File("embedded.db"), false);
    CreateEmbeddedTarget(dir_->File("odbc.db"), false);
    tables_ = SchemaTables(dir_->File("embedded.db"));
    embedded_ = UpgradeSample(Sample(), tables_,
                              [] { return std::make_unique<SqliteConnection>(dir_->File("embedded.db")); });
    odbc_ = UpgradeSample(Sample(), tables_, [] {
      return std::make_unique<OdbcConnection>(SqliteOdbcConnectionString(dir_->File("odbc.db")), EmbeddedDialect());
    });
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string Sample() { return dir_->File("db23.mdb"); }

  static inline TempDir* dir_ = nullptr;
  static inline std::vector<std::string> tables_;
  static inline Upgrade embedded_, odbc_;
};

}  // namespace

TEST_F(OdbcUpgrade, TheSampleGivesEveryTableTheRowsOfTheEmbeddedRun) {
  EXPECT_GT(embedded_.rowsWritten, 100);
  ExpectSameRows(embedded_, odbc_);
  Report("embedded", embedded_);
  Report("ODBC (SQLite ODBC driver)", odbc_);
}

TEST_F(OdbcUpgrade, EveryTextSentIsTsql) {
  ASSERT_GT(odbc_.texts.size(), 20u);
  std::vector<std::string> statements;
  for (const std::string& text : odbc_.texts) statements.push_back(WithServerMarks(text) + ";\n");
  ExpectParsesAsTsql(statements);
}

// Opt-in: ZV_TEST_MSSQL=mssql://LOGIN@SERVER/DATABASE and ZV_TARGET_PASSWORD. The database
// is given the stand-in schema (its tables and G_GetSysID are replaced) and the sample.
TEST_F(OdbcUpgrade, IntoSqlServerTheSampleGivesTheRowsOfTheEmbeddedRun) {
  const char* target = std::getenv("ZV_TEST_MSSQL");
  const char* password = std::getenv("ZV_TARGET_PASSWORD");
  if (!target || !password) GTEST_SKIP() << "set ZV_TEST_MSSQL=mssql://LOGIN@SERVER/DATABASE and ZV_TARGET_PASSWORD";
  std::optional<SqlServerAddress> address = ParseSqlServerTarget(target);
  ASSERT_TRUE(address) << target;
  address->password = password;
  {
    std::unique_ptr<Connection> db = OpenSqlServer(*address);
    db->ExecuteUntimed("IF OBJECT_ID(N'G_GetSysID', N'P') IS NOT NULL DROP PROCEDURE G_GetSysID");
    for (const std::string& table : tables_) {
      db->ExecuteUntimed("IF OBJECT_ID(N'" + table + "', N'U') IS NOT NULL DROP TABLE " + QuoteIdentifier(table));
    }
    for (const std::string& batch : SqlBatches(SqlServerSchemaScript())) db->ExecuteUntimed(batch);
  }
  Upgrade server = UpgradeSample(Sample(), tables_, [&] { return OpenSqlServer(*address); });
  ExpectSameRows(embedded_, server);
  Report("SQL Server", server);
}

namespace {

// The embedded dialect but for the answers its run lock and its collation give.
class LockAnswer : public SqlDialect {
 public:
  explicit LockAnswer(std::string answer, std::string collation = EmbeddedDialect().DatabaseCollation())
      : answer_(std::move(answer)), collation_(std::move(collation)) {}
  std::string Translate(std::string_view sql) const override { return EmbeddedDialect().Translate(sql); }
  std::string TextCollation() const override { return EmbeddedDialect().TextCollation(); }
  bool MoneyAsTicks() const override { return true; }
  ProcedureText CallProcedure(const std::string& name, const std::vector<ProcedureParam>& params) const override {
    return EmbeddedDialect().CallProcedure(name, params);
  }
  std::string HoldForRun() const override { return answer_; }
  std::string DatabaseCollation() const override { return collation_; }

 private:
  std::string answer_;
  std::string collation_;
};

}  // namespace

// sp_getapplock answers 0 or 1 when it grants the lock, a negative number when another
// session holds it: then the run does not start.
TEST(OdbcUpgradeLock, ANegativeAnswerOfTheLockRefusesTheRun) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("odbc.db"), false);
  for (auto [answer, refused] : {std::pair{"select 0", false}, {"select 1", false}, {"select -1", true},
                                 {"select -2", true}, {"select -3", true}, {"select -999", true}}) {
    LockAnswer dialect(answer);
    OdbcConnection target(SqliteOdbcConnectionString(dir.File("odbc.db")), dialect);
    if (refused) {
      EXPECT_THROW(target.HoldForRun(), Error) << answer;
    } else {
      EXPECT_NO_THROW(target.HoldForRun()) << answer;
    }
  }
}

namespace {

struct LockAnswerCase {
  std::optional<std::int64_t> answer;  // none: the hold's text gave no row
  bool granted;
  bool inUse;         // the refusal of a database another session holds
  const char* words;  // the reason the message gives
};

}  // namespace

// Only 0 and 1 grant the hold; each refusal says its own reason, so that a cancelled
// request or a deadlock is not taken for another upgrade, nor for a grant.
TEST(OdbcUpgradeLock, EachAnswerOfSpGetapplockIsReadForWhatItMeans) {
  const LockAnswerCase cases[] = {
      {0, true, false, ""},
      {1, true, false, ""},
      {-1, false, true, "另一个升级正在使用3.0数据库“zvra30”"},
      {-2, false, false, "取消了对3.0数据库“zvra30”的占用申请（sp_getapplock 返回 -2）"},
      {-3, false, false, "遇到死锁，拒绝了这次申请（sp_getapplock 返回 -3）"},
      {-999, false, false, "无法占用3.0数据库“zvra30”（sp_getapplock 返回 -999，调用出错）"},
      {-4, false, false, "sp_getapplock 返回 -4"},
      {2, false, false, "sp_getapplock 返回 2"},
      {std::nullopt, false, false, "sp_getapplock 返回 -999"},
  };
  for (const LockAnswerCase& c : cases) {
    ResultSet answer;
    if (c.answer) answer.rows.push_back(Row{Value(*c.answer)});
    std::string said = c.answer ? std::to_string(*c.answer) : "none";
    if (c.granted) {
      EXPECT_NO_THROW(RequireLockGranted(answer, "zvra30")) << said;
      continue;
    }
    try {
      RequireLockGranted(answer, "zvra30");
      ADD_FAILURE() << said << " was taken as granted";
    } catch (const TargetInUse& e) {
      EXPECT_TRUE(c.inUse) << said << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << said << ": " << e.what();
    } catch (const TargetError& e) {
      EXPECT_FALSE(c.inUse) << said << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << said << ": " << e.what();
    }
  }
}

// A run holds its lookups only where the database compares texts by the 3.0 server's
// collation, which the program reproduces; under any other each lookup asks the database.
TEST(OdbcUpgradeLookups, UnderAnotherCollationEveryLookupAsksTheDatabase) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("odbc.db"), false);
  OdbcConnection(SqliteOdbcConnectionString(dir.File("odbc.db")), EmbeddedDialect())
      .Execute("insert into G_Cfg_ShopList (ShopID, ShopName) values (7, '小店'), (8, 'Shop')");
  for (auto [collation, asked] : {std::pair{"select 'Chinese_PRC_CI_AS'", 0}, {"select 'Latin1_General_CI_AS'", 1},
                                  {"select 'Chinese_PRC_CS_AS'", 1}, {"select null", 1}}) {
    LockAnswer dialect("select 0", collation);
    OdbcConnection target(SqliteOdbcConnectionString(dir.File("odbc.db")), dialect);
    target.HoldForRun();
    EXPECT_EQ(LookupId(target, "G_Cfg_ShopList", "ShopID", "ShopName", "小店 "), 7) << collation;
    auto before = target.StatementsSent();
    EXPECT_EQ(LookupId(target, "G_Cfg_ShopList", "ShopID", "ShopName", "SHOP"), 8) << collation;
    EXPECT_EQ(LookupId(target, "G_Cfg_ShopList", "ShopID", "ShopName", "大店"), 0) << collation;
    EXPECT_EQ(target.StatementsSent() - before, 2u * asked) << collation;
  }
}
