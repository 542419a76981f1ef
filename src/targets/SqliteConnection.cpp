#include "targets/SqliteConnection.h"

#include <algorithm>

#include "toolkit/AsciiCase.h"
#include "targets/DeclaredType.h"
#include "targets/ServerCollation.h"
#include "targets/SqlDialect.h"
#include "toolkit/Error.h"
#include "toolkit/SqlText.h"

namespace zv {
namespace {

constexpr int kBusyTimeoutMs = 30'000;       // the command time-out
constexpr std::size_t kStatementCacheSize = 512;

Value NaturalCell(sqlite3_stmt* stmt, int index) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, index);
    default: {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
    }
  }
}

// Commits on destruction unless something threw first.
class Transaction {
 public:
  Transaction(sqlite3* db, const char* begin) : db_(db) { Exec(begin); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
  }
  void Commit() {
    Exec("commit");
    done_ = true;
  }

 private:
  void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : "unknown error";
      sqlite3_free(message);
      throw Error(text);
    }
  }
  sqlite3* db_;
  bool done_ = false;
};

int CompareForCollation(void*, int sizeA, const void* a, int sizeB, const void* b) {
  return CompareLikeServer({static_cast<const char*>(a), static_cast<std::size_t>(sizeA)},
                           {static_cast<const char*>(b), static_cast<std::size_t>(sizeB)});
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, bool create) {
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw Error("无法打开内嵌的3.0数据库 " + path + "：" + message);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_create_collation_v2(db_, kServerCollation, SQLITE_UTF8, nullptr, CompareForCollation, nullptr);
  try {
    // WAL with synchronous=NORMAL: each statement commits on its own and survives a crash
    // of this process, without a disk flush per row.
    Run("pragma journal_mode=wal");
    Run("pragma synchronous=normal");
    Run("pragma foreign_keys=off");
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

SqliteConnection::~SqliteConnection() {
  statements_.clear();
  sqlite3_close(db_);
}

void SqliteConnection::Run(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw Error(text);
  }
}

void SqliteConnection::RunScript(const std::string& script) {
  Transaction transaction(db_, "begin");
  Run(script.c_str());
  transaction.Commit();
}

SqliteConnection::Prepared& SqliteConnection::Prepare(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  if (statements_.size() >= kStatementCacheSize) statements_.clear();
  Prepared prepared;
  prepared.statement = std::make_unique<SqliteStatement>(db_, TranslateToSqlite(sql));
  sqlite3_stmt* stmt = prepared.statement->Handle();
  int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* table = sqlite3_column_table_name(stmt, i);
    const char* declared = sqlite3_column_decltype(stmt, i);
    ColumnInfo column = DescribeColumn(sqlite3_column_name(stmt, i), declared ? declared : "", table ? table : "");
    if (i == 0) prepared.table = column.table;
    if (prepared.table != column.table) prepared.table.clear();
    prepared.columns.push_back(std::move(column));
  }
  return statements_.emplace(sql, std::move(prepared)).first->second;
}

Value SqliteConnection::ReadCell(sqlite3_stmt* stmt, int index, const ColumnInfo& column) const {
  Value natural = NaturalCell(stmt, index);
  if (IsNull(natural)) return natural;
  switch (column.kind) {
    case ColumnKind::Money:
      if (auto* ticks = std::get_if<std::int64_t>(&natural)) return Money{*ticks};
      if (auto* real = std::get_if<double>(&natural)) return Money::FromDouble(*real);
      break;
    case ColumnKind::DateTime:
      if (auto* text = std::get_if<std::string>(&natural)) {
        try {
          return DateTime::FromText(*text);
        } catch (const ConversionError&) {
          return natural;  // a text some other program stored; the modes treat it as text
        }
      }
      break;
    case ColumnKind::Boolean:
      if (auto* number = std::get_if<std::int64_t>(&natural)) return *number != 0;
      break;
    case ColumnKind::Float:
      if (auto* number = std::get_if<std::int64_t>(&natural)) return static_cast<double>(*number);
      break;
    default: break;
  }
  return natural;
}

ResultSet SqliteConnection::Select(const std::string& sql, const std::vector<Value>& params) {
  Prepared& prepared = Prepare(sql);
  prepared.statement->Bind(params);
  ++sent_;
  ResultSet result{prepared.columns, {}, prepared.table};
  sqlite3_stmt* stmt = prepared.statement->Handle();
  const auto count = static_cast<int>(prepared.columns.size());
  while (prepared.statement->Step()) {
    Row row;
    row.reserve(count);
    for (int i = 0; i < count; ++i) row.push_back(ReadCell(stmt, i, prepared.columns[i]));
    result.rows.push_back(std::move(row));
  }
  return result;
}

std::int64_t SqliteConnection::Execute(const std::string& sql, const std::vector<Value>& params) {
  Prepared& prepared = Prepare(sql);
  prepared.statement->Bind(params);
  ++sent_;
  while (prepared.statement->Step()) {
  }
  return sqlite3_changes(db_);
}

void SqliteConnection::ExecuteBatch(const std::vector<std::string>& statements) {
  Transaction transaction(db_, "begin");
  for (const auto& sql : statements) Execute(sql);
  transaction.Commit();
}

const TableInfo& SqliteConnection::Table(const std::string& name) {
  std::string key = AsciiLower(name);
  if (auto found = tables_.find(key); found != tables_.end()) return found->second;
  SqliteStatement pragma(db_, "select name, type, pk from pragma_table_info(?)");
  pragma.Bind({name});
  ++sent_;
  TableInfo info;
  std::vector<std::pair<int, std::string>> key_columns;
  while (pragma.Step()) {
    sqlite3_stmt* stmt = pragma.Handle();
    std::string column = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    int keyOrder = sqlite3_column_int(stmt, 2);
    if (keyOrder > 0) key_columns.emplace_back(keyOrder, column);
    info.columns.push_back(DescribeColumn(column, reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), ""));
  }
  if (info.columns.empty()) throw Error("no such table: " + name);
  SqliteStatement master(db_, "select name from sqlite_master where type='table' and name=? collate nocase");
  master.Bind({name});
  info.name = master.Step() ? reinterpret_cast<const char*>(sqlite3_column_text(master.Handle(), 0)) : name;
  for (auto& column : info.columns) column.table = info.name;
  std::sort(key_columns.begin(), key_columns.end());
  for (auto& [order, column] : key_columns) info.primaryKey.push_back(column);
  return tables_.emplace(key, std::move(info)).first->second;
}

void SqliteConnection::CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) {
  ProcedureText call = EmbeddedDialect().CallProcedure(name, params);
  TakeOutputs(params, Select(call.sql, call.values));
}

}  // namespace zv
