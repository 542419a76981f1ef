#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "JetWriter.h"
#include "TdsLoginListener.h"
#include "TempDir.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"
#include "targets/SqliteConnection.h"
#include "targets/SqliteStatement.h"

using namespace zv;

namespace {

struct Outcome {
  int code;
  std::string out;
};

// The terminal command with the settings taken from nowhere but the environment given.
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    setenv("ZVUPGRADE_CONFIG", dir_.File("none.ini").c_str(), 1);
    unsetenv("ZV_SOURCE_DB_PASSWORD");
    mdbgen::WriteJet4(mdbgen::MakeSample23(), Sample());
  }
  ~CommandLineTest() override {
    unsetenv("ZVUPGRADE_CONFIG");
    unsetenv("ZV_SOURCE_DB_PASSWORD");
  }

  std::string Sample() const { return dir_.File("db23.mdb"); }
  std::string Target() const { return "sqlite:" + dir_.File("zv30.db"); }

  Outcome Zv(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunCommandLine(args, out, err);
    return {code, out.str() + err.str()};
  }

  Outcome Upgrade(const std::string& source) { return Zv({"run", "--source", source, "--target", Target()}); }

  std::vector<std::string> Texts(const std::string& sql) {
    SqliteConnection db(dir_.File("zv30.db"));
    std::vector<std::string> texts;
    for (const Row& row : db.Select(sql).rows) {
      std::string line;
      for (const Value& cell : row) line += modes::ReadString(cell) + "|";
      texts.push_back(line);
    }
    return texts;
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.File(name), std::ios::binary) << bytes;
    return dir_.File(name);
  }

  TempDir dir_;
};

}  // namespace

TEST_F(CommandLineTest, AnythingButAValid23FileFailsTheFirstCheck) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  std::ifstream sample(Sample(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  mdbgen::JetDatabase noSettings = mdbgen::MakeSample23();
  std::erase_if(noSettings.tables, [](const mdbgen::JetTable& t) { return t.name == "kx_baseInfo"; });
  mdbgen::WriteJet4(noSettings, dir_.File("nosettings.mdb"));
  for (const std::string& source : {dir_.File("missing.mdb"), std::string(), WriteFile("notes.mdb", "hello"),
                                    WriteFile("cut.mdb", bytes.substr(0, 3 * 4096)), dir_.File("nosettings.mdb")}) {
    Outcome outcome = Upgrade(source);
    EXPECT_EQ(outcome.code, 1) << source;
    EXPECT_EQ(outcome.out.rfind("无效的2.3个人版源数据！\n", 0), 0u) << outcome.out;
  }
  setenv("ZV_SOURCE_DB_PASSWORD", "wrong", 1);
  EXPECT_EQ(Upgrade(Sample()).out.rfind("无效的2.3个人版源数据！", 0), 0u);
  EXPECT_TRUE(Texts("select * from G_Cfg_WareHouseList").empty());
}

TEST_F(CommandLineTest, AMissingTargetFailsTheThirdCheck) {
  Outcome outcome = Upgrade(Sample());
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out.rfind("3.0版本数据库连接失败！", 0), 0u) << outcome.out;
}

TEST_F(CommandLineTest, RunningTwiceGivesTheSameRowsAndKeepsTheSettings) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  auto snapshot = [&] {
    return std::vector<std::vector<std::string>>{
        Texts("select ShopName, ShopType, AppKey, Key3, Town from G_Cfg_ShopList order by ShopName, ShopType"),
        Texts("select ProviderName, Tel from G_Cfg_ProviderList order by ProviderName, Tel"),
        Texts("select SpecType, SpecName from G_Cfg_SpecList order by SpecType, SpecName"),
        Texts("select WarehouseName from G_Cfg_WareHouseList"),
        Texts("select * from G_Cfg_RecordFlag order by FlagID"),
        Texts("select * from G_Cfg_DefineField order by FieldID"),
        Texts("select * from G_Cfg_Sys order by 1"),
    };
  };
  Outcome first = Upgrade(Sample());
  ASSERT_EQ(first.code, 0) << first.out;
  EXPECT_NE(first.out.find("升级完毕！"), std::string::npos);
  EXPECT_NE(first.out.find("G_Cfg_ShopList：6"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("问题单"), std::string::npos);  // the trade flag without a slot is reported
  EXPECT_EQ(first.out.find("G_Cfg_ShelfList"), std::string::npos);  // its absence is expected, not a loss
  auto after = snapshot();
  auto firstIds = Texts("select ShopID from G_Cfg_ShopList order by ShopID");
  Outcome second = Upgrade(Sample());
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_EQ(snapshot(), after);
  EXPECT_NE(Texts("select ShopID from G_Cfg_ShopList order by ShopID"), firstIds);  // new ids, same rows
  EXPECT_FALSE(after[4].empty());
}

TEST_F(CommandLineTest, PicturesGoFromTheGivenFolderToTheOtherAndFailedCopiesAreSummed) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  std::filesystem::create_directories(dir_.File("pic/2011"));
  std::filesystem::create_directories(dir_.File("file"));
  WriteFile("pic/G001_1.jpg", "G001 front");
  WriteFile("pic/2011/G002.jpg", "G002 detail");
  Outcome outcome = Zv({"run", "--source", Sample(), "--target", Target(), "--pictures-from", dir_.File("pic"),
                        "--pictures-to", dir_.File("file")});
  ASSERT_EQ(outcome.code, 0) << outcome.out;
  EXPECT_EQ(Texts("select count(*) from G_Goods_Pic"), std::vector<std::string>{"8|"});
  std::ifstream copied(dir_.File("file/G001_1.jpg"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "G001 front");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("file/2011/G002.jpg")));
  EXPECT_NE(outcome.out.find("kx_Pic_Path 中有 5 个图片文件未能复制：G001_2.jpg（2.3图片文件夹中没有此文件）"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("..\\G002.jpg（文件名指向图片文件夹之外，已拒绝）"), std::string::npos);
}

namespace {

// The sample with one cell changed, by table, row and column name.
void SetCell(mdbgen::JetDatabase& db, const char* table, std::size_t row, const char* column, Value value) {
  mdbgen::JetTable& jet = mdbgen::FindTable(db, table);
  for (std::size_t i = 0; i < jet.columns.size(); ++i) {
    if (jet.columns[i].name == column) jet.rows.at(row)[i] = std::move(value);
  }
}

// The lines after a heading, up to the first line that is not indented.
std::string Section(const std::string& out, const std::string& heading) {
  std::size_t start = out.find(heading + "\n");
  if (start == std::string::npos) return "";
  std::size_t end = start + heading.size() + 1;
  while (end < out.size() && out.compare(end, 2, "  ") == 0) end = out.find('\n', end) + 1;
  return out.substr(start + heading.size() + 1, end - start - heading.size() - 1);
}

}  // namespace

TEST_F(CommandLineTest, CheckListsEveryProblemInOneRunWhileTheRealRunStopsAtTheFirst) {
  mdbgen::JetDatabase faulty = mdbgen::MakeSample23();
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "码";
  SetCell(faulty, "kx_GoodsClass", 1, "Level", std::string("一"));
  SetCell(faulty, "kx_Goods", 2, "Stock", std::string("12,5"));
  SetCell(faulty, "kx_Goods", 3, "Price_cost", std::string("八元"));
  SetCell(faulty, "kx_Goods", 4, "barCode", thirty);
  SetCell(faulty, "kx_TradeGoods", 0, "GoodsNO", std::string("无此货号"));
  mdbgen::WriteJet4(faulty, dir_.File("faulty.mdb"));

  Outcome check = Zv({"check", "--source", dir_.File("faulty.mdb")});
  EXPECT_EQ(check.code, 1) << check.out;
  for (const char* expected : {"以下 3 个值无法转换", "kx_GoodsClass 分类编码 01 的 Level 不是整数：\"一\"",
                               "kx_Goods 货品编号 G002 的 Stock 不是数字：\"12,5\"",
                               "kx_Goods 货品编号 P100 的 Price_cost 不是金额：\"八元\"",
                               "G_Goods_GoodsList.BarCode：1 条，如 kx_Goods 货品编号 P101",
                               "G_Goods_GoodsList.GoodsNO：", "检查未通过"}) {
    EXPECT_NE(check.out.find(expected), std::string::npos) << expected << "\n" << check.out;
  }

  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome real = Upgrade(dir_.File("faulty.mdb"));
  EXPECT_EQ(real.code, 1);
  EXPECT_NE(real.out.find("错误：kx_GoodsClass 分类编码 01 的 Level 不是整数"), std::string::npos) << real.out;
  EXPECT_EQ(real.out.find("G002"), std::string::npos) << real.out;
}

TEST_F(CommandLineTest, CheckOnACleanFilePassesAndCountsTheRowsOfARealRun) {
  Outcome check = Zv({"check", "--source", Sample()});
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_NE(check.out.find("检查通过"), std::string::npos) << check.out;
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome real = Upgrade(Sample());
  ASSERT_EQ(real.code, 0) << real.out;
  std::string counted = Section(check.out, "正式升级将写入3.0的记录数：");
  EXPECT_FALSE(counted.empty()) << check.out;
  EXPECT_EQ(counted, Section(real.out, "写入3.0的记录数："));
}

namespace {

// The file as any SQLite tool opens it: a plain connection with nothing registered.
class PlainSqlite {
 public:
  explicit PlainSqlite(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~PlainSqlite() { sqlite3_close(db_); }
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;

  // The rows of a select, each as its cells' texts joined by "|".
  std::vector<std::string> Rows(const std::string& sql) {
    SqliteStatement statement(db_, sql);
    std::vector<std::string> rows;
    while (statement.Step()) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement.Handle()); ++i) {
        const unsigned char* text = sqlite3_column_text(statement.Handle(), i);
        row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

TEST_F(CommandLineTest, TheUpgradedFileAnswersEveryQueryOfAPlainSqliteConnection) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  EXPECT_EQ(PlainSqlite(dir_.File("zv30.db")).Rows("pragma integrity_check"), std::vector<std::string>{"ok"});
  Outcome run = Upgrade(Sample());
  ASSERT_EQ(run.code, 0) << run.out;

  PlainSqlite db(dir_.File("zv30.db"));
  EXPECT_EQ(db.Rows("pragma integrity_check"), std::vector<std::string>{"ok"});
  std::vector<std::string> shops = db.Rows("select ShopName from G_Cfg_ShopList order by ShopName");
  ASSERT_EQ(shops.size(), 6u);
  EXPECT_TRUE(std::is_sorted(shops.begin(), shops.end()));
  EXPECT_EQ(db.Rows("select count(*) from G_Cfg_ShopList where ShopName='" + QuoteSqlText(shops[0]) + "'"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(db.Rows("select min(ShopName) from G_Cfg_ShopList"), std::vector<std::string>{shops[0]});
  std::vector<std::string> perShop =
      db.Rows("select s.ShopName, count(*) from G_Trade_TradeList t join G_Cfg_ShopList s on s.ShopID=t.ShopID "
              "group by s.ShopName order by s.ShopName");
  EXPECT_FALSE(perShop.empty());
  std::vector<std::string> goods = db.Rows("select distinct GoodsNO from G_Goods_GoodsList order by GoodsNO");
  EXPECT_EQ(db.Rows("select a.GoodsNO from G_Goods_GoodsList a join G_Goods_GoodsList b on b.GoodsNO=a.GoodsNO "
                    "group by a.GoodsNO order by a.GoodsNO"),
            goods);
}

namespace {

// Something holding the 3.0 database while a run starts, let go when destroyed.
using Hold = std::shared_ptr<void>;

Hold HoldAsAnUpgrade(const std::string& path) {
  auto run = std::make_shared<SqliteConnection>(path);
  run->HoldForRun();
  return run;
}

// Another program writing into the database, as the sqlite3 shell inside "begin immediate".
Hold HoldAsAWriter(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
  return Hold(db, [](void* held) { sqlite3_close(static_cast<sqlite3*>(held)); });
}

struct HolderCase {
  const char* name;
  Hold (*hold)(const std::string& path);
  const char* refusal;
};

class HeldTargetTest : public CommandLineTest, public ::testing::WithParamInterface<HolderCase> {};

}  // namespace

// Refused at once, before anything is emptied; allowed again once the holder lets go.
TEST_P(HeldTargetTest, ARunIsRefusedWhileTheTargetIsHeldAndAllowedAfter) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  ASSERT_EQ(Upgrade(Sample()).code, 0);
  std::vector<std::string> orders = Texts("select TradeNO from G_Trade_TradeList order by TradeNO");
  {
    Hold held = GetParam().hold(dir_.File("zv30.db"));
    Outcome refused = Upgrade(Sample());
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out.rfind("3.0版本数据库正在使用中！\n", 0), 0u) << refused.out;
    EXPECT_NE(refused.out.find(GetParam().refusal), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find(dir_.File("zv30.db")), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("清空数据表"), std::string::npos) << refused.out;
  }
  EXPECT_EQ(Texts("select TradeNO from G_Trade_TradeList order by TradeNO"), orders);
  Outcome after = Upgrade(Sample());
  EXPECT_EQ(after.code, 0) << after.out;
  EXPECT_EQ(Texts("select TradeNO from G_Trade_TradeList order by TradeNO"), orders);
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldTargetTest,
    ::testing::Values(HolderCase{"AnotherUpgrade", HoldAsAnUpgrade, "另一个升级正在使用3.0数据库"},
                      HolderCase{"AProgramWriting", HoldAsAWriter, "正忙，另一个程序正在使用它"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lock goes with the process that held it, however it ends: no stale lock after a crash.
TEST_F(CommandLineTest, ARunKilledWhileHoldingTheTargetLeavesItFree) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t first = fork();
  if (first == 0) {
    close(ready[0]);
    try {
      Hold held = HoldAsAnUpgrade(dir_.File("zv30.db"));
      (void)!write(ready[1], "h", 1);
      pause();
    } catch (...) {
    }
    _exit(1);
  }
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  EXPECT_EQ(Upgrade(Sample()).code, 1);
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  Outcome after = Upgrade(Sample());
  EXPECT_EQ(after.code, 0) << after.out;
}

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::uint16_t Le16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Damages the row holding `marker` (a text only it holds) so that libmdb passes over it
// while its table's count still holds it: its entry in its page's row table is flagged as
// Access flags a deleted row.
void DamageRowHolding(const std::string& path, const std::string& marker) {
  constexpr std::size_t kPage = 4096, kRowCount = 12;
  std::string bytes = ReadBytes(path);
  std::size_t at = bytes.find(marker);
  ASSERT_NE(at, std::string::npos);
  std::size_t page = at / kPage * kPage, inPage = at % kPage, end = kPage;
  for (std::size_t row = 0; row < Le16(bytes, page + kRowCount); ++row) {
    std::size_t entry = page + kRowCount + 2 + 2 * row;
    std::size_t start = Le16(bytes, entry) & 0x1FFF;
    if (start <= inPage && inPage < end) {
      bytes[entry + 1] = static_cast<char>(bytes[entry + 1] | 0x40);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
      return;
    }
    end = start;
  }
  FAIL() << "no row holds " << marker;
}

}  // namespace

// A row the reader cannot read stops the run before the reset, and the trial run lists it:
// the table and both counts.
TEST_F(CommandLineTest, ARowTheReaderPassesOverStopsTheRunWithBothCounts) {
  mdbgen::JetDatabase sample = mdbgen::MakeSample23();
  SetCell(sample, "kx_TradeGoods", 3, "Remark", std::string("DAMAGED-ROW"));
  mdbgen::WriteJet4(sample, dir_.File("damaged.mdb"));
  DamageRowHolding(dir_.File("damaged.mdb"), "DAMAGED-ROW");
  const std::string why = "2.3数据库的 kx_TradeGoods 记有 " + std::to_string(mdbgen::FindTable(sample, "kx_TradeGoods").rows.size()) +
                          " 条记录，只读出 " + std::to_string(mdbgen::FindTable(sample, "kx_TradeGoods").rows.size() - 1) + " 条";

  Outcome check = Zv({"check", "--source", dir_.File("damaged.mdb")});
  EXPECT_EQ(check.code, 1) << check.out;
  EXPECT_NE(check.out.find(why), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("检查未通过"), std::string::npos) << check.out;

  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  ASSERT_EQ(Upgrade(Sample()).code, 0);
  std::vector<std::string> lines = Texts("select count(*) from G_Trade_GoodsList");
  Outcome real = Upgrade(dir_.File("damaged.mdb"));
  EXPECT_EQ(real.code, 1);
  EXPECT_EQ(real.out.rfind("2.3版本数据不完整，升级没有开始！\n  " + why, 0), 0u) << real.out;
  EXPECT_EQ(Texts("select count(*) from G_Trade_GoodsList"), lines);
}

// A column the tasks read and the 2.3 file lacks is named before anything in 3.0 is touched.
TEST_F(CommandLineTest, AMissingColumnIsFoundBeforeTheReset) {
  mdbgen::JetDatabase sample = mdbgen::MakeSample23();
  mdbgen::JetTable& shops = mdbgen::FindTable(sample, "kx_Shop");
  for (std::size_t i = 0; i < shops.columns.size(); ++i) {
    if (shops.columns[i].name != "Linkman") continue;
    shops.columns.erase(shops.columns.begin() + static_cast<std::ptrdiff_t>(i));
    for (Row& row : shops.rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  mdbgen::WriteJet4(sample, dir_.File("nolinkman.mdb"));
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  ASSERT_EQ(Upgrade(Sample()).code, 0);
  std::vector<std::string> shopRows = Texts("select ShopID, ShopName from G_Cfg_ShopList order by ShopID");
  Outcome real = Upgrade(dir_.File("nolinkman.mdb"));
  EXPECT_EQ(real.code, 1);
  EXPECT_EQ(real.out, "2.3版本数据不完整，升级没有开始！\n  2.3数据库的 kx_Shop 中没有列 Linkman\n");
  EXPECT_EQ(Texts("select ShopID, ShopName from G_Cfg_ShopList order by ShopID"), shopRows);
}

// A new embedded database that cannot be written whole (here: files may not grow past a
// few pages, as on a full disk) leaves no file behind, and says why in Chinese.
TEST_F(CommandLineTest, InitTargetThatFailsLeavesNothingBehind) {
  pid_t child = fork();
  if (child == 0) {
    rlimit small{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_IGN);
    Outcome failed = Zv({"init-target", Target()});
    bool chinese = failed.out.find("3.0数据库") != std::string::npos;
    _exit(failed.code == 1 && chinese ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.File(""))) {
    EXPECT_TRUE(entry.path().filename() == "db23.mdb") << entry.path();
  }
  EXPECT_EQ(Zv({"init-target", Target()}).code, 0);
}

// A SQL Server that takes the connection and never answers: the third check fails at the
// login time-out with its reason in Chinese, and the password stays out of the output.
TEST_F(CommandLineTest, ASilentSqlServerFailsTheThirdCheckWithItsReason) {
  TdsLoginListener listener(TdsLoginListener::Reply::kSilent);
  setenv("ZV_TARGET_PASSWORD", "secret-pw", 1);
  Outcome outcome = Zv({"run", "--source", Sample(), "--target", "mssql://sa@" + listener.Server() + "/zvra30"});
  unsetenv("ZV_TARGET_PASSWORD");
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.out.rfind("3.0版本数据库连接失败！", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find("服务器在10秒内没有应答"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("secret-pw"), std::string::npos) << outcome.out;
}
