/*
 * Adds names as they are reported, so a failure part-way loses only the later ones.
 */
#include "app/ServerDiscovery.h"

namespace zv {

std::vector<std::string> LocalServerChoices() { return {"127.0.0.1", ".", "(local)"}; }

std::vector<std::string> ServerChoices(ServerDiscovery& discovery) {
  std::vector<std::string> choices = LocalServerChoices();
  try {
    discovery.Find([&](const std::string& name) {
      // The starting list already holds this name.
      if (name != "(local)") choices.push_back(name);
    });
  } catch (...) {
  }
  return choices;
}

}  // namespace zv
