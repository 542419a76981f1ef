#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace zv {

// Lets a map keyed by std::string be searched with a string_view or a C text without
// making a string of it first: the pre-update hook names each row's table as a C text.
struct TextKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace zv
