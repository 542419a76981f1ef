/*
 * Sends one UDP query and gives the replies to a callback on the calling thread until the time is
 * up. The socket exists for a single call of ExchangeDatagrams and is closed on every way out,
 * exceptions included. The small helpers at the top hide the differences between Winsock and POSIX
 * sockets.
 */
#include "platform/Datagrams.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "toolkit/Error.h"

namespace zv::platform {
namespace {

#ifdef _WIN32
using Handle = SOCKET;
constexpr Handle kNoSocket = INVALID_SOCKET;

// Winsock is started for the socket's life.
class SocketLibrary {
 public:
  SocketLibrary() {
    WSADATA data;
    // A throw here skips the destructor, so WSACleanup is not called for a start that failed.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw Error("网络功能无法启动");
  }
  ~SocketLibrary() { WSACleanup(); }
};

void CloseSocket(Handle handle) { closesocket(handle); }
int WaitReadable(Handle handle, int milliseconds) {
  WSAPOLLFD watched{handle, POLLRDNORM, 0};
  return WSAPoll(&watched, 1, milliseconds);
}
#else
using Handle = int;
constexpr Handle kNoSocket = -1;

class SocketLibrary {};

void CloseSocket(Handle handle) { close(handle); }
int WaitReadable(Handle handle, int milliseconds) {
  pollfd watched{handle, POLLIN, 0};
  return poll(&watched, 1, milliseconds);
}
#endif

// A UDP socket that may broadcast, closed when it goes.
class UdpSocket {
 public:
  UdpSocket() : handle_(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
    if (handle_ == kNoSocket) throw Error("无法建立网络连接");
    int yes = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(handle_, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&yes), sizeof yes);
  }
  ~UdpSocket() { CloseSocket(handle_); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  Handle Get() const { return handle_; }

 private:
  // Declared before `handle_`: started before socket() is called, and stopped only after the
  // destructor has closed the handle.
  SocketLibrary library_;
  Handle handle_;
};

}  // namespace

void ExchangeDatagrams(const std::string& address, std::uint16_t port, std::string_view request,
                       std::chrono::milliseconds wait, const std::function<void(std::string_view)>& received) {
  UdpSocket socket;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) throw Error("不是IPv4地址：" + address);
  if (sendto(socket.Get(), request.data(), static_cast<int>(request.size()), 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to) != static_cast<int>(request.size())) {
    throw Error("无法发出查询：" + address);
  }
  auto deadline = std::chrono::steady_clock::now() + wait;
  // Larger than any UDP payload, so no reply is cut.
  char buffer[65536];
  for (;;) {
    // What is left of the whole wait, not a fresh one for each reply: of 500 ms, a reply after 120
    // leaves 380.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || WaitReadable(socket.Get(), static_cast<int>(left.count())) <= 0) return;
    auto length = recv(socket.Get(), buffer, sizeof buffer, 0);
    // An empty datagram or a failed receive is passed over. The view points into `buffer`, which
    // the next reply overwrites, so the callback must copy what it keeps.
    if (length > 0) received(std::string_view(buffer, static_cast<std::size_t>(length)));
  }
}

}  // namespace zv::platform
