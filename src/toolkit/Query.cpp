#include "toolkit/Query.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"

namespace zv {
namespace {

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

}  // namespace

void Query::Close() {
  state_ = State::Closed;
  if (!result_.rows.empty()) spareRow_ = std::move(result_.rows.back());  // the next Append's memory
  // Emptied rather than replaced, so that the next result of the same kind needs no memory.
  result_.columns.clear();
  result_.rows.clear();
  result_.table.clear();
  tableColumns_ = nullptr;
  current_ = 0;
  more_.reset();
  count_ = 0;
  windowStart_ = 0;
  buffer_.clear();
  assigned_.clear();
}

void Query::SetSql(std::string sql, std::vector<Value> params) {
  Close();
  sql_ = std::move(sql);
  params_ = std::move(params);
}

// An empty select of a table needs only the table's columns, which the connection knows
// after the first time: no exchange with the database per appended row.
void Query::Open() {
  constexpr std::size_t kLayoutsKept = 64;
  Close();
  Layout& layout = LayoutOf(sql_, kLayoutsKept);
  if (!layout.emptySelectKnown) {
    if (auto table = EmptySelectTable(sql_)) layout.emptySelectOf = &connection_.Table(*table);
    layout.emptySelectKnown = true;
  }
  if (layout.emptySelectOf) {
    tableColumns_ = &layout.emptySelectOf->columns;
    result_.table = layout.emptySelectOf->name;
  } else {
    WindowedResult windowed = connection_.SelectWindowed(sql_, params_);
    result_ = std::move(windowed.first);
    more_ = std::move(windowed.more);
    count_ = windowed.count;
  }
  layout_ = &layout;
  state_ = State::Browsing;
}

// The layouts opened last are found by comparing texts, without hashing them: a step
// appends to a few tables in turn.
Query::Layout& Query::LayoutOf(const std::string& sql, std::size_t kept) {
  if (auto recent = recentLayouts_.Find([&](const auto& entry) { return *entry.first == sql; })) {
    return *recent->second;
  }
  if (layouts_.size() >= kept && !layouts_.contains(sql)) {
    layouts_.clear();
    recentLayouts_.Clear();
  }
  auto& entry = *layouts_.try_emplace(sql).first;
  recentLayouts_.Add({&entry.first, &entry.second});
  return entry.second;
}

void Query::ExecSQL() {
  std::vector<std::string> statements = SplitBatch(sql_);
  if (statements.size() <= 1) {
    connection_.Execute(sql_, params_);
    return;
  }
  std::vector<BatchStatement> batch;
  auto next = params_.begin();
  for (std::string& sql : statements) {
    auto end = next + static_cast<std::ptrdiff_t>(std::min<std::size_t>(ParameterMarks(sql), params_.end() - next));
    batch.push_back({std::move(sql), std::vector<Value>(next, end)});
    next = end;
  }
  if (next != params_.end()) throw Error("the batch has more values than \"?\" marks (" + sql_ + ")");
  connection_.ExecuteBatch(batch);
}

void Query::RequireState(State wanted, const char* operation) const {
  if (state_ != wanted) {
    throw Error(std::string(operation) + ": the query is " +
                (state_ == State::Closed ? "closed" : state_ == State::Browsing ? "not in append or edit" : "busy") +
                " (" + sql_ + ")");
  }
}

void Query::RequireWhole(const char* operation) const {
  if (more_) throw Error(std::string(operation) + " needs a fully fetched result: " + sql_);
}

int Query::RecordCount() const { return static_cast<int>(RowCount()); }

bool Query::Eof() const { return state_ == State::Closed || current_ >= RowCount(); }

bool Query::IsEmpty() const { return RowCount() == 0; }

void Query::Next() {
  RequireState(State::Browsing, "Next");
  if (current_ < RowCount()) ++current_;
  if (more_ && current_ < RowCount() && current_ - windowStart_ >= result_.rows.size()) {
    windowStart_ += result_.rows.size();
    more_->Next(result_.rows);
    if (result_.rows.empty()) throw Error("the result ended before its " + std::to_string(RowCount()) + " rows: " + sql_);
  }
}

Field Query::FieldByName(std::string_view name) {
  if (state_ == State::Closed) throw Error("FieldByName(" + std::string(name) + "): the query is closed");
  return Field(*this, ColumnIndex(name));
}

Field Query::FieldByName(std::string_view name, ColumnSlot& slot) {
  if (state_ != State::Closed && slot.layout == layout_->stamp) return Field(*this, slot.index);
  Field field = FieldByName(name);
  slot = {layout_->stamp, field.Index()};
  return field;
}

std::uint64_t Query::NextStamp() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

// The first column of that name. A position found before for the same text at the same
// address is taken as it is; other names are searched, and kept until the table is half
// full (names built afresh each time fill it, and it starts over).
std::size_t Query::ColumnIndex(std::string_view name) {
  const std::vector<ColumnInfo>& columns = Columns();
  std::vector<Layout::NamedColumn>& known = layout_->columnOf;
  constexpr std::size_t kMask = Layout::kNameSlots - 1;
  auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name.data()));
  const std::size_t home = static_cast<std::size_t>(address * 0x9E3779B97F4A7C15ull >> 40) & kMask;
  std::size_t at = home;
  for (; known[at].name; at = (at + 1) & kMask) {
    if (known[at].name != name.data()) continue;
    if (known[at].text == name && known[at].index < columns.size()) return known[at].index;
    break;  // the address holds another text now: its entry is renewed below
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!SameName(columns[i].name, name)) continue;
    if (!known[at].name && ++layout_->namesKept > Layout::kNameSlots / 2) {
      known.assign(Layout::kNameSlots, {});
      layout_->namesKept = 1;
      at = home;
    }
    known[at] = {name.data(), std::string(name), i};
    return i;
  }
  throw Error("查询结果中没有列 " + std::string(name) + "：" + sql_);
}

const Value& Query::CellAt(std::size_t index) const {
  if (state_ == State::Appending || state_ == State::Editing) return buffer_[index];
  if (Eof()) throw Error("no current row for " + ColumnAt(index).name + " in: " + sql_);
  return CurrentRow()[index];
}

void Query::Assign(std::size_t index, Value value) {
  if (state_ != State::Appending && state_ != State::Editing) {
    throw Error("cannot set " + ColumnAt(index).name + " outside Append or Edit: " + sql_);
  }
  buffer_[index] = std::move(value);
  assigned_[index] = true;
}

void Query::Append() {
  RequireState(State::Browsing, "Append");
  RequireWhole("Append");
  if (result_.table.empty()) throw Error("Append needs a result from one table: " + sql_);
  buffer_.swap(spareRow_);
  buffer_.assign(Columns().size(), std::monostate{});
  assigned_.assign(Columns().size(), false);
  state_ = State::Appending;
}

void Query::Edit() {
  RequireState(State::Browsing, "Edit");
  RequireWhole("Edit");
  if (result_.table.empty()) throw Error("Edit needs a result from one table: " + sql_);
  if (Eof()) throw Error("Edit needs a current row: " + sql_);
  buffer_ = CurrentRow();
  assigned_.assign(Columns().size(), false);
  state_ = State::Editing;
}

void Query::Post() {
  if (state_ == State::Appending) {
    Insert();
    result_.rows.push_back(std::move(buffer_));
    current_ = result_.rows.size() - 1;
  } else {
    RequireState(State::Editing, "Post");
    Update();
    result_.rows[current_ - windowStart_] = std::move(buffer_);
  }
  buffer_.clear();
  assigned_.clear();
  state_ = State::Browsing;
}

// The insert of exactly the columns that were set, built again only when they differ from
// the last row's: rows of one table set the same columns.
const std::string& Query::InsertSql() {
  if (layout_->insertColumns == assigned_) return layout_->insertSql;
  std::vector<std::string> columns;
  for (std::size_t i = 0; i < assigned_.size(); ++i) {
    if (assigned_[i]) columns.push_back(QuoteIdentifier(ColumnAt(i).name));
  }
  std::string table = QuoteIdentifier(result_.table);
  std::vector<std::string> marks(columns.size(), "?");
  layout_->insertSql = columns.empty() ? "insert into " + table + " default values"
                                      : "insert into " + table + " (" + Join(columns, ", ") + ") values (" +
                                            Join(marks, ", ") + ")";
  layout_->insertColumns = assigned_;
  return layout_->insertSql;
}

// One insert carrying exactly the columns that were set; the table supplies the rest. The
// row stays as it is, readable after the insert.
void Query::Insert() { connection_.ExecuteRow(InsertSql(), buffer_, assigned_); }

// Finds the edited row by the table's primary key when the result holds it, otherwise by
// every value the row was read with.
std::string Query::RowCondition(const TableInfo& table, std::vector<Value>& params) const {
  auto indexOf = [&](const std::string& name) {
    for (std::size_t i = 0; i < Columns().size(); ++i) {
      if (SameName(Columns()[i].name, name)) return static_cast<int>(i);
    }
    return -1;
  };
  std::vector<int> keyColumns;
  for (const auto& key : table.primaryKey) keyColumns.push_back(indexOf(key));
  bool byKey = !keyColumns.empty() && std::find(keyColumns.begin(), keyColumns.end(), -1) == keyColumns.end();
  if (!byKey) {
    keyColumns.clear();
    for (std::size_t i = 0; i < Columns().size(); ++i) keyColumns.push_back(static_cast<int>(i));
  }
  std::vector<std::string> conditions;
  for (int i : keyColumns) {
    const Value& original = CurrentRow()[i];
    std::string column = QuoteIdentifier(Columns()[i].name);
    if (IsNull(original)) {
      conditions.push_back(column + " is null");
    } else {
      conditions.push_back(column + " = ?");
      params.push_back(original);
    }
  }
  return Join(conditions, " and ");
}

void Query::Update() {
  std::vector<std::string> assignments;
  std::vector<Value> params;
  for (std::size_t i = 0; i < assigned_.size(); ++i) {
    if (!assigned_[i]) continue;
    assignments.push_back(QuoteIdentifier(Columns()[i].name) + " = ?");
    params.push_back(buffer_[i]);
  }
  if (assignments.empty()) return;
  const TableInfo& table = connection_.Table(result_.table);
  std::vector<Value> keyParams;
  std::string condition = RowCondition(table, keyParams);
  std::string from = " from " + QuoteIdentifier(table.name) + " where " + condition;
  ResultSet matches = connection_.Select("select count(*)" + from, keyParams);
  std::int64_t count = modes::ReadInteger(matches.rows.at(0).at(0));
  if (count != 1) {
    throw Error("cannot update the row of " + table.name + ": " + std::to_string(count) +
                " rows match the row as it was read");
  }
  params.insert(params.end(), keyParams.begin(), keyParams.end());
  connection_.Execute("update " + QuoteIdentifier(table.name) + " set " + Join(assignments, ", ") + " where " +
                          condition,
                      params);
}

}  // namespace zv
