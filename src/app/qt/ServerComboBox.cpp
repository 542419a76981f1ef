#include "app/qt/ServerComboBox.h"

namespace zv {

ServerComboBox::ServerComboBox(ServerDiscovery& discovery, QWidget* parent)
    : QComboBox(parent), discovery_(discovery) {
  setEditable(true);
  setCompleter(nullptr);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(20);
}

void ServerComboBox::showPopup() {
  RebuildList();
  QComboBox::showPopup();
}

void ServerComboBox::RebuildList() {
  QString typed = currentText();
  clear();
  for (const std::string& server : ServerChoices(discovery_)) addItem(QString::fromStdString(server));
  setCurrentIndex(-1);
  setEditText(typed);
}

}  // namespace zv
