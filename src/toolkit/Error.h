#pragma once

#include <stdexcept>
#include <string>

namespace zv {

// Any failure of the database layer or of a value conversion. Steps let it travel up:
// it ends the run and its message is shown to the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fault on the 3.0 side (its disk, its lock, its permissions, its tables), not in the
// 2.3 data: the user is told what to do about the 3.0 database.
class TargetError : public Error {
 public:
  using Error::Error;
};

// The 3.0 database is held by another upgrade or written by another program.
class TargetInUse : public TargetError {
 public:
  using TargetError::TargetError;
};

// A 2.3 value a task cannot bring across, named by table, record, column and value: the
// user corrects it in 2.3.
class SourceValueError : public Error {
 public:
  using Error::Error;
};

// A value of a row that the 3.0 server refused to store (too long, out of range, not a date
// or number for its column): the step loop names the 2.3 record it came from.
class ValueRefused : public SourceValueError {
 public:
  using SourceValueError::SourceValueError;
  // What the user reads: the record, then the server's refusal.
  static std::string InRecord(const std::string& record, const std::string& refusal) {
    return record + " 的一个值写不进3.0：" + refusal;
  }
};

// A value that cannot be converted; the message says why (in the user's words) without
// naming the field, which the field layer adds.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A value of one column that cannot be converted: where it is, what it holds and why, so
// that a step can name the record it belongs to.
class FieldError : public Error {
 public:
  FieldError(std::string table, std::string column, std::string value, std::string reason)
      : Error(Where(table, column) + " " + reason + "：\"" + value + "\""),
        table(std::move(table)),
        column(std::move(column)),
        value(std::move(value)),
        reason(std::move(reason)) {}

  static std::string Where(const std::string& table, const std::string& column) {
    return table.empty() ? column : table + "." + column;
  }

  std::string table;
  std::string column;
  std::string value;
  std::string reason;
};

}  // namespace zv
