#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "TempDir.h"
#include "platform/ConsoleOutput.h"
#include "platform/MappedFile.h"
#include "platform/SafeFolder.h"
#include "platform/StayAwake.h"
#include "toolkit/Utf8Path.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(zv::PathFromUtf8(path), std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(zv::PathFromUtf8(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

// A picture named in Chinese, in a folder named in Chinese, arrives under the same name.
TEST(Platform, APictureNamedInChineseIsCopiedUnderItsName) {
  TempDir dir;
  std::filesystem::create_directories(zv::PathFromUtf8(dir.File("图片23")));
  std::filesystem::create_directories(zv::PathFromUtf8(dir.File("文件30")));
  WriteFile(dir.File("图片23/货品图片.jpg"), std::string("\xFF\xD8\x00jpeg", 7));
  std::error_code error;
  zv::SafeFolder from(dir.File("图片23"), error);
  ASSERT_FALSE(error) << error.message();
  zv::SafeFolder to(dir.File("文件30"), error);
  ASSERT_FALSE(error) << error.message();
  zv::SafeFolder pictures = to.Subfolder("新建", true, error);
  ASSERT_FALSE(error) << error.message();
  pictures.CopyFileFrom(from, "货品图片.jpg", error);
  ASSERT_FALSE(error) << error.message();
  EXPECT_EQ(ReadFile(dir.File("文件30/新建/货品图片.jpg")), std::string("\xFF\xD8\x00jpeg", 7));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(zv::PathFromUtf8(dir.File("文件30/新建"))),
                          std::filesystem::directory_iterator()),
            1)
      << "the file written beside its place is gone";
}

TEST(Platform, AFileThatIsNotThereIsNotCopied) {
  TempDir dir;
  std::error_code error;
  zv::SafeFolder folder(dir.File(""), error);
  ASSERT_FALSE(error);
  folder.CopyFileFrom(folder, "没有.jpg", error);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

namespace {

// The two ends of a pipe, as handles on Windows and descriptors elsewhere.
struct Pipe {
  Pipe() {
#ifdef _WIN32
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16);
    read = reinterpret_cast<std::intptr_t>(readEnd);
    write = reinterpret_cast<std::intptr_t>(writeEnd);
#else
    int ends[2] = {-1, -1};
    EXPECT_EQ(pipe(ends), 0);
    read = ends[0];
    write = ends[1];
#endif
  }

  // What was written, once the writing end is closed.
  std::string TakeAll() {
    std::string bytes;
    char buffer[4096];
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(write));
    DWORD got = 0;
    while (::ReadFile(reinterpret_cast<HANDLE>(read), buffer, sizeof buffer, &got, nullptr) && got > 0) {
      bytes.append(buffer, got);
    }
    CloseHandle(reinterpret_cast<HANDLE>(read));
#else
    close(static_cast<int>(write));
    for (ssize_t got; (got = ::read(static_cast<int>(read), buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
    close(static_cast<int>(read));
#endif
    return bytes;
  }

  std::intptr_t read;
  std::intptr_t write;
};

}  // namespace

// Into a pipe (a redirected command line) the text goes as the UTF-8 it is, byte for byte,
// also a character cut between two writes, and each flush sends what came before it.
TEST(Platform, ConsoleOutputIntoAPipeIsTheUtf8Itself) {
  Pipe pipe;
  {
    zv::platform::ConsoleOutput buffer(pipe.write);
    EXPECT_FALSE(buffer.Console());
    std::ostream out(&buffer);
    std::string text = "升级完毕！\n 1. 清空数据表 完毕 0秒\n";
    out << text.substr(0, 1) << std::flush << text.substr(1) << std::flush;
  }
  EXPECT_EQ(pipe.TakeAll(), "升级完毕！\n 1. 清空数据表 完毕 0秒\n");
}

#ifdef _WIN32
// On a console the text arrives as its characters whatever the console's code page, a
// character cut between two writes shown once whole; the code page is left as it was.
TEST(Platform, ConsoleOutputOnAConsoleWritesCharacters) {
  FreeConsole();
  if (!AllocConsole()) GTEST_SKIP() << "no console to be had here";
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  UINT codePage = GetConsoleOutputCP();
  CONSOLE_SCREEN_BUFFER_INFO before{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &before));
  {
    zv::platform::ConsoleOutput buffer(reinterpret_cast<std::intptr_t>(console));
    EXPECT_TRUE(buffer.Console());
    std::ostream out(&buffer);
    std::string text = "升级完毕！";
    out << text.substr(0, 4) << std::flush << text.substr(4) << std::flush;
  }
  wchar_t shown[5] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console, shown, 5, before.dwCursorPosition, &read));
  EXPECT_EQ(std::wstring(shown, read), L"升级完毕！");
  EXPECT_EQ(GetConsoleOutputCP(), codePage);
  CloseHandle(console);
  FreeConsole();
}

// While the 2.3 file is read, others may read it but not write it.
TEST(Platform, AFileBeingReadCannotBeWritten) {
  TempDir dir;
  WriteFile(dir.File("db23.mdb"), std::string(65536, 'x'));
  auto open = [&](DWORD access) {
    HANDLE file = CreateFileW(zv::PathFromUtf8(dir.File("db23.mdb")).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return file != INVALID_HANDLE_VALUE;
  };
  {
    zv::platform::MappedFile reading(dir.File("db23.mdb"));
    EXPECT_TRUE(open(GENERIC_READ));
    EXPECT_FALSE(open(GENERIC_READ | GENERIC_WRITE));
  }
  EXPECT_TRUE(open(GENERIC_READ | GENERIC_WRITE));
}

// During a run the computer stays awake; after it, it may sleep again.
TEST(Platform, StayAwakeKeepsTheSystemRequiredWhileItLives) {
  {
    zv::platform::StayAwake awake;
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  }
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), ES_CONTINUOUS);
}
#endif
