#pragma once

#include <string>
#include <string_view>

#include "LittleEndian.h"
#include "toolkit/Unicode.h"

// Text as Jet stores it: in Jet 4 UTF-16LE, or its "unicode compression"; in Jet 3 the
// bytes of the database's code page.
namespace zv::mdbgen {

Bytes Utf16LeBytes(std::u16string_view text);

// The bytes of a Text or Memo value. The compressed form (0xFF 0xFE, then one byte per
// character below U+0100 and two per other character, a zero byte switching between the
// two modes) is used when it is shorter and Access would use it: for at most 1024
// characters, none of which has a zero low byte (that byte is the switch). It is also used
// whenever the plain bytes would start with 0xFF 0xFE, which readers take for the marker.
Bytes EncodeJetText(std::u16string_view text);

// UTF-8 text in Windows code page `codePage`. Throws zv::Error for a character it lacks.
Bytes CodePageBytes(std::string_view utf8, std::uint16_t codePage);

}  // namespace zv::mdbgen
