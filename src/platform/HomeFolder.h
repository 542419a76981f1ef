#pragma once

#include <filesystem>

namespace zv {

// The user's home folder (on Windows the profile folder); empty when the environment
// names none.
std::filesystem::path HomeFolder();

}  // namespace zv
