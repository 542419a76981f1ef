#pragma once

#include <string>

namespace zv::platform {

// Whether a program holds the file open to write it, as a running 2.3 program holds its .mdb
// and the .ldb lock file beside it: on Windows an open that lets others only read is refused;
// elsewhere another holder keeps a flock lock on it. false when the file is not there.
bool HeldForWriting(const std::string& path);

}  // namespace zv::platform
