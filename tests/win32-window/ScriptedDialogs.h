#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/win32/WindowDialogs.h"

// Answers the window's boxes in place of the user and keeps what they said.
class ScriptedDialogs : public zv::WindowDialogs {
 public:
  struct Seen {
    Icon icon;
    std::string text;
    std::string detail;
  };

  std::vector<Seen> messages;
  std::vector<std::string> questions;
  bool answer = false;
  // Called as a message box opens, while the window stands as the user would see it.
  std::function<void(const Seen&)> onMessage;

  void Message(HWND, Icon icon, const std::string& text, const std::string& detail) override {
    messages.push_back({icon, text, detail});
    if (onMessage) onMessage(messages.back());
  }
  bool YesNo(HWND, const std::string& question) override {
    questions.push_back(question);
    return answer;
  }
  std::optional<std::string> Password(HWND, const std::string& prompt) override {
    questions.push_back(prompt);
    return std::nullopt;
  }
};
