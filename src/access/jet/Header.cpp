#include "access/jet/Header.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>

#include "access/jet/NotAccessFileError.h"
#include "access/jet/Rc4.h"
#include "toolkit/Error.h"
#include "toolkit/Unicode.h"
#include "toolkit/Utf8Path.h"

namespace zv::jet {
namespace {

// The header from 0x18 is masked with the RC4 stream of this fixed key (0x6b39dac7).
constexpr std::array<std::uint8_t, 4> kHeaderKey = {0xC7, 0xDA, 0x39, 0x6B};
constexpr std::size_t kMaskedStart = 0x18;
constexpr std::size_t kVersionOffset = 0x14;
constexpr std::size_t kCodePageOffset = 0x3C;
constexpr std::size_t kDatabaseKeyOffset = 0x3E;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kCreationDateOffset = 0x72;  // Jet 4: also masks the password
constexpr std::string_view kMagic("\x00\x01\x00\x00Standard Jet DB", 19);

std::uint16_t ReadUint16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t ReadUint32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Jet 4 keeps the password as 20 UTF-16 units, masked with the creation date's whole days.
std::string Jet4Password(unsigned char* header) {
  double created = 0;
  std::memcpy(&created, header + kCreationDateOffset, sizeof created);
  unsigned char mask[4] = {};
  if (created > -2147483648.0 && created < 2147483648.0) {
    auto days = static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
    for (int i = 0; i < 4; ++i) mask[i] = static_cast<unsigned char>(days >> (8 * i));
  }
  std::u16string password;
  for (std::size_t i = 0; i < 40; i += 2) {
    auto unit = static_cast<char16_t>((header[kPasswordOffset + i] ^ mask[i % 4]) |
                                      ((header[kPasswordOffset + i + 1] ^ mask[(i + 1) % 4]) << 8));
    if (unit == 0) break;
    password += unit;
  }
  return Utf16ToUtf8(password);
}

// Jet 3 keeps up to 20 single-byte characters under the fixed mask alone.
std::string Jet3Password(const unsigned char* header) {
  std::string password;
  for (std::size_t i = 0; i < 20 && header[kPasswordOffset + i] != 0; ++i) {
    AppendUtf8(password, header[kPasswordOffset + i]);
  }
  return password;
}

}  // namespace

Header ReadHeader(std::string_view firstPage) {
  constexpr std::size_t kNeeded = kCreationDateOffset + 8;
  if (firstPage.size() < kNeeded || firstPage.substr(0, kMagic.size()) != kMagic) {
    throw NotAccessFileError("不是Access数据库");
  }
  std::array<std::uint8_t, kNeeded> header;
  std::memcpy(header.data(), firstPage.data(), kNeeded);
  Header result;
  unsigned char version = header[kVersionOffset];
  if (version > 1) throw NotAccessFileError("不是Jet 3或Jet 4格式的Access数据库（版本 " + std::to_string(version) + "）");
  result.jet4 = version == 1;
  Rc4(kHeaderKey, std::span(header).subspan(kMaskedStart));
  result.pagesEncrypted = ReadUint32(header.data() + kDatabaseKeyOffset) != 0;
  result.codePage = ReadUint16(header.data() + kCodePageOffset);
  result.password = result.jet4 ? Jet4Password(header.data()) : Jet3Password(header.data());
  return result;
}

Header ReadHeaderOfFile(const std::string& path) {
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (path.empty() || !file || std::filesystem::is_directory(PathFromUtf8(path))) {
    throw Error("无法打开Access文件“" + path + "”");
  }
  std::string firstPage(4096, '\0');
  file.read(firstPage.data(), static_cast<std::streamsize>(firstPage.size()));
  firstPage.resize(static_cast<std::size_t>(file.gcount()));
  return ReadHeader(firstPage);
}

}  // namespace zv::jet
