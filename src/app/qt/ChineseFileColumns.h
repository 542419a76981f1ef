#pragma once

#include <QFileDialog>
#include <QIdentityProxyModel>

namespace zv {

// Qt's file list formats sizes and dates in the system's locale and names folders through
// an untranslated text, so under an English or C locale they come out English. This list
// shows them in the application's locale, Chinese.
class ChineseFileColumns : public QIdentityProxyModel {
  Q_OBJECT

 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Gives the dialog the Chinese file list, and columns as wide as what they show.
void UseChineseFileColumns(QFileDialog& dialog);

}  // namespace zv
