#pragma once

#include <QHostAddress>
#include <chrono>

#include "app/BrowserReply.h"
#include "app/ServerDiscovery.h"

namespace zv {

// Asks the SQL Server Browser services on the network for their instances: one request to
// UDP port 1434 of a broadcast address, then the answers that arrive within the wait.
class BrowserDiscovery : public ServerDiscovery {
 public:
  explicit BrowserDiscovery(QHostAddress target = QHostAddress(QHostAddress::Broadcast), quint16 port = 1434,
                            std::chrono::milliseconds wait = std::chrono::seconds(1))
      : target_(std::move(target)), port_(port), wait_(wait) {}

  void Find(const std::function<void(const std::string&)>& found) override;

 private:
  QHostAddress target_;
  quint16 port_;
  std::chrono::milliseconds wait_;
};

}  // namespace zv
