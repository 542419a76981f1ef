// zvupgrade-reader: reads a 2.3 Access file through libmdb for the upgrade, which starts it
// with the file's path and talks to it over its standard input (a socket). libmdb trusts
// the file; a damaged or hostile one can crash or exhaust this process, never the upgrade.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "access/JetHeader.h"
#include "access/MdbReader.h"
#include "access/ReaderChannel.h"
#include "access/WireFormat.h"
#include "platform/ProcessLimits.h"

namespace zv {
namespace {

constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kLongestRequest = 64 * 1024;  // a table name
constexpr std::uint64_t kLogBytes = 1 << 20;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZV_ADDRESS_SANITIZER 1
#endif

// A reader that eats memory without end is stopped well before the machine suffers: room
// for libmdb and its libraries, and for the file's tables several times over. (Not under
// AddressSanitizer, which reserves far more address space than it uses.)
void LimitMemory(const std::string& path) {
#ifndef ZV_ADDRESS_SANITIZER
  std::error_code error;
  std::uintmax_t fileSize = std::filesystem::file_size(path, error);
  platform::LimitOwnMemory((std::uint64_t{1} << 30) + (error ? 0 : std::uint64_t{fileSize} * 8));
#else
  (void)path;
#endif
}

void SendTable(int socket, MdbReader& reader, const std::string& name) {
  // A batch starts with its row count, filled in when it is sent; its buffer serves every batch.
  wire::Writer batch;
  std::uint32_t rows = 0;
  auto begin = [&] {
    batch.Bytes().clear();
    batch.U32(0);
    rows = 0;
  };
  auto flush = [&] {
    std::memcpy(batch.Bytes().data(), &rows, sizeof rows);
    channel::SendFrame(socket, 'R', batch.Bytes());
    begin();
  };
  begin();
  reader.ReadTable(
      name,
      [&](const TableInfo& info) {
        wire::Writer columns;
        columns.Columns(info);
        channel::SendFrame(socket, 'C', columns.Bytes());
      },
      [&](Row&& row) {
        for (const Value& cell : row) batch.Cell(cell);
        ++rows;
        if (batch.Bytes().size() >= kBatchBytes) flush();
      });
  flush();
  channel::SendFrame(socket, 'D', "");
}

void SendTableNames(int socket, const MdbReader& reader) {
  wire::Writer names;
  std::vector<std::string> tables = reader.TableNames();
  names.U32(static_cast<std::uint32_t>(tables.size()));
  for (const std::string& table : tables) names.Text(table);
  channel::SendFrame(socket, 'L', names.Bytes());
}

// The next request: its type and argument; false when the upgrade has hung up or sent a
// request no upgrade sends.
bool NextRequest(int socket, char& type, std::string& argument) {
  char header[channel::kHeaderBytes];
  if (!channel::ReadExactly(socket, header, sizeof header, -1)) return false;
  std::optional<std::size_t> length = channel::BodyLength(header);
  if (!length || *length > kLongestRequest) return false;
  type = header[4];
  argument.assign(*length, '\0');
  return channel::ReadExactly(socket, argument.data(), argument.size(), -1);
}

// Opens the file, then answers requests until the upgrade hangs up.
int Serve(int socket, const std::string& path) {
  std::unique_ptr<MdbReader> reader;
  try {
    reader = std::make_unique<MdbReader>(path, ReadJetHeaderOfFile(path));
    channel::SendFrame(socket, 'K', "");
  } catch (const std::exception& e) {
    channel::SendFrame(socket, 'E', e.what());
    return 0;
  }
  char type = 0;
  std::string argument;
  while (NextRequest(socket, type, argument)) {
    try {
      if (type == 'L') {
        SendTableNames(socket, *reader);
      } else {
        SendTable(socket, *reader, argument);
      }
    } catch (const std::exception& e) {
      channel::SendFrame(socket, 'E', e.what());
    }
  }
  return 0;
}

}  // namespace
}  // namespace zv

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("用法：zvupgrade-reader Access文件（由 zvupgrade 启动）\n", stderr);
    return 2;
  }
  zv::LimitMemory(argv[1]);
  zv::platform::LimitOwnFileSize(zv::kLogBytes);  // the standard error is the upgrade's log of this reader
  try {
    return zv::Serve(STDIN_FILENO, argv[1]);
  } catch (const std::exception&) {
    return 0;  // the upgrade has gone; nobody is left to tell
  }
}
