#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Connection.h"

namespace zv {

struct SourceTable {
  TableInfo info;
  std::vector<Row> rows;
};

// A table kept in the bytes the reader sent: every row's encoded cells one after another
// in one buffer, a row decoded only when it is looked at. A fraction of the decoded size,
// which holds each cell as a Value and each text on the heap.
struct PackedTable {
  TableInfo info;
  std::string cells;
  std::vector<std::size_t> starts;  // where each row begins in cells

  std::size_t RowCount() const { return starts.size(); }
  Row RowAt(std::size_t row) const;
  Value CellAt(std::size_t row, std::size_t column) const;

 private:
  std::string_view RowBytes(std::size_t row) const;
};

// An Access file opened read-only, once its header has shown it to be a Jet database with
// unencrypted pages whose database password is the one given. libmdb reads it in a
// process of its own with a memory limit, so a damaged or hostile file ends in an Error,
// never in a crash or a hang of the upgrade.
class AccessFile {
 public:
  AccessFile(const std::string& path, const std::string& password);
  ~AccessFile();
  AccessFile(const AccessFile&) = delete;
  AccessFile& operator=(const AccessFile&) = delete;

  // The names of the user tables, in catalog order.
  std::vector<std::string> TableNames();
  // Every row of a user table (name without regard to case); Error when there is none.
  SourceTable ReadTable(const std::string& name);
  // The same rows, left encoded.
  PackedTable ReadPackedTable(const std::string& name);

  // How long the reader may stay silent before the file counts as damaged.
  static inline int idleTimeoutMs = 60'000;

 private:
  void Send(char command, std::string_view argument);
  // The next message of the reader: its type byte and its body.
  std::pair<char, std::string> Receive();
  [[noreturn]] void ReaderFailed(const std::string& why);
  void StopReader();

  pid_t reader_ = -1;
  int socket_ = -1;
};

}  // namespace zv
