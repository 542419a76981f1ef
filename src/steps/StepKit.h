#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Query.h"
#include "toolkit/UpgradeContext.h"

// What the migration steps share: the field access modes as values, column mappings that
// read like the tables they fill, and the loop over one source table.
namespace zv {

enum class Mode { String, Integer, Currency, Boolean, DateTime };

// The field read in `mode`: a std::string, int64, Money, bool or DateTime.
Value ReadAs(const Field& field, Mode mode);
// Writes a value (as ReadAs gives it) into the field in `mode`.
void WriteAs(Field field, Mode mode, const Value& value);

// One target column: its value, computed from the current source row, and its write mode.
struct ColumnMap {
  std::string target;
  Mode write = Mode::String;
  std::function<Value(Query& source)> value;
  std::string source;  // the source column copied, empty for a computed value
  mutable Query::ColumnSlot targetSlot{};  // where the target column was found last
};

// The target column takes the source column, read and written in the given modes.
ColumnMap From(std::string target, std::string source, Mode read = Mode::String, Mode write = Mode::String);
// The target column takes a constant.
ColumnMap Fixed(std::string target, Value value, Mode write = Mode::String);
// The target column takes what `compute` makes of the source row.
ColumnMap Computed(std::string target, Mode write, std::function<Value(Query& source)> compute);
// The target column takes a value the step holds for the current record (an id it allocated
// or looked up, a value read before the row was opened), as it stands when the row is
// written. The write mode follows the value's kind. The mapping keeps a reference, so a
// temporary (an expression such as id + 1, a short made an int) is refused.
ColumnMap Held(std::string target, const int& value);
ColumnMap Held(std::string target, const Money& value);
ColumnMap Held(std::string target, const bool& value);
ColumnMap Held(std::string target, const std::string& value);
ColumnMap Held(std::string target, const int&& value) = delete;
ColumnMap Held(std::string target, const Money&& value) = delete;
ColumnMap Held(std::string target, const bool&& value) = delete;
ColumnMap Held(std::string target, const std::string&& value) = delete;

using Mapping = std::vector<ColumnMap>;

// The two queries a task works on: one on the 2.3 source, one on the 3.0 target.
struct StepQueries {
  explicit StepQueries(UpgradeContext& context)
      : context(context), source(context.source), target(context.target) {}

  UpgradeContext& context;
  Query source;
  Query target;
};

// A column of the current row read as text.
inline std::string Text(Query& query, const char* column) { return query.FieldByName(column).AsString(); }

// Sets the mapped columns of the row being appended or edited, in the mapping's order.
void SetColumns(Query& target, const Mapping& mapping, Query& source);
// Opens the empty result of `table`, appends one row, sets the mapped columns and posts it.
void AppendRow(Query& target, const std::string& table, const Mapping& mapping, Query& source);
// Opens the select ("?" marks take `params`) and edits its first row, or appends one when
// it has none; true when appending.
bool EditOrAppend(Query& target, std::string select, std::vector<Value> params = {});

// How the user finds a source record: a caption and the column holding it, e.g. the goods
// number {"货品编号", "GoodsNO"}. Without one, a record is named by its position.
struct RecordKey {
  const char* caption = nullptr;
  const char* column = nullptr;
};

// The step pattern for one source table: shows the status, opens the select, sets the
// progress range to its rows and calls `perRecord` for each record, then moves on. A value
// that cannot be converted ends the run with a message naming the table, the record, the
// column and the value (a trial run lists the message and goes on with the next record).
void ForEachRecord(UpgradeContext& context, Query& source, std::string_view status, const std::string& select,
                   const std::function<void()>& perRecord, RecordKey key = {});

// The text read from a source column, converted as a number to money (through a double, so
// rounded to four places), straight to money, or to a whole number. A text that is not one
// is an error naming the column and the text.
Money NumberOf(const Query& source, const char* column, std::string_view text);
Money CurrencyOf(const Query& source, const char* column, std::string_view text);
std::int64_t IntegerOf(const Query& source, const char* column, std::string_view text);

// Lets pending events through when they are due and advances the bar, as every source
// record does; before events go through, commits the rows of the records before.
void ShowRecordDone(UpgradeContext& context);

}  // namespace zv
