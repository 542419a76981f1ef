#pragma once

#include <string_view>

#include "upgrade/UpgradeView.h"

// A front end that shows nothing and agrees to empty the 3.0 database: a test overrides
// what it watches or answers.
class SilentView : public zv::UpgradeView {
 public:
  void ShowStatus(std::string_view) override {}
  void SetProgress(int, int) override {}
  void StepProgress() override {}
  void ProcessMessages() override {}
  void ShowMessage(std::string_view, std::string_view) override {}
  bool ConfirmEmptying(std::string_view) override { return true; }
  void ShowTaskPanel() override {}
  void AddTask(std::string_view) override {}
  void SetTaskStatus(int, std::string_view) override {}
  void SetTaskElapsed(int, std::string_view) override {}
  void MarkTaskDone(int) override {}
  void CloseView() override {}
};
