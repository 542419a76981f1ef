#pragma once

#include <string>

#include "JetDatabase.h"
#include "TempDir.h"

// A database written to a temporary file for the life of the object.
class WrittenDatabase {
 public:
  explicit WrittenDatabase(zv::mdbgen::JetDatabase db);

  const zv::mdbgen::JetDatabase& Db() const { return db_; }
  const std::string& Path() const { return path_; }
  const zv::mdbgen::JetTable& Table(const std::string& name) const;

  // InterestingDatabase(), written once per test process.
  static const WrittenDatabase& Interesting();

 private:
  zv::mdbgen::JetDatabase db_;
  TempDir dir_;
  std::string path_;
};
