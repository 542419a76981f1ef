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
    bool overAQuestion;  // a 是/否 box still stood open when this one came
  };

  std::vector<Seen> messages;
  std::vector<std::string> questions;
  bool answer = false;
  // Called as a message box opens, while the window stands as the user would see it.
  std::function<void(const Seen&)> onMessage;
  // Called as a 是/否 box opens; the box stands open until this returns.
  std::function<void()> whileAsking;

  void Message(HWND, Icon icon, const std::string& text, const std::string& detail) override {
    messages.push_back({icon, text, detail, asking_});
    if (onMessage) onMessage(messages.back());
  }
  bool YesNo(HWND, const std::string& question) override {
    questions.push_back(question);
    asking_ = true;
    if (whileAsking) whileAsking();
    bool takenDown = !asking_;
    asking_ = false;
    return answer && !takenDown;
  }
  void TakeDownQuestion(HWND) override { asking_ = false; }
  std::optional<std::string> Password(HWND, const std::string& prompt) override {
    questions.push_back(prompt);
    return std::nullopt;
  }

 private:
  bool asking_ = false;
};
