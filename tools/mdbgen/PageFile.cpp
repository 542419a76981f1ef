#include "PageFile.h"

#include <array>
#include <stdexcept>

#include "LittleEndian.h"
#include "access/jet/Rc4.h"
#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"

namespace zv::mdbgen {

PageFile::PageFile(const std::string& path, const jet::Format& format, std::uint32_t pageKey)
    : path_(path), format_(format), pageKey_(pageKey), out_(PathFromUtf8(path), std::ios::binary | std::ios::trunc) {
  if (!out_) throw Error("cannot create " + path);
}

void PageFile::Write(std::uint32_t number, std::span<const std::uint8_t> page) {
  if (page.size() != format_.pageSize || number >= next_) throw std::logic_error("not an allocated page");
  Bytes bytes(page.begin(), page.end());
  if (pageKey_ != 0 && number != 0) {
    std::array<std::uint8_t, 4> key;
    PutU32(key.data(), pageKey_ ^ number);
    zv::jet::Rc4(key, bytes);
  }
  out_.seekp(static_cast<std::streamoff>(number) * static_cast<std::streamoff>(format_.pageSize));
  out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out_) throw Error("cannot write " + path_);
}

void PageFile::Close() {
  out_.close();
  if (!out_) throw Error("cannot write " + path_);
}

}  // namespace zv::mdbgen
