#pragma once

#include <QFileDialog>

class QPushButton;

namespace zv {

// A folder dialog that starts in `startIn` (the current folder when empty) and accepts the name of a folder that
// does not exist yet, through Enter or its own button: after the user confirms, it creates
// the folder with its parents; a folder that cannot be created gives a message and the
// dialog stays open.
class FolderDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit FolderDialog(QWidget* parent = nullptr, const QString& startIn = {});

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ConfirmCreate(const QString& folder);
  bool NamesMissingFolder() const;

  QPushButton* chooseButton_ = nullptr;
};

}  // namespace zv
