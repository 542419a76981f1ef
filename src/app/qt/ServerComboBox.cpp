#include "app/qt/ServerComboBox.h"

namespace zv {
namespace {

const QString kLocal = QStringLiteral("(local)");

}  // namespace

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
  addItems({QStringLiteral("127.0.0.1"), QStringLiteral("."), kLocal});
  try {
    discovery_.Find([this](const std::string& name) {
      QString server = QString::fromStdString(name);
      if (server != kLocal) addItem(server);
    });
  } catch (...) {
    // Finding servers is a convenience: whatever fails, the list keeps what it has.
  }
  setCurrentIndex(-1);
  setEditText(typed);
}

}  // namespace zv
