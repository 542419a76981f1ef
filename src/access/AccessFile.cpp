/*
 * Reads an Access file through a separate reader program, talking to it over a Unix socket pair in
 * typed frames. The constructor checks the header, starts the reader and waits for its greeting;
 * after that each request sends one command and consumes its whole answer inside Converse. An
 * error the reader itself reports leaves it running, while any other failure stops it for good,
 * since the stream could then hold leftovers of a half-read answer. Table rows stay in their
 * encoded form in PackedTable, which finds them by start offsets and decodes cells on demand.
 */
#include "access/AccessFile.h"

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "access/JetHeader.h"
#include "access/ReaderChannel.h"
#include "access/WireFormat.h"
#include "access/WrongPasswordError.h"

namespace zv {
namespace {

constexpr long kLogTailBytes = 4000;

// An error the reader reports in an 'E' message: the request failed, the conversation did not.
class ReaderRefusal : public Error {
 public:
  using Error::Error;
};

// Throws a plain Error rather than a ReaderRefusal, so that inside Converse it stops the reader.
[[noreturn]] void ReaderFailed(const std::string& why) { throw Error("Access文件已损坏：" + why); }

// The window's 密码 box is the SQL Server's; the 2.3 file has a password of its own.
constexpr const char* kWrongPassword =
    "2.3数据文件的数据库密码不对。它是2.3数据文件自己的密码，不是窗口中“密码”框里的SQL Server密码";

// Before any reader starts: the reader needs no password, so a wrong one never reaches it.
void CheckHeader(const std::string& path, const std::string& password) {
  // A file without a password accepts whatever was given; the comparison counts only when the
  // header holds one.
  JetHeader header = ReadJetHeaderOfFile(path);
  if (header.pagesEncrypted) throw Error("该Access文件已加密，请先在Access中解密");
  if (!header.password.empty() && header.password != password) throw WrongPasswordError(kWrongPassword);
}

std::string ReaderProgram() {
  if (!AccessFile::readerProgram.empty()) return AccessFile::readerProgram;
  // The error_code overload keeps a failing lookup from throwing; it then counts as not found and
  // the built-in path is used.
  std::filesystem::path beside = std::filesystem::path(platform::ExecutableFolder()) / "zvupgrade-reader";
  std::error_code error;
  return std::filesystem::exists(beside, error) ? beside.string() : std::string(ZV_READER_BUILT);
}

// The reader needs neither password; the 3.0 one in particular stays in this process.
const std::vector<std::string> kWithheldVariables = {"ZV_TARGET_PASSWORD", "ZV_SOURCE_DB_PASSWORD"};

}  // namespace

// The order of the handlers matters: ReaderRefusal derives from Error, so it must be caught first
// or a mere refusal would stop the reader.
template <class Exchange>
auto AccessFile::Converse(Exchange exchange) {
  if (!reader_) ReaderFailed("读取进程已停止");
  try {
    return exchange();
  } catch (const ReaderRefusal&) {
    throw;
  } catch (const Error&) {
    // The reader is stopped before its log is read, so the report is complete, and how it ended
    // decides the message: a crash replaces the original error, otherwise that error goes on
    // unchanged.
    platform::ChildEnd end = StopReader();
    if (!end.crashed) throw;
    std::string log = LogTail();
    std::string message = "Access文件已损坏：读取进程意外终止（" + end.how + "）";
    throw ReaderCrashed(log.empty() ? message : message + "\n读取进程的报告：\n" + log, log);
  } catch (...) {
    // Failures that are not an Error, such as running out of memory, can also leave an answer half
    // read.
    StopReader();
    throw;
  }
}

AccessFile::AccessFile(const std::string& path, const std::string& password) {
  CheckHeader(path, password);
  int sockets[2];
  log_.reset(std::tmpfile());
  // SOCK_CLOEXEC keeps these descriptors from leaking into other programs this process executes.
  if (!log_ || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    throw Error("无法启动Access读取进程");
  }
  socket_ = sockets[0];
  try {
    reader_ = std::make_unique<platform::ChildProcess>(ReaderProgram(), std::vector<std::string>{path}, sockets[1],
                                                       fileno(log_.get()), kWithheldVariables);
  } catch (...) {
    close(sockets[1]);
    StopReader();  // no destructor runs for a constructor that throws
    throw;
  }
  // The parent must drop its copy of the child's end; while it stayed open, the death of the
  // reader would not show as end of stream on socket_.
  close(sockets[1]);
  try {
    // The reader speaks first: a 'K' message comes before any request. If it answers 'E' instead,
    // Converse leaves the reader running, so the handler below stops it.
    Converse([&] {
      if (Receive().first != 'K') ReaderFailed("读取进程的回答不对");
    });
  } catch (...) {
    StopReader();
    throw;
  }
}

AccessFile::~AccessFile() { StopReader(); }

// Can be called repeatedly: socket_ and reader_ are reset, so a second call does nothing and
// returns a default ChildEnd. Closing the socket first lets the reader see the end of the
// conversation before Stop.
platform::ChildEnd AccessFile::StopReader() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  platform::ChildEnd end = reader_ ? reader_->Stop() : platform::ChildEnd{};
  reader_.reset();
  return end;
}

std::string AccessFile::LogTail() const {
  std::FILE* log = log_.get();
  std::fflush(log);
  std::fseek(log, 0, SEEK_END);
  long size = std::ftell(log);
  // A log of 10000 bytes is read from offset 6000; one of 4000 or less is read whole.
  long start = size > kLogTailBytes ? size - kLogTailBytes : 0;
  std::fseek(log, start, SEEK_SET);
  std::string tail(static_cast<std::size_t>(size - start), '\0');
  tail.resize(std::fread(tail.data(), 1, tail.size(), log));
  return tail;
}

void AccessFile::Send(char command, std::string_view argument) {
  channel::SendFrame(socket_, command, argument);
}

// The timeout is given to the header read and the body read separately, so a long table may take
// longer in total as long as messages keep coming.
std::pair<char, std::string> AccessFile::Receive() {
  char header[channel::kHeaderBytes];
  if (!channel::ReadExactly(socket_, header, sizeof header, idleTimeoutMs)) ReaderFailed("读取失败或没有完成");
  std::optional<std::size_t> length = channel::BodyLength(header);
  if (!length) ReaderFailed("读取进程的回答不对");
  std::string body(*length, '\0');
  if (!channel::ReadExactly(socket_, body.data(), body.size(), idleTimeoutMs)) ReaderFailed("读取失败或没有完成");
  // Thrown after the body has been read, so the stream stands at a message boundary and the next
  // request can use it.
  if (header[4] == 'E') throw ReaderRefusal(body);
  return {header[4], std::move(body)};
}

std::vector<std::string> AccessFile::TableNames() {
  return Converse([&] {
    Send('L', "");
    auto [type, body] = Receive();
    if (type != 'L') ReaderFailed("读取进程的回答不对");
    wire::Reader reader(body);
    std::vector<std::string> names(reader.U32());
    for (std::string& name : names) name = reader.Text();
    return names;
  });
}

SourceTable AccessFile::ReadTable(const std::string& name) {
  PackedTable packed = ReadPackedTable(name);
  SourceTable table;
  table.rows.reserve(packed.RowCount());
  for (std::size_t i = 0; i < packed.RowCount(); ++i) table.rows.push_back(packed.RowAt(i));
  // Moved last, because RowAt needs the column count in packed.info.
  table.info = std::move(packed.info);
  return table;
}

PackedTable AccessFile::ReadPackedTable(const std::string& name) {
  return Converse([&] { return ReceiveTable(name); });
}

// The answer is one 'C' message with the columns, then 'R' messages with batches of rows, then
// 'D'. The columns must come first, as their count tells where a row ends.
PackedTable AccessFile::ReceiveTable(const std::string& name) {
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
      // Offsets in the message become offsets in the whole buffer: with 100 bytes already in
      // cells, a row 20 bytes past `first` starts at 120.
      table.starts.push_back(table.cells.size() + (reader.Position() - first));
      for (std::size_t column = 0; column < table.info.columns.size(); ++column) reader.SkipCell();
    }
    // Leaves out the leading row count, so that rows of successive messages lie against each other
    // without gaps.
    table.cells.append(rows, first, reader.Position() - first);
  }
  // Not shrunk to fit: the spare room of the last growth is never touched, so it costs no
  // resident memory, while shrinking would copy the whole buffer once more.
  return table;
}

// A row ends where the next begins, the last one at the end of the buffer: with starts {0, 20} and
// 50 bytes, row 1 is bytes 20 to 50. The view is valid while `cells` is unchanged.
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

void PackedTable::DecodeRow(std::size_t row, const std::vector<bool>& read, Row& cells) const {
  wire::Reader reader(RowBytes(row));
  cells.assign(info.columns.size(), Value{});
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (read[i]) {
      cells[i] = reader.Cell();
    } else {
      // An unwanted cell still has to be stepped over, since the next one begins where it ends.
      reader.SkipCell();
    }
  }
}

// Steps over the cells before `column`, so the cost grows with its position; DecodeRow suits
// several columns of one row better.
Value PackedTable::CellAt(std::size_t row, std::size_t column) const {
  wire::Reader reader(RowBytes(row));
  for (std::size_t i = 0; i < column; ++i) reader.SkipCell();
  return reader.Cell();
}

}  // namespace zv
