#include "upgrade/UpgradeDriver.h"

#include <chrono>
#include <exception>
#include <string>

#include "access/jet/NotAccessFileError.h"
#include "access/jet/WrongPasswordError.h"
#include "platform/StayAwake.h"
#include "platform/VirtualStore.h"
#include "steps/SourceReads.h"
#include "steps/Steps.h"
#include "toolkit/Query.h"
#include "upgrade/ExistingRows.h"
#include "upgrade/RunReport.h"
#include "upgrade/StartChecks.h"
#include "upgrade/TargetGaps.h"
#include "upgrade/TargetReset.h"

namespace zv {
namespace {

// Part of the run on purpose: the task list keeps a row for it.
void CreateDefaultData(UpgradeContext&) {}

struct UpgradeTask {
  const char* caption;
  void (*routine)(UpgradeContext&);
};

constexpr UpgradeTask kTasks[] = {
    {"清空数据表", ClearTables},
    {"建立默认数据", CreateDefaultData},
    {"升级基础资料", UpgradeBaseData},
    {"升级货品信息", UpgradeGoods},
    {"升级客户资料", UpgradeCustomers},
    {"升级订单资料", UpgradeOrders},
    {"升级原始订单资料", UpgradeOriginalOrders},
    {"升级入库单", UpgradeStockIn},
    {"升级出库单", UpgradeStockOut},
    {"升级邮件模板", UpgradeMailTemplates},
    {"升级办公管理", UpgradeOfficeNotes},
    {"升级图片", UpgradePictures},
};

constexpr const char* kInvalidSource = "无效的2.3个人版源数据！";

// Runs one start check; a failure shows its fixed headline, the cause and the next step.
template <class Check>
bool Passes(UpgradeView& view, const char* headline, const std::string& nextStep, Check check) {
  try {
    check();
    return true;
  } catch (const std::exception& e) {
    StartFailure failure = StartFailureOf(headline, e, nextStep);
    view.ShowMessage(failure.text, failure.detail);
    return false;
  }
}

// The rows posted before an error stay in the 3.0 database. A commit that fails now must
// not hide the error that ended the run.
void KeepWrittenRows(Connection& target) {
  try {
    target.CommitWrites();
  } catch (const std::exception&) {
  }
}

}  // namespace

// A password kept from another file that does not open this one gives way to the usual
// password first; then a wrong password is asked for again until the file opens or the user
// gives none.
std::unique_ptr<Connection> UpgradeDriver::OpenSourceAsking(const std::string& file) {
  bool changed = false;
  for (int attempt = 1;;) {
    try {
      std::unique_ptr<Connection> source = opener_.OpenSource(file, sourcePassword_);
      if (changed) view_.SourcePasswordAccepted(sourcePassword_);
      return source;
    } catch (const jet::WrongPasswordError&) {
      changed = true;
      if (attempt == 1 && sourcePassword_ != kUsualSourcePassword) {
        sourcePassword_ = kUsualSourcePassword;
        continue;
      }
      std::optional<std::string> given = view_.AskSourcePassword(attempt++);
      if (!given) throw;
      sourcePassword_ = std::move(*given);
    }
  }
}

// The probe: the 2.3 file opened on a connection of its own, and its settings table read.
bool UpgradeDriver::SourceIsA23File(const std::string& file) {
  try {
    std::unique_ptr<Connection> probe = OpenSourceAsking(file);
    Query query(*probe);
    query.SetSql("select bRemarkControl from kx_baseInfo");
    query.Open();
    return true;
  } catch (const jet::WrongPasswordError& e) {
    // The headline alone reads as damaged data: the cause and the way out stand beside it.
    view_.ShowMessage(std::string(kInvalidSource) + "\n" + e.what() + "。\n" + view_.HowToGiveSourcePassword(), e.what());
  } catch (const jet::NotAccessFileError& e) {
    view_.ShowMessage(NotA23FileMessage(file, e.what()));
  } catch (const std::exception& e) {
    StartFailure failure = StartFailureOf(kInvalidSource, e, SourceOpenNextStep());
    view_.ShowMessage(failure.text, failure.detail);
  }
  return false;
}

bool UpgradeDriver::OpenConnections(const UpgradeSettings& settings) {
  sourcePassword_ = settings.sourceDbPassword;
  return SourceIsA23File(settings.sourceFile) &&
         Passes(view_, "2.3版本数据库连接失败！", SourceOpenNextStep(),
                [&] { source_ = opener_.OpenSource(settings.sourceFile, sourcePassword_); }) &&
         Passes(view_, "3.0版本数据库连接失败！", TargetConnectNextStep(settings),
                [&] { target_ = opener_.OpenTarget(settings); });
}

// A second upgrade into the same 3.0 database would double its rows: a run holds it from
// before the reset to its last row, and one that finds it held does not start.
bool UpgradeDriver::HoldTarget() {
  return Passes(view_, "3.0版本数据库正在使用中！", TargetInUseNextStep(), [&] { target_->HoldForRun(); });
}

// A table or column the tasks read and the 2.3 file lacks stops a run before the reset; a
// trial run lists it with the values that would stop the run, and upgrades nothing.
bool UpgradeDriver::SourceHoldsWhatTasksRead(bool trial) {
  sourceGaps_ = FindSourceGaps(*source_);
  if (sourceGaps_.empty() || trial) return true;
  std::string detail;
  for (const std::string& gap : sourceGaps_) detail += (detail.empty() ? "" : "\n") + gap;
  view_.ShowMessage("2.3版本数据不完整，升级没有开始！", detail);
  return false;
}

// A table or column the run empties or writes and the 3.0 database lacks would stop the run
// half-way, after the reset had emptied part of it: it stops the run before anything is
// emptied.
bool UpgradeDriver::TargetHoldsWhatTasksWrite(const UpgradeSettings& settings) {
  std::vector<std::string> gaps = FindTargetGaps(*target_);
  if (gaps.empty()) return true;
  std::string detail;
  for (const std::string& gap : gaps) detail += (detail.empty() ? "" : "\n") + gap;
  view_.ShowMessage(TargetGapsMessage(settings, gaps), detail);
  return false;
}

// Rows a shop entered in 3.0, or a stopped run left there, are emptied only when the user agrees.
bool UpgradeDriver::MayEmptyTarget(const UpgradeSettings& settings) {
  std::string existing = DescribeExistingRows(*target_);
  return existing.empty() || view_.ConfirmEmptying(EmptyingSituation(TargetName(settings), existing));
}

// A stop asked while the start checks ran (Ctrl-C at the terminal) ends the run before the
// reset, with the 3.0 database as it was.
bool UpgradeDriver::NotStoppedBeforeReset(const UpgradeSettings& settings) {
  try {
    view_.ProcessMessages();
    return true;
  } catch (const RunStopped&) {
    view_.ShowMessage(settings.trial ? "检查已停止：检查还没有开始。" : "升级已停止：升级还没有开始，3.0版本数据库没有任何改动。");
    return false;
  }
}

const char* UpgradeDriver::RunTasks(UpgradeContext& context) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  auto askedBefore = view_.TimeAsking();  // a question left open is the user's time, not the task's
  for (int row = 0; row < static_cast<int>(std::size(kTasks)); ++row) {
    view_.SetTaskStatus(row, "升级中");
    try {
      kTasks[row].routine(context);
    } catch (const RunStopped&) {
      view_.SetTaskStatus(row, "已停止");
      return kTasks[row].caption;
    }
    context.target.CommitWrites();  // a task shown done has its rows in the database
    view_.MarkTaskDone(row);
    view_.SetTaskStatus(row, "完毕");
    auto end = Clock::now();
    auto asked = view_.TimeAsking() - askedBefore;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(end - start - asked).count();
    view_.SetTaskElapsed(row, std::to_string(seconds) + "秒");
    start = Clock::now();
    askedBefore = view_.TimeAsking();
  }
  return nullptr;
}

// Windows keeps what a 2.3 program without administrator rights writes under Program Files
// in the user's VirtualStore, where 2.3 then reads it: a newer copy there is the live data,
// taken when the user says so.
bool UpgradeDriver::TakeTheFile23Uses(UpgradeSettings& settings) {
  std::optional<std::string> copy = platform::VirtualStoreCopy(settings.sourceFile);
  if (!copy || FileStamp::Of(*copy).modified <= FileStamp::Of(settings.sourceFile).modified) return true;
  switch (view_.ChooseSourceCopy(NewerSourceCopySituation(settings.sourceFile, *copy))) {
    case SourceChoice::NewerCopy:
      settings.sourceFile = *copy;
      return true;
    case SourceChoice::Chosen:
      return true;
    case SourceChoice::None:
      break;
  }
  return false;
}

bool UpgradeDriver::Run(UpgradeSettings& settings) {
  if (std::optional<std::string> problem = SettingsProblem(settings)) {
    view_.ShowMessage(*problem);
    return false;
  }
  if (!TakeTheFile23Uses(settings)) return false;
  if (std::optional<std::string> problem = SourceInUseProblem(settings.sourceFile)) {
    view_.ShowMessage(*problem);
    return false;
  }
  platform::StayAwake awake;  // a long run into a remote server must not find the PC asleep
  FileStamp sourceAtStart = FileStamp::Of(settings.sourceFile);
  if (!OpenConnections(settings) || !HoldTarget() || !SourceHoldsWhatTasksRead(settings.trial) ||
      !TargetHoldsWhatTasksWrite(settings) || !MayEmptyTarget(settings) || !NotStoppedBeforeReset(settings)) {
    return false;
  }
  view_.ShowTaskPanel();
  for (const UpgradeTask& task : kTasks) view_.AddTask(task.caption);
  context_ = std::make_unique<UpgradeContext>(*source_, *target_, view_);
  context_->skipRecordsThatFail = settings.trial;
  settingsFolders_ = FixedPictureFolders(settings.picturesFrom, settings.picturesTo);
  context_->pictureFolders = liveFolders_ ? liveFolders_ : &settingsFolders_;
  context_->failedRecords = std::move(sourceGaps_);
  context_->sourceAtStart = sourceAtStart;
  const char* stoppedTask = nullptr;
  try {
    if (context_->failedRecords.empty()) stoppedTask = RunTasks(*context_);
  } catch (...) {
    KeepWrittenRows(*target_);
    throw;
  }
  target_->CommitWrites();
  std::string leftovers = DescribeLeftovers(*context_);
  if (stoppedTask) {
    view_.ShowMessage(settings.trial ? std::string("检查已停止：“") + stoppedTask + "”未检查完，检查的结论不完整。"
                                     : std::string("升级已停止：“") + stoppedTask +
                                           "”未升级完，此前升级的数据已保留在3.0版本数据库中。"
                                           "3.0版本数据库现在不完整，使用前必须重新升级一次。",
                      leftovers);
  } else {
    view_.ShowMessage(settings.trial ? "检查完毕！" : "升级完毕！", leftovers);
  }
  view_.CloseView();
  return true;
}

}  // namespace zv
