#pragma once

#include <stdexcept>
#include <string>

namespace zv::jet {

// Something read from the file points outside its place. The layers that know which table
// and row were being read turn it into the Error the user sees; the message says what.
class Damaged : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zv::jet
