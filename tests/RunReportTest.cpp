#include "upgrade/RunReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FakeStepFrame.h"
#include "JetWriter.h"
#include "TempDir.h"
#include "app/CommandLine.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "targets/SqliteConnection.h"
#include "toolkit/Lookups.h"
#include "upgrade/ReportNumbers.h"

using namespace zv;

namespace {

// Names 3.0 lacks, each recorded for the records that named it, as the step loop does.
std::string LostReferences(const std::vector<std::tuple<std::string, std::string, std::string>>& misses) {
  TempDir dir;
  SqliteConnection db(dir.File("db"), true);
  FakeStepFrame frame;
  UpgradeContext context(db, db, frame);
  for (const auto& [column, name, record] : misses) {
    RecordMissingName(context, column, name);
    context.missingNames.NameRecord(record);
  }
  return DescribeLeftovers(context);
}

}  // namespace

// Each lost name is said in the shop's words with the records that named it; past twenty
// names of one column, one line sums up the rest.
TEST(RunReport, LostNamesInTheShopsWords) {
  std::vector<std::tuple<std::string, std::string, std::string>> misses;
  for (const char* record : {"kx_Customer 客户编号 c1", "kx_Customer 客户编号 c2", "kx_Customer 客户编号 c3",
                             "kx_Customer 客户编号 c4"}) {
    misses.emplace_back("G_Cfg_StaffList.Name", "A01", record);
  }
  for (int i = 2; i <= 22; ++i) {
    misses.emplace_back("G_Cfg_StaffList.Name", (i < 10 ? "A0" : "A") + std::to_string(i), "kx_Customer 客户编号 d");
  }
  misses.emplace_back("G_Cfg_StaffList.Name", "A22", "kx_Customer 客户编号 e");
  misses.emplace_back("G_Cfg_LogisticList.Name", "顺丰", "kx_Trade 订单编号 T1");
  std::string text = LostReferences(misses);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 1u + 1 + 20 + 1) << text;
  EXPECT_EQ(lines[0], "以下名称在3.0中找不到，引用它们的记录已写入 0：");
  EXPECT_EQ(lines[1], "  3.0中没有这个物流公司：顺丰（1 条，如 kx_Trade 订单编号 T1）[G_Cfg_LogisticList.Name]");
  EXPECT_EQ(lines[2],
            "  3.0中没有这个业务员：A01（4 条，如 kx_Customer 客户编号 c1、kx_Customer 客户编号 c2、"
            "kx_Customer 客户编号 c3 等）[G_Cfg_StaffList.Name]");
  EXPECT_EQ(lines[21], "  3.0中没有这个业务员：A20（1 条，如 kx_Customer 客户编号 d）[G_Cfg_StaffList.Name]");
  EXPECT_EQ(lines[22], "  另有 2 个业务员在3.0中没有（共 3 条）[G_Cfg_StaffList.Name]");
}

// Money exact and readable: two decimals when the ten-thousandths are zero, four otherwise,
// at every edge of the grouping and the sign; quantities without decimals they lack.
TEST(RunReport, MoneyAndQuantitiesAsTheOwnerReadsThem) {
  struct Case {
    std::int64_t ticks;
    const char* money;
    const char* quantity;
  };
  const Case cases[] = {
      {121961311000, "12,196,131.10", "12,196,131.1"},
      {12345678, "1,234.5678", "1,234.5678"},
      {12345600, "1,234.56", "1,234.56"},
      {12345670, "1,234.5670", "1,234.567"},
      {1000010, "100.0010", "100.001"},
      {500, "0.05", "0.05"},
      {7, "0.0007", "0.0007"},
      {0, "0.00", "0"},
      {-500, "-0.05", "-0.05"},
      {-7, "-0.0007", "-0.0007"},
      {-12345000, "-1,234.50", "-1,234.5"},
      {9999900, "999.99", "999.99"},
      {10000000, "1,000.00", "1,000"},
      {930000, "93.00", "93"},
      {9999999990000, "999,999,999.00", "999,999,999"},
      {10000000000000, "1,000,000,000.00", "1,000,000,000"},
      {INT64_MAX, "922,337,203,685,477.5807", "922,337,203,685,477.5807"},
      {INT64_MIN, "-922,337,203,685,477.5808", "-922,337,203,685,477.5808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoneyText(Money{c.ticks}), c.money) << c.ticks;
    EXPECT_EQ(QuantityText(Money{c.ticks}), c.quantity) << c.ticks;
  }
}

namespace {

// The sample (or a changed copy) upgraded or checked from the terminal, and its report.
class SampleReport : public ::testing::Test {
 protected:
  SampleReport() { setenv("ZVUPGRADE_CONFIG", dir_.File("none.ini").c_str(), 1); }
  ~SampleReport() override { unsetenv("ZVUPGRADE_CONFIG"); }

  // The report of `command` ("run" into a fresh embedded 3.0 database, or "check").
  std::string Report(const std::string& command, const mdbgen::JetDatabase& source = mdbgen::MakeSample23()) {
    mdbgen::WriteJet4(source, dir_.File("db23.mdb"));
    std::vector<std::string> args{command, "--source", dir_.File("db23.mdb")};
    if (command == "run") {
      std::ostringstream ignored;
      RunCommandLine({"init-target", "sqlite:" + dir_.File("zv30.db")}, ignored, ignored);
      args.insert(args.end(), {"--target", "sqlite:" + dir_.File("zv30.db")});
    }
    std::ostringstream out, err;
    RunCommandLine(args, out, err);
    std::string shown = out.str() + err.str();
    const std::string prefix = "升级报告已保存：";
    std::size_t at = shown.rfind(prefix);
    if (at == std::string::npos) return "no report: " + shown;
    std::ifstream file(shown.substr(at + prefix.size(), shown.find('\n', at) - at - prefix.size()), std::ios::binary);
    std::string text;
    for (char c; file.get(c);) {
      if (c != '\r') text += c;
    }
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  }

  TempDir dir_;
};

// The line of the report that starts with `start`, or "" when none does.
std::string LineStarting(const std::string& text, const std::string& start) {
  std::size_t at = text.find("\n" + start);
  return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

void SetCell(mdbgen::JetDatabase& db, const char* table, std::size_t row, const char* column, Value value) {
  mdbgen::JetTable& jet = mdbgen::FindTable(db, table);
  for (std::size_t i = 0; i < jet.columns.size(); ++i) {
    if (jet.columns[i].name == column) jet.rows.at(row)[i] = std::move(value);
  }
}

}  // namespace

// The report opens with what the owner can repeat, and what it points to is there; each
// balance line names the object first; a 2.3 total counts the line whose order does not
// exist and says it stayed behind.
TEST_F(SampleReport, OpensWithASummaryAndNamesWhatStayedBehind) {
  std::string text = Report("run");
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
            "数据升级报告\n"
            "概要：订单 20 条、订单货品 26 条、客户 8 个、货品 13 个、入库单 5 张、出库单 5 张已全部升级；"
            "未升级的记录及原因见第二节：套装明细 1 条、订单货品 1 条、订单历史记录 1 条、原始订单 7 条、"
            "原始订单货品 2 条、入库单明细 1 条、出库单明细 1 条。")
      << text;
  EXPECT_NE(text.find("\n二、2.3与3.0的对照"), std::string::npos) << text;
  for (const char* line :
       {"  订单（kx_Trade → G_Trade_TradeList）：读取 20 条，写入 20 条，相符",
        "  订单货品（kx_TradeGoods → G_Trade_GoodsList）：读取 27 条，写入 26 条，相符（未写入：所属订单在2.3中不存在的 1 条）",
        "  货品（kx_Goods → G_Goods_GoodsList）：读取 13 条，写入 13 条，相符",
        "  订单货品数量（kx_TradeGoods.Count → G_Trade_GoodsList.SellCount）：2.3 合计 93，其中未升级 1"
        "（所属订单在2.3中不存在），应升级 92；3.0 92，相等",
        "  订单货品成本，即金额减利润（kx_TradeGoods.Total-Profit → G_Trade_GoodsList.GoodsCost）：2.3 合计 2,012.40，"
        "其中未升级 25.50（所属订单在2.3中不存在），应升级 1,986.90；3.0 1,986.90，相等",
        "  库存数量（kx_Goods.Stock → G_Stock_Spec.Stock）：2.3 合计 2,388；3.0 2,388，相等"}) {
    EXPECT_EQ(LineStarting(text, std::string(line).substr(0, std::string(line).find('）'))), line) << text;
  }
}

// The check's result says whether the real upgrade would go through, and how many problems
// stand in its way.
TEST_F(SampleReport, TheCheckStatesItsVerdict) {
  EXPECT_EQ(LineStarting(Report("check"), "结果："), "结果：检查完毕！检查通过：正式升级可以一次完成。");
  mdbgen::JetDatabase faulty = mdbgen::MakeSample23();
  SetCell(faulty, "kx_Goods", 2, "Stock", std::string("12,5"));
  SetCell(faulty, "kx_Goods", 3, "Price_cost", std::string("八元"));
  std::string text = Report("check", faulty);
  EXPECT_EQ(LineStarting(text, "结果："),
            "结果：检查完毕！检查未通过：有 2 个问题，正式升级会在第一个处停止；请先在2.3中改正（见第四节）。");
  // The records it went past are short in 3.0: the summary says so instead of 已全部升级.
  EXPECT_NE(LineStarting(text, "概要：检查时").find("已写入3.0，但货品（写入 12 个，按规则应为 13 个）与2.3不符，见第二节"), std::string::npos) << text;
  EXPECT_EQ(text.find("已全部升级"), std::string::npos) << text;
}

// An order key that two orders share writes its lines once for each: the summary, the
// balance and the totals name the extra rows by the same rule.
TEST_F(SampleReport, LinesOfARepeatedOrderKeyAreNamedAsWrittenTwice) {
  mdbgen::JetDatabase twice = mdbgen::MakeSample23();
  mdbgen::JetTable& orders = mdbgen::FindTable(twice, "kx_Trade");
  std::size_t id = 0;
  while (orders.columns[id].name != "ID") ++id;
  orders.rows.at(1)[id] = orders.rows.at(0)[id];
  std::string text = Report("run", twice);
  EXPECT_NE(LineStarting(text, "概要：").find("；多写的记录及原因见第二节：订单货品 "), std::string::npos) << text;
  EXPECT_NE(LineStarting(text, "  订单货品数量（").find("，另多写 "), std::string::npos) << text;
  EXPECT_EQ(text.find("不相等"), std::string::npos) << text;
  EXPECT_EQ(text.find("不符"), std::string::npos) << text;
}

// A run that an error ends says first what it wrote before the end, not that all came across.
TEST_F(SampleReport, AnUnfinishedRunSaysSoFirst) {
  mdbgen::JetDatabase faulty = mdbgen::MakeSample23();
  SetCell(faulty, "kx_Goods", 2, "Stock", std::string("12,5"));
  std::string text = Report("run", faulty);
  EXPECT_EQ(LineStarting(text, "概要："),
            "概要：升级未完成：到结束时已写入3.0的有订单 0 条、订单货品 0 条、客户 0 个、货品 3 个、入库单 0 张、"
            "出库单 0 张；其余未升级，对照见第二节。")
      << text;
}
