#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/FormFace.h"

namespace zv {

// Every message, question and password box of the Windows window opens here, titled
// "数据升级"; a test answers them in place of the user.
class WindowDialogs {
 public:
  using Icon = FormFace::Icon;

  virtual ~WindowDialogs() = default;
  // One OK button; `detail`, when not empty, is shown on request below the text.
  virtual void Message(HWND owner, Icon icon, const std::string& text, const std::string& detail) = 0;
  // 是 or 否, 否 the default.
  virtual bool YesNo(HWND owner, const std::string& question) = 0;
  // Closes the 是/否 box standing open over `owner` as if 否 were chosen; its YesNo returns
  // once the caller is back in the box's own message loop.
  virtual void TakeDownQuestion(HWND owner) = 0;
  // A password box under `prompt`; nothing when cancelled.
  virtual std::optional<std::string> Password(HWND owner, const std::string& prompt) = 0;
};

// The system's own boxes.
class SystemDialogs : public WindowDialogs {
 public:
  void Message(HWND owner, Icon icon, const std::string& text, const std::string& detail) override;
  bool YesNo(HWND owner, const std::string& question) override;
  void TakeDownQuestion(HWND owner) override;
  std::optional<std::string> Password(HWND owner, const std::string& prompt) override;
};

}  // namespace zv
