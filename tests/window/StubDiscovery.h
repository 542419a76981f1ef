#pragma once

#include <stdexcept>
#include <vector>

#include "app/ServerDiscovery.h"

// Reports fixed server names, then fails when told to.
class StubDiscovery : public zv::ServerDiscovery {
 public:
  void Find(const std::function<void(const std::string&)>& found) override {
    ++calls;
    for (const std::string& name : names) found(name);
    if (fails) throw std::runtime_error("SQL Server discovery failed");
  }

  std::vector<std::string> names;
  bool fails = false;
  int calls = 0;
};
