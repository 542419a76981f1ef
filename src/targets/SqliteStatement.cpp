#include "targets/SqliteStatement.h"

#include "toolkit/Error.h"
#include "toolkit/Overload.h"

namespace zv {

void ExecSqlite(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw Error(text);
  }
}
SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail);
  if (rc != SQLITE_OK) throw Error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
  if (stmt_ == nullptr) throw Error("empty statement: " + sql);
  if (tail != nullptr && std::string(tail).find_first_not_of(" \t\r\n;") != std::string::npos) {
    sqlite3_finalize(stmt_);
    throw Error("one statement expected in: " + sql);
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Check(int rc) const {
  if (rc != SQLITE_OK) throw Error(sqlite3_errmsg(db_));
}

void SqliteStatement::Bind(const std::vector<Value>& params) {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt_)) {
    throw Error("statement expects " + std::to_string(sqlite3_bind_parameter_count(stmt_)) + " values, got " +
                std::to_string(params.size()) + ": " + sqlite3_sql(stmt_));
  }
  for (int i = 0; i < static_cast<int>(params.size()); ++i) {
    int index = i + 1;
    Check(std::visit(
        Overload{
            [&](std::monostate) { return sqlite3_bind_null(stmt_, index); },
            [&](std::int64_t v) { return sqlite3_bind_int64(stmt_, index, v); },
            [&](double v) { return sqlite3_bind_double(stmt_, index, v); },
            [&](Money v) { return sqlite3_bind_int64(stmt_, index, v.ticks); },
            [&](const std::string& v) {
              return sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            },
            [&](DateTime v) {
              std::string text = v.ToStorageText();
              return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            },
            [&](bool v) { return sqlite3_bind_int(stmt_, index, v ? 1 : 0); },
            [&](const BadValue& v) -> int { throw Error("无法读取的值不能写入：" + v.raw); },
        },
        params[i]));
  }
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  throw Error(message);
}

}  // namespace zv
