#pragma once

namespace zv::platform {

// While this object lives the computer does not go to sleep for being idle (Windows:
// SetThreadExecutionState on the thread that made it, which must also end it); the screen
// may still turn off. Elsewhere nothing.
class StayAwake {
 public:
  StayAwake();
  ~StayAwake();
  StayAwake(const StayAwake&) = delete;
  StayAwake& operator=(const StayAwake&) = delete;
};

}  // namespace zv::platform
