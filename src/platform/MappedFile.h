#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zv::platform {

// A file opened read-only whose bytes are read through mappings of parts of it, so that
// only the parts in use take memory.
class MappedFile {
 public:
  // One mapped part; unmapped when the last holder lets go.
  class View {
   public:
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View();
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }

   private:
    friend class MappedFile;
    View(const std::uint8_t* data, std::size_t size, void* base) : data_(data), size_(size), base_(base) {}
    const std::uint8_t* data_;
    std::size_t size_;
    void* base_;  // what the system mapped, to unmap
  };

  // Error when the file cannot be opened.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::uint64_t Size() const { return size_; }
  // The bytes from `offset` (a multiple of 65,536) on, `length` of them, within the file.
  std::shared_ptr<const View> Map(std::uint64_t offset, std::size_t length) const;

 private:
  std::uint64_t size_ = 0;
  std::intptr_t file_ = -1;     // the descriptor or handle
  std::intptr_t mapping_ = 0;   // Windows: the file-mapping object
};

}  // namespace zv::platform
