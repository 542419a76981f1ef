#pragma once

#include <optional>
#include <string>

namespace zv::platform {

// The value of an environment variable as UTF-8 text; nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace zv::platform
