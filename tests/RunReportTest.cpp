#include "upgrade/RunReport.h"

#include <gtest/gtest.h>

#include "FakeStepFrame.h"
#include "TempDir.h"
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
