#pragma once

#include <filesystem>
#include <string_view>

namespace zv::platform {

// A new folder under the system's temporary folder, named `prefix` and a part no one can
// guess, that only this user may enter; Error when it cannot be made.
std::filesystem::path NewTemporaryFolder(std::string_view prefix);

}  // namespace zv::platform
