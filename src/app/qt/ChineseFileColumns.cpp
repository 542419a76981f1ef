/*
 * Puts a proxy between the dialog's file model and its list, which rewrites the displayed text of
 * the size, type and date columns and passes everything else through. The tree view it sizes
 * belongs to Qt's own dialog, so callers turn the native one off first.
 */
#include "app/qt/ChineseFileColumns.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace zv {
namespace {

// In the column order of QFileSystemModel.
enum Column { kName, kSize, kType, kModified };

constexpr int kDialogWidth = 760;
constexpr int kDialogHeight = 460;

}  // namespace

QVariant ChineseFileColumns::data(const QModelIndex& index, int role) const {
  auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || !files || index.column() == kName) return QIdentityProxyModel::data(index, role);
  QFileInfo info = files->fileInfo(mapToSource(index));
  QLocale chinese;  // the default locale the application set
  switch (index.column()) {
    case kSize:
      // Units are of 1024 with two decimals, so 1536 bytes show as 1.50; folders show no size.
      return info.isDir() ? QString() : chinese.formattedDataSize(info.size(), 2, QLocale::DataSizeTraditionalFormat);
    case kType:
      return info.isDir() ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
    case kModified:
      return chinese.toString(info.lastModified(), QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
      return QIdentityProxyModel::data(index, role);
  }
}

void UseChineseFileColumns(QFileDialog& dialog) {
  // The dialog, as parent, deletes the proxy.
  dialog.setProxyModel(new ChineseFileColumns(&dialog));
  dialog.resize(kDialogWidth, kDialogHeight);
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
  }
}

}  // namespace zv
