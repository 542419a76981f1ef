#include "TdsLoginListener.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <list>
#include <stdexcept>
#include <string_view>

#include "toolkit/Unicode.h"

namespace {

constexpr unsigned char kPreLogin = 0x12;
constexpr unsigned char kLogin7 = 0x10;
constexpr unsigned char kSqlBatch = 0x01;
constexpr unsigned char kProcedureCall = 0x03;
constexpr unsigned char kReply = 0x04;
constexpr unsigned char kEndOfMessage = 0x01;
constexpr std::size_t kHeaderSize = 8;
constexpr auto kLifetime = std::chrono::seconds(60);

// The socket calls that differ from Winsock's (closesocket, no MSG_NOSIGNAL there, and
// Winsock starts by WSAStartup).
#ifdef _WIN32
using socklen_t = int;
void StartSockets() {
  static WSADATA data;
  static bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  (void)started;
}
void CloseSocket(int socket) { closesocket(static_cast<SOCKET>(socket)); }
int SendSome(int socket, std::string_view bytes) {
  return send(static_cast<SOCKET>(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
}
#else
void StartSockets() {}
void CloseSocket(int socket) { close(socket); }
auto SendSome(int socket, std::string_view bytes) { return send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
#endif

void SendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    auto sent = SendSome(socket, bytes);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::uint32_t ReadU32(const std::string& data, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
  return value;
}

std::uint16_t ReadU16(const std::string& data, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                    static_cast<unsigned char>(data[at + 1]) << 8);
}

void PutU16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, static_cast<std::uint16_t>(value & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(value >> 16));
}

void PutUtf16(std::string& out, const std::u16string& text) {
  for (char16_t c : text) PutU16(out, c);
}

// The fields of a request read in order; a request cut short throws.
class Reader {
 public:
  explicit Reader(const std::string& data) : data_(data) {}
  bool AtEnd() const { return at_ >= data_.size(); }
  std::size_t Left() const { return data_.size() - at_; }
  std::string Bytes(std::size_t count) {
    if (count > data_.size() - at_) throw std::runtime_error("request cut short");
    at_ += count;
    return data_.substr(at_ - count, count);
  }
  unsigned char Byte() { return static_cast<unsigned char>(Bytes(1)[0]); }
  std::uint16_t U16() { return ReadU16(Bytes(2), 0); }
  std::uint32_t U32() { return ReadU32(Bytes(4), 0); }
  std::u16string Utf16(std::size_t units) {
    std::string bytes = Bytes(units * 2);
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) text += static_cast<char16_t>(ReadU16(bytes, 2 * i));
    return text;
  }
  // TDS 7.2 and later open a batch or a call with headers (transaction, notifications).
  void SkipHeaders() { Bytes(U32() - 4); }

 private:
  const std::string& data_;
  std::size_t at_ = 0;
};

// A parameter's value after its type: false for a type this listener does not read.
bool ReadValue(Reader& in, TdsLoginListener::Parameter& parameter) {
  switch (parameter.type) {
    case 0x26:  // INTN
    case 0x68:  // BITN
    case 0x6D:  // FLTN
    case 0x6F:  // DATETIMN
      in.Byte();
      parameter.value = in.Bytes(in.Byte());
      return true;
    case 0xE7:  // NVARCHAR
    case 0xEF:  // NCHAR
    case 0xA7:  // VARCHAR
    case 0xAF: {  // CHAR
      std::uint16_t longest = in.U16();
      in.Bytes(5);  // collation
      if (longest == 0xFFFF) {  // (max): the length, then chunks up to an empty one
        if (in.Bytes(8) == std::string(8, '\xFF')) return true;
        for (std::uint32_t chunk; (chunk = in.U32()) != 0;) parameter.value += in.Bytes(chunk);
        return true;
      }
      std::uint16_t length = in.U16();
      if (length != 0xFFFF) parameter.value = in.Bytes(length);
      return true;
    }
    case 0x63:  // NTEXT
    case 0x23: {  // TEXT
      in.U32();
      in.Bytes(5);  // collation
      std::uint32_t length = in.U32();
      if (length != 0xFFFFFFFF) parameter.value = in.Bytes(length);
      return true;
    }
    default: return false;
  }
}

// A SQL batch's text, or a procedure call with its parameters, until a type this listener
// does not read.
TdsLoginListener::Request DecodeRequest(unsigned char type, const std::string& payload) {
  TdsLoginListener::Request request;
  request.type = type;
  Reader in(payload);
  if (type == kSqlBatch) {
    in.SkipHeaders();
    request.batch = in.Utf16(in.Left() / 2);
  } else if (type == kProcedureCall) {
    in.SkipHeaders();
    std::uint16_t nameLength = in.U16();
    request.procedure = nameLength == 0xFFFF ? "#" + std::to_string(in.U16()) : zv::Utf16ToUtf8(in.Utf16(nameLength));
    in.U16();  // options
    while (!in.AtEnd()) {
      TdsLoginListener::Parameter parameter;
      parameter.name = zv::Utf16ToUtf8(in.Utf16(in.Byte()));
      in.Byte();  // status: output or not
      parameter.type = in.Byte();
      if (!ReadValue(in, parameter)) break;
      request.parameters.push_back(std::move(parameter));
    }
  }
  return request;
}

// The login record keeps its texts as (offset, characters) pairs pointing at UTF-16 text;
// the password's bytes are scrambled: nibbles swapped, then XOR 0xA5.
std::string LoginText(const std::string& record, std::size_t pairAt, bool scrambled = false) {
  std::size_t offset = ReadU16(record, pairAt), characters = ReadU16(record, pairAt + 2);
  if (offset + characters * 2 > record.size()) throw std::runtime_error("login text beyond the record");
  std::u16string text;
  for (std::size_t i = 0; i < characters; ++i) {
    unsigned char low = record[offset + 2 * i], high = record[offset + 2 * i + 1];
    if (scrambled) {
      low ^= 0xA5, high ^= 0xA5;
      low = static_cast<unsigned char>(low << 4 | low >> 4);
      high = static_cast<unsigned char>(high << 4 | high >> 4);
    }
    text += static_cast<char16_t>(low | high << 8);
  }
  return zv::Utf16ToUtf8(text);
}

TdsLoginListener::Login DecodeLogin(const std::string& record) {
  if (record.size() < 72) throw std::runtime_error("short login record");
  TdsLoginListener::Login login;
  login.tdsVersion = ReadU32(record, 4);
  login.hostName = LoginText(record, 36);
  login.userName = LoginText(record, 40);
  login.password = LoginText(record, 44, true);
  login.appName = LoginText(record, 48);
  login.serverName = LoginText(record, 52);
  login.library = LoginText(record, 60);
  login.language = LoginText(record, 64);
  login.database = LoginText(record, 68);
  return login;
}

// The encryption option of a pre-login: options are (token, offset, length) entries in big
// endian up to 0xFF, the offsets counting from the start of the payload.
int PreLoginEncryption(const std::string& payload) {
  for (std::size_t at = 0; at + 5 <= payload.size() && payload[at] != '\xFF'; at += 5) {
    std::size_t offset = static_cast<unsigned char>(payload[at + 1]) << 8 | static_cast<unsigned char>(payload[at + 2]);
    if (payload[at] == 0x01 && offset < payload.size()) return static_cast<unsigned char>(payload[offset]);
  }
  return -1;
}

// The pre-login answer: version 0 and "encryption not supported", so that the login that
// follows arrives readable to the listener.
std::string PreLoginAnswer() {
  std::string options = {0x00, 0x00, 0x0B, 0x00, 0x06, 0x01, 0x00, 0x11, 0x00, 0x01, static_cast<char>(0xFF)};
  return options + std::string(6, '\0') + std::string(1, 0x02);
}

// An error token and a final DONE: the login refused as a server refuses a wrong password.
std::string LoginRefusal(std::uint32_t tdsVersion) {
  bool tds72 = (tdsVersion >> 24) >= 0x72;
  std::u16string message = u"测试监听器拒绝登录", server = u"listener";
  std::string body;
  PutU32(body, 18456);
  body += '\x01';
  body += '\x0E';
  PutU16(body, static_cast<std::uint16_t>(message.size()));
  PutUtf16(body, message);
  body += static_cast<char>(server.size());
  PutUtf16(body, server);
  body += '\0';
  if (tds72) PutU32(body, 1); else PutU16(body, 1);
  std::string reply = "\xAA";
  PutU16(reply, static_cast<std::uint16_t>(body.size()));
  reply += body;
  reply += '\xFD';
  PutU16(reply, 0x0002);
  PutU16(reply, 0);
  reply += std::string(tds72 ? 8 : 4, '\0');
  return reply;
}

// A final DONE (TDS 7.2 and later: an eight-byte count); with `counted` it reports one row
// affected.
std::string Done(bool counted) {
  std::string done = "\xFD";
  PutU16(done, counted ? 0x0010 : 0x0000);
  PutU16(done, 0);
  PutU32(done, counted ? 1 : 0);
  PutU32(done, 0);
  return done;
}

// A result of one int column and one row holding `value`, as a server answers a select of
// one number, and a final DONE.
std::string OneIntRow(std::int32_t value) {
  std::string reply = "\x81";
  PutU16(reply, 1);                    // one column
  PutU32(reply, 0);                    // user type
  PutU16(reply, 0x0001);               // nullable
  reply += std::string{'\x26', 4};     // INTN of four bytes
  reply += '\0';                       // no name
  reply += std::string{'\xD1', 4};     // the row: four bytes
  PutU32(reply, static_cast<std::uint32_t>(value));
  return reply + Done(true);
}

// Whether the request asks for the database's code page, which a connection reads first.
bool AsksForTheCodePage(const std::string& message) {
  static const std::string kWanted = [] {
    std::string wide;
    for (char c : std::string("'CodePage'")) wide += {c, '\0'};
    return wide;
  }();
  return message.find(kWanted) != std::string::npos;
}

// A login acknowledged in the client's own protocol version, and a final DONE.
std::string LoginGrant(std::uint32_t tdsVersion) {
  std::u16string program = u"listener";
  std::string body = "\x01";
  for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>(tdsVersion >> shift & 0xFF);
  body += static_cast<char>(program.size());
  PutUtf16(body, program);
  body += std::string{16, 0, 0, 0};
  std::string reply = "\xAD";
  PutU16(reply, static_cast<std::uint16_t>(body.size()));
  return reply + body + Done(false);
}

}  // namespace

struct TdsLoginListener::Client {
  int socket = -1;
  std::size_t index = 0;     // into received_
  std::size_t parsed = 0;    // bytes of received_[index] split into packets
  std::string message;       // the payloads of the message's packets so far
  int preLoginEncryption = -1;
  bool loggedIn = false;
  bool done = false;
};

TdsLoginListener::TdsLoginListener(Reply reply) : reply_(reply) {
  StartSockets();
  listening_ = static_cast<int>(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listening_ < 0 || bind(listening_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listening_, 8) != 0 || getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

TdsLoginListener::~TdsLoginListener() {
  stop_ = true;
  thread_.join();
  CloseSocket(listening_);
}

std::vector<TdsLoginListener::Login> TdsLoginListener::Logins() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

std::vector<TdsLoginListener::Request> TdsLoginListener::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> TdsLoginListener::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void TdsLoginListener::Serve() {
  std::list<Client> clients;
  auto deadline = std::chrono::steady_clock::now() + kLifetime;
  while (!stop_ && std::chrono::steady_clock::now() < deadline) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listening_, &readable);
    int highest = listening_;
    for (Client& client : clients) {
      FD_SET(client.socket, &readable);
      highest = std::max(highest, client.socket);
    }
    timeval wait{0, 50'000};
    if (select(highest + 1, &readable, nullptr, nullptr, &wait) <= 0) continue;
    if (FD_ISSET(listening_, &readable)) {
      std::lock_guard lock(mutex_);
      received_.emplace_back();
      Client client;
      client.socket = static_cast<int>(accept(listening_, nullptr, nullptr));
      client.index = received_.size() - 1;
      clients.push_back(std::move(client));
    }
    for (Client& client : clients) {
      if (FD_ISSET(client.socket, &readable)) Take(client);
    }
    clients.remove_if([](const Client& client) {
      if (client.done) CloseSocket(client.socket);
      return client.done;
    });
  }
  for (Client& client : clients) CloseSocket(client.socket);
}

// Reads what arrived and answers each whole packet as the listener's reply says.
void TdsLoginListener::Take(Client& client) {
  char buffer[4096];
  auto got = recv(client.socket, buffer, sizeof buffer, 0);
  if (got <= 0) {
    client.done = true;
    return;
  }
  std::string data;
  {
    std::lock_guard lock(mutex_);
    received_[client.index].append(buffer, static_cast<std::size_t>(got));
    data = received_[client.index];
  }
  if (reply_ == Reply::kSilent) return;
  if (reply_ == Reply::kHttp) {
    std::string page = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    SendAll(client.socket, page);
    client.done = true;
    return;
  }
  while (data.size() - client.parsed >= kHeaderSize) {
    std::size_t length = static_cast<unsigned char>(data[client.parsed + 2]) << 8 |
                         static_cast<unsigned char>(data[client.parsed + 3]);
    if (length < kHeaderSize || data.size() - client.parsed < length) return;
    unsigned char type = data[client.parsed], status = data[client.parsed + 1];
    client.message += data.substr(client.parsed + kHeaderSize, length - kHeaderSize);
    client.parsed += length;
    if (!(status & kEndOfMessage)) continue;
    if (type == kPreLogin) {
      client.preLoginEncryption = PreLoginEncryption(client.message);
      Answer(client, kReply, PreLoginAnswer());
    } else if (type == kLogin7) {
      TakeLogin(client);
    } else if (client.loggedIn) {
      Request request;
      request.type = type;
      try {
        request = DecodeRequest(type, client.message);
      } catch (const std::runtime_error&) {
        // kept undecoded: the test that reads it fails on what is missing
      }
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
      }
      Answer(client, kReply, AsksForTheCodePage(client.message) ? OneIntRow(936) : Done(true));
    } else {
      client.done = true;  // anything else is no login this listener reads
    }
    client.message.clear();
  }
}

// Keeps the decoded login and refuses or grants it as the listener's reply says.
void TdsLoginListener::TakeLogin(Client& client) {
  Login login = DecodeLogin(client.message);
  login.preLoginEncryption = client.preLoginEncryption;
  {
    std::lock_guard lock(mutex_);
    logins_.push_back(login);
  }
  if (reply_ == Reply::kGrantLogin) {
    Answer(client, kReply, LoginGrant(login.tdsVersion));
    client.loggedIn = true;
  } else {
    Answer(client, kReply, LoginRefusal(login.tdsVersion));
    client.done = true;
  }
}

void TdsLoginListener::Answer(Client& client, unsigned char type, const std::string& payload) {
  std::string packet = {static_cast<char>(type), static_cast<char>(kEndOfMessage)};
  std::size_t length = payload.size() + kHeaderSize;
  packet += static_cast<char>(length >> 8);
  packet += static_cast<char>(length & 0xFF);
  packet += std::string{0, 0, 1, 0};
  packet += payload;
  SendAll(client.socket, packet);
}
