#include "access/AccessConnection.h"

#include <algorithm>
#include <optional>

#include "access/JetSqlEvaluator.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"

namespace zv {
namespace {

constexpr std::size_t kParsedCacheSize = 512;

// A table's rows read a window at a time by a reader of their own, which keeps the file open
// until the record set closes: the first `end` rows of a walk from the first row on, or
// (with `located`) the rows found before at these places.
class TableWindows : public RowWindows {
 public:
  TableWindows(std::unique_ptr<jet::TableReader> table, std::vector<std::size_t> picked, std::vector<bool> read,
               std::size_t end, std::optional<std::vector<jet::RowLocation>> located = std::nullopt)
      : table_(std::move(table)), picked_(std::move(picked)), read_(std::move(read)), end_(end),
        located_(std::move(located)) {}

  void Next(std::vector<Row>& rows) override {
    const bool whole = jet::IsEveryColumnInOrder(picked_, read_.size());
    rows.clear();
    for (; handed_ < end_ && rows.size() < AccessConnection::kWindowRows; ++handed_) {
      if (located_) {
        table_->ReadAt((*located_)[handed_], read_, row_);
      } else if (!table_->Next(read_, row_)) {
        break;
      }
      rows.push_back(whole ? std::move(row_) : jet::PickedCells(row_, picked_));
    }
  }

 private:
  std::unique_ptr<jet::TableReader> table_;
  std::vector<std::size_t> picked_;
  std::vector<bool> read_;
  std::size_t end_;
  std::optional<std::vector<jet::RowLocation>> located_;
  std::size_t handed_ = 0;
  Row row_;
};

// The table's rows by the key of their cell in `column`, found by one walk decoding only it.
ValueIndex IndexOf(jet::TableReader& reader, std::size_t column, std::size_t rows) {
  return ValueIndex(reader.Info().name, rows, [&](const ValueIndex::Add& add) {
    std::vector<bool> read(reader.Info().columns.size(), false);
    read.at(column) = true;
    Row row;
    jet::RowLocation where;
    for (reader.Rewind(); reader.Next(read, row, &where);) {
      if (std::optional<std::string> key = jet::IndexKey(row[column])) add(*key, where);
    }
  });
}

}  // namespace

AccessConnection::AccessConnection(const std::string& path, const std::string& password)
    : database_(path, password) {}

// A table is opened by walking it once, decoding nothing: a row the walk cannot read stops
// it here, and so does a table holding fewer rows than its definition counts (a page its
// usage map lost, a file cut short). The start checks open every table the tasks read, so
// either stops the run before 3.0 is emptied.
AccessConnection::OpenedTable& AccessConnection::Open(const std::string& name) {
  std::string key = AsciiLower(name);
  if (auto found = tables_.find(key); found != tables_.end()) return found->second;
  OpenedTable table{database_.OpenTable(name), 0, {}};
  const TableInfo& info = table.reader->Info();
  std::vector<bool> none(info.columns.size(), false);
  Row row;
  while (table.reader->Next(none, row)) ++table.rows;
  if (info.storedRows > static_cast<std::int64_t>(table.rows)) {
    throw Error("2.3数据库的 " + info.name + " 记有 " + std::to_string(info.storedRows) + " 条记录，只读出 " +
                std::to_string(table.rows) + " 条，Access文件已损坏：请先用Access的“压缩和修复数据库”修复它，再升级");
  }
  return tables_.emplace(key, std::move(table)).first->second;
}

const TableInfo& AccessConnection::Table(const std::string& name) { return Open(name).reader->Info(); }

std::optional<std::vector<jet::RowLocation>> AccessConnection::IndexedRows(OpenedTable& table,
                                                                           const jet::Select& select,
                                                                           const std::vector<Value>& params) {
  std::optional<jet::IndexProbe> probe = jet::ProbeFor(select, table.reader->Info(), params);
  if (!probe) return std::nullopt;
  auto index = table.indexes.find(probe->column);
  if (index == table.indexes.end()) {
    WalkIndex built{IndexOf(*table.reader, probe->column, table.rows), !walks_.empty(),
                    walks_.empty() ? std::weak_ptr<RowWindows>() : walks_.back()};
    index = table.indexes.emplace(probe->column, std::move(built)).first;
  }
  return index->second.index.Find(probe->key);
}

void AccessConnection::LetGoOfEndedWalks() {
  auto ended = [](const std::weak_ptr<RowWindows>& walk) { return walk.expired(); };
  if (std::none_of(walks_.begin(), walks_.end(), ended)) return;
  std::erase_if(walks_, ended);
  for (auto& [name, table] : tables_) {
    std::erase_if(table.indexes, [](const auto& entry) { return entry.second.duringWalk && entry.second.walk.expired(); });
  }
}

const jet::Select& AccessConnection::Parse(const std::string& sql) {
  if (parsed_.size() >= kParsedCacheSize && !parsed_.count(sql)) parsed_.clear();
  auto [parsed, fresh] = parsed_.try_emplace(sql);
  LetGoOfEndedWalks();
  if (fresh) {
    try {
      parsed->second = jet::ParseSelect(sql);
    } catch (...) {
      parsed_.erase(parsed);
      throw;
    }
  }
  ++sent_;
  return parsed->second;
}

ResultSet AccessConnection::Select(const std::string& sql, const std::vector<Value>& params) {
  return Answer(Parse(sql), params);
}

ResultSet AccessConnection::Answer(const jet::Select& select, const std::vector<Value>& params) {
  OpenedTable& table = Open(select.table);
  jet::TableReader& reader = *table.reader;
  const TableInfo& info = reader.Info();
  jet::Evaluator evaluator{info, params};
  ResultSet result;
  result.table = info.name;
  std::vector<std::size_t> picked = jet::PickColumns(select, info, result.columns);
  // Unsorted rows are cut to their picked cells at once, so that only those are kept.
  const bool sorted = !select.orderBy.empty();
  const bool whole = jet::IsEveryColumnInOrder(picked, info.columns.size());
  const std::vector<bool> read = jet::ColumnsRead(select, info);
  Row row;
  std::vector<Row> rows;
  auto take = [&] {
    if (select.where && evaluator.Eval(*select.where, row) != jet::Truth::True) return;
    rows.push_back(sorted || whole ? std::move(row) : jet::PickedCells(row, picked));
  };
  if (auto found = IndexedRows(table, select, params)) {
    for (jet::RowLocation where : *found) {
      reader.ReadAt(where, read, row);
      take();
    }
  } else {
    for (reader.Rewind(); reader.Next(read, row);) take();
  }
  if (sorted) jet::Sort(rows, select.orderBy, info);
  if (select.top && static_cast<std::size_t>(*select.top) < rows.size()) rows.resize(*select.top);
  result.rows = sorted ? jet::Project(std::move(rows), picked, info.columns.size()) : std::move(rows);
  return result;
}

std::vector<jet::RowLocation> AccessConnection::RowsMatching(OpenedTable& table, const jet::Select& select,
                                                             const std::vector<Value>& params) {
  const TableInfo& info = table.reader->Info();
  std::vector<bool> read(info.columns.size(), false);
  jet::MarkRead(read, info, *select.where);
  jet::Evaluator evaluator{info, params};
  std::vector<jet::RowLocation> found;
  Row row;
  jet::RowLocation where;
  for (table.reader->Rewind(); table.reader->Next(read, row, &where);) {
    if (evaluator.Eval(*select.where, row) == jet::Truth::True) found.push_back(where);
  }
  return found;
}

// A select in the table's order comes a window at a time, so that neither the table nor
// the rows a condition keeps of it are held whole. A condition is met by a walk decoding
// only its columns that notes where the rows it keeps lie; a condition an index serves
// keeps few rows, which come at once.
WindowedResult AccessConnection::SelectWindowed(const std::string& sql, const std::vector<Value>& params) {
  const jet::Select& select = Parse(sql);
  if (!select.orderBy.empty()) return WindowedResult{Answer(select, params), nullptr, 0};
  OpenedTable& table = Open(select.table);
  std::optional<std::vector<jet::RowLocation>> located;
  if (select.where) {
    if (jet::ProbeFor(select, table.reader->Info(), params)) return WindowedResult{Answer(select, params), nullptr, 0};
    located = RowsMatching(table, select, params);
  }
  std::size_t count = located ? located->size() : table.rows;
  if (select.top) count = std::min(count, static_cast<std::size_t>(*select.top));
  if (!located && count <= kWindowRows) return WindowedResult{Answer(select, params), nullptr, 0};
  const TableInfo& info = table.reader->Info();
  WindowedResult result;
  result.first.table = info.name;
  std::vector<std::size_t> picked = jet::PickColumns(select, info, result.first.columns);
  auto windows = std::make_shared<TableWindows>(database_.OpenTable(info.name), std::move(picked),
                                                jet::ColumnsRead(select, info), count, std::move(located));
  windows->Next(result.first.rows);
  if (count > kWindowRows) {
    walks_.push_back(windows);
    result.more = std::move(windows);
    result.count = count;
  }
  return result;
}

std::int64_t AccessConnection::Execute(const std::string&, const std::vector<Value>&) {
  throw Error("2.3数据库只读取，不写入");
}

void AccessConnection::ExecuteBatch(const std::vector<BatchStatement>&) {
  throw Error("2.3数据库只读取，不写入");
}

void AccessConnection::CallProcedure(const std::string& name, std::vector<ProcedureParam>&) {
  throw Error("2.3数据库没有存储过程 " + name);
}

}  // namespace zv
