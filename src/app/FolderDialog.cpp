/*
 * Extends Qt's own folder dialog so that a missing folder can be created on the way to being
 * accepted.
 */
#include "app/FolderDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace zv {

FolderDialog::FolderDialog(QWidget* parent) : QFileDialog(parent, QString(), QDir::currentPath()) {
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::ShowDirsOnly);
  setFileMode(QFileDialog::Directory);
}

bool FolderDialog::ConfirmCreate(const QString& folder) {
  QString question = QStringLiteral("文件夹“%1”不存在，要创建它吗？").arg(QDir::toNativeSeparators(folder));
  return QMessageBox::question(this, QStringLiteral("数据升级"), question) == QMessageBox::Yes;
}

void FolderDialog::accept() {
  QString folder = selectedFiles().value(0);
  if (!folder.isEmpty() && !QFileInfo::exists(folder)) {
    // A refusal returns without accepting, so the dialog stays open for another choice.
    if (!ConfirmCreate(folder)) return;
    // Must precede the base accept, which turns down a missing folder in Directory mode.
    QDir().mkpath(folder);
  }
  QFileDialog::accept();
}

}  // namespace zv
