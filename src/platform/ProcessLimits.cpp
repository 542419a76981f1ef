#include "platform/ProcessLimits.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#endif

namespace zv::platform {

#ifdef _WIN32

// A job of its own whose memory limit binds this process; the job's handle stays open for
// the process's life, so the limit does too.
void LimitOwnMemory(std::uint64_t bytes) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limits.ProcessMemoryLimit = static_cast<SIZE_T>(bytes);
  if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    AssignProcessToJobObject(job, GetCurrentProcess());
  }
}

// Windows has no limit on the size of the files a process writes.
void LimitOwnFileSize(std::uint64_t) {}

#else

void LimitOwnMemory(std::uint64_t bytes) {
  rlimit memory{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_AS, &memory);
}

void LimitOwnFileSize(std::uint64_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit size{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &size);
}

#endif

}  // namespace zv::platform
