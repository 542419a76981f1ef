/*
 * Moves values between the program's Value type and SQLite, and turns SQLite's failure codes into
 * messages that tell the user what to do. A statement is prepared once; each use binds its values,
 * which also rewinds it, then steps until no row is left. Texts are bound by pointer, not copied,
 * so the caller's values must stay alive and unchanged while it steps. Failures reported by SQLite
 * are thrown as TargetError.
 */
#include "targets/SqliteStatement.h"

#include "toolkit/Error.h"
#include "toolkit/Overload.h"

namespace zv {
namespace {

// The name SQLite gives after "no such table: ", "no such column: " and the like.
std::string NameAfterColon(const std::string& message) {
  std::size_t colon = message.rfind(": ");
  return colon == std::string::npos ? message : message.substr(colon + 2);
}

std::string Advice(int rc, const std::string& message, const std::string& database) {
  const std::string renew = "：请用 zvupgrade init-target 重新建立它";
  // Extended codes keep their primary code in the low byte: SQLITE_IOERR_READ is 266, and 266 &
  // 0xFF is 10, SQLITE_IOERR.
  switch (rc & 0xFF) {
    case SQLITE_FULL: return "磁盘空间不足，3.0数据库" + database + "写不下了：请腾出磁盘空间后重新升级";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "3.0数据库" + database + "正忙，另一个程序正在使用它：请关闭那个程序后再试";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return database + "不是3.0数据库或已损坏" + renew;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return "无法写入3.0数据库" + database + "：请检查它和它所在文件夹的权限";
    case SQLITE_IOERR: return "读写3.0数据库" + database + "时出错：请检查磁盘后重新升级";
    case SQLITE_NOMEM: return "内存不足：请关闭其他程序后重新升级";
    case SQLITE_CONSTRAINT: return "3.0数据库" + database + "中已有同样的记录：请重新升级（升级先清空数据表）";
    default: break;
  }
  // A missing table or column has only the general SQLITE_ERROR code, so the message text has to
  // tell them apart.
  if (message.starts_with("no such table")) {
    return "3.0数据库" + database + "中没有表 " + NameAfterColon(message) + "，它不是完整的3.0数据库" + renew;
  }
  if (message.starts_with("no such column") || message.starts_with("table ")) {
    return "3.0数据库" + database + "的表结构不对，它不是完整的3.0数据库" + renew;
  }
  return "3.0数据库" + database + "出错";
}

Value NaturalValue(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return sqlite3_value_double(value);
    default: {
      auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      // The length is asked after the text, since fetching the text may convert the value and
      // change its size.
      return std::string(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
    }
  }
}

}  // namespace

// Goes by what the cell really holds, then by the column's kind. A pairing not handled here, such
// as text in a Money column, comes back as stored.
Value ReadSqliteValue(sqlite3_value* value, const ColumnInfo& column) {
  Value natural = NaturalValue(value);
  if (IsNull(natural)) return natural;
  switch (column.kind) {
    case ColumnKind::Money:
      // An integer is already in ticks, as BindValue writes it; a real is an amount still to be
      // converted.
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

std::string DescribeSqliteFailure(sqlite3* db, int rc) {
  const char* file = sqlite3_db_filename(db, "main");
  // An in-memory database has no file name; the message then goes without one.
  std::string database = file && *file ? std::string("“") + file + "”" : std::string();
  std::string message = sqlite3_errmsg(db);
  return Advice(rc, message, database) + "（" + message + "）";
}

void ExecSqlite(sqlite3* db, const char* sql) {
  if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    throw TargetError(DescribeSqliteFailure(db, rc));
  }
}

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) : db_(db) {
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, &tail);
  if (rc != SQLITE_OK) throw TargetError(DescribeSqliteFailure(db, rc) + "：" + sql);
  // Blank or comment-only SQL prepares without an error but yields no statement.
  if (stmt_ == nullptr) throw Error("empty statement: " + sql);
  if (tail != nullptr && std::string(tail).find_first_not_of(" \t\r\n;") != std::string::npos) {
    // The destructor does not run when the constructor throws, so the statement is released here.
    sqlite3_finalize(stmt_);
    throw Error("one statement expected in: " + sql);
  }
}

// Must run before the connection closes: sqlite3_close refuses while a statement is left.
SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Check(int rc) const {
  if (rc != SQLITE_OK) throw TargetError(DescribeSqliteFailure(db_, rc));
}

// Skipped values leave no gap in the numbering: with flags 1, 0, 1 the first and third values
// become parameters 1 and 2. `picked` needs a flag for every value.
void SqliteStatement::Bind(const std::vector<Value>& params, const std::vector<char>* picked) {
  sqlite3_reset(stmt_);  // every parameter is bound below, so none keeps an old value
  const int expected = sqlite3_bind_parameter_count(stmt_);
  dateTexts_.clear();
  dateTexts_.reserve(params.size());  // never moves while the statement points into it
  int given = 0;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (picked && !(*picked)[i]) continue;
    // Surplus values are counted but not bound, so the error below can give the true number.
    if (++given <= expected) BindValue(given, params[i]);
  }
  if (given != expected) {
    throw Error("statement expects " + std::to_string(expected) + " values, got " + std::to_string(given) + ": " +
                sqlite3_sql(stmt_));
  }
}

void SqliteStatement::BindValue(int index, const Value& value) {
  Check(std::visit(
      Overload{
          [&](std::monostate) { return sqlite3_bind_null(stmt_, index); },
          [&](std::int64_t v) { return sqlite3_bind_int64(stmt_, index, v); },
          [&](double v) { return sqlite3_bind_double(stmt_, index, v); },
          [&](Money v) { return sqlite3_bind_int64(stmt_, index, v.ticks); },
          [&](const std::string& v) {
            return sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
          },
          [&](DateTime v) {
            // The text is made here, so the statement must own it until it is next bound.
            const std::string& text = dateTexts_.emplace_back(v.ToStorageText());
            return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
          },
          [&](bool v) { return sqlite3_bind_int(stmt_, index, v ? 1 : 0); },
          [&](const BadValue& v) -> int { throw Error("无法读取的值不能写入：" + v.raw); },
      },
      value));
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Described before the reset, as a later call on the handle may replace the error text.
  std::string message = DescribeSqliteFailure(db_, rc);
  sqlite3_reset(stmt_);
  throw TargetError(message);
}

}  // namespace zv
