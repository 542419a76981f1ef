#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// The fuzzer's input as a file, where the readers open it.
inline const std::string& WriteInputFile(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/dev/shm/zv-fuzz-" + std::to_string(getpid()) + ".mdb";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
  return path;
}
