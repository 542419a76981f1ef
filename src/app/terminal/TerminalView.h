#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "upgrade/UpgradeView.h"

namespace zv {

// The status line as a terminal of `columns` columns shows it without wrapping: the status,
// a bar when there is room for one, and the count; the status is cut when even that is too
// wide.
std::string FitStatusLine(std::string_view status, int position, int maximum, int columns);

// The task list on a terminal: one line per finished task, and while a table is read a
// live status line with a progress bar (on a terminal) or its status texts (otherwise).
// Messages of a run that could not start go to `err`. Each line goes out as it is
// written, also into a pipe or a file, so that a run killed half-way leaves its lines.
class TerminalView : public UpgradeView {
 public:
  // `columns`: the terminal's width for the live status line; 0 writes plain lines instead.
  // `mayEmpty`: whether a 3.0 database that holds business rows may be emptied.
  // `sourceAsGiven`: whether the 2.3 file named is upgraded although a newer copy exists.
  TerminalView(std::ostream& out, std::ostream& err, int columns, bool mayEmpty, bool sourceAsGiven = false)
      : out_(out), err_(err), columns_(columns), mayEmpty_(mayEmpty), sourceAsGiven_(sourceAsGiven) {}

  void ShowStatus(std::string_view text) override;
  void SetProgress(int position, int maximum) override;
  void StepProgress() override;
  void AdvanceProgress(int steps) override;
  void ProcessMessages() override;

  void ShowMessage(std::string_view text, std::string_view detail = {}) override;
  bool ConfirmEmptying(std::string_view situation) override;
  // Nothing is asked: the newer copy is named for --source, and the file named is taken only
  // with --source-as-given.
  SourceChoice ChooseSourceCopy(std::string_view situation) override;
  void ShowTaskPanel() override { started_ = true; }
  void AddTask(std::string_view caption) override;
  void SetTaskStatus(int row, std::string_view status) override;
  void SetTaskElapsed(int row, std::string_view elapsed) override;
  void MarkTaskDone(int) override {}
  void CloseView() override {}
  // Asked on the terminal without echo, three times at most; without a terminal, nothing is
  // asked and the message after a wrong password says how to give it.
  std::optional<std::string> AskSourcePassword(int attempt) override;
  void SourcePasswordAccepted(const std::string& password) override;

 private:
  bool Live() const { return columns_ > 0; }
  void DrawLiveLineNowAndThen();
  void DrawLiveLine();
  void ClearLiveLine();

  std::ostream& out_;
  std::ostream& err_;
  int columns_;
  bool mayEmpty_;
  bool sourceAsGiven_;
  bool started_ = false;
  std::vector<std::string> captions_;
  std::vector<std::string> statuses_;
  std::string status_;
  int position_ = 0;
  int maximum_ = 0;
  int drawnPosition_ = -1;
};

}  // namespace zv
