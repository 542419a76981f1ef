#include "targets/CommitBatch.h"

#include "targets/SqliteStatement.h"

namespace zv {

void CommitBatch::Open() {
  if (!sqlite3_get_autocommit(db_)) return;
  ExecSqlite(db_, "begin immediate");
  writes_ = 0;
  opened_ = std::chrono::steady_clock::now();
}

void CommitBatch::Written() {
  if (++writes_ >= kMaxWrites || std::chrono::steady_clock::now() - opened_ >= kMaxAge) Commit();
}

void CommitBatch::Commit() {
  if (!sqlite3_get_autocommit(db_)) ExecSqlite(db_, "commit");
}

void CommitBatch::CommitQuietly() noexcept {
  try {
    Commit();
  } catch (...) {
  }
}

}  // namespace zv
