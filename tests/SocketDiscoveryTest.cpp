#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/SocketDiscovery.h"

namespace {

#ifdef _WIN32
using socklen_t = int;
void CloseSocket(SOCKET socket) { closesocket(socket); }
#else
using SOCKET = int;
void CloseSocket(SOCKET socket) { close(socket); }
#endif

// A SQL Server Browser on 127.0.0.1 that answers one request with `answers`, each a
// datagram of its own, as several servers on a network would.
class BrowserStandIn {
 public:
  explicit BrowserStandIn(std::vector<std::string> answers) : answers_(std::move(answers)) {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in `address` is still 0, so the system picks a free one, which getsockname then
    // reads back. Binding comes before the thread starts, so a request sent early waits in the
    // socket's queue.
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Answer(); });
  }
  ~BrowserStandIn() {
    thread_.join();
    CloseSocket(socket_);
  }

  std::uint16_t Port() const { return port_; }
  const std::string& Request() const { return request_; }

 private:
  void Answer() {
    char buffer[16];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    auto received = recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (received <= 0) return;
    // Stored before any answer goes out, so the request is already there when the first name is
    // found.
    request_.assign(buffer, static_cast<std::size_t>(received));
    for (const std::string& answer : answers_) {
      sendto(socket_, answer.data(), static_cast<int>(answer.size()), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  }

  std::vector<std::string> answers_;
  SOCKET socket_;
  std::uint16_t port_ = 0;
  std::string request_;
  std::thread thread_;
};

// Puts a 0x05 byte and the records' length, low byte first, before the records: the 97 bytes of
// the SHOP1 answer give 05 61 00.
std::string BrowserAnswer(const std::string& records) {
  return std::string("\x05") + static_cast<char>(records.size() & 0xFF) + static_cast<char>(records.size() >> 8) +
         records;
}

// The request is the Browser's broadcast query; every answer within the wait is read, a
// datagram that is no answer is passed over.
TEST(SocketDiscovery, ReadsEveryBrowserAnswerOnTheLoopback) {
  BrowserStandIn browser({BrowserAnswer("ServerName;SHOP1;InstanceName;MSSQLSERVER;tcp;1433;;"
                                        "ServerName;SHOP1;InstanceName;ZV30;tcp;1434;;"),
                          "not an answer",
                          BrowserAnswer("ServerName;店铺二;InstanceName;SQLEXPRESS;tcp;1435;;")});
  std::vector<std::string> found;
  zv::SocketDiscovery("127.0.0.1", browser.Port(), std::chrono::milliseconds(1500)).Find([&](const std::string& name) {
    found.push_back(name);
  });
  EXPECT_EQ(browser.Request(), std::string("\x02"));
  // The instance MSSQLSERVER is reported by its server name alone, the others as server\instance.
  EXPECT_EQ(found, (std::vector<std::string>{"SHOP1", "SHOP1\\ZV30", "店铺二\\SQLEXPRESS"}));
}

TEST(SocketDiscovery, AnAddressThatIsNoIpv4AddressFails) {
  EXPECT_THROW(zv::SocketDiscovery("no.such.host", 1434, std::chrono::milliseconds(10)).Find([](const std::string&) {}),
               std::exception);
}

}  // namespace
