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
