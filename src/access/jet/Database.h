#pragma once

#include <memory>
#include <string>
#include <vector>

#include "access/jet/Catalog.h"
#include "access/jet/PageFile.h"
#include "access/jet/TableReader.h"

namespace zv::jet {

// An Access file (Jet 3 or Jet 4) opened read-only, once its header has shown it to be a
// Jet database with unencrypted pages whose database password is the one given.
class Database {
 public:
  // Error when the file cannot be opened or read, NotAccessFileError when it is no Jet 3
  // or Jet 4 database, WrongPasswordError when its password is another.
  Database(const std::string& path, const std::string& password);

  // The user tables (system and hidden ones left out), in catalog order.
  std::vector<std::string> TableNames() const;
  // A user table by name without regard to case; Error when there is none.
  std::unique_ptr<TableReader> OpenTable(const std::string& name) const;

 private:
  std::shared_ptr<const PageFile> file_;  // shared with the tables opened, which may outlive the database
  std::vector<CatalogTable> tables_;
};

}  // namespace zv::jet
