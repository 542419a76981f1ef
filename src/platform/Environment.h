#pragma once

#include <optional>
#include <string>

namespace zv::platform {

// The value of an environment variable as UTF-8 text; nothing when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// Sets an environment variable of this process unless it is set already.
void SetEnvironmentDefault(const char* name, const char* value);

}  // namespace zv::platform
