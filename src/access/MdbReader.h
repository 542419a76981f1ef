#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Connection.h"
#include "access/JetHeader.h"

namespace zv {

// Reads an Access file through libmdb, in this process. libmdb trusts the file, so the
// upgrade runs this in a program of its own, zvupgrade-reader (ReaderMain.cpp).
class MdbReader {
 public:
  MdbReader(const std::string& path, const JetHeader& header);
  ~MdbReader();
  MdbReader(const MdbReader&) = delete;
  MdbReader& operator=(const MdbReader&) = delete;

  // The names of the user tables, in catalog order.
  std::vector<std::string> TableNames() const;
  // Reads a user table (name without regard to case): its columns first, then each row.
  void ReadTable(const std::string& name, const std::function<void(const TableInfo&)>& onColumns,
                 const std::function<void(Row&&)>& onRow);

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

}  // namespace zv
