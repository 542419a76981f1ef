#pragma once

#include <optional>
#include <string>

namespace zv::platform {

// The copy of `file` that Windows keeps in the user's VirtualStore
// (%LOCALAPPDATA%\VirtualStore\ and the path without its drive): an old 32-bit program such as
// 2.3, run without administrator rights, writes there instead of under Program Files, and reads
// its own copy from there. Nothing when there is no such copy or LOCALAPPDATA is not set.
std::optional<std::string> VirtualStoreCopy(const std::string& file);

}  // namespace zv::platform
