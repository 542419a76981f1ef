#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zv::platform {

// Sends one UDP datagram to `address` (IPv4, e.g. "255.255.255.255" for every host of the
// local network) and passes each datagram that comes back within `wait` to `received`.
// Throws zv::Error when the datagram cannot be sent.
void ExchangeDatagrams(const std::string& address, std::uint16_t port, std::string_view request,
                       std::chrono::milliseconds wait, const std::function<void(std::string_view)>& received);

}  // namespace zv::platform
