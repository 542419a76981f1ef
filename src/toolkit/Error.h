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

// A value that cannot be converted; the message says why without naming the field,
// which the field layer adds.
class ConversionError : public Error {
 public:
  using Error::Error;
};

}  // namespace zv
