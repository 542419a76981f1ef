#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zv {

// Finds the SQL Servers on the network for the server list.
class ServerDiscovery {
 public:
  virtual ~ServerDiscovery() = default;
  // Reports each server name found, in the order received. It may fail part-way with an
  // exception; the names reported before stay reported.
  virtual void Find(const std::function<void(const std::string&)>& found) = 0;
};

// The names the server box's list starts with: "127.0.0.1", "." and "(local)".
std::vector<std::string> LocalServerChoices();

// The server box's list as it drops down: the local names, then each server
// found, in the order found, but "(local)" once more. Finding servers is a convenience:
// whatever fails, the list keeps what it has.
std::vector<std::string> ServerChoices(ServerDiscovery& discovery);

}  // namespace zv
