#pragma once

namespace zv {

// Whether a window can be shown: on Windows always; elsewhere when an X or Wayland display,
// or a Qt platform plugin of the user's choice, is named in the environment.
bool HasGraphicalDisplay();

}  // namespace zv
