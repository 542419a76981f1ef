#pragma once

#include <atomic>

namespace zv::platform {

// From this call on, Ctrl-C, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break and the
// console closing) no longer end the process: they set the flag returned, cleared by each
// call, and the run stops at its next record as the window's stop does. A second Ctrl-C
// ends the process at once, as it did before.
const std::atomic<bool>& CatchStopSignals();

}  // namespace zv::platform
