/*
 * Converts through the platform's reentrant call, which fills a struct of the caller's instead of
 * a shared one.
 */
#include "platform/LocalTime.h"

namespace zv::platform {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &moment);
#else
  localtime_r(&moment, &local);
#endif
  return local;
}

}  // namespace zv::platform
