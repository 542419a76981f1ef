#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/StepFrame.h"

namespace zv {

// Which 2.3 file a run upgrades when the one chosen has a newer copy (ChooseSourceCopy).
enum class SourceChoice { NewerCopy, Chosen, None };

// What the upgrade driver drives: a task list, messages, and the status line and progress
// bar of the steps. The window and the terminal each implement it.
class UpgradeView : public StepFrame {
 public:
  // A plain message ("升级完毕！", a failed start check); `detail`, when not empty, is the
  // underlying reason, shown apart from the fixed text.
  virtual void ShowMessage(std::string_view text, std::string_view detail = {}) = 0;
  // Asked before the reset when the 3.0 database holds business rows; `situation` says what
  // it holds and what emptying means. false: the run does not start.
  virtual bool ConfirmEmptying(std::string_view situation) = 0;
  // The task list comes to the front and the start button is disabled.
  virtual void ShowTaskPanel() = 0;
  // A new task row: no image, status "等待", elapsed "0".
  virtual void AddTask(std::string_view caption) = 0;
  virtual void SetTaskStatus(int row, std::string_view status) = 0;
  virtual void SetTaskElapsed(int row, std::string_view elapsed) = 0;
  // Gives the row the check mark and makes it the one selected row.
  virtual void MarkTaskDone(int row) = 0;
  // The run is over and the user has seen "升级完毕！".
  virtual void CloseView() = 0;

  // The 2.3 file chosen has a newer copy that Windows keeps for the 2.3 program (its
  // VirtualStore); `situation` names both files with their times. None: the run does not start.
  virtual SourceChoice ChooseSourceCopy(std::string_view /*situation*/) { return SourceChoice::None; }
  // The 2.3 file refused its password; `attempt` counts the refusals. Another password to
  // try, or nothing when the user gives none (the run does not start).
  virtual std::optional<std::string> AskSourcePassword(int /*attempt*/) { return std::nullopt; }
  // A password the user gave opened the 2.3 file.
  virtual void SourcePasswordAccepted(const std::string& /*password*/) {}
  // How this front end takes the 2.3 file's password, said after a wrong one.
  virtual std::string HowToGiveSourcePassword() const {
    return "下一步：用环境变量 ZV_SOURCE_DB_PASSWORD 给出2.3数据文件的密码（或写入设置 SourceDbPassword）后再运行。";
  }
  // The bar advanced by several records at once, as a view that draws now and then gets them.
  virtual void AdvanceProgress(int steps) {
    for (; steps > 0; --steps) StepProgress();
  }
  // How long questions to the user have stood open so far; a task's time leaves it out.
  virtual std::chrono::steady_clock::duration TimeAsking() const { return {}; }
};

}  // namespace zv
