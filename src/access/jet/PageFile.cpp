#include "access/jet/PageFile.h"

#include <algorithm>

#include "access/jet/Damaged.h"

namespace zv::jet {
namespace {

constexpr std::uint64_t kWindowSize = 1 << 18;  // a multiple of every page size and of Windows' 64 KiB
// Mapped pages count as the process's memory: a few small windows, one for each table being
// read at once, are enough.
constexpr std::size_t kWindowsKept = 8;

}  // namespace

void Page::ThrowOutside(std::size_t offset) const {
  throw Damaged("第" + std::to_string(number_) + "页的偏移 " + std::to_string(offset) + " 超出了页面");
}

PageFile::PageFile(const std::string& path) : file_(path) {
  header_ = ReadHeader(FirstBytes());
  pageCount_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(file_.Size() / Layout().pageSize, 0xFFFFFFFF));
}

std::string_view PageFile::FirstBytes() {
  if (file_.Size() == 0) return {};  // an empty file cannot be mapped
  Window& first = windows_.emplace_back();
  first.view = file_.Map(0, static_cast<std::size_t>(std::min(kWindowSize, file_.Size())));
  first.lastUse = ++uses_;
  const std::span<const std::uint8_t> bytes = first.view->Bytes();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Page PageFile::Get(std::uint32_t number) const {
  if (number >= pageCount_) {
    throw Damaged("第" + std::to_string(number) + "页在文件之外（文件只有" + std::to_string(pageCount_) + "页）");
  }
  const std::uint64_t offset = std::uint64_t{number} * Layout().pageSize;
  const std::uint64_t index = offset / kWindowSize;
  auto window = std::find_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.index == index; });
  if (window == windows_.end()) {
    if (windows_.size() < kWindowsKept) {
      window = windows_.emplace(windows_.end());
    } else {
      window = std::min_element(windows_.begin(), windows_.end(),
                                [](const Window& a, const Window& b) { return a.lastUse < b.lastUse; });
    }
    const std::uint64_t start = index * kWindowSize;
    const std::uint64_t usable = std::uint64_t{pageCount_} * Layout().pageSize;
    window->index = ~std::uint64_t{0};  // no window until mapped
    window->view = nullptr;  // unmapped first, so that no more than the kept windows are mapped
    window->lastUse = 0;
    window->view = file_.Map(start, static_cast<std::size_t>(std::min(kWindowSize, usable - start)));
    window->index = index;
  }
  window->lastUse = ++uses_;
  return Page(window->view, window->view->Bytes().data() + (offset - window->index * kWindowSize), Layout().pageSize,
              number);
}

}  // namespace zv::jet
