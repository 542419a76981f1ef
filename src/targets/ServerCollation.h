#pragma once

#include <string>
#include <string_view>

namespace zv {

// The name under which the embedded target's connections know the comparison below. The
// database file itself declares no collation, so that every SQLite tool can read it.
inline constexpr const char* kServerCollation = "Chinese_PRC_CI_AS";

// The text as a 3.0 server with its default Chinese collation (Chinese_PRC_CI_AS) tells
// texts apart: two texts are equal there exactly when their keys are equal bytes. Trailing
// blanks (U+0020) do not count; full-width forms are their half-width letters, digits and
// signs; katakana are hiragana; letters of Latin, Greek, Cyrillic and Armenian script are
// in lower case. Accents and everything else count as written.
std::string ServerTextKey(std::string_view utf8);
// The same key added to the end of `key`.
void AppendServerTextKey(std::string& key, std::string_view utf8);

// Orders two UTF-8 texts by their keys: zero exactly when the server finds them equal.
// Negative, zero or positive, like memcmp.
int CompareLikeServer(std::string_view a, std::string_view b);

}  // namespace zv
