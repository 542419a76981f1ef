#pragma once

#include <QFileDialog>

namespace zv {

// A folder dialog that starts in the current folder and accepts the name of a folder that
// does not exist yet: after the user confirms, it creates the folder with its parents.
class FolderDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit FolderDialog(QWidget* parent = nullptr);

  void accept() override;

 protected:
  // Asks whether the missing folder should be created.
  virtual bool ConfirmCreate(const QString& folder);
};

}  // namespace zv
