#pragma once

#include "toolkit/Error.h"

namespace zv::jet {

// The file is no Access database of Jet 3 or Jet 4: its first bytes are no such header (an
// empty file, a text, a newer Access format). The message says what it is not.
class NotAccessFileError : public Error {
 public:
  using Error::Error;
};

}  // namespace zv::jet
