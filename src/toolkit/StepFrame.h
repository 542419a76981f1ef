#pragma once

#include <exception>
#include <string_view>

namespace zv {

// The user stopped the run while a step let pending events through. Not an Error: the
// steps let it pass untouched, and the driver ends the run as asked instead of failing it.
class RunStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "升级已停止"; }
};

// What a step shows while it runs: a status line and a progress bar. The window and the
// terminal each implement it.
class StepFrame {
 public:
  virtual ~StepFrame() = default;

  // Shows the status text at once, e.g. "升级：kx_Notes".
  virtual void ShowStatus(std::string_view text) = 0;
  virtual void SetProgress(int position, int maximum) = 0;
  // Advances the bar by one; it stops at its maximum.
  virtual void StepProgress() = 0;
  // Lets pending user-interface events through without waiting, when they are due (see
  // EventsDue). Steps call it once per source record, before that record's rows are posted;
  // it throws RunStopped when the user has asked to stop, so the run ends after the last
  // complete record.
  virtual void ProcessMessages() = 0;
  // True when the next ProcessMessages lets events through, and whatever runs meanwhile
  // (the window's handlers, another program looking at the 3.0 database) must find the rows
  // of every record before it committed; the answer holds until that call. Otherwise the
  // target commits them in batches of its own.
  virtual bool EventsDue() { return false; }
};

}  // namespace zv
