/*
 * An editable drop-down list that asks its owner for entries by a signal just before it opens, and
 * keeps the typed text while they are replaced.
 */
#include "app/qt/ServerComboBox.h"

#include <QAbstractItemView>
#include <QStandardItemModel>

#include "app/FormTexts.h"

namespace zv {

ServerComboBox::ServerComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setCompleter(nullptr);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(20);
}

void ServerComboBox::showPopup() {
  emit droppingDown();
  QComboBox::showPopup();
}

void ServerComboBox::ShowList(const std::vector<std::string>& names, bool searching) {
  QString typed = currentText();
  clear();
  for (const std::string& name : names) addItem(QString::fromStdString(name));
  if (searching) {
    addItem(QString::fromUtf8(kSearchingServers));
    qobject_cast<QStandardItemModel*>(model())->item(count() - 1)->setEnabled(false);
  }
  setCurrentIndex(-1);
  setEditText(typed);
  // Calls the base version, so that resizing an open list does not emit droppingDown and ask for
  // the list again.
  if (view()->isVisible()) QComboBox::showPopup();
}

}  // namespace zv
