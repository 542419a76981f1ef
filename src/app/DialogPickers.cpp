#include "app/DialogPickers.h"

#include <QApplication>
#include <QFileDialog>

#include "app/ChineseFileColumns.h"
#include "app/FolderDialog.h"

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
  dialog.setFileMode(QFileDialog::AnyFile);
  // The label shows without the pattern that follows it.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(QStringLiteral("xls files (*.MDB) (*.mdb)"));
  UseChineseFileColumns(dialog);
  return Chosen(dialog);
}

std::optional<std::string> DialogPickers::PickFolder() {
  FolderDialog dialog(QApplication::activeWindow());
  return Chosen(dialog);
}

}  // namespace zv
