#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "access/jet/Format.h"
#include "access/jet/Header.h"
#include "platform/MappedFile.h"

namespace zv::jet {

// One page of the file, kept mapped while held. Every read is checked against its size.
class Page {
 public:
  Page() = default;
  Page(std::shared_ptr<const platform::MappedFile::View> view, const std::uint8_t* bytes, std::size_t size,
       std::uint32_t number)
      : view_(std::move(view)), bytes_(bytes), size_(size), number_(number) {}

  std::uint32_t Number() const { return number_; }
  std::size_t Size() const { return size_; }
  const std::uint8_t* Bytes() const { return bytes_; }
  std::uint8_t Type() const { return U8(0); }
  // Damaged when the bytes reach past the page. Inline: rows and their tables are read
  // through them.
  std::uint8_t U8(std::size_t offset) const {
    Need(offset, 1);
    return bytes_[offset];
  }
  std::uint16_t U16(std::size_t offset) const {
    Need(offset, 2);
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }
  std::uint32_t U32(std::size_t offset) const {
    Need(offset, 4);
    const std::uint8_t* p = bytes_ + offset;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  void Need(std::size_t offset, std::size_t length) const {
    if (offset > size_ || length > size_ - offset) ThrowOutside(offset);
  }

 private:
  [[noreturn]] void ThrowOutside(std::size_t offset) const;

  std::shared_ptr<const platform::MappedFile::View> view_;
  const std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::uint32_t number_ = 0;
};

// The file as numbered pages of the format its header on page 0 names, mapped a window of
// them at a time; a few windows stay mapped, so memory does not grow with the file.
class PageFile {
 public:
  // Error when the file cannot be opened; NotAccessFileError when it begins with no header
  // of a Jet 3 or Jet 4 database.
  explicit PageFile(const std::string& path);

  const Header& FileHeader() const { return header_; }
  const Format& Layout() const { return header_.Layout(); }
  std::uint32_t PageCount() const { return pageCount_; }
  // Damaged when the page lies outside the file (a part-page at its end included).
  Page Get(std::uint32_t number) const;

 private:
  struct Window {
    std::uint64_t index = 0;
    std::shared_ptr<const platform::MappedFile::View> view;
    std::uint64_t lastUse = 0;
  };

  // The first window, as much of it as the file fills: page 0 before its size is known.
  std::string_view FirstBytes();

  platform::MappedFile file_;
  mutable std::vector<Window> windows_;
  mutable std::uint64_t uses_ = 0;
  Header header_;
  std::uint32_t pageCount_ = 0;
};

}  // namespace zv::jet
