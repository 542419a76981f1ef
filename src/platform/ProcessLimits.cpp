#include "platform/ProcessLimits.h"

#include <signal.h>
#include <sys/resource.h>

namespace zv::platform {

void LimitOwnMemory(std::uint64_t bytes) {
  rlimit memory{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_AS, &memory);
}

void LimitOwnFileSize(std::uint64_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit size{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &size);
}

}  // namespace zv::platform
