#pragma once

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zv {

// Groups the writes to the embedded database into transactions, since a commit per row
// costs more than the row: the first write opens a batch, which is committed once it holds
// kMaxWrites writes or has been open kMaxAge, and whenever its owner asks (at the end of a
// task and of a run, however it ends). A watch of its own commits a batch that grows old
// while the run does something else (reads the 2.3 file), so that a crash of the program
// loses no more than kMaxAge of rows. Reads through the same connection see the open batch.
class CommitBatch {
 public:
  static constexpr std::size_t kMaxWrites = 20'000;
  static constexpr std::chrono::milliseconds kMaxAge{500};

  // `lock` guards every use of `db`; the watch holds it while it looks and commits.
  CommitBatch(sqlite3* db, std::recursive_mutex& lock);
  // Stops the watch; the open batch stays for the owner to commit or drop.
  ~CommitBatch();
  CommitBatch(const CommitBatch&) = delete;
  CommitBatch& operator=(const CommitBatch&) = delete;

  // Before a write: opens a batch unless one is open.
  void Open();
  // After a write: commits the batch when it is full or old.
  void Written();
  // Commits the open batch; nothing when none is open (or an error rolled it back). A
  // commit of the watch that failed is reported here, or by the next Open or Written.
  void Commit();
  // The same where an error is already on its way (or in a destructor): a failing commit
  // must not replace it, and the rows of the batch are then lost.
  void CommitQuietly() noexcept;
  // The batches committed so far, by the owner or the watch.
  std::uint64_t Commits() const { return commits_; }

 private:
  void Watch();
  void ThrowWatchFailure();

  sqlite3* db_;
  std::recursive_mutex& lock_;
  std::size_t writes_ = 0;
  std::chrono::steady_clock::time_point opened_;
  std::string watchFailure_;
  std::atomic<std::uint64_t> commits_ = 0;
  bool stopping_ = false;
  std::condition_variable_any wake_;
  std::thread watch_;
};

}  // namespace zv
