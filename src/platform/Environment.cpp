#include "platform/Environment.h"

#include <cstdlib>

#ifdef _WIN32
#include "toolkit/Unicode.h"
#endif

namespace zv::platform {

#ifdef _WIN32

// The narrow environment holds the ANSI code page's text, which loses Chinese on a
// non-Chinese system: the wide one holds it all.
std::optional<std::string> EnvironmentVariable(const char* name) {
  std::u16string wideName = Utf8ToUtf16(name);
  const wchar_t* value = _wgetenv(reinterpret_cast<const wchar_t*>(wideName.c_str()));
  if (!value) return std::nullopt;
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(value));
}

#else

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

#endif

}  // namespace zv::platform
