#pragma once

namespace zv::platform {

// Before the window opens: on Windows a console that was opened for this program alone (it
// was started by a double-click) is hidden and let go, and a console shared with the
// program that started it is let go; elsewhere nothing.
void LetGoOfConsole();

}  // namespace zv::platform
