/*
 * Runs a modal dialog for a file or a folder and turns its result into a UTF-8 path. Both pickers
 * end in Chosen, where a cancelled dialog gives nullopt.
 */
#include "app/qt/DialogPickers.h"

#include <QApplication>
#include <QFileDialog>

#include "app/FormTexts.h"
#include "app/qt/ChineseFileColumns.h"
#include "app/qt/FolderDialog.h"

namespace zv {
namespace {

std::optional<std::string> Chosen(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

}  // namespace

std::optional<std::string> DialogPickers::PickSourceFile() {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  // Qt's own dialog, so that the name of a missing file comes back to the window.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // ExistingFile would refuse a name that does not exist.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromUtf8(kSourceFileFilter));
  // Comes after DontUseNativeDialog, because the proxy and the column widths apply to Qt's own
  // widgets.
  UseChineseFileColumns(dialog);
  return Chosen(dialog);
}

std::optional<std::string> DialogPickers::PickFolder(const std::string& startIn) {
  FolderDialog dialog(QApplication::activeWindow(), QString::fromStdString(startIn));
  return Chosen(dialog);
}

}  // namespace zv
