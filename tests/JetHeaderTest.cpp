/*
 * Checks that jet::ReadHeader tells Jet 4 from Jet 3, recovers the password and code page, and
 * throws Error for bytes that are no Access header.
 */
#include "access/jet/Header.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "JetWriter.h"
#include "TempDir.h"
#include "toolkit/Error.h"

using namespace zv;

namespace {

// The page is cut to the bytes really read, so a short or missing file gives a short or empty
// string instead of zero padding.
std::string FirstPage(const std::string& name) {
  std::ifstream file(std::string(ZV_SAMPLES_DIR) + "/" + name, std::ios::binary);
  std::string page(4096, '\0');
  file.read(page.data(), page.size());
  page.resize(static_cast<std::size_t>(file.gcount()));
  return page;
}

}  // namespace

TEST(JetHeader, ReadsThePasswordOfAccessMadeFiles) {
  if (!std::filesystem::exists(ZV_SAMPLES_DIR)) GTEST_SKIP() << "no sample Access files at " << ZV_SAMPLES_DIR;
  struct Case {
    const char* file;
    const char* password;
  } cases[] = {{"access2000-password.mdb", "password"},
               {"access2003-password.mdb", "password"},
               {"access2000-no-password.mdb", ""},
               {"access2000-types.mdb", ""}};
  for (const auto& c : cases) {
    jet::Header header = jet::ReadHeader(FirstPage(c.file));
    EXPECT_TRUE(header.jet4) << c.file;
    EXPECT_FALSE(header.pagesEncrypted) << c.file;
    EXPECT_EQ(header.password, c.password) << c.file;
  }
}

TEST(JetHeader, NamesTheCodePageOfJet3Texts) {
  TempDir dir;
  // The same path is rewritten for each code page, so the second round must not see the first
  // header.
  for (std::uint16_t codePage : {1252, 936}) {
    mdbgen::JetDatabase db{{mdbgen::JetTable{"T", {{"Id", mdbgen::JetType::Long}}, {}}}, std::nullopt};
    db.codePage = codePage;
    mdbgen::WriteJet3(db, dir.File("jet3.mdb"));
    std::ifstream file(dir.File("jet3.mdb"), std::ios::binary);
    // A Jet 3 page has 2048 bytes, half of a Jet 4 page.
    std::string page(2048, '\0');
    file.read(page.data(), page.size());
    jet::Header header = jet::ReadHeader(page);
    EXPECT_FALSE(header.jet4);
    EXPECT_EQ(header.codePage, codePage);
  }
}

TEST(JetHeader, RejectsWhatIsNoAccessHeader) {
  // The last input starts with a zero byte, so its length is given: 4 bytes plus the 15 of the
  // name make 19. A right beginning that ends too early is refused as well.
  for (std::string bytes : {std::string(), std::string(4096, '\0'), std::string("SQLite format 3") + std::string(200, 'x'),
                            std::string("\x00\x01\x00\x00Standard Jet DB", 19)}) {
    EXPECT_THROW(jet::ReadHeader(bytes), Error);
  }
}
