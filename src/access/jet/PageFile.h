#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "access/jet/Format.h"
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

// The file as numbered pages, mapped a window of them at a time; a few windows stay
// mapped, so memory does not grow with the file.
class PageFile {
 public:
  PageFile(const std::string& path, const Format& format);

  const Format& Layout() const { return format_; }
  std::uint32_t PageCount() const { return pageCount_; }
  // Damaged when the page lies outside the file (a part-page at its end included).
  Page Get(std::uint32_t number) const;

 private:
  struct Window {
    std::uint64_t index = 0;
    std::shared_ptr<const platform::MappedFile::View> view;
    std::uint64_t lastUse = 0;
  };

  platform::MappedFile file_;
  const Format& format_;
  std::uint32_t pageCount_ = 0;
  mutable std::vector<Window> windows_;
  mutable std::uint64_t uses_ = 0;
};

}  // namespace zv::jet
