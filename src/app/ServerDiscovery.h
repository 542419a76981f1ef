#pragma once

#include <functional>
#include <string>

namespace zv {

// Finds the SQL Servers on the network for the server list.
class ServerDiscovery {
 public:
  virtual ~ServerDiscovery() = default;
  // Reports each server name found, in the order received. It may fail part-way with an
  // exception; the names reported before stay reported.
  virtual void Find(const std::function<void(const std::string&)>& found) = 0;
};

}  // namespace zv
