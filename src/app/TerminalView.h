#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "upgrade/UpgradeView.h"

namespace zv {

// The task list on a terminal: one line per finished task, and while a table is read a
// live status line with a progress bar (on a terminal) or its status texts (otherwise).
class TerminalView : public UpgradeView {
 public:
  TerminalView(std::ostream& out, bool live) : out_(out), live_(live) {}

  void ShowStatus(std::string_view text) override;
  void SetProgress(int position, int maximum) override;
  void StepProgress() override;
  void ProcessMessages() override;

  void ShowMessage(std::string_view text, std::string_view detail = {}) override;
  void ShowTaskPanel() override {}
  void AddTask(std::string_view caption) override;
  void SetTaskStatus(int row, std::string_view status) override;
  void SetTaskElapsed(int row, std::string_view elapsed) override;
  void MarkTaskDone(int) override {}
  void CloseView() override {}

 private:
  void DrawLiveLine();
  void ClearLiveLine();

  std::ostream& out_;
  bool live_;
  std::vector<std::string> captions_;
  std::vector<std::string> statuses_;
  std::string status_;
  int position_ = 0;
  int maximum_ = 0;
  int drawnPosition_ = -1;
};

}  // namespace zv
