#include "upgrade/RunReport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "FakeStepFrame.h"
#include "TempDir.h"
#include "platform/ProcessLimits.h"
#include "targets/SqliteConnection.h"
#include "toolkit/Lookups.h"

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

class ReportNameTest : public ::testing::TestWithParam<NameCase> {};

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
  GetParam().lay(beside / "升级报告-20261215-093000.txt", outside);
  std::map<std::string, std::string> before = Entries(beside);

  fs::path path = WriteNewReportFile({beside, dir.File("home")}, "升级报告-20261215-093000", kReport);

  EXPECT_EQ(path, beside / GetParam().expected);
  std::map<std::string, std::string> after = before;
  after[GetParam().expected] = kReport;
  EXPECT_EQ(Entries(beside), after);  // no temporary file left either
  EXPECT_EQ(Entries(outside), (std::map<std::string, std::string>{{"secret.txt", "secret"}}));
}

INSTANTIATE_TEST_SUITE_P(
    RunReportNames, ReportNameTest,
    ::testing::Values(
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
    [](const auto& info) { return std::string(info.param.name); });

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
    platform::LimitOwnFileSize(4096);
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
