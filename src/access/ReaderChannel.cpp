/*
 * Moves whole frames over a stream socket, where one send or recv may transfer just part of the
 * bytes, by looping until the full count has passed.
 */
#include "access/ReaderChannel.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "toolkit/Error.h"

namespace zv::channel {

namespace {

void SendAll(int socket, const char* bytes, std::size_t size) {
  for (std::size_t sent = 0; sent < size;) {
    // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the process.
    ssize_t n = send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Error("Access读取进程已退出");
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

// The header and the body go out one after the other, so that a body of rows is never copied.
void SendFrame(int socket, char type, std::string_view body) {
  char header[kHeaderBytes];
  auto length = static_cast<std::uint32_t>(body.size() + 1);
  std::memcpy(header, &length, sizeof length);
  header[4] = type;
  SendAll(socket, header, sizeof header);
  SendAll(socket, body.data(), body.size());
}

bool ReadExactly(int socket, char* buffer, std::size_t size, int timeoutMs) {
  for (std::size_t got = 0; got < size;) {
    pollfd ready{socket, POLLIN, 0};
    // The timeout covers each wait, not the whole read, so a peer that keeps sending a little can
    // take longer in total.
    int polled = poll(&ready, 1, timeoutMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    ssize_t n = recv(socket, buffer + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::size_t> BodyLength(const char* header) {
  std::uint32_t length;
  std::memcpy(&length, header, sizeof length);
  if (length == 0) return std::nullopt;
  // Takes off the type byte SendFrame counted: a length of 1 is an empty body, and 0 would wrap
  // around.
  return length - 1;
}

}  // namespace zv::channel
