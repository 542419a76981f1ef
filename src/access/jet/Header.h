#pragma once

#include <string>
#include <string_view>

#include "access/jet/Format.h"

namespace zv::jet {

// What page 0 of an Access file says about it.
struct Header {
  bool jet4 = false;         // Jet 4 (Access 2000-2003); false for Jet 3 (Access 97)
  bool pagesEncrypted = false;
  int codePage = 0;          // the code page of Jet 3 texts (1252, 936, ...); 0 when unset
  std::string password;      // the database password, UTF-8; empty when there is none

  const Format& Layout() const { return jet4 ? kJet4 : kJet3; }
};

// Reads the header of an Access file from its first bytes. Throws NotAccessFileError when
// the bytes are not the header of a Jet 3 or Jet 4 database.
Header ReadHeader(std::string_view firstPage);

}  // namespace zv::jet
