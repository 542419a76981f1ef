/*
 * Runs one search at a time on a worker thread, which hands over its list under the mutex.
 */
#include "app/ServerSearch.h"

#include <utility>

namespace zv {

ServerSearch::~ServerSearch() {
  if (thread_.joinable()) thread_.join();
}

bool ServerSearch::Start(std::function<void()> ended) {
  if (searching_) return false;
  // The previous thread stays joinable after its work, and assigning over a joinable std::thread
  // terminates the program.
  if (thread_.joinable()) thread_.join();
  searching_ = true;
  thread_ = std::thread([this, ended = std::move(ended)] {
    std::vector<std::string> found = ServerChoices(discovery_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      found_ = std::move(found);
    }
    ended();
  });
  return true;
}

std::optional<std::vector<std::string>> ServerSearch::TakeFound() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (found_) searching_ = false;
  return std::exchange(found_, std::nullopt);
}

}  // namespace zv
