/*
 * Extends Qt's folder dialog to names that do not exist yet. The event filter keeps the choose
 * button usable for such a name, and accept() creates the folder before Qt's own accept, which
 * takes only existing ones.
 */
#include "app/qt/FolderDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/FormTexts.h"
#include "app/qt/ChineseFileColumns.h"

namespace zv {
namespace {

const QString kTitle = QString::fromUtf8(kProgramTitle);

QString Shown(const QString& folder) { return QDir::toNativeSeparators(folder); }

}  // namespace

FolderDialog::FolderDialog(QWidget* parent, const QString& startIn)
    : QFileDialog(parent, QString(), startIn.isEmpty() ? QDir::currentPath() : startIn) {
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::ShowDirsOnly);
  setFileMode(QFileDialog::Directory);
  UseChineseFileColumns(*this);
  // Qt disables its choose button whenever the typed name is no existing folder; the filter
  // turns it back on for a folder this dialog would create.
  chooseButton_ = findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
  chooseButton_->installEventFilter(this);
}

bool FolderDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chooseButton_ && event->type() == QEvent::EnabledChange && !chooseButton_->isEnabled() &&
      NamesMissingFolder()) {
    // This sends another EnabledChange, but the button is then enabled, so the filter does not act
    // twice.
    chooseButton_->setEnabled(true);
  }
  return QFileDialog::eventFilter(watched, event);
}

bool FolderDialog::NamesMissingFolder() const {
  const auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // An empty name box does not count, which leaves the button as Qt set it. value(0) gives an
  // empty string for an empty list.
  return nameEdit && !nameEdit->text().isEmpty() && !QFileInfo::exists(selectedFiles().value(0));
}

bool FolderDialog::ConfirmCreate(const QString& folder) {
  QString question = QStringLiteral("文件夹“%1”不存在，要创建它吗？").arg(Shown(folder));
  return QMessageBox::question(this, kTitle, question) == QMessageBox::Yes;
}

void FolderDialog::accept() {
  QString folder = selectedFiles().value(0);
  if (!folder.isEmpty()) {
    if (!QFileInfo::exists(folder) && !ConfirmCreate(folder)) return;
    // mkpath also succeeds for a folder that is already there, and fails when the path names a
    // file.
    if (!QDir().mkpath(folder)) {
      QMessageBox::warning(this, kTitle, QStringLiteral("无法创建文件夹“%1”，请换一个位置或名称。").arg(Shown(folder)));
      return;
    }
  }
  QFileDialog::accept();
}

}  // namespace zv
