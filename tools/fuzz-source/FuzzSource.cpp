// libFuzzer target: a damaged or hostile .mdb file must give an error, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <string>

#include "access/AccessConnection.h"

namespace {

const std::string& InputPath() {
  static const std::string path = "/dev/shm/zv-fuzz-source-" + std::to_string(getpid()) + ".mdb";
  return path;
}

// Reads every table whole, then once more through an indexed select and an ordered one.
void ReadEverything(const std::string& path) {
  zv::AccessConnection source(path, "pelmur");
  for (const std::string& table : source.TableNames()) {
    zv::ResultSet all = source.Select("select * from [" + table + "]");
    if (all.columns.empty()) continue;
    const std::string first = "[" + all.columns.front().name + "]";
    source.Select("select * from [" + table + "] where " + first + "='x' order by " + first + " desc");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::AccessFile::idleTimeoutMs = 2000;  // a reader stuck on one input should not stall the run
  std::ofstream(InputPath(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                      static_cast<std::streamsize>(size));
  try {
    ReadEverything(InputPath());
  } catch (const std::exception&) {
  }
  return 0;
}
