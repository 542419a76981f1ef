#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// What the upgrade form shows and asks through its window. Each toolkit's window implements
// it with its own controls and boxes; what the form does with them is the form's alone.
class FormFace {
 public:
  // The boxes of the form, by what they hold.
  enum class Box { Server, Login, Password, Database, SourceFile, PicturesFrom, PicturesTo };
  enum class Icon { None, Error, Warning };

  virtual ~FormFace() = default;

  virtual std::string Text(Box box) const = 0;
  virtual void SetText(Box box, std::string_view text) = 0;

  // The server box's list, the text typed in the box kept; while `searching`, an entry below
  // the names says so, one that cannot be chosen.
  virtual void SetServerList(const std::vector<std::string>& names, bool searching) = 0;

  // For a run about to start: no task rows, an empty bar, "..." in the status line, no time
  // taken, and the start buttons disabled.
  virtual void ClearTaskPanel() = 0;
  // The task list, bar and status line in the place of the settings; the start buttons disabled.
  virtual void ShowTaskPanel() = 0;
  // The settings back in place, as they were, and the start buttons enabled.
  virtual void ShowSettings() = 0;

  virtual void ShowStatus(std::string_view text) = 0;
  // The time the run has taken so far, under the status line beside the start buttons.
  virtual void ShowElapsed(std::string_view text) = 0;
  // While on, the window calls the form's Tick about once a second.
  virtual void TickEachSecond(bool on) = 0;
  // A bar with nothing to count stays empty.
  virtual void SetProgress(int position, int maximum) = 0;
  // The bar stops at its maximum.
  virtual void AdvanceProgress(int steps) = 0;
  // A new row: the caption, "等待" and "0".
  virtual void AddTask(std::string_view caption) = 0;
  virtual void SetTaskStatus(int row, std::string_view status) = 0;
  virtual void SetTaskElapsed(int row, std::string_view elapsed) = 0;
  // The row's check mark, and the row as the one selected.
  virtual void MarkTaskDone(int row) = 0;

  // The window's boxes, titled "数据升级", each standing until the user has answered it.
  // One OK button; `detail`, when not empty, is shown on request below the text.
  virtual void Message(Icon icon, const std::string& text, const std::string& detail) = 0;
  // 是 or 否, 否 the default.
  virtual bool YesNo(const std::string& question) = 0;
  // Closes the 是/否 box standing open as if 否 were chosen; its YesNo returns once the
  // caller is back in the box's own event loop.
  virtual void TakeDownQuestion() = 0;
  // A hidden password under `prompt`; nothing when cancelled.
  virtual std::optional<std::string> Password(const std::string& prompt) = 0;

  // A call that any thread may make: the window then calls the form's DeliverEvents on its
  // own thread, without the caller waiting.
  virtual std::function<void()> DeliveryWake() = 0;
  // Closes the window, once the event in hand allows it, as its close box would.
  virtual void CloseWindow() = 0;
};

}  // namespace zv
