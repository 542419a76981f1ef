#include "access/AccessFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "toolkit/Error.h"
#include "access/JetHeader.h"
#include "access/MdbReader.h"
#include "access/WireFormat.h"

namespace zv {
namespace {

constexpr std::size_t kBatchBytes = 256 * 1024;

// Message types: from the upgrade 'L' (list tables) and 'T' (read a table); from the
// reader 'K' (opened), 'L' (names), 'C' (columns), 'R' (rows), 'D' (done), 'E' (error).
void SendFrame(int socket, char type, const std::string& body) {
  std::string frame(5, '\0');
  auto length = static_cast<std::uint32_t>(body.size() + 1);
  std::memcpy(frame.data(), &length, sizeof length);
  frame[4] = type;
  frame += body;
  for (std::size_t sent = 0; sent < frame.size();) {
    ssize_t n = send(socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Error("Access读取进程已退出");
    sent += static_cast<std::size_t>(n);
  }
}

// Reads exactly `size` bytes; false at a clean end of the stream or on a timeout.
bool ReadExactly(int socket, char* buffer, std::size_t size, int timeoutMs) {
  for (std::size_t got = 0; got < size;) {
    pollfd ready{socket, POLLIN, 0};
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

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZV_ADDRESS_SANITIZER 1
#endif

// A reader that eats memory without end is stopped well before the machine suffers.
// (Not under AddressSanitizer, which reserves far more address space than it uses.)
void LimitMemory(const std::string& path) {
#ifndef ZV_ADDRESS_SANITIZER
  std::error_code error;
  auto fileSize = std::filesystem::file_size(path, error);
  // The reader starts with a copy of the upgrade's address space, which counts too.
  unsigned long inherited = 0;
  std::ifstream("/proc/self/statm") >> inherited;
  rlim_t limit = static_cast<rlim_t>(inherited) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30) +
                 (error ? 0 : static_cast<rlim_t>(fileSize) * 8);
  rlimit memory{limit, limit};
  setrlimit(RLIMIT_AS, &memory);
#else
  (void)path;
#endif
}

void SendTable(int socket, MdbReader& reader, const std::string& name) {
  wire::Writer batch;
  std::uint32_t rows = 0;
  auto flush = [&] {
    wire::Writer message;
    message.U32(rows);
    SendFrame(socket, 'R', message.Bytes() + batch.Bytes());
    batch.Bytes().clear();
    rows = 0;
  };
  reader.ReadTable(
      name,
      [&](const TableInfo& info) {
        wire::Writer columns;
        columns.Columns(info);
        SendFrame(socket, 'C', columns.Bytes());
      },
      [&](Row&& row) {
        for (const Value& cell : row) batch.Cell(cell);
        ++rows;
        if (batch.Bytes().size() >= kBatchBytes) flush();
      });
  flush();
  SendFrame(socket, 'D', "");
}

// libmdb writes its complaints about a damaged file to the standard streams; the upgrade
// reports the failure itself.
void SilenceOutput() {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  close(null);
}

// A crash of libmdb on a damaged file ends the reader quietly; the upgrade sees it go.
void DefaultCrashHandling() {
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(signal, SIG_DFL);
}

// The reader process: opens the file, then answers requests until the upgrade hangs up.
void Serve(int socket, const std::string& path, const JetHeader& header) {
  DefaultCrashHandling();
  SilenceOutput();
  LimitMemory(path);
  std::unique_ptr<MdbReader> reader;
  try {
    reader = std::make_unique<MdbReader>(path, header);
    SendFrame(socket, 'K', "");
  } catch (const std::exception& e) {
    SendFrame(socket, 'E', e.what());
    return;
  }
  while (true) {
    char header[5];
    if (!ReadExactly(socket, header, sizeof header, -1)) return;
    std::uint32_t length;
    std::memcpy(&length, header, sizeof length);
    std::string argument(length - 1, '\0');
    if (length == 0 || !ReadExactly(socket, argument.data(), argument.size(), -1)) return;
    try {
      if (header[4] == 'L') {
        wire::Writer names;
        std::vector<std::string> tables = reader->TableNames();
        names.U32(static_cast<std::uint32_t>(tables.size()));
        for (const std::string& table : tables) names.Text(table);
        SendFrame(socket, 'L', names.Bytes());
      } else {
        SendTable(socket, *reader, argument);
      }
    } catch (const std::exception& e) {
      SendFrame(socket, 'E', e.what());
    }
  }
}

// The window's only password box is the SQL Server's; this one is set elsewhere.
constexpr const char* kWrongPassword =
    "2.3数据文件的数据库密码不对。它不是窗口中“密码”框里的SQL Server密码，而是设置 SourceDbPassword"
    "（或环境变量 ZV_SOURCE_DB_PASSWORD）的值，见说明文件的“Settings”一节";

JetHeader CheckHeader(const std::string& path, const std::string& password) {
  std::ifstream file(path, std::ios::binary);
  if (path.empty() || !file || std::filesystem::is_directory(path)) {
    throw Error("无法打开Access文件“" + path + "”");
  }
  std::string firstPage(4096, '\0');
  file.read(firstPage.data(), static_cast<std::streamsize>(firstPage.size()));
  firstPage.resize(static_cast<std::size_t>(file.gcount()));
  JetHeader header = ReadJetHeader(firstPage);
  if (header.pagesEncrypted) throw Error("该Access文件已加密，请先在Access中解密");
  if (!header.password.empty() && header.password != password) throw Error(kWrongPassword);
  return header;
}

}  // namespace

AccessFile::AccessFile(const std::string& path, const std::string& password) {
  JetHeader header = CheckHeader(path, password);
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) throw Error("无法启动Access读取进程");
  reader_ = fork();
  if (reader_ == 0) {
    close(sockets[0]);
    try {
      Serve(sockets[1], path, header);
    } catch (...) {
    }
    _exit(0);
  }
  close(sockets[1]);
  socket_ = sockets[0];
  try {
    if (reader_ < 0) throw Error("无法启动Access读取进程");
    if (Receive().first != 'K') ReaderFailed("读取进程的回答不对");
  } catch (...) {
    StopReader();  // no destructor runs for a constructor that throws
    throw;
  }
}

AccessFile::~AccessFile() { StopReader(); }

void AccessFile::StopReader() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (reader_ > 0) {
    kill(reader_, SIGKILL);
    waitpid(reader_, nullptr, 0);
  }
  reader_ = -1;
}

void AccessFile::ReaderFailed(const std::string& why) {
  throw Error("Access文件已损坏：" + why);
}

void AccessFile::Send(char command, std::string_view argument) {
  SendFrame(socket_, command, std::string(argument));
}

std::pair<char, std::string> AccessFile::Receive() {
  char header[5];
  if (!ReadExactly(socket_, header, sizeof header, idleTimeoutMs)) {
    ReaderFailed("读取失败或没有完成");
  }
  std::uint32_t length;
  std::memcpy(&length, header, sizeof length);
  std::string body(length == 0 ? 0 : length - 1, '\0');
  if (length == 0 || !ReadExactly(socket_, body.data(), body.size(), idleTimeoutMs)) {
    ReaderFailed("读取失败或没有完成");
  }
  if (header[4] == 'E') throw Error(body);
  return {header[4], std::move(body)};
}

std::vector<std::string> AccessFile::TableNames() {
  Send('L', "");
  auto [type, body] = Receive();
  wire::Reader reader(body);
  std::vector<std::string> names(type == 'L' ? reader.U32() : 0);
  for (std::string& name : names) name = reader.Text();
  return names;
}

SourceTable AccessFile::ReadTable(const std::string& name) {
  PackedTable packed = ReadPackedTable(name);
  SourceTable table;
  table.rows.reserve(packed.RowCount());
  for (std::size_t i = 0; i < packed.RowCount(); ++i) table.rows.push_back(packed.RowAt(i));
  table.info = std::move(packed.info);
  return table;
}

PackedTable AccessFile::ReadPackedTable(const std::string& name) {
  Send('T', name);
  PackedTable table;
  auto [type, body] = Receive();
  if (type != 'C') ReaderFailed("读取进程的回答不对");
  table.info = wire::Reader(body).Columns();
  for (auto [next, rows] = Receive(); next != 'D'; std::tie(next, rows) = Receive()) {
    if (next != 'R') ReaderFailed("读取进程的回答不对");
    wire::Reader reader(rows);
    std::uint32_t count = reader.U32();
    std::size_t first = reader.Position();
    for (std::uint32_t i = 0; i < count; ++i) {
      table.starts.push_back(table.cells.size() + (reader.Position() - first));
      for (std::size_t column = 0; column < table.info.columns.size(); ++column) reader.SkipCell();
    }
    table.cells.append(rows, first, reader.Position() - first);
  }
  // Not shrunk to fit: the spare room of the last growth is never touched, so it costs no
  // resident memory, while shrinking would copy the whole buffer once more.
  return table;
}

std::string_view PackedTable::RowBytes(std::size_t row) const {
  std::size_t end = row + 1 < starts.size() ? starts[row + 1] : cells.size();
  return std::string_view(cells).substr(starts[row], end - starts[row]);
}

Row PackedTable::RowAt(std::size_t row) const {
  wire::Reader reader(RowBytes(row));
  Row cells(info.columns.size());
  for (Value& cell : cells) cell = reader.Cell();
  return cells;
}

Value PackedTable::CellAt(std::size_t row, std::size_t column) const {
  wire::Reader reader(RowBytes(row));
  for (std::size_t i = 0; i < column; ++i) reader.SkipCell();
  return reader.Cell();
}

}  // namespace zv
