#pragma once

#include <string_view>

namespace zv {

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
  // Lets pending user-interface events through without waiting.
  virtual void ProcessMessages() = 0;
};

}  // namespace zv
