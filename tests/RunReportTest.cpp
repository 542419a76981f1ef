#include "upgrade/RunReport.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "FakeStepFrame.h"
#include "JetWriter.h"
#include "TempDir.h"
#include "app/terminal/CommandLine.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Synthetic23.h"
#include "mdbgen/Schema23.h"
#include "FileSizeLimit.h"
#include "targets/SqliteConnection.h"
#include "toolkit/Lookups.h"
#include "upgrade/OutcomeTexts.h"
#include "upgrade/ReportNumbers.h"

using namespace zv;

namespace {
std::atomic<bool> withoutExclusiveRename{false};
}  // namespace

// While set, the file system has no exclusive rename: renameat2 refuses its flags as such a
// system does. The program's own calls land here, before the C library's.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
  if (flags && withoutExclusiveRename) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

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

namespace {

namespace fs = std::filesystem;

// What stands at the report's name before it is written, laid in `folder`; `outside` is a
// folder of its own that nothing may write into.
struct NameCase {
  const char* name;
  void (*lay)(const fs::path& place, const fs::path& outside);
  const char* expected;  // the name the report gets
};

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Every entry of a folder, links not followed, with what a file holds.
std::map<std::string, std::string> Entries(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string kind = entry.is_symlink() ? "link to " + fs::read_symlink(entry.path()).string()
                       : entry.is_directory() ? "folder"
                                              : Read(entry.path());
    entries[entry.path().filename().string()] = kind;
  }
  return entries;
}

// Each case also on a file system without an exclusive rename (a network share, an older
// kernel), where what stands at the name must stay all the same.
class ReportNameTest : public ::testing::TestWithParam<std::tuple<NameCase, bool>> {
 protected:
  void SetUp() override { withoutExclusiveRename = !std::get<1>(GetParam()); }
  void TearDown() override { withoutExclusiveRename = false; }
  const NameCase& Case() const { return std::get<0>(GetParam()); }
};

const std::string kReport = "\xEF\xBB\xBF数据升级报告\r\n结果：升级完毕！\r\n";

}  // namespace

// The report is a new file beside the 2.3 file whatever stands at its name: what stands
// there stays as it was, and nothing is written where a link points.
TEST_P(ReportNameTest, TheReportLandsAtAFreshNameAndNothingElseIsWritten) {
  TempDir dir;
  fs::path beside = dir.File("db23"), outside = dir.File("outside");
  fs::create_directories(beside);
  fs::create_directories(outside);
  Write(outside / "secret.txt", "secret");
  Write(beside / "db23.mdb", "mdb");
  Case().lay(beside / "升级报告-20261215-093000.txt", outside);
  std::map<std::string, std::string> before = Entries(beside);

  fs::path path = WriteNewReportFile({beside, dir.File("home")}, "升级报告-20261215-093000", kReport);

  EXPECT_EQ(path, beside / Case().expected);
  std::map<std::string, std::string> after = before;
  after[Case().expected] = kReport;
  EXPECT_EQ(Entries(beside), after);  // no temporary file left either
  EXPECT_EQ(Entries(outside), (std::map<std::string, std::string>{{"secret.txt", "secret"}}));
}

INSTANTIATE_TEST_SUITE_P(
    RunReportNames, ReportNameTest,
    ::testing::Combine(::testing::Values(
        NameCase{"Nothing", [](const fs::path&, const fs::path&) {}, "升级报告-20261215-093000.txt"},
        NameCase{"AnEarlierReport", [](const fs::path& place, const fs::path&) { Write(place, "earlier"); },
                 "升级报告-20261215-093000-2.txt"},
        NameCase{"ADanglingLink",
                 [](const fs::path& place, const fs::path& outside) { fs::create_symlink(outside / "new.txt", place); },
                 "升级报告-20261215-093000-2.txt"},
        NameCase{"ALinkToAFile",
                 [](const fs::path& place, const fs::path& outside) { fs::create_symlink(outside / "secret.txt", place); },
                 "升级报告-20261215-093000-2.txt"},
        NameCase{"AFolder", [](const fs::path& place, const fs::path&) { fs::create_directory(place); },
                 "升级报告-20261215-093000-2.txt"},
        NameCase{"TheFirstTwoNamesTaken",
                 [](const fs::path& place, const fs::path& outside) {
                   Write(place, "earlier");
                   fs::path second = place.parent_path() / "升级报告-20261215-093000-2.txt";
                   fs::create_symlink(outside / "new.txt", second);
                 },
                 "升级报告-20261215-093000-3.txt"}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "" : "WithoutExclusiveRename");
    });

// Runs that finish in the same second each keep their own report, whole.
TEST(RunReport, ReportsWrittenInTheSameInstantEachGetANameOfTheirOwn) {
  TempDir dir;
  constexpr int kRuns = 8;
  std::vector<fs::path> paths(kRuns);
  std::vector<std::thread> runs;
  std::atomic<bool> go{false};
  for (int run = 0; run < kRuns; ++run) {
    runs.emplace_back([&, run] {
      while (!go) std::this_thread::yield();
      paths[run] = WriteNewReportFile({dir.File("")}, "升级报告-20261215-093000",
                                      kReport + "run " + std::to_string(run) + std::string(100000, '.'));
    });
  }
  go = true;
  for (std::thread& run : runs) run.join();
  std::set<fs::path> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kRuns));
  for (int run = 0; run < kRuns; ++run) {
    EXPECT_EQ(Read(paths[run]), kReport + "run " + std::to_string(run) + std::string(100000, '.')) << paths[run];
  }
  EXPECT_EQ(Entries(dir.File("")).size(), static_cast<std::size_t>(kRuns));
}

// A disk too full for the report leaves none cut off, in either place; a folder that is not
// there hands the report to the next.
TEST(RunReport, AReportThatCannotBeWrittenWholeLeavesNothing) {
  TempDir dir;
  fs::path beside = dir.File("db23"), home = dir.File("home");
  fs::create_directories(beside);
  fs::create_directories(home);
  std::string report = kReport + std::string(64 * 1024, '.');
  pid_t child = fork();
  if (child == 0) {
    LimitOwnFileSize(4096);
    fs::path path = WriteNewReportFile({beside, home}, "升级报告-20261215-093000", report);
    _exit(path.empty() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_empty(beside));
  EXPECT_TRUE(fs::is_empty(home));

  fs::path path = WriteNewReportFile({dir.File("missing"), home}, "升级报告-20261215-093000", report);
  EXPECT_EQ(path, home / "升级报告-20261215-093000.txt");
  EXPECT_EQ(Read(path), report);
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

  // The report of `command` ("run" into a fresh embedded 3.0 database, changed by
  // `targetScript` first, or "check").
  std::string Report(const std::string& command, const mdbgen::JetDatabase& source = mdbgen::MakeSample23(),
                     const std::string& targetScript = "") {
    mdbgen::WriteJet4(source, dir_.File("db23.mdb"));
    std::vector<std::string> args{command, "--source", dir_.File("db23.mdb")};
    if (command == "run") {
      std::ostringstream ignored;
      RunCommandLine({"init-target", "sqlite:" + dir_.File("zv30.db")}, ignored, ignored);
      if (!targetScript.empty()) SqliteConnection(dir_.File("zv30.db")).RunScript(targetScript);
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
    EXPECT_EQ(LineStarting(text, std::string(line).substr(0, std::string(line).find("）"))), line) << text;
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

// The records a check went past are missing in 3.0: the balance line of their table says 不符
// with what the rules expect, not 相符.
TEST_F(SampleReport, ATableShortInThreePointZeroIsNotReportedAsMatching) {
  mdbgen::JetDatabase faulty = mdbgen::MakeSample23();
  SetCell(faulty, "kx_Goods", 3, "Price_cost", std::string("八元"));
  std::string text = Report("check", faulty);
  EXPECT_EQ(LineStarting(text, "  货品（kx_Goods"),
            "  货品（kx_Goods → G_Goods_GoodsList）：读取 13 条，写入 12 条，不符，按规则应为 13 条")
      << text;
}

// A total that 3.0 keeps a ten-thousandth apart from 2.3, below a fen, is not equal: the
// report promises exactness to the ten-thousandth.
TEST_F(SampleReport, TotalsAThousandthOfAFenApartAreNotEqual) {
  // A 3.0 database that keeps one customer's deposit a ten-thousandth higher than it was given.
  std::string text = Report("run", mdbgen::MakeSample23(),
                            "create trigger HairHigher after insert on G_Customer_CustomerList "
                            "when new.CustomerID = (select min(CustomerID) from G_Customer_CustomerList) begin "
                            "update G_Customer_CustomerList set Balance = Balance + 0.0001 "
                            "where CustomerID = new.CustomerID; end;");
  std::string line = LineStarting(text, "  客户预存款（");
  EXPECT_TRUE(line.ends_with("0001，不相等")) << text;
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

// Each 2.3 table the balance reads from is listed among the tables read with the same count,
// every table the tasks read is listed, and counts from a thousand up are grouped.
TEST_F(SampleReport, TheTablesReadAgreeWithTheBalance) {
  for (const mdbgen::JetDatabase& source : {mdbgen::MakeSample23(), mdbgen::MakeSynthetic23(20000)}) {
    std::filesystem::remove(dir_.File("zv30.db"));
    std::string text = Report("run", source);
    std::size_t read = text.find("\n五、读取的2.3表和记录数\n");
    ASSERT_NE(read, std::string::npos) << text;
    std::string tables = text.substr(read, text.find("\n六、") - read);
    for (std::size_t at = text.find("）：读取 "); at < read; at = text.find("）：读取 ", at + 1)) {
      std::size_t from = text.rfind("（", at) + std::string("（").size();
      std::string table = text.substr(from, text.find(" → ", from) - from);
      std::size_t count = at + std::string("）：读取 ").size();
      std::string rows = text.substr(count, text.find(" 条", count) - count);
      EXPECT_NE(tables.find("（" + table + "）：" + rows + "\n"), std::string::npos) << table << " " << rows << tables;
    }
    EXPECT_NE(tables.find("\n  订单货品（kx_TradeGoods）："), std::string::npos) << tables;
    for (const char* table : {"kx_baseInfo", "kx_TradeGoods", "kx_TradeLog", "es_OrderDetail", "kx_StockIN_Detail",
                              "kx_StockOut_Detail", "kx_GoodsFit_Detail", "kx_Pic_Path"}) {
      EXPECT_NE(tables.find(std::string("（") + table + "）："), std::string::npos) << table << tables;
    }
  }
  std::filesystem::remove(dir_.File("zv30.db"));
  EXPECT_NE(Report("run", mdbgen::MakeSynthetic23(2000)).find("：读取 2,000 条，写入 2,000 条"), std::string::npos);
}

TEST(OutcomeTexts, ProgressAndTimeAsTheOwnerReadsThem) {
  struct Case {
    const char* status;
    int position, maximum;
    const char* shown;
  } cases[] = {
      {"升级：kx_Trade", 120000, 200000, "升级：kx_Trade（订单 120,000 / 200,000）"},
      {"升级：kx_GoodsFit_Detail", 0, 7, "升级：kx_GoodsFit_Detail（套装明细 0 / 7）"},
      {"升级：KX_TRADE", 1, 2, "升级：KX_TRADE（订单 1 / 2）"},
      {"升级：kx_Trade", 0, 0, "升级：kx_Trade"},
      {"升级：默认仓库", 1, 1, "升级：默认仓库"},
      {"删除：G_Trade_TradeList", 3, 159, "删除：G_Trade_TradeList"},
      {"正在核对数据并写升级报告…", 0, 0, "正在核对数据并写升级报告…"},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusWithCount(c.status, c.position, c.maximum), c.shown) << c.status;
  const std::pair<int, const char*> times[] = {{0, "已用时 0秒"}, {59, "已用时 59秒"}, {60, "已用时 1分00秒"},
                                               {65, "已用时 1分05秒"}, {3599, "已用时 59分59秒"}, {3725, "已用时 1小时02分05秒"}};
  for (auto [seconds, shown] : times) EXPECT_EQ(ElapsedText(std::chrono::seconds(seconds)), shown) << seconds;
}
