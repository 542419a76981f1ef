#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/ServerDiscovery.h"

namespace zv {

// Asks the SQL Server Browser services on the network for their instances through the
// system's sockets, as BrowserDiscovery does through Qt's: one request to UDP port 1434 of a
// broadcast address, then the answers that arrive within the wait.
class SocketDiscovery : public ServerDiscovery {
 public:
  explicit SocketDiscovery(std::string address = "255.255.255.255", std::uint16_t port = 1434,
                           std::chrono::milliseconds wait = std::chrono::seconds(1))
      : address_(std::move(address)), port_(port), wait_(wait) {}

  void Find(const std::function<void(const std::string&)>& found) override;

 private:
  std::string address_;
  std::uint16_t port_;
  std::chrono::milliseconds wait_;
};

}  // namespace zv
