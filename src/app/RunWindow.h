#pragma once

namespace zv {

// Starts the window front end: the application "数据升级" with its one window, whose message
// loop runs until the window is closed; returns the process exit code.
int RunWindow(int argc, char** argv);

}  // namespace zv
