#include "platform/StopSignals.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace zv::platform {
namespace {

std::atomic<bool> stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

#ifdef _WIN32

namespace {

// Runs on a thread of its own. Closing the console ends the process once this returns, so
// it waits there for the run to end; the system allows a few seconds.
BOOL WINAPI NoteStop(DWORD event) {
  if (stopAsked.exchange(true) && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) return FALSE;
  if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

const std::atomic<bool>& CatchStopSignals() {
  stopAsked = false;
  SetConsoleCtrlHandler(NoteStop, TRUE);
  return stopAsked;
}

#else

namespace {

void NoteStop(int) { stopAsked = true; }

}  // namespace

// SA_RESETHAND: the signal's own default comes back after the first one.
const std::atomic<bool>& CatchStopSignals() {
  stopAsked = false;
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  return stopAsked;
}

#endif

}  // namespace zv::platform
