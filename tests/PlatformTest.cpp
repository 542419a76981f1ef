#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "platform/SafeFolder.h"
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

