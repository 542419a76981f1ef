#include "PageFile.h"

#include <stdexcept>

#include "toolkit/Error.h"

namespace zv::mdbgen {

PageFile::PageFile(const std::string& path, const jet::Format& format)
    : path_(path), format_(format), out_(path, std::ios::binary | std::ios::trunc) {
  if (!out_) throw Error("cannot create " + path);
}

void PageFile::Write(std::uint32_t number, std::span<const std::uint8_t> page) {
  if (page.size() != format_.pageSize || number >= next_) throw std::logic_error("not an allocated page");
  out_.seekp(static_cast<std::streamoff>(number) * static_cast<std::streamoff>(format_.pageSize));
  out_.write(reinterpret_cast<const char*>(page.data()), static_cast<std::streamsize>(page.size()));
  if (!out_) throw Error("cannot write " + path_);
}

void PageFile::Close() {
  out_.close();
  if (!out_) throw Error("cannot write " + path_);
}

}  // namespace zv::mdbgen
