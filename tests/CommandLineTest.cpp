#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "JetWriter.h"
#include "TempDir.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "toolkit/FieldModes.h"
#include "targets/SqliteConnection.h"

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

// A date beyond Access's range and a weight that is no number: the reader hands them over
// marked, the run names the first, the check lists both and goes on.
TEST_F(CommandLineTest, ValuesTheReaderCannotConvertAreNamedByRunAndListedByCheck) {
  mdbgen::JetDatabase odd = mdbgen::MakeSample23();
  SetCell(odd, "kx_Trade", 1, "TradeTime", DateTime{static_cast<std::int64_t>(1e7) * DateTime::kMillisPerDay});
  SetCell(odd, "kx_Trade", 2, "weight", std::numeric_limits<double>::quiet_NaN());
  mdbgen::WriteJet4(odd, dir_.File("odd.mdb"));
  const std::string lateDate = "kx_Trade 订单编号 70312345002 的 TradeTime 超出日期时间的范围（0100-01-01 至 9999-12-31）：\"10000000\"";
  const std::string nanWeight = "kx_Trade 订单编号 20110110-622233445-1003 的 weight 不是数字：\"nan\"";

  Outcome check = Zv({"check", "--source", dir_.File("odd.mdb")});
  EXPECT_EQ(check.code, 1) << check.out;
  for (const std::string& expected : {std::string("以下 2 个值无法转换"), lateDate, nanWeight,
                                      std::string("检查未通过")}) {
    EXPECT_NE(check.out.find(expected), std::string::npos) << expected << "\n" << check.out;
  }

  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome real = Upgrade(dir_.File("odd.mdb"));
  EXPECT_EQ(real.code, 1);
  EXPECT_NE(real.out.find("错误：" + lateDate), std::string::npos) << real.out;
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
