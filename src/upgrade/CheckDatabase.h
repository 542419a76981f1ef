#pragma once

#include <filesystem>

#include "upgrade/UpgradeSettings.h"

namespace zv {

// What a check writes into: a fresh embedded 3.0 database, and a folder for the pictures when
// they are copied, in a folder of their own under the system's temporary folder, removed with
// all it holds when this goes.
class CheckDatabase {
 public:
  // Points `settings` at the new database and picture folder. A temporary folder that cannot
  // take them (missing, not a folder, not writable, full) throws Error: the check cannot start.
  explicit CheckDatabase(UpgradeSettings& settings);
  ~CheckDatabase();
  CheckDatabase(const CheckDatabase&) = delete;
  CheckDatabase& operator=(const CheckDatabase&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace zv
