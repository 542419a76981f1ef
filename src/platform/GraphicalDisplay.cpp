/*
 * Judges from the environment alone, without opening a display; on Windows the answer is fixed.
 */
#include "platform/GraphicalDisplay.h"

#include <cstdlib>
#include <initializer_list>

namespace zv {

#ifdef _WIN32
bool HasGraphicalDisplay() { return true; }
#else
bool HasGraphicalDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    // Set but empty counts as unset.
    if (value && *value) return true;
  }
  return false;
}
#endif

}  // namespace zv
