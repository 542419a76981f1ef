#pragma once

#include <cstdint>
#include <span>

namespace zv::jet {

// RC4 applied in place; encrypting and decrypting are the same operation.
void Rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

}  // namespace zv::jet
