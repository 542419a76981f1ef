#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/Value.h"

namespace zv {

class Query;
class FieldError;

// The error a cell the 2.3 reader could not convert raises when it is read or compared.
FieldError BadCellError(const ColumnInfo& column, const BadValue& bad);

// One column of a query's current row (or of the row being appended or edited), read and
// written in the field access modes. Conversion errors name the table, column and value.
class Field {
 public:
  Field(Query& query, std::size_t index) : query_(&query), index_(index) {}

  const ColumnInfo& Column() const;
  std::size_t Index() const { return index_; }
  bool IsNull() const;

  std::string AsString() const;
  std::int64_t AsInteger() const;
  Money AsCurrency() const;
  bool AsBoolean() const;
  DateTime AsDateTime() const;

  void SetAsString(std::string_view text);
  void SetAsInteger(std::int64_t value);
  void SetAsCurrency(Money value);
  void SetAsBoolean(bool value);
  void SetAsDateTime(DateTime value);

 private:
  const Value& Stored() const;
  template <class Convert>
  auto Read(Convert convert) const;
  template <class Shown, class Convert>
  void Write(Shown shown, Convert convert);

  Query* query_;
  std::size_t index_;
};

}  // namespace zv
