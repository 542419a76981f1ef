#pragma once

#include <cstdint>

namespace zv::platform {

// Caps the address space of this process: past it, allocations fail instead of the
// machine running out of memory.
void LimitOwnMemory(std::uint64_t bytes);
// Caps the size of any file this process writes; a write past it fails, nothing stops.
// Windows has no such cap: there it does nothing.
void LimitOwnFileSize(std::uint64_t bytes);

}  // namespace zv::platform
