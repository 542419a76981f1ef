#pragma once

// mdbtools.h includes glib.h inside extern "C", where glib's C++ parts cannot be.
#include <glib.h>
#include <mdbtools.h>

#include <functional>
#include <string>
#include <vector>

// One value as libmdb reads it.
struct LibmdbCell {
  bool isNull = true;  // for a Boolean: the value is false
  std::string raw;     // the stored bytes of a fixed-size value, or of a memo's field in the row
  std::string text;    // text, memo, numeric and currency values through libmdb's conversion
};

struct LibmdbColumn {
  std::string name;
  int type = 0;
  int size = 0;
  int precisionByte = 0;  // what libmdb calls col_scale: the descriptor's byte 11
  int scaleByte = 0;      // what libmdb calls col_prec: byte 12, the scale it formats with
};

using LibmdbRow = std::vector<LibmdbCell>;

// An Access file opened with libmdb (mdbtools), read through its public functions.
class LibmdbFile {
 public:
  // Throws std::runtime_error when libmdb cannot open it.
  explicit LibmdbFile(const std::string& path);
  ~LibmdbFile();
  LibmdbFile(const LibmdbFile&) = delete;
  LibmdbFile& operator=(const LibmdbFile&) = delete;

  // The user tables the catalog lists, in catalog order.
  std::vector<std::string> UserTables() const;
  std::vector<LibmdbColumn> Columns(const std::string& table) const;
  // The row count the table definition declares.
  unsigned DeclaredRows(const std::string& table) const;
  // The type byte of the table's usage map: 0 inline, 1 through bitmap pages.
  int UsageMapType(const std::string& table) const;
  void ForEachRow(const std::string& table, const std::function<void(const LibmdbRow&)>& visit) const;
  std::vector<LibmdbRow> Rows(const std::string& table) const;

 private:
  MdbHandle* mdb_;
};
