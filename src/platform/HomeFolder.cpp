#include "platform/HomeFolder.h"

#include <cstdlib>

namespace zv {

std::filesystem::path HomeFolder() {
#ifdef _WIN32
  const wchar_t* home = _wgetenv(L"USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  return home ? std::filesystem::path(home) : std::filesystem::path();
}

}  // namespace zv
