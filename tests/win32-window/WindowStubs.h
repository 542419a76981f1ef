/*
 * Gives a window collaborators that find nothing: no source file in the registry, no servers, and
 * pickers that return what a cancelled dialog does.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Pickers.h"
#include "app/RegistryDefaults.h"
#include "app/ServerDiscovery.h"

// The window's outside pieces a test does not look at.
class NoRegistry : public zv::RegistryDefaults {
 public:
  std::optional<std::string> TakeSourceFile() override { return std::nullopt; }
};

class NoServers : public zv::ServerDiscovery {
 public:
  // Returns without calling the callback, so no name is ever reported.
  void Find(const std::function<void(const std::string&)>&) override {}
};

class NoPickers : public zv::Pickers {
 public:
  std::optional<std::string> PickSourceFile() override { return std::nullopt; }
  std::optional<std::string> PickFolder(const std::string&) override { return std::nullopt; }
};

