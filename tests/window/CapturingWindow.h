#pragma once

#include <vector>

#include "app/qt/MainWindow.h"

// The window with its message and error boxes recorded instead of shown.
class CapturingWindow : public zv::TForm2 {
 public:
  struct Box {
    QMessageBox::Icon icon;
    QString text;
    QString detail;
  };

  using TForm2::TForm2;

  std::vector<Box> boxes;

 protected:
  void ShowBox(QMessageBox::Icon icon, const QString& text, const QString& detail) override {
    boxes.push_back({icon, text, detail});
  }
};
