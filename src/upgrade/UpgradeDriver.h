#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/PictureFolders.h"
#include "toolkit/UpgradeContext.h"
#include "upgrade/ConnectionOpener.h"
#include "upgrade/UpgradeView.h"

namespace zv {

// What the start button runs: the start checks, both connections, then the twelve tasks
// in order with their status and elapsed time.
class UpgradeDriver {
 public:
  // `liveFolders`: the picture folders as the front end shows them while the run goes on;
  // without them, the folders of the settings hold for the whole run.
  UpgradeDriver(UpgradeView& view, ConnectionOpener& opener, const PictureFolders* liveFolders = nullptr)
      : view_(view), opener_(opener), liveFolders_(liveFolders) {}

  // false: a start check failed and its message was shown, or the user would not have the
  // 3.0 database emptied; the run can be started again.
  // true: every task is done and "升级完毕！" was shown, or the user stopped the run and a
  // message named the task stopped; either way the view was closed. An error inside a task
  // escapes (the front end shows it). Rows written before an error or a stop stay in the
  // 3.0 database.
  // The settings' 2.3 file becomes its newer copy when the user takes that (ChooseSourceCopy).
  bool Run(UpgradeSettings& settings);

  // What the last run found: its unresolved lookups and notices; null before a run.
  const UpgradeContext* LastRun() const { return context_.get(); }

 private:
  bool TakeTheFile23Uses(UpgradeSettings& settings);
  std::unique_ptr<Connection> OpenSourceAsking(const std::string& file);
  bool SourceIsA23File(const std::string& file);
  bool OpenConnections(const UpgradeSettings& settings);
  bool HoldTarget();
  bool SourceHoldsWhatTasksRead(bool trial);
  bool TargetHoldsWhatTasksWrite(const UpgradeSettings& settings);
  bool MayEmptyTarget(const UpgradeSettings& settings);
  bool NotStoppedBeforeReset(const UpgradeSettings& settings);
  // The caption of the task the user stopped; null when every task ran to its end.
  const char* RunTasks(UpgradeContext& context);

  UpgradeView& view_;
  ConnectionOpener& opener_;
  const PictureFolders* liveFolders_;
  FixedPictureFolders settingsFolders_;
  std::unique_ptr<Connection> source_;
  std::unique_ptr<Connection> target_;
  std::unique_ptr<UpgradeContext> context_;
  std::vector<std::string> sourceGaps_;
  std::string sourcePassword_;
};

}  // namespace zv
