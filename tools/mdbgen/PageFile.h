#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

#include "JetFormat.h"

namespace zv::mdbgen {

// The output file as numbered pages: numbers are handed out in order, pages are written in
// any order (a page that refers to later ones is written once those are known). With a
// nonzero page key every page but the header is written RC4-encrypted under the key XORed
// with the page number (its four bytes little-endian).
class PageFile {
 public:
  // Creates or empties the file; throws zv::Error when it cannot.
  PageFile(const std::string& path, const jet::Format& format, std::uint32_t pageKey = 0);

  const jet::Format& Format() const { return format_; }

  std::uint32_t Allocate() { return next_++; }
  // Hands out no page for the next `count` numbers: they stay a hole in the file.
  void Skip(std::uint32_t count) { next_ += count; }
  // `page` must be a whole page.
  void Write(std::uint32_t number, std::span<const std::uint8_t> page);
  // Flushes and closes the file, throwing zv::Error when anything failed.
  void Close();

 private:
  std::string path_;
  jet::Format format_;
  std::uint32_t pageKey_;
  std::ofstream out_;
  std::uint32_t next_ = 0;
};

}  // namespace zv::mdbgen
