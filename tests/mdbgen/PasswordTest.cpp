#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "JetFormat.h"
#include "JetHeader.h"
#include "JetWriter.h"
#include "WrittenDatabase.h"
#include "access/jet/Rc4.h"
#include "toolkit/Error.h"

using zv::mdbgen::JetDatabase;
using zv::mdbgen::JetTable;
using zv::mdbgen::JetType;
using zv::mdbgen::ReadJet4Password;

namespace {

JetDatabase WithPassword(std::optional<std::string> password) {
  JetDatabase db;
  db.password = std::move(password);
  db.tables = {JetTable{"T", {{"Id", JetType::Long}}, {}}};
  return db;
}

std::string SamplesDir() { return MDBGEN_SAMPLES_DIR; }

zv::mdbgen::Bytes HeaderPage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  zv::mdbgen::Bytes page(zv::mdbgen::jet::Jet4Format().pageSize);
  in.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(page.size()));
  return page;
}

// The header with its encrypted area decrypted.
zv::mdbgen::Bytes PlainHeader(const std::string& path) {
  zv::mdbgen::Bytes page = HeaderPage(path);
  const std::uint8_t key[] = {0xC7, 0xDA, 0x39, 0x6B};
  zv::jet::Rc4(key, {page.data() + 0x18, 128});
  return page;
}

}  // namespace

TEST(JetPassword, ReadsBackThePasswordWritten) {
  for (const char* password : {"pelmur", "密码测试", "a", "12345678901234567890"}) {
    EXPECT_EQ(ReadJet4Password(WrittenDatabase(WithPassword(std::string(password))).Path()), password);
  }
}

TEST(JetPassword, NoPasswordReadsAsEmpty) {
  EXPECT_EQ(ReadJet4Password(WrittenDatabase(WithPassword(std::nullopt)).Path()), "");
  EXPECT_EQ(ReadJet4Password(WrittenDatabase(WithPassword(std::string())).Path()), "");
}

// Without a password the slot holds the creation-date mask alone, as in Access' files.
TEST(JetPassword, EmptySlotHoldsTheDateMask) {
  const WrittenDatabase written(WithPassword(std::nullopt));
  const auto page = PlainHeader(written.Path());
  const auto days = static_cast<std::uint32_t>(static_cast<std::int32_t>(written.Db().created.ToOleDays()));
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(page[0x42 + i], static_cast<std::uint8_t>(days >> (8 * (i % 4))));
}

// RC4 under the header key is the fixed mask published for Jet 4 passwords.
TEST(JetPassword, HeaderCipherOverThePasswordIsTheKnownMask) {
  const std::uint8_t key[] = {0xC7, 0xDA, 0x39, 0x6B};
  zv::mdbgen::Bytes area(128);
  zv::jet::Rc4(key, area);
  const zv::mdbgen::Bytes mask = {0x86, 0xFB, 0xEC, 0x37, 0x5D, 0x44, 0x9C, 0xFA, 0xC6, 0x5E, 0x28, 0xE6, 0x13, 0xB6,
                                  0x8A, 0x60, 0x54, 0x94, 0x7B, 0x36, 0xF5, 0x72, 0xDF, 0xB1, 0x77, 0xF4, 0x13, 0x43,
                                  0xCF, 0xAF, 0xB1, 0x33, 0x34, 0x61, 0x79, 0x5B, 0x92, 0xB5, 0x7C, 0x2A};
  EXPECT_EQ(zv::mdbgen::Bytes(area.begin() + (0x42 - 0x18), area.begin() + (0x42 - 0x18) + 40), mask);
}

TEST(JetPassword, RejectsAPasswordOverTwentyCharacters) {
  JetDatabase db = WithPassword(std::string(21, 'x'));
  TempDir dir;
  EXPECT_THROW(zv::mdbgen::WriteJet4(db, dir.File("x.mdb")), zv::Error);
  EXPECT_FALSE(std::filesystem::exists(dir.File("x.mdb")));
}

TEST(JetPassword, RejectsAFileThatIsNotJet4) {
  TempDir dir;
  std::ofstream(dir.File("x.mdb")) << std::string(5000, '\0');
  EXPECT_THROW(ReadJet4Password(dir.File("x.mdb")), zv::Error);
  EXPECT_THROW(ReadJet4Password(dir.File("missing.mdb")), zv::Error);
}

TEST(JetSampleFiles, ReadsThePasswordsAccessWrote) {
  if (!std::filesystem::exists(SamplesDir())) GTEST_SKIP() << "no sample files at " << SamplesDir();
  EXPECT_EQ(ReadJet4Password(SamplesDir() + "/access2000-password.mdb"), "password");
  EXPECT_EQ(ReadJet4Password(SamplesDir() + "/access2003-password.mdb"), "password");
  EXPECT_EQ(ReadJet4Password(SamplesDir() + "/access2000-no-password.mdb"), "");
}

TEST(JetSampleFiles, HeaderFieldsSitWhereAccessPutsThem) {
  const std::string sample = SamplesDir() + "/access2000-no-password.mdb";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample files at " << SamplesDir();
  const WrittenDatabase written(WithPassword(std::nullopt));
  const auto ours = PlainHeader(written.Path());
  const auto access = PlainHeader(sample);
  EXPECT_TRUE(std::equal(ours.begin(), ours.begin() + 0x18, access.begin())) << "magic, engine name and version";
  EXPECT_TRUE(std::equal(ours.begin() + 0x3C, ours.begin() + 0x42, access.begin() + 0x3C)) << "code page and key";
  EXPECT_TRUE(std::equal(ours.begin() + 0x6E, ours.begin() + 0x72, access.begin() + 0x6E)) << "sort order";
}
