#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ChildProcess.h"
#include "toolkit/Connection.h"
#include "toolkit/Error.h"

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
  // The row into `cells` (its room reused from row to row) with only the columns marked in
  // `read` decoded; the others are null.
  void DecodeRow(std::size_t row, const std::vector<bool>& read, Row& cells) const;
  Value CellAt(std::size_t row, std::size_t column) const;

 private:
  std::string_view RowBytes(std::size_t row) const;
};

// The reader died by a signal or with a failing exit code: what it wrote to its standard
// error (a sanitizer's report, libmdb's complaints) comes along.
class ReaderCrashed : public Error {
 public:
  ReaderCrashed(const std::string& message, std::string log) : Error(message), log(std::move(log)) {}
  std::string log;
};

// An Access file opened read-only, once its header has shown it to be a Jet database with
// unencrypted pages whose database password is the one given. libmdb reads it in a
// program of its own (zvupgrade-reader) with a memory limit, so a damaged or hostile file
// ends in an Error, never in a crash or a hang of the upgrade. Once the conversation with
// the reader has failed, the reader is stopped and every later request fails too.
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
  // The reader program; empty: zvupgrade-reader beside the running program, else the one
  // this build made.
  static inline std::string readerProgram;

 private:
  // Runs one exchange with the reader; any failure but an error the reader reports stops
  // the reader, so that no later request reads what was left of this one.
  template <class Exchange>
  auto Converse(Exchange exchange);
  void Send(char command, std::string_view argument);
  // The next message of the reader: its type byte and its body.
  std::pair<char, std::string> Receive();
  PackedTable ReceiveTable(const std::string& name);
  std::string LogTail() const;
  platform::ChildEnd StopReader();

  std::unique_ptr<platform::ChildProcess> reader_;
  int socket_ = -1;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> log_{nullptr, std::fclose};  // the reader's standard error
};

}  // namespace zv
