#pragma once

#include <ctime>

namespace zv::platform {

// The local calendar time of a moment, safe to call from several threads.
std::tm LocalTime(std::time_t moment);

}  // namespace zv::platform
