#pragma once

#include <map>
#include <string>

namespace zv {

struct EmbeddedTargetSummary {
  int tables = 0;
  std::map<std::string, int> presetRows;  // table -> rows the schema puts in it
};

// Creates a fresh embedded 3.0 database at `path` from the built-in schema. An existing
// file is an error unless `overwrite` is set, in which case it is replaced, but never while a
// run holds it or another program writes into it (TargetInUse).
EmbeddedTargetSummary CreateEmbeddedTarget(const std::string& path, bool overwrite);

}  // namespace zv
