#pragma once

#include <stdexcept>

#include "app/Pickers.h"

// Pickers that return what the test chose for the user, or fail when told to.
class StubPickers : public zv::Pickers {
 public:
  std::optional<std::string> PickSourceFile() override {
    if (fails) throw std::runtime_error("the dialog failed");
    return file;
  }
  std::optional<std::string> PickFolder(const std::string& startIn) override {
    folderStartedIn = startIn;
    return folder;
  }

  std::optional<std::string> file;
  std::optional<std::string> folder;
  std::string folderStartedIn;
  bool fails = false;
};
