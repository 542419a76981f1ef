/*
 * Moves rows from a source query to a target query by way of column mappings. ForEachRecord walks
 * the source rows and runs a callback for each, which writes through AppendRow or through
 * EditOrAppend, SetColumns and Post. SetColumns asks each mapping entry for a Value and writes it
 * in the entry's mode. A conversion failure travels up as a FieldError to ForEachRecord, which
 * turns it into a message naming the record and either ends the run or adds it to failedRecords.
 */
#include "steps/StepKit.h"

#include <algorithm>

#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"

namespace zv {
namespace {

// The record's name as the user finds it in 2.3: its table and key, or else (no key, or an
// empty one) its position.
std::string DescribeRecord(Query& source, const RecordKey& key, int position) {
  // With the key {"货品编号", "GoodsNO"}, a third row holding A1 is named by table, caption and "A1";
  // if its number is empty it becomes "第 3 条记录（货品编号为空）". Without a key column the bracketed part
  // is left off.
  std::string table = source.TableName() + " ";
  std::string value = key.column ? source.FieldByName(key.column).AsString() : "";
  if (!value.empty()) return table + key.caption + " " + value;
  std::string record = table + "第 " + std::to_string(position) + " 条记录";
  return key.column ? record + "（" + key.caption + "为空）" : record;
}

// A record whose value cannot come across ends the run; a trial lists it and goes on.
void FailRecord(UpgradeContext& context, std::string message) {
  // ForEachRecord calls this from inside its catch handlers, so the exception is not caught by the
  // handler beside it and leaves the loop.
  if (!context.skipRecordsThatFail) throw SourceValueError(message);
  context.failedRecords.push_back(std::move(message));
}

// The converter knows only the text, so its ConversionError is rethrown here as a FieldError that
// carries the table and column too. Other exceptions pass through unchanged.
template <class Convert>
auto ConvertSourceText(const Query& source, const char* column, std::string_view text, Convert convert) {
  try {
    return convert(text);
  } catch (const ConversionError& e) {
    throw FieldError(source.TableName(), column, std::string(text), e.what());
  }
}

}  // namespace

Value ReadAs(const Field& field, Mode mode) {
  switch (mode) {
    case Mode::String: return field.AsString();
    case Mode::Integer: return field.AsInteger();
    case Mode::Currency: return field.AsCurrency();
    case Mode::Boolean: return field.AsBoolean();
    case Mode::DateTime: return field.AsDateTime();
  }
  return std::monostate{};
}

void WriteAs(Field field, Mode mode, const Value& value) {
  switch (mode) {
    case Mode::String:
      // The other branch serves values of another kind, such as money read from the source for a
      // text column.
      if (const auto* text = std::get_if<std::string>(&value)) field.SetAsString(*text);  // no copy of a text
      else field.SetAsString(modes::ReadString(value));
      break;
    case Mode::Integer: field.SetAsInteger(modes::ReadInteger(value)); break;
    case Mode::Currency: field.SetAsCurrency(modes::ReadCurrency(value)); break;
    case Mode::Boolean: field.SetAsBoolean(modes::ReadBoolean(value)); break;
    case Mode::DateTime: field.SetAsDateTime(modes::ReadDateTime(value)); break;
  }
}

ColumnMap From(std::string target, std::string source, Mode read, Mode write) {
  // The lambda is mutable so that its slot can remember between rows where the column was found.
  // The slot lives in the closure, so each copy of a mapping keeps its own.
  return {std::move(target), write,
          [source, read, slot = Query::ColumnSlot{}](Query& row) mutable {
            return ReadAs(row.FieldByName(source, slot), read);
          },
          source};
}

ColumnMap Fixed(std::string target, Value value, Mode write) {
  return {std::move(target), write, [value = std::move(value)](Query&) { return value; }, {}};
}

ColumnMap Computed(std::string target, Mode write, std::function<Value(Query& source)> compute) {
  return {std::move(target), write, std::move(compute), {}};
}

ColumnMap Held(std::string target, const int& value) {
  // The reference is read when the row is written: an id that is 0 when the mapping is built and
  // 57 at the write gives 57. The variable must outlive the mapping and its copies.
  return Computed(std::move(target), Mode::Integer, [&value](Query&) { return std::int64_t{value}; });
}

ColumnMap Held(std::string target, const Money& value) {
  return Computed(std::move(target), Mode::Currency, [&value](Query&) { return value; });
}

ColumnMap Held(std::string target, const bool& value) {
  return Computed(std::move(target), Mode::Boolean, [&value](Query&) { return value; });
}

ColumnMap Held(std::string target, const std::string& value) {
  return Computed(std::move(target), Mode::String, [&value](Query&) { return value; });
}

void SetColumns(Query& target, const Mapping& mapping, Query& source) {
  for (const ColumnMap& column : mapping) {
    try {
      WriteAs(target.FieldByName(column.target, column.targetSlot), column.write, column.value(source));
    } catch (const FieldError& e) {
      // A copied value that the target column refuses is the source column's problem.
      if (column.source.empty() || e.table == source.TableName()) throw;
      // Gets here only for a copied column when the error names another table. A failed read of
      // the source keeps its own error, and value and reason stay the same.
      throw FieldError(source.TableName(), column.source, e.value, e.reason);
    }
  }
}

void AppendRow(Query& target, const std::string& table, const Mapping& mapping, Query& source) {
  target.Close();
  // "top 0" yields the columns without any rows, so nothing already in the table is fetched just
  // to add one row.
  target.SetSql("select top 0 * from " + table);
  target.Open();
  target.Append();
  SetColumns(target, mapping, source);
  // If SetColumns throws, this is skipped and the half-filled row is not posted.
  target.Post();
}

bool EditOrAppend(Query& target, std::string select, std::vector<Value> params) {
  target.Close();
  target.SetSql(std::move(select), std::move(params));
  target.Open();
  // Either way the row is left open, and the caller must set its columns and call Post. An
  // appended row does not take over the values the select filtered on, so the caller sets the key
  // columns too.
  if (target.IsEmpty()) {
    target.Append();
    return true;
  }
  target.Edit();
  return false;
}

void ForEachRecord(UpgradeContext& context, Query& source, std::string_view status, const std::string& select,
                   const std::function<void()>& perRecord, RecordKey key) {
  context.frame.ShowStatus(status);
  source.Close();
  source.SetSql(select);
  source.Open();
  context.frame.SetProgress(0, source.RecordCount());
  RecordTally* tallies[] = {&context.target.TextCuts(), &context.target.LostCharacters(), &context.unresolvedLookups,
                            &context.missingNames};
  for (int position = 1; !source.Eof(); source.Next(), ++position) {
    // The rows still to do, counting this one: of 10 rows, the first gives 10 and the last gives
    // 1. The lower bound keeps it at 1 if RecordCount is smaller than the rows walked.
    context.recordsAhead = std::max(1, source.RecordCount() - position + 1);
    if (context.target.NamesRecords()) context.target.RecordInHand(DescribeRecord(source, key, position));
    try {
      perRecord();
    } catch (const FieldError& e) {
      // The record's description already starts with the source table, so the table is repeated
      // only when the error lies in another one, such as a bill's lines or the target.
      std::string where = e.table == source.TableName() ? e.column : FieldError::Where(e.table, e.column);
      FailRecord(context, DescribeRecord(source, key, position) + " 的 " + where + " " + e.reason + "：\"" + e.value + "\"");
    } catch (const ValueRefused& e) {
      FailRecord(context, ValueRefused::InRecord(DescribeRecord(source, key, position), e.what()));
    }
    // This must run before Next, while the row that caused the new entries is still the current
    // one.
    for (RecordTally* tally : tallies) {
      if (tally->HasUnnamed()) tally->NameRecord(DescribeRecord(source, key, position));
    }
  }
  if (context.target.NamesRecords()) context.target.RecordInHand({});
  context.recordsAhead = 1;
}

Money NumberOf(const Query& source, const char* column, std::string_view text) {
  return ConvertSourceText(source, column, text,
                           [](std::string_view t) { return Money::FromDouble(modes::TextToFloat(t)); });
}

Money CurrencyOf(const Query& source, const char* column, std::string_view text) {
  return ConvertSourceText(source, column, text, Money::FromText);
}

std::int64_t IntegerOf(const Query& source, const char* column, std::string_view text) {
  return ConvertSourceText(source, column, text, modes::TextToInteger);
}

void ShowRecordDone(UpgradeContext& context) {
  // The commit comes before ProcessMessages, and only when events are due. Call this function
  // before writing the current record's rows, so that the commit falls between records.
  if (context.frame.EventsDue()) context.target.CommitWrites();
  context.frame.ProcessMessages();
  context.frame.StepProgress();
}

}  // namespace zv
