#include "upgrade/RunSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <condition_variable>
#include <optional>
#include <algorithm>

#include "JetWriter.h"
#include "TempDir.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqliteConnection.h"
#include "toolkit/FieldModes.h"
#include "upgrade/OutcomeTexts.h"
#include "upgrade/StandardOpener.h"
#include "upgrade/UpgradeDriver.h"

using namespace zv;

namespace {

using Events = std::vector<std::string>;

// Writes down what a run shows, each call with the thread it came on; the bar's steps are
// summed into the position, as only the bar's state is passed on. Questions are answered as
// the test says.
class RecordingView : public UpgradeView {
 public:
  void ShowStatus(std::string_view text) override { Note("status " + std::string(text)); }
  void SetProgress(int position, int maximum) override {
    position_ = position;
    Note("progress " + std::to_string(position) + "/" + std::to_string(maximum));
  }
  void StepProgress() override { AdvanceProgress(1); }
  void AdvanceProgress(int steps) override {
    position_ += steps;
    threads.insert(std::this_thread::get_id());
  }
  void ProcessMessages() override {
    if (relayed) ADD_FAILURE() << "the session's front end lets no events through";
  }
  bool EventsDue() override {
    if (relayed) ADD_FAILURE() << "the session's front end is never asked for events";
    return false;
  }
  void ShowMessage(std::string_view text, std::string_view detail) override {
    Note("message " + std::string(text));
    details.emplace_back(detail);
    if (duringMessage) std::exchange(duringMessage, nullptr)();
  }
  bool ConfirmEmptying(std::string_view) override {
    Note("confirm emptying");
    if (duringQuestion) duringQuestion();
    return mayEmpty;
  }
  void ShowTaskPanel() override { Note("panel"); }
  void AddTask(std::string_view caption) override { Note("task " + std::string(caption)); }
  void SetTaskStatus(int row, std::string_view status) override {
    // The bar as it stood when its task ended: every record counted.
    if (status != "升级中") Note("bar " + std::to_string(position_));
    Note(std::to_string(row) + " " + std::string(status));
  }
  void SetTaskElapsed(int row, std::string_view) override { Note(std::to_string(row) + " elapsed"); }
  void MarkTaskDone(int row) override { Note(std::to_string(row) + " marked"); }
  void CloseView() override { Note("closed"); }
  std::optional<std::string> AskSourcePassword(int attempt) override {
    Note("password asked " + std::to_string(attempt));
    if (passwords.empty()) return std::nullopt;
    std::string given = passwords.front();
    passwords.erase(passwords.begin());
    return given;
  }
  void SourcePasswordAccepted(const std::string& password) override { Note("password accepted " + password); }
  std::string HowToGiveSourcePassword() const override { return "问问安装的人。"; }

  bool relayed = true;  // false: the driver calls it directly
  Events events;
  std::vector<std::string> details;
  std::set<std::thread::id> threads;
  bool mayEmpty = true;
  std::function<void()> duringQuestion;
  std::function<void()> duringMessage;
  std::vector<std::string> passwords;

 private:
  void Note(std::string event) {
    events.push_back(std::move(event));
    threads.insert(std::this_thread::get_id());
  }
  int position_ = 0;
};

// The events without what the session adds for the report: the status while it is written
// and the run's status shown again after it, and the path (a new file each run) and the
// points needing attention after the end message.
Events WithoutReportPath(Events events) {
  auto writing = std::find(events.begin(), events.end(), "status 正在核对数据并写升级报告…");
  if (writing != events.end()) events.erase(writing, writing + 2);  // and the run's status shown again
  for (std::string& event : events) {
    event = event.substr(0, event.find("\n\n升级报告已保存："));
    event = event.substr(0, event.find("\n\n需要留意："));
  }
  return events;
}

// The picture folders as a window shows them: read on the worker, and once `stopAt` pictures
// have been read, the user stops the run.
class StoppingFolders : public PictureFolders {
 public:
  StoppingFolders(RunSession*& session, int stopAt) : session_(session), stopAt_(stopAt) {}
  std::string From() const override {
    if (++read_ == stopAt_) session_->RequestStop();
    return {};
  }
  std::string To() const override { return {}; }

 private:
  RunSession*& session_;
  int stopAt_;
  mutable int read_ = 0;
};

// Opens as the standard opener does, and the user stops the run while the 3.0 database is
// opened: during the start checks.
class StoppingOpener : public StandardOpener {
 public:
  explicit StoppingOpener(RunSession*& session) : session_(session) {}
  std::unique_ptr<Connection> OpenTarget(const UpgradeSettings& settings) override {
    session_->RequestStop();
    return StandardOpener::OpenTarget(settings);
  }

 private:
  RunSession*& session_;
};

class RunSessionTest : public ::testing::Test {
 protected:
  RunSessionTest() {
    sample_ = mdbgen::MakeSample23();
    CreateEmbeddedTarget(dir_.File("zv30.db"), false);
    settings_.server = "sqlite:" + dir_.File("zv30.db");
    settings_.sourceFile = dir_.File("db23.mdb");
    settings_.sourceDbPassword = "pelmur";
  }

  void WriteSample() { mdbgen::WriteJet4(sample_, settings_.sourceFile); }

  // Runs as the terminal does, delivering on this thread until the end.
  RunOutcome Run(RunKind kind, ConnectionOpener& opener, const PictureFolders* folders = nullptr) {
    int ended = 0;
    RunSession session(view_, opener, [this] { wakeThreads_.insert(std::this_thread::get_id()); },
                       [&](const RunOutcome&) {
                         ++ended;
                         EXPECT_FALSE(session.Running());
                       });
    current_ = &session;
    session.Start(kind, settings_, folders);
    EXPECT_TRUE(session.Running());
    RunOutcome outcome = session.WaitUntilEnded();
    EXPECT_EQ(ended, 1);
    current_ = nullptr;
    return outcome;
  }
  RunOutcome Run(RunKind kind = RunKind::Upgrade) {
    StandardOpener opener;
    return Run(kind, opener);
  }

  // What the same run shows when the driver calls the view directly, on this thread.
  Events DirectRun() {
    RecordingView direct;
    direct.relayed = false;
    StandardOpener opener;
    UpgradeDriver driver(direct, opener);
    driver.Run(settings_);
    return direct.events;
  }

  std::int64_t Count(const char* table) {
    SqliteConnection target(dir_.File("zv30.db"));
    return modes::ReadInteger(target.Select(std::string("select count(*) from ") + table).rows.at(0).at(0));
  }

  TempDir dir_;
  mdbgen::JetDatabase sample_;
  UpgradeSettings settings_;
  RecordingView view_;
  RunSession* current_ = nullptr;
  std::set<std::thread::id> wakeThreads_;
};

// Everything the driver shows arrives on the caller's thread, in the order the driver showed
// it, with the bar at every task's end where the records put it; the worker wakes the caller.
TEST_F(RunSessionTest, EventsArriveInOrderOnTheCallersThread) {
  WriteSample();
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.ending, RunOutcome::Ending::Done);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.reportPathLine.starts_with("升级报告已保存：")) << outcome.reportPathLine;
  EXPECT_NE(view_.events.at(view_.events.size() - 2).find("\n\n" + outcome.reportPathLine), std::string::npos);
  EXPECT_EQ(view_.threads, (std::set<std::thread::id>{std::this_thread::get_id()}));
  ASSERT_EQ(wakeThreads_.size(), 1u);
  EXPECT_NE(*wakeThreads_.begin(), std::this_thread::get_id());

  Events relayed = WithoutReportPath(view_.events);
  CreateEmbeddedTarget(dir_.File("zv30.db"), true);
  EXPECT_EQ(relayed, WithoutReportPath(DirectRun()));
  EXPECT_EQ(relayed.back(), "closed");
  EXPECT_EQ(Count("G_Goods_GoodsList"), 13);
}

// The end message names what needs the owner's attention, each with where the report tells
// more, for an upgrade and for a check; a check says what it did not try; the status tells
// while the report is written.
TEST_F(RunSessionTest, TheEndNamesWhatNeedsAttention) {
  WriteSample();
  for (RunKind kind : {RunKind::Upgrade, RunKind::Check}) {
    view_ = RecordingView();
    CreateEmbeddedTarget(dir_.File("zv30.db"), true);
    RunOutcome outcome = Run(kind);
    ASSERT_EQ(outcome.ending, RunOutcome::Ending::Done);
    for (const char* point : {"需要留意：\n", "● 18 个名称在3.0中找不到，引用它们的 ", "（见升级报告第四节）",
                              "● 没有给出图片文件夹，图片文件没有复制",
                              "● 按升级规则没有升级的记录：套装明细 1 条、订单货品 1 条、订单历史记录 1 条、原始订单 7 条、"}) {
      EXPECT_NE(outcome.attention.find(point), std::string::npos) << point << "\n" << outcome.attention;
    }
    std::string ending = view_.events.at(view_.events.size() - 2);
    EXPECT_NE(ending.find("\n\n" + outcome.attention + "\n\n" + outcome.reportPathLine), std::string::npos) << ending;
    EXPECT_NE(std::find(view_.events.begin(), view_.events.end(), "status 正在核对数据并写升级报告…"), view_.events.end());
    if (kind == RunKind::Check) {
      EXPECT_NE(CheckEndText(outcome).find("没有连接3.0数据库"), std::string::npos) << CheckEndText(outcome);
      EXPECT_NE(CheckEndText(outcome).find(outcome.attention), std::string::npos) << CheckEndText(outcome);
    }
  }
  settings_.picturesFrom = dir_.File("");
  settings_.picturesTo = dir_.File("");
  CreateEmbeddedTarget(dir_.File("zv30.db"), true);
  std::string attention = Run().attention;
  EXPECT_EQ(attention.find("没有给出图片文件夹"), std::string::npos) << attention;
  EXPECT_NE(attention.find("个图片文件未能复制"), std::string::npos) << attention;
}

// A box that ends a start holds, in its main text, the headline, the cause and the next step
// for the kind of failure; the detail only what adds to the cause.
TEST_F(RunSessionTest, AFailedStartSaysItsCauseAndTheNextStep) {
  WriteSample();
  struct Case {
    const char* name;
    std::function<void(UpgradeSettings&)> change;
    const char* headline;
    const char* cause;
    const char* nextStep;
  } cases[] = {
      {"no embedded database", [&](UpgradeSettings& s) { s.server = "sqlite:" + dir_.File("none.db"); },
       "3.0版本数据库连接失败！\n", "none.db", "下一步：请选对内嵌的3.0数据库，或用 zvupgrade init-target sqlite:路径 新建一个"},
      {"no server listening",
       [](UpgradeSettings& s) {
         s.server = "127.0.0.1,1";
         s.login = "sa";
         s.password = "secret";
         s.database = "zvra30";
       },
       "3.0版本数据库连接失败！\n", "无法连接3.0版本数据库：", "下一步：请检查“数据库服务器”（本机的SQL Server Express填 .\\SQLEXPRESS）"},
      {"not an Access file", [&](UpgradeSettings& s) { s.sourceFile = dir_.File("zv30.db"); },
       "无效的2.3个人版源数据！\n", "", "下一步："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpgradeSettings kept = settings_;
    c.change(settings_);
    view_ = RecordingView();
    EXPECT_EQ(Run().ending, RunOutcome::Ending::NotStarted);
    settings_ = kept;
    auto box = std::find_if(view_.events.begin(), view_.events.end(),
                            [](const std::string& e) { return e.starts_with("message "); });
    ASSERT_NE(box, view_.events.end());
    std::string main = box->substr(std::string("message ").size());
    EXPECT_TRUE(main.starts_with(c.headline)) << main;
    EXPECT_NE(main.find(c.cause), std::string::npos) << main;
    EXPECT_NE(main.find(c.nextStep), std::string::npos) << main;
  }
}

// The question blocks the worker: nothing is emptied while it stands open, and the answer
// decides.
TEST_F(RunSessionTest, EmptyingWaitsForTheAnswer) {
  WriteSample();
  ASSERT_EQ(Run().ending, RunOutcome::Ending::Done);
  SqliteConnection(dir_.File("zv30.db")).Execute("delete from G_Goods_GoodsList where GoodsNO = 'G001'");
  const std::int64_t left = Count("G_Goods_GoodsList");
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    view_ = RecordingView();
    view_.mayEmpty = answer;
    view_.duringQuestion = [this, left] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ(Count("G_Goods_GoodsList"), left);
    };
    RunOutcome outcome = Run();
    EXPECT_EQ(outcome.ending, answer ? RunOutcome::Ending::Done : RunOutcome::Ending::NotStarted);
    EXPECT_EQ(outcome.exitCode, answer ? 0 : 2);
    EXPECT_EQ(Count("G_Goods_GoodsList"), answer ? 13 : left);
    EXPECT_EQ(view_.events.front(), "confirm emptying");
  }
}

struct PasswordCase {
  const char* name;
  const char* filePassword;  // the 2.3 file's own
  const char* kept;          // the password the settings hold from before
  std::vector<std::string> given;
  Events asked;  // the question events, the last one the outcome's
  RunOutcome::Ending ending;
};

class RunSessionPasswordTest : public RunSessionTest, public ::testing::WithParamInterface<PasswordCase> {};

// The 2.3 password is asked on the caller's thread until it opens the file or none is given;
// the advice after a wrong one is the front end's own. A password kept from another file
// gives way to the usual one before anything is asked.
TEST_P(RunSessionPasswordTest, TheSourcePasswordIsAskedOnTheCallersThread) {
  sample_.password = GetParam().filePassword;
  WriteSample();
  settings_.sourceDbPassword = GetParam().kept;
  view_.passwords = GetParam().given;
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.ending, GetParam().ending);
  Events asked(view_.events.begin(), view_.events.begin() + std::min(view_.events.size(), GetParam().asked.size()));
  EXPECT_EQ(asked, GetParam().asked);
  if (GetParam().ending == RunOutcome::Ending::NotStarted) {
    EXPECT_NE(view_.events.back().find("问问安装的人。"), std::string::npos) << view_.events.back();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunSessionPasswordTest,
    ::testing::Values(PasswordCase{"NoneGiven", "own23", "wrong", {}, {"password asked 1"}, RunOutcome::Ending::NotStarted},
                      PasswordCase{"RightAtTheSecond", "own23", "wrong",
                                   {"nope", "own23"},
                                   {"password asked 1", "password asked 2", "password accepted own23", "panel"},
                                   RunOutcome::Ending::Done},
                      PasswordCase{"TheUsualAfterAnotherFilesOwn", kUsualSourcePassword, "own23", {},
                                   {"password accepted pelmur", "panel"}, RunOutcome::Ending::Done},
                      PasswordCase{"TheKeptOneOpensItsFile", "own23", "own23", {}, {"panel"}, RunOutcome::Ending::Done}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop during the start checks ends the run before the reset, with nothing changed.
TEST_F(RunSessionTest, AStopDuringTheStartChecksChangesNothing) {
  WriteSample();
  ASSERT_EQ(Run().ending, RunOutcome::Ending::Done);
  view_ = RecordingView();
  StoppingOpener opener(current_);
  RunOutcome outcome = Run(RunKind::Upgrade, opener);
  EXPECT_EQ(outcome.ending, RunOutcome::Ending::NotStarted);
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_EQ(outcome.reportPathLine, "");
  EXPECT_EQ(view_.events, (Events{"confirm emptying", "message 升级已停止：升级还没有开始，3.0版本数据库没有任何改动。"}));
  EXPECT_EQ(Count("G_Goods_GoodsList"), 13);
}

// A stop during a task ends it after the record in hand, keeping the rows before; one after
// the last record lets the run end and its report be written.
TEST_F(RunSessionTest, AStopInTheTasksEndsAfterTheRecordInHand) {
  std::size_t pictures = mdbgen::FindTable(sample_, "kx_Pic_Path").rows.size();
  ASSERT_GE(pictures, 2u);
  WriteSample();
  struct StopCase {
    int at;
    RunOutcome::Ending ending;
    std::int64_t picturesKept;
  };
  for (StopCase stop : {StopCase{1, RunOutcome::Ending::Stopped, 1},
                        StopCase{static_cast<int>(pictures), RunOutcome::Ending::Done,
                                 static_cast<std::int64_t>(pictures)}}) {
    SCOPED_TRACE(stop.at);
    CreateEmbeddedTarget(dir_.File("zv30.db"), true);
    view_ = RecordingView();
    StandardOpener opener;
    StoppingFolders folders(current_, stop.at);
    RunOutcome outcome = Run(RunKind::Upgrade, opener, &folders);
    EXPECT_EQ(outcome.ending, stop.ending);
    EXPECT_EQ(outcome.exitCode, stop.ending == RunOutcome::Ending::Done ? 0 : 1);
    EXPECT_TRUE(outcome.reportPathLine.starts_with("升级报告已保存：")) << outcome.reportPathLine;
    EXPECT_EQ(Count("G_Goods_Pic"), stop.picturesKept);
    EXPECT_EQ(Count("G_Goods_GoodsList"), 13);
  }
  EXPECT_NE(std::find(view_.events.begin(), view_.events.end(), "11 完毕"), view_.events.end());
}

#ifndef _WIN32  // TMPDIR names the temporary folder on POSIX systems only
// A check runs into a database of its own, says whether the upgrade would go through and
// which values would stop it, and leaves nothing in the temporary folder.
TEST_F(RunSessionTest, ACheckGivesItsVerdictAndLeavesNothingBehind) {
  std::filesystem::create_directory(dir_.File("tmp"));
  setenv("TMPDIR", dir_.File("tmp").c_str(), 1);
  struct CheckCase {
    const char* stock;
    int exitCode;
    std::size_t problems;
  };
  for (CheckCase check : {CheckCase{"12", 0, 0}, CheckCase{"12,5", 1, 1}}) {
    SCOPED_TRACE(check.stock);
    mdbgen::JetTable& goods = mdbgen::FindTable(sample_, "kx_Goods");
    for (std::size_t i = 0; i < goods.columns.size(); ++i) {
      if (goods.columns[i].name == "Stock") goods.rows.at(1)[i] = std::string(check.stock);
    }
    WriteSample();
    view_ = RecordingView();
    RunOutcome outcome = Run(RunKind::Check);
    EXPECT_EQ(outcome.kind, RunKind::Check);
    EXPECT_EQ(outcome.ending, RunOutcome::Ending::Done);
    EXPECT_EQ(outcome.exitCode, check.exitCode);
    ASSERT_EQ(outcome.problems.size(), check.problems);
    if (check.problems) {
      EXPECT_NE(outcome.problems[0].find("\"12,5\""), std::string::npos) << outcome.problems[0];
    }
    EXPECT_TRUE(outcome.reportPathLine.find("升级检查报告-") != std::string::npos) << outcome.reportPathLine;
    EXPECT_TRUE(std::filesystem::is_empty(dir_.File("tmp")));
    EXPECT_EQ(Count("G_Goods_GoodsList"), 0);  // the 3.0 database of the settings is left alone
  }
  setenv("TMPDIR", dir_.File("missing").c_str(), 1);
  RunOutcome outcome = Run(RunKind::Check);
  unsetenv("TMPDIR");
  EXPECT_EQ(outcome.ending, RunOutcome::Ending::NotStarted);
  EXPECT_EQ(outcome.exitCode, 2);
  EXPECT_TRUE(outcome.error.starts_with("检查无法开始")) << outcome.error;
}
#endif

// A run that lets go at its end leaves the 3.0 database free for the next run while its
// session lives on; one that keeps its last run holds it until the session goes.
TEST_F(RunSessionTest, ARunThatLetsGoAtItsEndHoldsNothingAfterIt) {
  WriteSample();
  for (bool letGo : {true, false}) {
    SCOPED_TRACE(letGo);
    StandardOpener opener;
    RunSession first(view_, opener, {}, {});
    first.LetGoAtEnd(letGo);
    first.Start(RunKind::Upgrade, settings_);
    ASSERT_EQ(first.WaitUntilEnded().ending, RunOutcome::Ending::Done);
    EXPECT_EQ(first.LastRun() == nullptr, letGo);
    Events next = WithoutReportPath(DirectRun());
    // A box that ends a start says its cause and the next step in its main text.
    std::string ending = letGo ? "message 升级完毕！" : "message 3.0版本数据库正在使用中！\n另一个升级正在使用3.0数据库";
    auto shown = std::find_if(next.begin(), next.end(), [&](const std::string& e) { return e.starts_with(ending); });
    ASSERT_NE(shown, next.end()) << next.back();
    EXPECT_EQ(shown->find("下一步：") == std::string::npos, letGo) << *shown;
  }
}

// An error ends the run with its place, what to do next and the report.
TEST_F(RunSessionTest, AnErrorEndsWithItsPlaceAndNextStep) {
  mdbgen::JetTable& goods = mdbgen::FindTable(sample_, "kx_Goods");
  for (std::size_t i = 0; i < goods.columns.size(); ++i) {
    if (goods.columns[i].name == "Stock") goods.rows.at(1)[i] = std::string("12,5");
  }
  WriteSample();
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.ending, RunOutcome::Ending::Failed);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.error.find("\"12,5\""), std::string::npos) << outcome.error;
  EXPECT_TRUE(outcome.errorPlace.starts_with("出错的任务：升级货品信息")) << outcome.errorPlace;
  Events shown(view_.events.end() - 2, view_.events.end());
  EXPECT_EQ(shown, (Events{"bar 2", "3 出错"}));  // the second goods record in hand
  EXPECT_FALSE(outcome.nextStep.empty());
  EXPECT_TRUE(outcome.reportPathLine.starts_with("升级报告已保存：")) << outcome.reportPathLine;
}

// With an event loop of its own, the front end is woken from the worker and delivers in its
// own time; the end message's box may deliver again from inside, and the order still holds.
TEST_F(RunSessionTest, DeliveriesMayNestInsideAMessageBox) {
  WriteSample();
  std::mutex mutex;
  std::condition_variable woken;
  bool wake = false;
  std::optional<RunOutcome> ended;
  StandardOpener opener;
  RunSession session(
      view_, opener,
      [&] {
        std::lock_guard lock(mutex);
        wake = true;
        woken.notify_one();
      },
      [&](const RunOutcome& outcome) { ended = outcome; });
  auto loop = [&] {
    std::unique_lock lock(mutex);
    woken.wait_for(lock, std::chrono::milliseconds(100), [&] { return wake; });
    wake = false;
    lock.unlock();
    session.DeliverEvents();
  };
  view_.duringMessage = [&] {
    while (!ended) loop();  // as a modal box's own event loop does
    EXPECT_EQ(view_.events.back(), "closed");
  };
  session.Start(RunKind::Upgrade, settings_);
  while (!ended) loop();
  EXPECT_EQ(ended->ending, RunOutcome::Ending::Done);
  Events events = WithoutReportPath(view_.events);
  EXPECT_EQ(Events(events.end() - 2, events.end()), (Events{"message 升级完毕！", "closed"}));
}

}  // namespace
