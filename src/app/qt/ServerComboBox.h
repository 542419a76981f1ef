#pragma once

#include <QComboBox>

#include "app/ServerDiscovery.h"

namespace zv {

// The editable server box: its list is rebuilt from the fixed local names and the servers
// found each time it drops down; the text typed in the box stays.
class ServerComboBox : public QComboBox {
  Q_OBJECT

 public:
  ServerComboBox(ServerDiscovery& discovery, QWidget* parent);

  void showPopup() override;

 private:
  void RebuildList();

  ServerDiscovery& discovery_;
};

}  // namespace zv
