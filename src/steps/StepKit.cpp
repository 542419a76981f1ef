#include "steps/StepKit.h"

#include "toolkit/FieldModes.h"

namespace zv {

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
    case Mode::String: field.SetAsString(modes::ReadString(value)); break;
    case Mode::Integer: field.SetAsInteger(modes::ReadInteger(value)); break;
    case Mode::Currency: field.SetAsCurrency(modes::ReadCurrency(value)); break;
    case Mode::Boolean: field.SetAsBoolean(modes::ReadBoolean(value)); break;
    case Mode::DateTime: field.SetAsDateTime(modes::ReadDateTime(value)); break;
  }
}

ColumnMap From(std::string target, std::string source, Mode read, Mode write) {
  return {std::move(target), write,
          [source = std::move(source), read](Query& row) { return ReadAs(row.FieldByName(source), read); }};
}

ColumnMap Fixed(std::string target, Value value, Mode write) {
  return {std::move(target), write, [value = std::move(value)](Query&) { return value; }};
}

ColumnMap Computed(std::string target, Mode write, std::function<Value(Query& source)> compute) {
  return {std::move(target), write, std::move(compute)};
}

void SetColumns(Query& target, const Mapping& mapping, Query& source) {
  for (const ColumnMap& column : mapping) WriteAs(target.FieldByName(column.target), column.write, column.value(source));
}

void AppendRow(Query& target, const std::string& table, const Mapping& mapping, Query& source) {
  target.Close();
  target.SetSql("select top 0 * from " + table);
  target.Open();
  target.Append();
  SetColumns(target, mapping, source);
  target.Post();
}

void ForEachRecord(UpgradeContext& context, Query& source, std::string_view status, const std::string& select,
                   const std::function<void()>& perRecord) {
  context.frame.ShowStatus(status);
  source.Close();
  source.SetSql(select);
  source.Open();
  context.frame.SetProgress(0, source.RecordCount());
  for (; !source.Eof(); source.Next()) perRecord();
}

void ShowRecordDone(UpgradeContext& context) {
  context.frame.ProcessMessages();
  context.frame.StepProgress();
}

}  // namespace zv
