#pragma once

#include "toolkit/Error.h"

namespace zv::jet {

// The 2.3 file has a database password and it is not the one given: the front end may ask
// the user for the right one and try again.
class WrongPasswordError : public Error {
 public:
  using Error::Error;
};

}  // namespace zv::jet
