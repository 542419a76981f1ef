#pragma once

#include <windows.h>

#include "app/Pickers.h"

namespace zv {

// The system's own file and folder dialogs (IFileOpenDialog), owned by `owner`.
class ShellPickers : public Pickers {
 public:
  void SetOwner(HWND owner) { owner_ = owner; }

  std::optional<std::string> PickSourceFile() override;
  std::optional<std::string> PickFolder(const std::string& startIn) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace zv
