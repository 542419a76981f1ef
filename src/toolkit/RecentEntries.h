#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace zv {

// The last few entries a cache handed out, found again by a look along them instead of a
// hash of their key: a step asks for the same few tables, selects and lookups in turn.
template <class Entry, std::size_t N>
class RecentEntries {
 public:
  // The first entry `matches` takes, or nullptr.
  template <class Matches>
  const Entry* Find(Matches matches) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (matches(entries_[i])) return &entries_[i];
    }
    return nullptr;
  }
  // Takes the place of the oldest entry once all places are taken.
  void Add(Entry entry) {
    entries_[next_] = std::move(entry);
    next_ = (next_ + 1) % N;
    count_ = std::min(count_ + 1, N);
  }
  void Clear() { count_ = next_ = 0; }

 private:
  std::array<Entry, N> entries_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};

}  // namespace zv
