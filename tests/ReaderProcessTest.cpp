#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "JetWriter.h"
#include "TempDir.h"
#include "access/AccessFile.h"
#include "access/ReaderChannel.h"
#include "app/CommandLine.h"
#include "mdbgen/Sample23.h"
#include "platform/ChildProcess.h"
#include "toolkit/Error.h"

using namespace zv;
using namespace zv::mdbgen;

namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The process ids of this process's children running `program`.
std::vector<std::string> ChildrenRunning(const std::string& program) {
  std::vector<std::string> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string stat = Slurp(entry.path() / "stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    long parent = 0;
    rest >> state >> parent;
    std::error_code error;
    auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (parent == getpid() && !error && exe.filename() == program) children.push_back(entry.path().filename());
  }
  return children;
}

std::string WriteFile(const TempDir& dir, const std::string& name, const JetDatabase& db) {
  WriteJet4(db, dir.File(name));
  return dir.File(name);
}

JetDatabase SmallDatabase() {
  return JetDatabase{{JetTable{"kx_Shop", {{"ShopName", JetType::Text, 20}}, {{std::string("柠檬")}}}}, std::nullopt};
}

// Reader programs that misbehave: each answers the opening, takes one request and then
// does what its case says.
struct FakeReader {
  const char* name;
  const char* afterRequest;
  const char* message;  // the start of the error the request ends in
};

const FakeReader kFakeReaders[] = {
    {"dies part-way through a table", "printf '\\022\\000\\000\\000C\\001\\000\\000\\000t\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000' >&0; kill -9 $$",
     "Access文件已损坏：读取失败或没有完成"},
    {"cuts a batch short", "printf '\\022\\000\\000\\000C\\001\\000\\000\\000t\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\145\\000\\000\\000Rab' >&0",
     "Access文件已损坏：读取失败或没有完成"},
    {"answers with the wrong message", "printf '\\001\\000\\000\\000D' >&0; exec sleep 30",
     "Access文件已损坏：读取进程的回答不对"},
    {"sends a frame without a type", "printf '\\000\\000\\000\\000X' >&0; exec sleep 30",
     "Access文件已损坏：读取进程的回答不对"},
    {"falls silent", "exec sleep 30", "Access文件已损坏：读取失败或没有完成"},
    {"crashes", "echo 'libmdb: page 7 is damaged' >&2; kill -SEGV $$", "Access文件已损坏：读取进程意外终止（信号 11）"},
};

class ReaderProcessTest : public ::testing::Test {
 protected:
  ~ReaderProcessTest() override {
    AccessFile::readerProgram.clear();
    AccessFile::idleTimeoutMs = 60'000;
  }

  std::string FakeProgram(const FakeReader& fake) {
    std::string path = dir_.File("fake-reader");
    std::filesystem::remove(path);
    std::ofstream(path) << "#!/bin/sh\nprintf '\\001\\000\\000\\000K' >&0\n"
                        << "dd bs=1 count=6 status=none of=/dev/null\n"  // the request for table "t"
                        << fake.afterRequest << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  TempDir dir_;
};

}  // namespace

// The reader is a program of its own, not a copy of this process: it holds its socket, a
// null output, its log and the file it reads (opened itself), no other descriptor of ours,
// and no 3.0 password.
TEST_F(ReaderProcessTest, TheReaderHoldsItsPipeAndNothingElse) {
  std::string path = WriteFile(dir_, "shop.mdb", SmallDatabase());
  int inherited = open("/dev/null", O_RDONLY);  // without close-on-exec
  ASSERT_GE(inherited, 0);
  setenv("ZV_TARGET_PASSWORD", "geheim", 1);
  setenv("ZV_READER_TEST_MARK", "passed on", 1);
  {
    AccessFile file(path, "");
    std::vector<std::string> readers = ChildrenRunning("zvupgrade-reader");
    ASSERT_EQ(readers.size(), 1u);
    std::filesystem::path proc = std::filesystem::path("/proc") / readers[0];
    std::map<std::string, std::string> descriptors;
    for (const auto& fd : std::filesystem::directory_iterator(proc / "fd")) {
      descriptors[fd.path().filename()] = std::filesystem::read_symlink(fd.path()).string();
    }
    std::erase_if(descriptors, [&](const auto& entry) { return entry.first > "2" && entry.second == path; });
    ASSERT_EQ(descriptors.size(), 3u) << testing::PrintToString(descriptors);
    EXPECT_EQ(descriptors["0"].rfind("socket:", 0), 0u) << descriptors["0"];
    EXPECT_EQ(descriptors["1"], "/dev/null");
    EXPECT_NE(descriptors["2"].find("(deleted)"), std::string::npos) << descriptors["2"];
    std::string environment = Slurp(proc / "environ");
    EXPECT_EQ(environment.find("ZV_TARGET_PASSWORD"), std::string::npos);
    EXPECT_NE(environment.find("ZV_READER_TEST_MARK=passed on"), std::string::npos);
    EXPECT_EQ(file.TableNames(), std::vector<std::string>{"kx_Shop"});
  }
  EXPECT_TRUE(ChildrenRunning("zvupgrade-reader").empty());  // stopped and reaped
  unsetenv("ZV_TARGET_PASSWORD");
  unsetenv("ZV_READER_TEST_MARK");
  close(inherited);
}

// A run hands the reader no password of the 2.3 file, whether it comes from the environment
// or from the settings file: a stand-in reader notes its environment and hands over to the
// real one.
TEST_F(ReaderProcessTest, ARunGivesTheReaderNoPassword) {
  const std::string noted = dir_.File("reader-environment.txt");
  AccessFile::readerProgram = dir_.File("noting-reader");
  std::ofstream(AccessFile::readerProgram) << "#!/bin/sh\nenv >> '" << noted << "'\nexec '" << ZV_READER_BINARY
                                           << "' \"$@\"\n";
  std::filesystem::permissions(AccessFile::readerProgram, std::filesystem::perms::owner_all);
  const std::string settings = dir_.File("zvupgrade.ini");
  setenv("ZVUPGRADE_CONFIG", settings.c_str(), 1);
  for (bool fromEnvironment : {true, false}) {
    const std::string password = fromEnvironment ? "kx-env-pw" : "kx-ini-pw";
    JetDatabase sample = MakeSample23();
    sample.password = password;
    std::string source = WriteFile(dir_, password + ".mdb", sample);
    std::ofstream(settings) << "SourceDbPassword=" << (fromEnvironment ? "overridden" : password) << "\n";
    if (fromEnvironment) setenv("ZV_SOURCE_DB_PASSWORD", password.c_str(), 1);
    std::filesystem::remove(noted);
    std::string target = "sqlite:" + dir_.File(password + ".db");
    std::ostringstream out;
    ASSERT_EQ(RunCommandLine({"init-target", target}, out, out), 0) << out.str();
    EXPECT_EQ(RunCommandLine({"run", "--source", source, "--target", target}, out, out), 0) << out.str();
    unsetenv("ZV_SOURCE_DB_PASSWORD");
    std::string environment = Slurp(noted);
    EXPECT_NE(environment.find("ZVUPGRADE_CONFIG="), std::string::npos) << "the stand-in reader did not run";
    EXPECT_EQ(environment.find("ZV_SOURCE_DB_PASSWORD"), std::string::npos) << password;
    EXPECT_EQ(environment.find(password), std::string::npos) << password;
  }
  unsetenv("ZVUPGRADE_CONFIG");
}

// Any failure of the conversation stops the reader: the request ends in the damaged-file
// message, the next one fails at once instead of reading what was left, and the file
// opens again with a new reader.
TEST_F(ReaderProcessTest, AFailedConversationStopsTheReaderAndTheNextOpenWorks) {
  std::string path = WriteFile(dir_, "shop.mdb", SmallDatabase());
  AccessFile::idleTimeoutMs = 300;
  for (const FakeReader& fake : kFakeReaders) {
    AccessFile::readerProgram = FakeProgram(fake);
    AccessFile file(path, "");
    try {
      file.ReadTable("t");
      ADD_FAILURE() << fake.name << ": the table was read";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(fake.message, 0), 0u) << fake.name << ": " << e.what();
    }
    try {
      file.TableNames();
      ADD_FAILURE() << fake.name << ": a second request was answered";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Access文件已损坏：读取进程已停止") << fake.name;
    }
  }
  AccessFile::readerProgram.clear();
  EXPECT_EQ(AccessFile(path, "").TableNames(), std::vector<std::string>{"kx_Shop"});
}

// A crash keeps what the reader wrote to its standard error.
TEST_F(ReaderProcessTest, ACrashBringsTheReadersReport) {
  std::string path = WriteFile(dir_, "shop.mdb", SmallDatabase());
  AccessFile::readerProgram = FakeProgram(kFakeReaders[5]);
  AccessFile file(path, "");
  try {
    file.ReadTable("t");
    FAIL() << "the table was read";
  } catch (const ReaderCrashed& e) {
    EXPECT_EQ(e.log, "libmdb: page 7 is damaged\n");
    EXPECT_NE(std::string(e.what()).find("libmdb: page 7 is damaged"), std::string::npos) << e.what();
  }
}

// The reader refuses a request it cannot have been sent, a frame too short to hold its
// type or one far longer than a table name, by hanging up before it allocates anything.
TEST_F(ReaderProcessTest, TheReaderHangsUpOnARequestNoUpgradeSends) {
  std::string path = WriteFile(dir_, "shop.mdb", SmallDatabase());
  for (std::string header : {std::string("\0\0\0\0L", 5), std::string("\xff\xff\xff\xffT", 5)}) {
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    FILE* log = std::tmpfile();
    platform::ChildProcess reader(ZV_READER_BINARY, {path}, sockets[1], fileno(log), {});
    close(sockets[1]);
    char reply[channel::kHeaderBytes];
    ASSERT_TRUE(channel::ReadExactly(sockets[0], reply, sizeof reply, 10'000));
    EXPECT_EQ(reply[4], 'K');
    ASSERT_EQ(send(sockets[0], header.data(), header.size(), MSG_NOSIGNAL), 5);
    EXPECT_FALSE(channel::ReadExactly(sockets[0], reply, 1, 10'000));  // hung up, no answer
    EXPECT_FALSE(reader.Stop().crashed);
    close(sockets[0]);
    std::fclose(log);
  }
}
