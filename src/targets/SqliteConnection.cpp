#include "targets/SqliteConnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>

#include "toolkit/AsciiCase.h"
#include "targets/DeclaredType.h"
#include "targets/ServerCollation.h"
#include "toolkit/Error.h"
#include "toolkit/SqlText.h"
#include "toolkit/Utf8Path.h"

namespace zv {
namespace {

constexpr int kBusyTimeoutMs = 30'000;       // the command time-out
constexpr std::size_t kStatementCacheSize = 512;

// The cells of a row as SQLite shows them, in a lookup shape's order.
class SqliteCells : public LookupCache::RowCells {
 public:
  explicit SqliteCells(const std::vector<sqlite3_value*>& values) : values_(values) {}
  bool AppendKey(std::size_t cell, bool asText, std::string& key) const override {
    sqlite3_value* value = values_[cell];
    int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) return false;
    if (asText) {
      auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      LookupCache::AppendKeyText(key, {text, static_cast<std::size_t>(sqlite3_value_bytes(value))});
      return true;
    }
    if (type == SQLITE_INTEGER) {
      LookupCache::AppendKeyNumber(key, sqlite3_value_int64(value));
      return true;
    }
    return type == SQLITE_FLOAT && LookupCache::AppendKeyWholeReal(key, sqlite3_value_double(value));
  }
  Value Answer(std::size_t cell, const ColumnInfo& column) const override {
    return ReadSqliteValue(values_[cell], column);
  }

 private:
  const std::vector<sqlite3_value*>& values_;
};

// The values the hook shows of a row, old or new, in the shape's order; nothing when it
// cannot show one of them.
template <class Get>
std::optional<std::vector<sqlite3_value*>> HookValues(const LookupCache::Shape& shape, Get get) {
  std::vector<sqlite3_value*> values;
  for (const std::vector<int>* columns : {&shape.compared, &shape.answered}) {
    for (int column : *columns) {
      sqlite3_value* value = nullptr;
      if (get(column, &value) != SQLITE_OK || !value) return std::nullopt;
      values.push_back(value);
    }
  }
  return values;
}

// Moves a row the pre-update hook shows from its old key to its new one in the index; false
// when the hook cannot show a column the index needs.
bool FollowHookRow(LookupCache::Index& index, sqlite3* db, int op, sqlite3_int64 oldRow, sqlite3_int64 newRow) {
  std::optional<std::vector<sqlite3_value*>> old, fresh;
  if (op != SQLITE_INSERT) {
    old = HookValues(index.shape(), [&](int c, sqlite3_value** v) { return sqlite3_preupdate_old(db, c, v); });
    if (!old) return false;
  }
  if (op != SQLITE_DELETE) {
    fresh = HookValues(index.shape(), [&](int c, sqlite3_value** v) { return sqlite3_preupdate_new(db, c, v); });
    if (!fresh) return false;
  }
  if (old) index.Remove(SqliteCells(*old), oldRow);
  if (fresh) index.Add(SqliteCells(*fresh), newRow);
  return true;
}

// Rolls back on destruction unless committed. As a savepoint it also nests in an open
// transaction.
class Transaction {
 public:
  Transaction(sqlite3* db, const char* begin, const char* commit = "commit", const char* rollback = "rollback")
      : db_(db), commit_(commit), rollback_(rollback) {
    Exec(begin);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, rollback_, nullptr, nullptr, nullptr);
  }
  void Commit() {
    Exec(commit_);
    done_ = true;
  }

 private:
  void Exec(const char* sql) { ExecSqlite(db_, sql); }
  sqlite3* db_;
  const char* commit_;
  const char* rollback_;
  bool done_ = false;
};

int CompareForCollation(void*, int sizeA, const void* a, int sizeB, const void* b) {
  return CompareLikeServer({static_cast<const char*>(a), static_cast<std::size_t>(sizeA)},
                           {static_cast<const char*>(b), static_cast<std::size_t>(sizeB)});
}

// Opening an empty file or one of another kind as a database would turn it into one at
// the first write: such a file is refused before SQLite touches it.
void RequireSqliteFile(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: the file's first 16 bytes
  char head[sizeof kMagic] = {};
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) return;  // SQLite says why it cannot open it
  file.read(head, sizeof head);
  if (file.gcount() == 0) throw TargetError("“" + path + "”是空文件，不是3.0数据库：请选对文件，或用 zvupgrade init-target 新建");
  if (file.gcount() < static_cast<std::streamsize>(sizeof head) || !std::equal(head, head + sizeof head, kMagic)) {
    throw TargetError("“" + path + "”不是3.0数据库（不是SQLite数据库文件）：请选对文件，或用 zvupgrade init-target 新建");
  }
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, bool create) : path_(path) {
  if (!create) RequireSqliteFile(path);
  // Every use of the handle holds lock_ (the commit watch's thread included), so SQLite's
  // own lock around each call would only repeat it, on every bind and step of every row.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
    std::string message = db_ ? DescribeSqliteFailure(db_, rc) : "内存不足";
    sqlite3_close(db_);
    throw TargetError("无法打开内嵌的3.0数据库 " + path + "：" + message);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // For the SQL this connection sends; the file itself names no collation.
  sqlite3_create_collation_v2(db_, kServerCollation, SQLITE_UTF8, nullptr, CompareForCollation, nullptr);
  try {
    if (create) WriteAheadLog();
    Run("pragma synchronous=normal");
    Run("pragma foreign_keys=off");
    batch_ = std::make_unique<CommitBatch>(db_, lock_);
    counters_ = std::make_unique<IdCounters>([this] { WatchRows(); });
  } catch (...) {
    batch_.reset();
    sqlite3_close(db_);
    throw;
  }
}

SqliteConnection::~SqliteConnection() {
  batch_->CommitQuietly();
  batch_.reset();
  statements_.clear();
  sqlite3_close(db_);
  runLock_.reset();  // only now: see FileLock
}

void SqliteConnection::Run(const char* sql) { ExecSqlite(db_, sql); }

// WAL with synchronous=NORMAL: each statement commits on its own and survives a crash of
// this process, without a disk flush per row. Switched on at the first write, not at
// opening, so that a file found to be no 3.0 database is left exactly as it was.
void SqliteConnection::WriteAheadLog() {
  if (inWal_) return;
  Run("pragma journal_mode=wal");
  inWal_ = true;
}

void SqliteConnection::HoldForRun() {
  std::lock_guard guard(lock_);
  runLock_ = std::make_unique<FileLock>(path_);
  if (!runLock_->Held()) {
    throw TargetInUse("另一个升级正在使用3.0数据库“" + path_ + "”：请等它结束后再开始升级");
  }
  // A program in the middle of writing would hold up the reset for the whole busy time-out
  // and then fail it: ask once, without waiting.
  batch_->Commit();
  sqlite3_busy_timeout(db_, 0);
  std::string busy;
  try {
    Run("begin immediate");
    Run("commit");
  } catch (const Error& e) {
    busy = e.what();
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (!busy.empty()) throw TargetInUse(busy);
  heldForRun_ = true;
}

void SqliteConnection::RunScript(const std::string& script) {
  std::lock_guard guard(lock_);
  batch_->Commit();
  WriteAheadLog();
  try {
    Transaction transaction(db_, "begin");
    Run(script.c_str());
    transaction.Commit();
  } catch (...) {
    lookups_.Forget();  // it saw rows that were rolled back
    throw;
  }
}

// One hook for what keeps in step with the rows written: the id counters and the lookups.
// Started only when either holds something, so that "delete from" keeps its quick way of
// emptying a table until then.
void SqliteConnection::WatchRows() {
  if (watchingRows_) return;
  sqlite3_preupdate_hook(db_, OnRowChange, this);
  watchingRows_ = true;
  statements_.clear();  // a "delete from" prepared before would still empty its table unseen
}

void SqliteConnection::OnRowChange(void* self, sqlite3* db, int op, const char*, const char* table,
                                   sqlite3_int64 oldRow, sqlite3_int64 newRow) {
  auto* connection = static_cast<SqliteConnection*>(self);
  connection->counters_->Change(db, op, table);
  connection->lookups_.Change(table, [&](LookupCache::Index& index) {
    return FollowHookRow(index, db, op, oldRow, newRow);
  });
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

void SqliteConnection::ReadRow(const Prepared& prepared, Row& row) {
  sqlite3_stmt* stmt = prepared.statement->Handle();
  row.resize(prepared.columns.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    row[i] = ReadSqliteValue(sqlite3_column_value(stmt, static_cast<int>(i)), prepared.columns[i]);
  }
}

ResultSet SqliteConnection::Select(const std::string& sql, const std::vector<Value>& params) {
  std::lock_guard guard(lock_);
  Prepared& prepared = Prepare(sql);
  prepared.statement->Bind(params);
  ++sent_;
  ResultSet result{prepared.columns, {}, prepared.table};
  while (prepared.statement->Step()) ReadRow(prepared, result.rows.emplace_back());
  return result;
}

// One row at a time, under the connection's lock from the first row to the last.
void SqliteConnection::ForEachRow(const std::string& sql, const std::function<void(const Row&)>& take) {
  static const std::vector<Value> kNoParams;
  std::lock_guard guard(lock_);
  Prepared& prepared = Prepare(sql);
  prepared.statement->Bind(kNoParams);
  ++sent_;
  for (Row row; prepared.statement->Step();) {
    ReadRow(prepared, row);
    take(row);
  }
}

std::int64_t SqliteConnection::Step(const std::string& sql, const std::vector<Value>& params,
                                   const std::vector<char>* picked) {
  Prepared& prepared = Prepare(sql);
  prepared.statement->Bind(params, picked);
  ++sent_;
  while (prepared.statement->Step()) {
  }
  return sqlite3_changes(db_);
}

// A failing write likely ends the run: the rows written before it are committed at once.
template <class Write>
void SqliteConnection::InBatch(Write write) {
  std::lock_guard guard(lock_);
  WriteAheadLog();
  batch_->Open();
  try {
    write();
  } catch (...) {
    lookups_.Forget();  // it saw rows that were rolled back
    batch_->CommitQuietly();
    throw;
  }
  batch_->Written();
}

std::int64_t SqliteConnection::Execute(const std::string& sql, const std::vector<Value>& params) {
  std::int64_t changed = 0;
  InBatch([&] { changed = Step(sql, params); });
  return changed;
}

// The row's cells are bound where they are: an insert per row, with no copy of its values.
std::int64_t SqliteConnection::ExecuteRow(const std::string& sql, const Row& row, const std::vector<char>& picked) {
  std::int64_t changed = 0;
  InBatch([&] { changed = Step(sql, row, &picked); });
  return changed;
}

void SqliteConnection::ExecuteBatch(const std::vector<BatchStatement>& statements) {
  InBatch([&] {
    Transaction savepoint(db_, "savepoint zv_batch", "release zv_batch", "rollback to zv_batch; release zv_batch");
    for (const auto& statement : statements) Step(statement.sql, statement.params);
    savepoint.Commit();
  });
}

void SqliteConnection::ReadShape(const TableInfo& table, const LookupCache::Shape& shape,
                                 const LookupCache::AddRow& add) {
  SqliteStatement read(db_, "select rowid, " + ShapeSelectList(table, shape) + " from " + QuoteIdentifier(table.name));
  ++sent_;
  std::vector<sqlite3_value*> values(shape.compared.size() + shape.answered.size());
  SqliteCells cells(values);
  while (read.Step()) {
    sqlite3_stmt* stmt = read.Handle();
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = sqlite3_column_value(stmt, static_cast<int>(i + 1));
    add(sqlite3_column_int64(stmt, 0), cells);
  }
}

ResultSet SqliteConnection::SelectFirstMatching(const std::string& table, const std::string& columns,
                                                const std::vector<ColumnEquals>& conditions) {
  std::lock_guard guard(lock_);
  const TableInfo& info = Table(table);
  const std::optional<LookupCache::Shape>* shape = heldForRun_ ? &shapes_.Of(info, columns, conditions) : nullptr;
  if (!shape || !*shape) {
    return SelectFirstMatchingWith(table, columns, conditions, std::string(" collate ") + kServerCollation);
  }
  WatchRows();
  const LookupCache::Shape& asked = **shape;
  ResultSet result{asked.answerColumns, {}, info.name};
  std::optional<Row> first =
      lookups_.First(asked, conditions, [&](const LookupCache::AddRow& add) { ReadShape(info, asked, add); });
  if (first) result.rows.push_back(std::move(*first));
  return result;
}

// The tables asked for last are found without building a key: a lookup asks for its table
// every time.
const TableInfo& SqliteConnection::Table(const std::string& name) {
  std::lock_guard guard(lock_);
  if (auto recent = recentTables_.Find([&](const TableInfo* t) { return SameName(t->name, name); })) return **recent;
  std::string key = AsciiLower(name);
  if (auto found = tables_.find(key); found != tables_.end()) return Remember(found->second);
  const std::vector<Value> asked{name};
  SqliteStatement pragma(db_, "select name, type, pk from pragma_table_info(?)");
  pragma.Bind(asked);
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
  if (info.columns.empty()) throw TargetError("3.0数据库中没有这个表：" + name);
  SqliteStatement master(db_, "select name from sqlite_master where type='table' and name=? collate nocase");
  master.Bind(asked);
  info.name = master.Step() ? reinterpret_cast<const char*>(sqlite3_column_text(master.Handle(), 0)) : name;
  for (auto& column : info.columns) column.table = info.name;
  std::sort(key_columns.begin(), key_columns.end());
  for (auto& [order, column] : key_columns) info.primaryKey.push_back(column);
  return Remember(tables_.emplace(key, std::move(info)).first->second);
}

// Kept for a table asked for under a name that matches its own; the map never lets go of it.
const TableInfo& SqliteConnection::Remember(const TableInfo& table) {
  recentTables_.Add(&table);
  return table;
}

void SqliteConnection::CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) {
  std::lock_guard guard(lock_);
  if (AsciiLower(name) != "g_getsysid") throw Error("没有这个存储过程：" + name);
  auto param = [&](std::string_view wanted) -> ProcedureParam& {
    for (auto& p : params) {
      if (AsciiLower(p.name) == AsciiLower(wanted)) return p;
    }
    throw Error("G_GetSysID 缺少参数 " + std::string(wanted));
  };
  auto* table = std::get_if<std::string>(&param("@_TableName").value);
  auto* field = std::get_if<std::string>(&param("@_FieldName").value);
  if (!table || !field) throw Error("G_GetSysID 的表名和列名必须是文本");
  param("@nID").value = static_cast<std::int64_t>(GetSysId(*table, *field));
}

// The highest id handed out for a column or present in it, from the counter table and the
// column itself.
std::int64_t SqliteConnection::ReadHighestId(const TableInfo& table, const ColumnInfo& column) {
  ResultSet last = Select("select LastID from G_Sys_IdCounter where TableName=? and FieldName=?",
                          {AsciiLower(table.name), AsciiLower(column.name)});
  ResultSet present = Select("select max(" + QuoteIdentifier(column.name) + ") from " + QuoteIdentifier(table.name));
  std::int64_t highest = 0;
  if (!last.rows.empty()) highest = std::get<std::int64_t>(last.rows[0][0]);
  if (auto* max = std::get_if<std::int64_t>(&present.rows[0][0])) highest = std::max(highest, *max);
  return highest;
}

// Hands out the next id for a table's id column: above every id handed out before and
// above every id present in the column, kept in a counter table of its own.
int SqliteConnection::GetSysId(const std::string& table, const std::string& field) {
  const TableInfo& info = Table(table);
  auto column = std::find_if(info.columns.begin(), info.columns.end(),
                             [&](const ColumnInfo& c) { return AsciiLower(c.name) == AsciiLower(field); });
  if (column == info.columns.end()) throw TargetError("G_GetSysID：" + info.name + " 中没有列 " + field);
  auto position = static_cast<int>(column - info.columns.begin());
  std::int64_t highest = counters_->Highest(info.name, position, [&] { return ReadHighestId(info, *column); });
  if (highest >= INT32_MAX) throw TargetError("G_GetSysID：" + info.name + "." + column->name + " 的编号已用完");
  Execute("insert or replace into G_Sys_IdCounter (TableName, FieldName, LastID) values (?, ?, ?)",
          {AsciiLower(info.name), AsciiLower(column->name), highest + 1});
  counters_->Raise(info.name, position, highest + 1);
  return static_cast<int>(highest + 1);
}

}  // namespace zv
