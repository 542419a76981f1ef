/*
 * Checks that the bytes start a Jet 3 or Jet 4 file, unmasks a copy of them and takes the code
 * page, encryption sign and password from it. The magic and version lie before the masked part and
 * are judged first; the other fields can be read only once the mask is off. A Jet 4 password then
 * needs a second unmasking with the creation date, a Jet 3 one does not.
 */
#include "access/jet/Header.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "access/jet/Format.h"
#include "access/jet/NotAccessFileError.h"
#include "access/jet/Rc4.h"
#include "toolkit/Unicode.h"

namespace zv::jet {
namespace {

std::uint16_t ReadUint16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadUint32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Jet 4 keeps the password as 20 UTF-16 units, masked with the creation date's whole days.
std::string Jet4Password(const unsigned char* bytes) {
  double created = 0;
  std::memcpy(&created, bytes + header::kCreationDate, sizeof created);
  unsigned char mask[4] = {};
  // Beyond the range of int32 the cast below has no defined result; such a date, or NaN, leaves
  // the mask at zero.
  if (created > -2147483648.0 && created < 2147483648.0) {
    auto days = static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
    for (int i = 0; i < 4; ++i) mask[i] = static_cast<unsigned char>(days >> (8 * i));
  }
  const unsigned char* stored = bytes + header::kPassword;
  std::u16string password;
  // Day 36526 is 0x8EAE, giving the mask AE 8E 00 00: units 0, 2, 4 and so on are XORed with
  // 0x8EAE, the others stay as stored. A zero unit ends a password shorter than 20 units.
  for (std::size_t i = 0; i < kJet4.header.passwordSize; i += 2) {
    auto unit = static_cast<char16_t>((stored[i] ^ mask[i % 4]) | ((stored[i + 1] ^ mask[(i + 1) % 4]) << 8));
    if (unit == 0) break;
    password += unit;
  }
  return Utf16ToUtf8(password);
}

// Jet 3 keeps up to 20 single-byte characters under the fixed mask alone.
std::string Jet3Password(const unsigned char* bytes) {
  const unsigned char* stored = bytes + header::kPassword;
  std::string password;
  for (std::size_t i = 0; i < kJet3.header.passwordSize && stored[i] != 0; ++i) AppendUtf8(password, stored[i]);
  return password;
}

}  // namespace

Header ReadHeader(std::string_view firstPage) {
  if (firstPage.size() < header::kSize || firstPage.substr(0, header::kMagic.size()) != header::kMagic) {
    throw NotAccessFileError("不是Access数据库");
  }
  std::array<std::uint8_t, header::kSize> bytes;
  std::memcpy(bytes.data(), firstPage.data(), header::kSize);
  const unsigned version = bytes[header::kVersion];
  if (version > header::kJet4Version) {
    throw NotAccessFileError("不是Jet 3或Jet 4格式的Access数据库（版本 " + std::to_string(version) + "）");
  }
  Header result;
  result.jet4 = version == header::kJet4Version;
  Rc4(header::kMaskKey, std::span(bytes).subspan(header::kMaskedStart));
  result.pagesEncrypted = ReadUint32(bytes.data() + header::kDatabaseKey) != 0;
  result.codePage = ReadUint16(bytes.data() + header::kCodePage);
  result.password = result.jet4 ? Jet4Password(bytes.data()) : Jet3Password(bytes.data());
  return result;
}

}  // namespace zv::jet
