#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The framing of the conversation between the upgrade and its Access reader over one
// socket: a little-endian length (the body plus one), a type byte, the body.
// From the upgrade: 'L' (list tables) and 'T' (read a table). From the reader: 'K' (opened),
// 'L' (names), 'C' (columns), 'R' (rows), 'D' (done), 'E' (error).
namespace zv::channel {

constexpr std::size_t kHeaderBytes = 5;

// Throws Error when the other side has gone.
void SendFrame(int socket, char type, std::string_view body);
// Reads exactly `size` bytes; false at a clean end of the stream or on a timeout
// (negative `timeoutMs`: none).
bool ReadExactly(int socket, char* buffer, std::size_t size, int timeoutMs);
// The body length a frame header announces; nullopt for a length without the type byte.
std::optional<std::size_t> BodyLength(const char* header);

}  // namespace zv::channel
