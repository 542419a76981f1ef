/*
 * Keeps one SQLite transaction open across many writes and lets either the writing thread or a
 * background thread commit it. SQLite's own autocommit flag tells whether a batch is open, so no
 * member has to be kept in step with it. Errors met in the background wait in watchFailure_ until
 * the writer's next call throws them.
 */
#include "targets/CommitBatch.h"

#include "targets/SqliteStatement.h"
#include "toolkit/Error.h"

namespace zv {
namespace {

// How often the watch looks at the batch's age.
constexpr auto kWatchInterval = CommitBatch::kMaxAge / 5;

}  // namespace

CommitBatch::CommitBatch(sqlite3* db, std::recursive_mutex& lock) : db_(db), lock_(lock) {
  watch_ = std::thread([this] { Watch(); });
}

CommitBatch::~CommitBatch() {
  {
    // The guard must end before the join: the watch needs lock_ to wake from its wait, so a caller
    // still holding it would hang here.
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  watch_.join();
}

void CommitBatch::Watch() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    if (!sqlite3_get_autocommit(db_) && std::chrono::steady_clock::now() - opened_ >= kMaxAge) {
      try {
        ExecSqlite(db_, "commit");
        ++commits_;
      } catch (const std::exception& e) {
        // An exception leaving the thread would end the program, so its text is kept instead.
        watchFailure_ = e.what();
      }
    }
    // Waiting releases lock_ so that writes go on; with a 500 ms limit the watch looks about every
    // 100 ms.
    wake_.wait_for(guard, kWatchInterval);
  }
}

// The rows of a batch the watch could not commit are lost: the run must not go on as if not.
void CommitBatch::ThrowWatchFailure() {
  if (watchFailure_.empty()) return;
  std::string failure = std::move(watchFailure_);
  // Cleared so that one failure is thrown once; a moved-from string need not be empty.
  watchFailure_.clear();
  throw TargetError(failure);
}

void CommitBatch::Open() {
  std::lock_guard guard(lock_);
  ThrowWatchFailure();
  if (!sqlite3_get_autocommit(db_)) return;
  ExecSqlite(db_, "begin immediate");
  writes_ = 0;
  opened_ = std::chrono::steady_clock::now();
}

void CommitBatch::Written() {
  std::lock_guard guard(lock_);
  ThrowWatchFailure();
  // Commit takes lock_ again, which works because the mutex is recursive.
  if (++writes_ >= kMaxWrites || std::chrono::steady_clock::now() - opened_ >= kMaxAge) Commit();
}

void CommitBatch::Commit() {
  std::lock_guard guard(lock_);
  ThrowWatchFailure();
  if (sqlite3_get_autocommit(db_)) return;
  ExecSqlite(db_, "commit");
  ++commits_;
}

void CommitBatch::CommitQuietly() noexcept {
  try {
    Commit();
  } catch (...) {
  }
}

}  // namespace zv
