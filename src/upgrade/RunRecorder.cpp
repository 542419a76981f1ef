/*
 * Notes what the report needs from each call before passing it to the real view. The notes
 * describe the task in hand: marking a task "升级中" makes it current and clears the last one's table
 * and position.
 */
#include "upgrade/RunRecorder.h"

namespace zv {

void RunRecorder::ShowStatus(std::string_view text) {
  status_ = text;
  view_.ShowStatus(text);
}

void RunRecorder::SetProgress(int position, int maximum) {
  position_ = position;
  maximum_ = maximum;
  view_.SetProgress(position, maximum);
}

void RunRecorder::StepProgress() {
  // Stops at the maximum, though the view still gets the step.
  if (position_ < maximum_) ++position_;
  view_.StepProgress();
}

// Once the task list shows, a message is the run's last word.
void RunRecorder::ShowMessage(std::string_view text, std::string_view detail) {
  if (!started_) return view_.ShowMessage(text, detail);
  // Set before beforeEnd_ runs, so that the action can already read it through Ending(); the added
  // paragraph does not become part of it.
  ending_ = text;
  std::string added = beforeEnd_ ? beforeEnd_() : std::string();
  view_.ShowMessage(added.empty() ? ending_ : ending_ + "\n\n" + added, detail);
}

void RunRecorder::ShowTaskPanel() {
  started_ = true;
  view_.ShowTaskPanel();
}

void RunRecorder::AddTask(std::string_view caption) {
  tasks_.push_back({std::string(caption), "等待", ""});
  view_.AddTask(caption);
}

void RunRecorder::SetTaskStatus(int row, std::string_view status) {
  tasks_.at(row).status = status;
  if (status == "已停止") stopped_ = true;
  if (status == "升级中") {
    current_ = row;
    // An error before the new task's first status would otherwise be placed in the previous task's
    // table.
    status_.clear();
    position_ = maximum_ = 0;
  }
  view_.SetTaskStatus(row, status);
}

void RunRecorder::SetTaskElapsed(int row, std::string_view elapsed) {
  tasks_.at(row).elapsed = elapsed;
  view_.SetTaskElapsed(row, elapsed);
}

}  // namespace zv
