#pragma once

#include <bit>
#include <cstdint>
#include <vector>

// Little-endian integers and floating-point numbers in byte buffers, as Jet stores them.
namespace zv::mdbgen {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void PutU64(std::uint8_t* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void PutDouble(std::uint8_t* at, double value) { PutU64(at, std::bit_cast<std::uint64_t>(value)); }

inline void PutFloat(std::uint8_t* at, float value) { PutU32(at, std::bit_cast<std::uint32_t>(value)); }

inline void AppendU16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace zv::mdbgen
