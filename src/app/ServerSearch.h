#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ServerDiscovery.h"

namespace zv {

// The server list's search on a thread of its own: the broadcast waits about a second for
// the answers, and the window goes on meanwhile.
class ServerSearch {
 public:
  explicit ServerSearch(ServerDiscovery& discovery) : discovery_(discovery) {}
  // Waits for a search under way: it uses the discovery, which may go with the window.
  ~ServerSearch();
  ServerSearch(const ServerSearch&) = delete;
  ServerSearch& operator=(const ServerSearch&) = delete;

  // Starts a search unless one goes on; `ended` is called from the search's thread once its
  // list can be taken. Whether one started.
  bool Start(std::function<void()> ended);
  // The list of the search that ended (ServerChoices), once; nothing before.
  std::optional<std::vector<std::string>> TakeFound();

 private:
  ServerDiscovery& discovery_;
  std::thread thread_;
  bool searching_ = false;  // from Start until the list is taken
  std::mutex mutex_;
  std::optional<std::vector<std::string>> found_;  // under mutex_
};

}  // namespace zv
