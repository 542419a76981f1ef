#pragma once

#include <optional>
#include <string>

namespace zv {

// The file and folder dialogs of the window. Each returns what the user chose, or nothing
// when the dialog was cancelled.
class Pickers {
 public:
  virtual ~Pickers() = default;
  // A 2.3 database file; the name may be of a file that does not exist.
  virtual std::optional<std::string> PickSourceFile() = 0;
  // A folder that exists once chosen, without a trailing separator. The dialog starts in
  // `startIn`, or in the current folder when that is empty.
  virtual std::optional<std::string> PickFolder(const std::string& startIn) = 0;
};

}  // namespace zv
