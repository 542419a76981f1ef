/*
 * Times how long SQLite alone takes to insert the rows an upgrade has written. RunFloor creates a
 * fresh target, empties the tables on the reset list and copies each from the upgraded database
 * inside one transaction. CopyTable alternates between reading a chunk into memory, untimed, and
 * inserting it under a stopwatch, so the cost of reading stays out of the figures.
 */
#include "FloorRun.h"

#include <sqlite3.h>

#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "targets/EmbeddedTarget.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/SqlText.h"
#include "upgrade/TargetReset.h"

namespace bench {
namespace {

constexpr std::size_t kChunkRows = 10'000;  // rows held in memory at a time

class Database {
 public:
  explicit Database(const std::string& path) {
    // Without the create flag a missing file is an error instead of a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) Fail(path);
    Run("pragma journal_mode=wal");
    Run("pragma synchronous=normal");
  }
  // sqlite3_close refuses while statements are open, so CopyTable finalizes both of its own before
  // returning.
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Run(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
  }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail(sql);
    return stmt;
  }
  [[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot open"));
  }

 private:
  sqlite3* db_ = nullptr;
};

using Chunk = std::vector<std::vector<sqlite3_value*>>;

void Free(Chunk& chunk) {
  for (auto& row : chunk) {
    for (sqlite3_value* value : row) sqlite3_value_free(value);
  }
  chunk.clear();
}

// Reads up to kChunkRows rows of the running select; false when it had none left. (A
// select stepped again after its end would start over.)
bool ReadChunk(sqlite3_stmt* select, Chunk& chunk, bool& done) {
  int columns = sqlite3_column_count(select);
  while (!done && chunk.size() < kChunkRows) {
    // done lives in the caller, so the end is remembered between calls. With 25,000 rows the calls
    // yield 10,000, 10,000 and 5,000, and the fourth returns false without stepping.
    done = sqlite3_step(select) != SQLITE_ROW;
    if (done) break;
    auto& row = chunk.emplace_back();
    // A column value is valid only until the next step, so each is duplicated; Free releases the
    // copies.
    for (int i = 0; i < columns; ++i) row.push_back(sqlite3_value_dup(sqlite3_column_value(select, i)));
  }
  return !chunk.empty();
}

void InsertChunk(sqlite3_stmt* insert, const Chunk& chunk, Database& floor) {
  for (const auto& row : chunk) {
    // A statement that has been stepped must be reset before new values can be bound. Parameters
    // count from 1, columns from 0.
    sqlite3_reset(insert);
    for (std::size_t i = 0; i < row.size(); ++i) sqlite3_bind_value(insert, static_cast<int>(i + 1), row[i]);
    if (sqlite3_step(insert) != SQLITE_DONE) floor.Fail("insert");
  }
}

// Columns are named, so the two tables may order them differently. Two columns give two names and
// "?, ?".
std::string InsertFor(sqlite3_stmt* select, const std::string& table) {
  std::string columns, marks;
  for (int i = 0; i < sqlite3_column_count(select); ++i) {
    columns += (i ? ", " : "") + zv::QuoteIdentifier(sqlite3_column_name(select, i));
    marks += i ? ", ?" : "?";
  }
  return "insert into " + zv::QuoteIdentifier(table) + " (" + columns + ") values (" + marks + ")";
}

void CopyTable(Database& upgraded, Database& floor, const std::string& table, FloorFigures& figures) {
  sqlite3_stmt* select = upgraded.Prepare("select * from " + zv::QuoteIdentifier(table));
  sqlite3_stmt* insert = floor.Prepare(InsertFor(select, table));
  Chunk chunk;
  bool done = false;
  while (ReadChunk(select, chunk, done)) {
    Stopwatch watch;
    InsertChunk(insert, chunk, floor);
    figures.wall += watch.Wall();
    figures.cpu += watch.Cpu();
    figures.rows += chunk.size();
    Free(chunk);
  }
  sqlite3_finalize(insert);
  sqlite3_finalize(select);
}

// The reset list names one table twice in different case.
std::vector<std::string> WrittenTables() {
  std::set<std::string> seen;
  std::vector<std::string> tables;
  for (std::string_view table : zv::kResetTables) {
    // The lower-case form decides and the first spelling is kept; a table listed twice would have
    // its rows inserted twice.
    if (seen.insert(zv::AsciiLower(std::string(table))).second) tables.emplace_back(table);
  }
  return tables;
}

}  // namespace

FloorFigures RunFloor(const std::string& upgradedPath, const std::string& floorPath) {
  zv::CreateEmbeddedTarget(floorPath, true);
  Database upgraded(upgradedPath);
  Database floor(floorPath);
  std::vector<std::string> tables = WrittenTables();
  // Rows the new database already holds would mix with the copies. This runs before the stopwatch
  // starts.
  for (const std::string& table : tables) floor.Run("delete from " + zv::QuoteIdentifier(table));
  FloorFigures figures;
  Stopwatch watch;
  floor.Run("begin");
  figures.wall += watch.Wall();
  for (const std::string& table : tables) CopyTable(upgraded, floor, table, figures);
  // Restarted so that the commit is timed without the copying before it.
  watch.Start();
  floor.Run("commit");
  figures.wall += watch.Wall();
  figures.cpu += watch.Cpu();
  return figures;
}

}  // namespace bench
