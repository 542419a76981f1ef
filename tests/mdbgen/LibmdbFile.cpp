#include "LibmdbFile.h"

#include <memory>
#include <stdexcept>

namespace {

constexpr std::size_t kBindSize = 1 << 21;  // room for a memo of 100,000 Chinese characters in UTF-8

struct TableCloser {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableCloser>;

TablePtr OpenTable(MdbHandle* mdb, const std::string& name) {
  std::string mutableName = name;
  TablePtr table(mdb_read_table_by_name(mdb, mutableName.data(), MDB_TABLE));
  if (!table || !mdb_read_columns(table.get())) throw std::runtime_error("libmdb cannot read table " + name);
  return table;
}

std::string Owned(char* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

MdbColumn* ColumnAt(MdbTableDef* table, unsigned i) {
  return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
}

std::string ConvertedText(MdbHandle* mdb, const MdbColumn* column, const MdbField& field) {
  switch (column->col_type) {
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_MONEY: return Owned(mdb_col_to_string(mdb, mdb->pg_buf, field.start, column->col_type, field.siz));
    case MDB_NUMERIC: return Owned(mdb_numeric_to_string(mdb, field.start, column->col_scale, column->col_prec));
    case MDB_DATETIME: return Owned(mdb_col_to_string(mdb, mdb->pg_buf, field.start, MDB_DATETIME, field.siz));
    default: return {};
  }
}

LibmdbCell Cell(MdbHandle* mdb, const MdbColumn* column, const MdbField& field) {
  LibmdbCell cell;
  cell.isNull = field.is_null != 0;
  if (cell.isNull || column->col_type == MDB_BOOL) return cell;
  if (column->is_fixed || column->col_type == MDB_MEMO)
    cell.raw.assign(reinterpret_cast<const char*>(mdb->pg_buf) + field.start, field.siz);
  cell.text = ConvertedText(mdb, column, field);
  return cell;
}

// Splits the row just fetched again, for what the bound values do not tell: NULL apart from
// empty text, and where each value is.
LibmdbRow CurrentRow(MdbHandle* mdb, MdbTableDef* table) {
  int start = 0;
  std::size_t size = 0;
  if (mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &size) != 0) {
    throw std::runtime_error("libmdb cannot find the row it fetched");
  }
  std::vector<MdbField> fields(table->num_cols);
  if (mdb_crack_row(table, start & 0x1FFF, size, fields.data()) < 0)
    throw std::runtime_error("libmdb cannot split a row");
  LibmdbRow row;
  for (unsigned i = 0; i < table->num_cols; ++i) row.push_back(Cell(mdb, ColumnAt(table, fields[i].colnum), fields[i]));
  return row;
}

}  // namespace

LibmdbFile::LibmdbFile(const std::string& path) : mdb_(mdb_open(path.c_str(), MDB_NOFLAGS)) {
  if (!mdb_) throw std::runtime_error("libmdb cannot open " + path);
  mdb_set_bind_size(mdb_, kBindSize);
  mdb_set_date_fmt(mdb_, "%Y-%m-%d %H:%M:%S");
}

LibmdbFile::~LibmdbFile() { mdb_close(mdb_); }

std::vector<std::string> LibmdbFile::UserTables() const {
  std::vector<std::string> names;
  if (!mdb_read_catalog(mdb_, MDB_TABLE)) throw std::runtime_error("libmdb cannot read the catalog");
  for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
    if (mdb_is_user_table(entry)) names.emplace_back(entry->object_name);
  }
  return names;
}

std::vector<LibmdbColumn> LibmdbFile::Columns(const std::string& table) const {
  TablePtr def = OpenTable(mdb_, table);
  std::vector<LibmdbColumn> columns;
  for (unsigned i = 0; i < def->num_cols; ++i) {
    const MdbColumn* column = ColumnAt(def.get(), i);
    columns.push_back({column->name, column->col_type, column->col_size, column->col_scale, column->col_prec});
  }
  return columns;
}

unsigned LibmdbFile::DeclaredRows(const std::string& table) const { return OpenTable(mdb_, table)->num_rows; }

int LibmdbFile::UsageMapType(const std::string& table) const { return OpenTable(mdb_, table)->usage_map[0]; }

void LibmdbFile::ForEachRow(const std::string& table, const std::function<void(const LibmdbRow&)>& visit) const {
  TablePtr def = OpenTable(mdb_, table);
  mdb_rewind_table(def.get());
  while (mdb_fetch_row(def.get())) visit(CurrentRow(mdb_, def.get()));
}

std::vector<LibmdbRow> LibmdbFile::Rows(const std::string& table) const {
  std::vector<LibmdbRow> rows;
  ForEachRow(table, [&](const LibmdbRow& row) { rows.push_back(row); });
  return rows;
}
