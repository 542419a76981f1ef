#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "SilentView.h"
#include "StepTest.h"
#include "targets/SqliteConnection.h"
#include "toolkit/Error.h"
#include "mdbgen/Sample23.h"
#include "upgrade/RunRecorder.h"
#include "upgrade/RunReport.h"
#include "upgrade/StandardOpener.h"
#include "upgrade/UpgradeDriver.h"

using namespace zv;

namespace {

Value Text(const char* text) { return std::string(text); }

// A view that shows nothing and, when asked to, stops the run as the user would: at the
// given record of kx_Goods, before its rows are posted.
class StoppingView : public SilentView {
 public:
  explicit StoppingView(int stopAtGoodsRecord) : stopAt_(stopAtGoodsRecord) {}

  void ShowStatus(std::string_view text) override { goodsRecords_ = text == "升级：kx_Goods" ? 0 : -1; }
  void ProcessMessages() override {
    if (goodsRecords_ >= 0 && ++goodsRecords_ == stopAt_) throw RunStopped();
  }

 private:
  int stopAt_;
  int goodsRecords_ = -1;
};

struct EndCase {
  const char* name;
  const char* thirdStock;  // the third goods record's stock text
  int stopAtGoodsRecord;   // 0: never
  StepTest::Table goodsKept;
};

// A fixture whose 2.3 file is written, and the settings of a run from it into its 3.0 database.
class RunTest : public StepTest {
 protected:
  RunTest() : StepTest(false) {}  // the run holds the target itself

  UpgradeSettings WriteSourceAndSettings() {
    mdbgen::WriteJet4(source_, dir_.File("db23.mdb"));
    UpgradeSettings settings;
    settings.server = "sqlite:" + dir_.File("zv30.db");
    settings.sourceFile = dir_.File("db23.mdb");
    settings.sourceDbPassword = "pelmur";
    return settings;
  }
};

class RunEndTest : public RunTest, public ::testing::WithParamInterface<EndCase> {};

// The rows posted before the run ended are in the 3.0 database for every other connection
// while the run's own connection is still open: the run committed them as it ended.
TEST_P(RunEndTest, RowsPostedBeforeTheEndStayInTheDatabase) {
  for (const char* goodsNo : {"G001", "G002", "G003", "G004"}) {
    bool third = std::string(goodsNo) == "G003";
    AddGoods(goodsNo, {{"Stock", Text(third ? GetParam().thirdStock : "0")}});
  }
  UpgradeSettings settings = WriteSourceAndSettings();
  StandardOpener opener;
  StoppingView view(GetParam().stopAtGoodsRecord);
  UpgradeDriver driver(view, opener);
  if (GetParam().stopAtGoodsRecord == 0) {
    EXPECT_THROW(driver.Run(settings), Error);
  } else {
    EXPECT_TRUE(driver.Run(settings));
  }
  EXPECT_EQ(Rows("select GoodsNO from G_Goods_GoodsList order by GoodsNO"), GetParam().goodsKept);
  EXPECT_EQ(Rows("select count(*) from G_Cfg_WareHouseList"), (Table{{"1"}}));
}

INSTANTIATE_TEST_SUITE_P(Ends, RunEndTest,
                         // The failing record's goods row is posted before its stock row fails.
                         ::testing::Values(EndCase{"AnError", "12,5", 0, {{"G001"}, {"G002"}, {"G003"}}},
                                           EndCase{"AStop", "0", 3, {{"G001"}, {"G002"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts, each time a task shows 完毕, the goods rows another connection sees.
class DoneWatchingView : public StoppingView {
 public:
  explicit DoneWatchingView(std::string path) : StoppingView(0), path_(std::move(path)) {}

  void SetTaskStatus(int, std::string_view status) override {
    if (status != "完毕") return;
    SqliteConnection other(path_);
    goodsSeen.push_back(modes::ReadInteger(other.Select("select count(*) from G_Goods_GoodsList").rows.at(0).at(0)));
  }

  std::vector<std::int64_t> goodsSeen;

 private:
  std::string path_;
};

class TaskEndTest : public RunTest {};

// A task shows 完毕 only once its rows are committed: a crash after it loses none of them.
TEST_F(TaskEndTest, ATaskShownDoneHasItsRowsInTheDatabase) {
  AddGoods("G001");
  AddGoods("G002");
  UpgradeSettings settings = WriteSourceAndSettings();
  StandardOpener opener;
  DoneWatchingView view(dir_.File("zv30.db"));
  UpgradeDriver driver(view, opener);
  ASSERT_TRUE(driver.Run(settings));
  EXPECT_EQ(view.goodsSeen, (std::vector<std::int64_t>{0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
}

// Changes the 2.3 file as the goods task begins, as a program writing it or a copy laid over
// it during the run would.
class SourceChangingView : public StoppingView {
 public:
  SourceChangingView(std::string path, void (*change)(const std::string& path))
      : StoppingView(0), path_(std::move(path)), change_(change) {}

  void SetTaskStatus(int row, std::string_view status) override {
    if (row == 3 && status == "升级中" && change_) change_(path_);
  }

 private:
  std::string path_;
  void (*change_)(const std::string& path);
};

struct ChangeCase {
  const char* name;
  void (*change)(const std::string& path);  // null: left alone
};

class SourceChangeTest : public RunTest, public ::testing::WithParamInterface<ChangeCase> {};

// A 2.3 file that is not the one the run began with is named in the report, and nothing is
// balanced against it; one left alone is balanced as always.
TEST_P(SourceChangeTest, TheReportNamesA23FileChangedDuringTheRun) {
#ifdef _WIN32
  if (GetParam().change) GTEST_SKIP() << "Windows lets no program write the 2.3 file while the run reads it";
#endif
  AddGoods("G001");
  AddGoods("G002");
  UpgradeSettings settings = WriteSourceAndSettings();
  StandardOpener opener;
  SourceChangingView view(settings.sourceFile, GetParam().change);
  RunRecorder recorder(view);
  UpgradeDriver driver(recorder, opener);
  ASSERT_TRUE(driver.Run(settings));
  std::string report = ReportText({settings, recorder, driver.LastRun(), {}}, "2026-12-15 09:30:00");
  bool changed = GetParam().change != nullptr;
  EXPECT_EQ(report.find("注意：2.3数据文件在升级过程中被改动或替换（开始时 ") != std::string::npos, changed) << report;
  EXPECT_EQ(report.find("货品（kx_Goods → G_Goods_GoodsList）：读取 2 条，写入 2 条，相符") != std::string::npos, !changed)
      << report;
  EXPECT_EQ(report.find("库存数量（kx_Goods.Stock → G_Stock_Spec.Stock）：2.3 合计 ") != std::string::npos, !changed) << report;
  EXPECT_EQ(report.find("不符"), std::string::npos) << report;
  EXPECT_EQ(report.find("不相等"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceChangeTest,
    ::testing::Values(ChangeCase{"LeftAlone", nullptr},
                      ChangeCase{"ReplacedByAnother",
                                 [](const std::string& path) {
                                   mdbgen::JetDatabase other = mdbgen::MakeSample23();
                                   mdbgen::WriteJet4(other, path + ".new");
                                   std::filesystem::rename(path + ".new", path);
                                 }},
                      ChangeCase{"TouchedOnly",
                                 [](const std::string& path) {
                                   auto time = std::filesystem::last_write_time(path);
                                   std::filesystem::last_write_time(path, time + std::chrono::seconds(1));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Stops at the first chance it gets: a stop asked while the start checks ran.
class StoppedAtOnceView : public StoppingView {
 public:
  StoppedAtOnceView() : StoppingView(0) {}
  void ProcessMessages() override { throw RunStopped(); }
  void ShowTaskPanel() override { panelShown = true; }
  void ShowMessage(std::string_view text, std::string_view) override { messages.emplace_back(text); }

  bool panelShown = false;
  std::vector<std::string> messages;
};

// A stop before the reset ends the run with the 3.0 database as it was.
TEST_F(TaskEndTest, AStopBeforeTheResetLeavesThe30DatabaseAsItWas) {
  AddGoods("G001");
  UpgradeSettings settings = WriteSourceAndSettings();
  StandardOpener opener;
  {
    StoppingView first(0);
    UpgradeDriver driver(first, opener);
    ASSERT_TRUE(driver.Run(settings));
  }
  StoppedAtOnceView view;
  UpgradeDriver driver(view, opener);
  EXPECT_FALSE(driver.Run(settings));
  EXPECT_FALSE(view.panelShown);
  EXPECT_EQ(view.messages, (std::vector<std::string>{"升级已停止：升级还没有开始，3.0版本数据库没有任何改动。"}));
  EXPECT_EQ(Rows("select GoodsNO from G_Goods_GoodsList"), (Table{{"G001"}}));
}
