#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

// Caps the size of any file this (child) process writes: a write past it fails, as on a
// full disk, and nothing stops the process.
inline void LimitOwnFileSize(std::uint64_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit size{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  setrlimit(RLIMIT_FSIZE, &size);
}
