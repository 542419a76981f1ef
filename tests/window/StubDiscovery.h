#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

#include "app/ServerDiscovery.h"

// Reports fixed server names, then fails when told to. Once held, it answers only when let
// go (or after ten seconds, so that a test waiting on the window's thread ends in a failure,
// not for good).
class StubDiscovery : public zv::ServerDiscovery {
 public:
  void Find(const std::function<void(const std::string&)>& found) override {
    ++calls;
    if (held_.valid()) held_.wait_for(std::chrono::seconds(10));
    for (const std::string& name : names) found(name);
    if (fails) throw std::runtime_error("SQL Server discovery failed");
  }

  void Hold() { held_ = letGo_.get_future().share(); }
  void LetGo() { letGo_.set_value(); }

  std::vector<std::string> names;
  bool fails = false;
  std::atomic<int> calls = 0;

 private:
  std::promise<void> letGo_;
  std::shared_future<void> held_;
};
