#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/Connection.h"
#include "toolkit/Field.h"
#include "toolkit/RecentEntries.h"

namespace zv {

// A record set bound to one connection: a statement, its rows (fetched whole, or a window
// at a time as it walks forward) and a current row, which can append rows to and edit rows
// of a fully fetched single-table result.
class Query {
 public:
  explicit Query(Connection& connection) : connection_(connection) {}

  void Close();
  // Closes the query and gives it a new statement; "?" marks take `params` in order.
  void SetSql(std::string sql, std::vector<Value> params = {});
  void Open();
  // Runs a statement without result; a text of several lines runs as one batch, each line
  // taking the values for its "?" marks in turn.
  void ExecSQL();

  int RecordCount() const;
  // The table the open result comes from, empty when it has none or several.
  const std::string& TableName() const { return result_.table; }
  bool Eof() const;
  bool IsEmpty() const;
  void Next();
  Field FieldByName(std::string_view name);
  // Where a caller that asks for the same name row after row found it last: taken again
  // while the query has the same select open, so that the name is not looked up each time.
  struct ColumnSlot {
    std::uint64_t layout = 0;
    std::size_t index = 0;
  };
  Field FieldByName(std::string_view name, ColumnSlot& slot);

  void Append();
  void Edit();
  void Post();

 private:
  friend class Field;
  enum class State { Closed, Browsing, Appending, Editing };

  const std::vector<ColumnInfo>& Columns() const { return tableColumns_ ? *tableColumns_ : result_.columns; }
  const ColumnInfo& ColumnAt(std::size_t index) const { return Columns()[index]; }
  std::size_t ColumnIndex(std::string_view name);
  const std::string& InsertSql();
  const Value& CellAt(std::size_t index) const;
  const Row& CurrentRow() const { return result_.rows[current_ - windowStart_]; }
  std::size_t RowCount() const { return more_ ? count_ : result_.rows.size(); }
  void RequireWhole(const char* operation) const;
  void Assign(std::size_t index, Value value);
  void NoteTextCut(const ColumnInfo& column) { connection_.TextCuts().Record(column.table + "." + column.name); }
  void NoteLostCharacters(const ColumnInfo& column) {
    connection_.LostCharacters().Record(column.table + "." + column.name);
  }
  const CodePageTable& CodePage() { return connection_.CodePageCharacters(); }
  void RequireState(State wanted, const char* operation) const;
  void Insert();
  void Update();
  std::string RowCondition(const TableInfo& table, std::vector<Value>& params) const;

  Connection& connection_;
  std::string sql_;
  std::vector<Value> params_;
  State state_ = State::Closed;
  ResultSet result_;
  // The columns of an empty select: the connection's description of the table, not a copy.
  const std::vector<ColumnInfo>* tableColumns_ = nullptr;
  // What is learnt of the results of one select text, kept while the query reopens it and
  // others in turn (a step appends to several tables through one query).
  struct Layout {
    // Tells this layout from every other, also from one made later at the same address.
    std::uint64_t stamp = NextStamp();
    // The table of an empty select ("select top 0 * from T"), once the text is known to be one.
    bool emptySelectKnown = false;
    const TableInfo* emptySelectOf = nullptr;
    // Where the names asked for sit, by the address of the name's text: a step asks for
    // the same few names with the same texts row after row. An open-addressing table by
    // address, at most half full; an entry is taken only while its address still holds the
    // text it was found for.
    struct NamedColumn {
      const char* name = nullptr;
      std::string text;
      std::size_t index = 0;
    };
    static constexpr std::size_t kNameSlots = 512;
    std::vector<NamedColumn> columnOf = std::vector<NamedColumn>(kNameSlots);
    std::size_t namesKept = 0;
    // The insert last built, for the columns it carries.
    std::string insertSql;
    std::vector<char> insertColumns;
  };
  std::unordered_map<std::string, Layout> layouts_;  // by select text
  Layout* layout_ = nullptr;                         // of the open select
  RecentEntries<std::pair<const std::string*, Layout*>, 4> recentLayouts_;
  Layout& LayoutOf(const std::string& sql, std::size_t kept);
  static std::uint64_t NextStamp();
  std::size_t current_ = 0;
  // A result that comes in windows: the rest of it, its rows and where result_.rows start.
  std::shared_ptr<RowWindows> more_;
  std::size_t count_ = 0;
  std::size_t windowStart_ = 0;
  Row buffer_;
  Row spareRow_;  // a row let go by Close, whose memory the next Append takes over
  std::vector<char> assigned_;  // per column: set since Append or Edit (bytes compare at once)
};

}  // namespace zv
