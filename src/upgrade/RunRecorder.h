#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "upgrade/UpgradeView.h"

namespace zv {

// Stands between the driver and the view a user sees, passing everything on and keeping
// what the run report tells afterwards: the task list as it ended, the table being read
// and how far, and the message the run ended with.
class RunRecorder : public UpgradeView {
 public:
  struct Task {
    std::string caption;
    std::string status = "等待";
    std::string elapsed;
  };

  explicit RunRecorder(UpgradeView& view) : view_(view) {}

  // Called when the run ends with a message, before the message shows; what it returns is
  // added to the message as a paragraph of its own (the report's path).
  void BeforeEndMessage(std::function<std::string()> action) { beforeEnd_ = std::move(action); }

  bool Started() const { return started_; }
  const std::vector<Task>& Tasks() const { return tasks_; }
  // The task marked "升级中" last; null before the first.
  const Task* CurrentTask() const { return current_ < 0 ? nullptr : &tasks_[current_]; }
  // Whether the user stopped the run: a task was left "已停止".
  bool Stopped() const { return stopped_; }
  // The status line ("升级：kx_Goods") and the records of its table done so far.
  const std::string& Status() const { return status_; }
  int Position() const { return position_; }
  int Maximum() const { return maximum_; }
  const std::string& Ending() const { return ending_; }

  void ShowStatus(std::string_view text) override;
  void SetProgress(int position, int maximum) override;
  void StepProgress() override;
  void ProcessMessages() override { view_.ProcessMessages(); }
  bool EventsDue() override { return view_.EventsDue(); }

  void ShowMessage(std::string_view text, std::string_view detail = {}) override;
  bool ConfirmEmptying(std::string_view situation) override { return view_.ConfirmEmptying(situation); }
  SourceChoice ChooseSourceCopy(std::string_view situation) override { return view_.ChooseSourceCopy(situation); }
  void ShowTaskPanel() override;
  void AddTask(std::string_view caption) override;
  void SetTaskStatus(int row, std::string_view status) override;
  void SetTaskElapsed(int row, std::string_view elapsed) override;
  void MarkTaskDone(int row) override { view_.MarkTaskDone(row); }
  void CloseView() override { view_.CloseView(); }
  std::optional<std::string> AskSourcePassword(int attempt) override { return view_.AskSourcePassword(attempt); }
  void SourcePasswordAccepted(const std::string& password) override { view_.SourcePasswordAccepted(password); }
  std::string HowToGiveSourcePassword() const override { return view_.HowToGiveSourcePassword(); }
  std::chrono::steady_clock::duration TimeAsking() const override { return view_.TimeAsking(); }

 private:
  UpgradeView& view_;
  std::function<std::string()> beforeEnd_;
  bool started_ = false;
  std::vector<Task> tasks_;
  int current_ = -1;
  bool stopped_ = false;
  std::string status_;
  int position_ = 0;
  int maximum_ = 0;
  std::string ending_;
};

}  // namespace zv
