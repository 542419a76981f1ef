#pragma once

#include <string_view>

namespace zv {

// The name under which the embedded database knows the comparison below.
inline constexpr const char* kServerCollation = "Chinese_PRC_CI_AS";

// Compares two UTF-8 texts as a 3.0 server with its default Chinese collation does:
// trailing blanks do not count, and ASCII and full-width Latin letters compare without
// regard to case. Negative, zero or positive, like memcmp.
int CompareLikeServer(std::string_view a, std::string_view b);

}  // namespace zv
