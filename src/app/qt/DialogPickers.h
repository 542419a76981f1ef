#pragma once

#include "app/Pickers.h"

namespace zv {

// The pickers as Qt's own (non-native) dialogs, modal over the active window.
class DialogPickers : public Pickers {
 public:
  std::optional<std::string> PickSourceFile() override;
  std::optional<std::string> PickFolder(const std::string& startIn) override;
};

}  // namespace zv
