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
#include <tuple>

#include "JetWriter.h"
#include "TempDir.h"
#include "TestTarget.h"
#include "access/AccessConnection.h"
#include "app/terminal/TerminalView.h"
#include "mdbgen/Sample23.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqlServerScript.h"
#include "targets/SqlServerTarget.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Query.h"
#include "toolkit/Lookups.h"
#include "toolkit/SqlText.h"
#include "upgrade/StandardOpener.h"
#include "upgrade/TargetAddress.h"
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
  void ExecuteBatch(const std::vector<BatchStatement>& statements) override {
    for (const BatchStatement& statement : statements) texts_.insert(statement.sql);
    target_->ExecuteBatch(statements);
  }
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override {
    texts_.insert(SqlServerDialect().CallProcedure(name, params).sql);
    target_->CallProcedure(name, params);
  }
  const TableInfo& Table(const std::string& name) override { return target_->Table(name); }
  std::uint64_t StatementsSent() const override { return target_->StatementsSent(); }
  TargetTraffic Traffic() const override { return target_->Traffic(); }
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

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Every table's rows as sorted lines of text; date-times of the run itself read "now", and
// floats show 15 digits, all that the SQLite ODBC driver carries (it passes them as text).
using Snapshot = std::map<std::string, std::multiset<std::string>>;

struct Upgrade {
  Snapshot tables;
  std::set<std::string> texts;
  std::uint64_t statements = 0;
  TargetTraffic traffic;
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
  upgrade.traffic = db.Traffic();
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
            << " rows written, " << static_cast<double>(upgrade.statements) / upgrade.rowsWritten << " per row; "
            << upgrade.traffic.executes << " executes, " << upgrade.traffic.commits << " commits, "
            << upgrade.traffic.roundTrips << " round trips\n";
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
    // As the user names it: the dialect follows the database the driver reached.
    odbc_ = UpgradeSample(Sample(), tables_, [] {
      UpgradeSettings settings;
      settings.server = "odbc:" + SqliteOdbcConnectionString(dir_->File("odbc.db"));
      return StandardOpener().OpenTarget(settings);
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
  ExpectParsesAsTsql(OneOfEachShape(statements));
}

// Texts reach a driver without wide calls narrowed by the driver manager, which keeps only
// ASCII exact, and a Windows driver manager reads narrow texts in the PC's code page: what is
// not ASCII goes as a bound value.
TEST_F(OdbcUpgrade, EveryTextSentIsAscii) {
  ASSERT_GT(odbc_.texts.size(), 20u);
  for (const std::string& text : odbc_.texts) {
    EXPECT_TRUE(IsAscii(text)) << text;
  }
}

// The fixed Chinese texts the steps write arrive through the SQLite ODBC driver (narrow
// calls only) as written, read back from the database file itself.
TEST_F(OdbcUpgrade, TheGoodsFlagNamesAndTheEditLogTextsArriveIntact) {
  SqliteConnection db(dir_->File("odbc.db"));
  std::vector<std::string> names;
  for (const Row& row : db.Select("select FlagName from G_Cfg_RecordFlag where FlagID in (26, 27, 28, 29, 30, 31, 32, "
                                  "33, 110) order by FlagID")
                            .rows) {
    names.push_back(modes::ReadString(row[0]));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"停产", "缺货", "正常", "特价", "新品", "促销", "赠品", "待下架", "已下架"}));
  ResultSet log = db.Select(
      "select Operator, Summary, count(*), count(distinct GoodsID), (select count(*) from G_Goods_GoodsList) "
      "from G_Goods_EditLog group by Operator, Summary");
  ASSERT_EQ(log.rows.size(), 1u);
  EXPECT_EQ(modes::ReadString(log.rows[0][0]), "系统升级");
  EXPECT_EQ(modes::ReadString(log.rows[0][1]), "2.3版本升级建立");
  EXPECT_GT(modes::ReadInteger(log.rows[0][2]), 0);
  EXPECT_EQ(modes::ReadInteger(log.rows[0][3]), modes::ReadInteger(log.rows[0][2])) << "one row per goods item";
  EXPECT_EQ(modes::ReadInteger(log.rows[0][4]), modes::ReadInteger(log.rows[0][2])) << "one row per goods item";
}

// Opt-in: ZV_TEST_MSSQL=mssql://LOGIN@SERVER/DATABASE and ZV_TARGET_PASSWORD. The database
// is given the stand-in schema (its tables and G_GetSysID are replaced) and the sample.
TEST_F(OdbcUpgrade, IntoSqlServerTheSampleGivesTheRowsOfTheEmbeddedRun) {
  const char* target = std::getenv("ZV_TEST_MSSQL");
  const char* password = std::getenv("ZV_TARGET_PASSWORD");
  if (!target || !password) GTEST_SKIP() << "set ZV_TEST_MSSQL=mssql://LOGIN@SERVER/DATABASE and ZV_TARGET_PASSWORD";
  std::optional<TargetAddress> parsed = ParseTargetAddress(target);
  SqlServerAddress* address = parsed ? std::get_if<SqlServerAddress>(&*parsed) : nullptr;
  ASSERT_TRUE(address) << target;
  address->password = password;
  {
    std::unique_ptr<Connection> db = OpenSqlServer(*address);
    db->ExecuteUntimed("IF OBJECT_ID(N'G_GetSysID', N'P') IS NOT NULL DROP PROCEDURE G_GetSysID");
    for (const std::string& table : tables_) {
      db->ExecuteUntimed("IF OBJECT_ID(N'" + table + "', N'U') IS NOT NULL DROP TABLE " + QuoteIdentifier(table));
    }
    // The preset Chinese texts make a batch that is no ASCII: it goes as a bound value.
    for (const std::string& batch : SqlBatches(SqlServerSchemaScript())) {
      if (IsAscii(batch)) {
        db->ExecuteUntimed(batch);
      } else {
        db->Execute("exec sp_executesql ?", {batch});
      }
    }
  }
  Upgrade server = UpgradeSample(Sample(), tables_, [&] { return OpenSqlServer(*address); });
  ExpectSameRows(embedded_, server);
  Report("SQL Server", server);
}

// Whichever call would carry it, a text that is not ASCII is refused before the driver sees
// it; a batch it stands in is rolled back whole.
TEST(OdbcText, ATextThatIsNotAsciiNeverReachesTheDriver) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("odbc.db"), false);
  OdbcConnection target(SqliteOdbcConnectionString(dir.File("odbc.db")), EmbeddedDialect());
  const std::string renamed = "update G_Cfg_RecordFlag set FlagName='旧名' where FlagID=26";
  const std::pair<const char*, std::function<void()>> sends[] = {
      {"prepared", [&] { target.Execute(renamed); }},
      {"select", [&] { target.Select("select FlagID from G_Cfg_RecordFlag where FlagName='停产'"); }},
      {"direct", [&] { target.ExecuteUntimed(renamed); }},
      {"batch",
       [&] {
         target.ExecuteBatch(
             {{"update G_Cfg_RecordFlag set FlagName=? where FlagID=27", {std::string("新名")}}, {renamed, {}}});
       }},
      {"catalog", [&] { (void)target.Table("货品"); }},
  };
  for (const auto& [call, send] : sends) {
    try {
      send();
      ADD_FAILURE() << call << ": sent";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("含有非ASCII字符，没有发送"), std::string::npos) << call << ": " << e.what();
    }
  }
  SqliteConnection db(dir.File("odbc.db"));
  ResultSet names = db.Select("select FlagName from G_Cfg_RecordFlag where FlagID in (26, 27) order by FlagID");
  ASSERT_EQ(names.rows.size(), 2u);
  EXPECT_EQ(modes::ReadString(names.rows[0][0]), "停产");
  EXPECT_EQ(modes::ReadString(names.rows[1][0]), "缺货");
}

namespace {

// The embedded dialect but for the answers its run lock, its code page and its collation give.
class LockAnswer : public SqlDialect {
 public:
  explicit LockAnswer(std::string answer, std::string collation = EmbeddedDialect().DatabaseCollation(),
                      std::string codePage = EmbeddedDialect().CodePage())
      : answer_(std::move(answer)), collation_(std::move(collation)), codePage_(std::move(codePage)) {}
  std::string Translate(std::string_view sql) const override { return EmbeddedDialect().Translate(sql); }
  std::string TextCollation() const override { return EmbeddedDialect().TextCollation(); }
  bool MoneyAsTicks() const override { return true; }
  ProcedureText CallProcedure(const std::string& name, const std::vector<ProcedureParam>& params) const override {
    return EmbeddedDialect().CallProcedure(name, params);
  }
  std::string HoldForRun() const override { return answer_; }
  IdsText SysIds(const std::string& table, const std::string& field, int count) const override {
    return EmbeddedDialect().SysIds(table, field, count);
  }
  std::string CodePage() const override { return codePage_; }
  std::string DatabaseCollation() const override { return collation_; }

 private:
  std::string answer_;
  std::string collation_;
  std::string codePage_;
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

// The code page is the one the database answers as the connection opens: a varchar column
// counts its bytes ('é' takes one in 1252, two in 936) and keeps only its characters.
TEST(OdbcCodePage, TheDatabasesAnswerSetsWhatItsVarcharColumnsKeep) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("odbc.db"), false);
  std::string twentyOne;
  for (int i = 0; i < 21; ++i) twentyOne += "é";
  for (auto [answer, codePage, kept] : {std::tuple{"select 1252", 1252u, 20}, {"select 936", 936u, 10}}) {
    LockAnswer dialect("select 0", EmbeddedDialect().DatabaseCollation(), answer);
    OdbcConnection target(SqliteOdbcConnectionString(dir.File("odbc.db")), dialect);
    EXPECT_EQ(target.CodePage(), codePage);
    Query q(target);
    q.SetSql("select top 0 * from G_Trade_TradeList");
    q.Open();
    q.Append();
    q.FieldByName("Zip").SetAsString(twentyOne);  // varchar(20)
    q.FieldByName("Tel").SetAsString("中");
    EXPECT_EQ(q.FieldByName("Zip").AsString(), twentyOne.substr(0, kept * std::string("é").size())) << answer;
    EXPECT_EQ(target.LostCharacters().Count("G_Trade_TradeList.Tel"), codePage == 1252 ? 1 : 0) << answer;
  }
  LockAnswer none("select 0", EmbeddedDialect().DatabaseCollation(), "select 0");
  EXPECT_THROW(OdbcConnection(SqliteOdbcConnectionString(dir.File("odbc.db")), none), TargetError);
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

namespace {

std::string Shown(const TargetTraffic& t) {
  return std::to_string(t.statements) + " statements, " + std::to_string(t.executes) + " executes, " +
         std::to_string(t.commits) + " commits, " + std::to_string(t.roundTrips) + " round trips";
}

}  // namespace

// Each exchange is counted where the program starts it: the connect with its read of the
// code page, the driver's product name, a text's prepare once, each execute, a table's two
// catalog calls; writes wait for the batch's one commit, autocommit switched off once.
TEST(TargetTraffic, EachExchangeWithAnOdbcDatabaseIsCountedOnce) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("odbc.db"), false);
  OdbcConnection db(SqliteOdbcConnectionString(dir.File("odbc.db")), EmbeddedDialect());
  EXPECT_EQ(Shown(db.Traffic()), "1 statements, 1 executes, 0 commits, 3 round trips");
  EXPECT_EQ(db.DbmsName(), "SQLite");
  EXPECT_EQ(Shown(db.Traffic()), "1 statements, 1 executes, 0 commits, 4 round trips");
  db.Table("G_Cfg_WareHouseList");
  EXPECT_EQ(Shown(db.Traffic()), "3 statements, 1 executes, 0 commits, 6 round trips");
  const std::string emptying = "delete from G_Cfg_WareHouseList where 1 = 0";
  db.Execute(emptying);
  db.Execute(emptying);
  EXPECT_EQ(Shown(db.Traffic()), "5 statements, 3 executes, 0 commits, 10 round trips");
  db.Select("select * from G_Cfg_WareHouseList");
  EXPECT_EQ(Shown(db.Traffic()), "6 statements, 4 executes, 0 commits, 12 round trips");
  db.ExecuteBatch({{emptying, {}}, {emptying, {}}});  // the writes before are committed first
  EXPECT_EQ(Shown(db.Traffic()), "8 statements, 6 executes, 2 commits, 16 round trips");
}

// The embedded database sends nothing out of the process: its statements are its executes,
// and its commits those of its batches.
TEST(TargetTraffic, TheEmbeddedDatabaseCountsItsBatchesAndNoRoundTrips) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("zv30.db"), false);
  SqliteConnection db(dir.File("zv30.db"));
  for (int batch = 0; batch < 2; ++batch) {  // committed by the owner, or by the watch when it grew old
    db.Execute("delete from G_Cfg_WareHouseList where 1 = 0");
    db.CommitWrites();
  }
  EXPECT_EQ(Shown(db.Traffic()), "2 statements, 2 executes, 2 commits, 0 round trips");
}

// A run holds its lookups only where the database compares texts by the 3.0 server's
// collation, which the program reproduces; under any other each lookup asks the database.
TEST(OdbcUpgradeLookups, UnderAnotherCollationEveryLookupAsksTheDatabase) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("odbc.db"), false);
  OdbcConnection(SqliteOdbcConnectionString(dir.File("odbc.db")), EmbeddedDialect())
      .Execute("insert into G_Cfg_ShopList (ShopID, ShopName) values (7, ?), (8, 'Shop')", {std::string("小店")});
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
