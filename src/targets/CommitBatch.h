#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstddef>

namespace zv {

// Groups the writes to the embedded database into transactions, since a commit per row
// costs more than the row: the first write opens a batch, which is committed once it holds
// kMaxWrites writes or has been open kMaxAge, and whenever its owner asks (at the end of a
// run, however it ends). Reads through the same connection see the open batch.
class CommitBatch {
 public:
  static constexpr std::size_t kMaxWrites = 20'000;
  static constexpr std::chrono::milliseconds kMaxAge{500};

  explicit CommitBatch(sqlite3* db) : db_(db) {}

  // Before a write: opens a batch unless one is open.
  void Open();
  // After a write: commits the batch when it is full or old.
  void Written();
  // Commits the open batch; nothing when none is open (or an error rolled it back).
  void Commit();
  // The same where an error is already on its way (or in a destructor): a failing commit
  // must not replace it, and the rows of the batch are then lost.
  void CommitQuietly() noexcept;

 private:

  sqlite3* db_;
  std::size_t writes_ = 0;
  std::chrono::steady_clock::time_point opened_;
};

}  // namespace zv
