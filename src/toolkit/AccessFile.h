#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/Connection.h"

namespace zv {

struct SourceTable {
  TableInfo info;
  std::vector<Row> rows;
};

// An Access file opened read-only through libmdb, once its header has shown it to be a
// Jet database with unencrypted pages whose database password is the one given.
class AccessFile {
 public:
  AccessFile(const std::string& path, const std::string& password);
  ~AccessFile();
  AccessFile(const AccessFile&) = delete;
  AccessFile& operator=(const AccessFile&) = delete;

  // Every row of a user table (name without regard to case); Error when there is none.
  SourceTable ReadTable(const std::string& name);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace zv
