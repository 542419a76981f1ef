// Our Access reader on damaged files: a page, offset or length that points outside its
// place ends in an Error naming the table and the row; a memo that cannot be read whole is
// a bad value saying why. Never a crash, a hang or a wrong value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "JetText.h"
#include "JetWriter.h"
#include "Synthetic23.h"
#include "TempDir.h"
#include "access/jet/Database.h"
#include "access/jet/Values.h"
#include "toolkit/Error.h"
#include "toolkit/Unicode.h"

namespace {

namespace mdbgen = zv::mdbgen;
using zv::Row;
using zv::Value;

constexpr std::size_t kPageSize = 4096;
constexpr std::uint32_t kSingleRow = 0x40000000;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

std::string Le32(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// Every row of every table, or the Error that stopped the reading.
struct Reading {
  std::vector<std::vector<Row>> tables;
  std::string error;
};

Reading ReadEverything(const std::string& path, const std::string& password) {
  Reading reading;
  try {
    const zv::jet::Database database(path, password);
    for (const std::string& name : database.TableNames()) {
      auto table = database.OpenTable(name);
      const std::vector<bool> all(table->Info().columns.size(), true);
      auto& rows = reading.tables.emplace_back();
      for (Row row; table->Next(all, row);) rows.push_back(row);
    }
  } catch (const zv::Error& error) {
    reading.error = error.what();
  }
  return reading;
}

// A shop's goods with notes: one kept in the row, one on a long-value row of its own and
// one chained over three pages.
mdbgen::JetDatabase GoodsWithNotes() {
  mdbgen::JetDatabase db;
  db.tables.push_back({"kx_Goods",
                       {{"GoodsNo", mdbgen::JetType::Text, 20}, {"Note", mdbgen::JetType::Memo}},
                       {{std::string("G1"), std::string("短备注")},
                        {std::string("G2"), std::string(1500, 'a')},
                        {std::string("G3"), std::string(10000, 'b')}},
                       false});
  return db;
}

class DamagedJetFile : public testing::Test {
 protected:
  void SetUp() override {
    mdbgen::WriteJet4(GoodsWithNotes(), path_);
    bytes_ = ReadBytes(path_);
  }

  // Where the 12-byte field of the memo `text` lies in the file: its length word (with
  // `flags`) followed by a pointer into a long-value page.
  std::size_t FieldOf(const std::string& text, std::uint32_t flags) const {
    const auto stored = static_cast<std::uint32_t>(mdbgen::EncodeJetText(zv::Utf8ToUtf16(text)).size());
    const std::string word = Le32(stored | flags);
    for (std::size_t at = bytes_.find(word); at != std::string::npos; at = bytes_.find(word, at + 1)) {
      const std::uint32_t page = U32(bytes_, at + 4) >> 8;
      if (at + 8 <= bytes_.size() && page > 0 && (page + 1) * kPageSize <= bytes_.size() &&
          U32(bytes_, page * kPageSize + 4) == 0x4C41564C) {
        return at;
      }
    }
    throw std::runtime_error("no long-value field for a memo of " + std::to_string(stored) + " bytes");
  }

  // The notes as read from the damaged file.
  std::vector<Value> Notes() {
    WriteBytes(path_, bytes_);
    auto table = zv::jet::Database(path_, "").OpenTable("kx_Goods");
    std::vector<Value> notes;
    for (Row row; table->Next({false, true}, row);) notes.push_back(row[1]);
    return notes;
  }

  static std::string BadValueOf(const Value& value) {
    const auto* bad = std::get_if<zv::BadValue>(&value);
    return bad ? bad->raw : "(not a bad value)";
  }

  TempDir dir_;
  std::string path_ = dir_.File("notes.mdb");
  std::string bytes_;
};

TEST_F(DamagedJetFile, UndamagedNotesReadWhole) {
  const std::vector<Value> notes = Notes();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], Value(std::string("短备注")));
  EXPECT_EQ(notes[1], Value(std::string(1500, 'a')));
  EXPECT_EQ(notes[2], Value(std::string(10000, 'b')));
}

// Only the columns asked for are decoded; a row handed out is read again where it was.
// Jet 4 text as stored: UTF-16LE, or after FF FE one byte a character with a zero byte
// switching to two bytes a character and back; what cannot pair becomes U+FFFD.
TEST(JetTable, Jet4TextDecodesPlainAndCompressedAndUnpairedSurrogates) {
  struct Case {
    const char* name;
    std::string stored;
    std::string text;
  };
  const Case cases[] = {
      {"plain ASCII", std::string("A\0b\0", 4), "Ab"},
      {"plain Chinese", std::string("\x2D\x4E\x87\x65", 4), "中文"},
      {"plain odd last byte dropped", std::string("A\0b", 3), "A"},
      {"pair", std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
      {"high at the end", std::string("A\0\x3D\xD8", 4), "A\xEF\xBF\xBD"},
      {"high before a letter", std::string("\x3D\xD8" "B\0", 4), "\xEF\xBF\xBD" "B"},
      {"low alone", std::string("\x00\xDE" "C\0", 4), "\xEF\xBF\xBD" "C"},
      {"two bytes of two kinds", std::string("\x80\x00\xFF\x00\x00\x01", 6), "\xC2\x80\xC3\xBF\xC4\x80"},
      {"compressed", std::string("\xFF\xFE" "ab", 4), "ab"},
      {"compressed with a wide run", std::string("\xFF\xFEx\0\x2D\x4E\0y", 8), "x中y"},
      {"compressed, a pair across switches", std::string("\xFF\xFE\0\x3D\xD8\0\0\x01\xDC", 9),
       "\xF0\x9F\x90\x81"},
      {"compressed, wide run cut short", std::string("\xFF\xFEq\0\x2D", 5), "q"},
      {"marker only", std::string("\xFF\xFE", 2), ""},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.stored.data());
    EXPECT_EQ(zv::jet::DecodeJet4Text(bytes, c.stored.size()), c.text) << c.name;
  }
}

// A file over 128 MiB, as a shop of a million orders has: the usage map of a table reaches
// its pages past the first of its bitmap pages ((4096 - 4) × 8 pages), and each row is read
// once, in order. The pages before the table are a hole, so the file takes little room.
TEST(JetTable, RowsPastTheFirstBitmapPageOfALargeFileAreReadOnce) {
  constexpr std::uint32_t kPagesOfTheFirstBitmapPage = (kPageSize - 4) * 8;
  constexpr std::int64_t kOrders = 24000;  // some 600 pages, from before that reach to after it
  mdbgen::JetTable orders{"kx_Trade", {{"ID", mdbgen::JetType::Long}, {"Remark", mdbgen::JetType::Text, 100}}, {}};
  orders.pagesBefore = kPagesOfTheFirstBitmapPage - 300;
  for (std::int64_t id = 1; id <= kOrders; ++id) {
    orders.rows.push_back({id, std::string(90, static_cast<char>('a' + id % 26))});
  }
  mdbgen::JetDatabase db;
  db.tables.push_back(std::move(orders));
  TempDir dir;
  mdbgen::WriteJet4(db, dir.File("large.mdb"));
  ASSERT_GT(std::filesystem::file_size(dir.File("large.mdb")), (kPagesOfTheFirstBitmapPage + 200) * kPageSize);

  Reading reading = ReadEverything(dir.File("large.mdb"), "");
  ASSERT_EQ(reading.error, "");
  ASSERT_EQ(reading.tables.size(), 1u);
  const std::vector<Row>& rows = reading.tables[0];
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kOrders));
  for (std::int64_t id = 1; id <= kOrders; ++id) {
    ASSERT_EQ(rows[id - 1][0], Value(id)) << "row " << id;
    ASSERT_EQ(rows[id - 1][1], Value(std::string(90, static_cast<char>('a' + id % 26)))) << "row " << id;
  }
}

TEST(JetTable, ReadsTheMarkedColumnsAndARowAgainWhereItWas) {
  TempDir dir;
  const std::string path = dir.File("notes.mdb");
  mdbgen::WriteJet4(GoodsWithNotes(), path);
  const zv::jet::Database database(path, "");
  EXPECT_EQ(database.TableNames(), std::vector<std::string>{"kx_Goods"});
  auto table = database.OpenTable("KX_GOODS");
  EXPECT_EQ(table->Info().name, "kx_Goods");
  EXPECT_EQ(table->Info().storedRows, 3);
  std::vector<zv::jet::RowLocation> places;
  Row row;
  for (zv::jet::RowLocation where; table->Next({true, false}, row, &where);) {
    places.push_back(where);
    EXPECT_TRUE(zv::IsNull(row[1]));
  }
  ASSERT_EQ(places.size(), 3u);
  table->Rewind();
  ASSERT_TRUE(table->Next({true, true}, row));
  EXPECT_EQ(row, (Row{std::string("G1"), std::string("短备注")}));
  table->ReadAt(places[2], {false, true}, row);
  EXPECT_EQ(row, (Row{std::monostate{}, std::string(10000, 'b')}));
  EXPECT_THROW(database.OpenTable("kx_Orders"), zv::Error);
}

TEST_F(DamagedJetFile, AZeroedLongValuePageIsABadValue) {
  const std::size_t field = FieldOf(std::string(1500, 'a'), kSingleRow);
  const std::uint32_t page = U32(bytes_, field + 4) >> 8;
  std::memset(bytes_.data() + page * kPageSize, 0, kPageSize);
  const std::vector<Value> notes = Notes();
  EXPECT_EQ(BadValueOf(notes[1]), "它的长值页（第" + std::to_string(page) + "页）不是长值页");
}

TEST_F(DamagedJetFile, ALengthClaimOf16MiBIsABadValue) {
  const std::size_t field = FieldOf(std::string(1500, 'a'), kSingleRow);
  PutU32(bytes_, field, 0xFFFFFF | kSingleRow);
  const std::vector<Value> notes = Notes();
  EXPECT_EQ(BadValueOf(notes[1]), "记录的长度为16777215字节，实际能读出3000字节");
  EXPECT_EQ(notes[2], Value(std::string(10000, 'b')));  // the next row is read as before
}

TEST_F(DamagedJetFile, AChainThatLoopsIsABadValue) {
  const std::size_t field = FieldOf(std::string(10000, 'b'), 0);
  const std::uint32_t first = U32(bytes_, field + 4);
  // The first row of the chain points back to itself instead of to the second.
  const std::size_t page = (first >> 8) * kPageSize;
  const std::size_t rowStart = U32(bytes_, page + 14 + 2 * (first & 0xFF)) & 0x1FFF;
  PutU32(bytes_, page + rowStart, first);
  const std::vector<Value> notes = Notes();
  EXPECT_NE(BadValueOf(notes[2]).find("绕回了自身"), std::string::npos) << BadValueOf(notes[2]);
}

TEST_F(DamagedJetFile, AChainCutShortIsABadValue) {
  const std::size_t field = FieldOf(std::string(10000, 'b'), 0);
  const std::uint32_t first = U32(bytes_, field + 4);
  const std::size_t page = (first >> 8) * kPageSize;
  const std::size_t rowStart = U32(bytes_, page + 14 + 2 * (first & 0xFF)) & 0x1FFF;
  PutU32(bytes_, page + rowStart, 0);
  const std::vector<Value> notes = Notes();
  EXPECT_NE(BadValueOf(notes[2]).find("实际能读出"), std::string::npos) << BadValueOf(notes[2]);
}

TEST(DamagedJetFiles, AFileCutShortStopsWithTheDamagedFileMessage) {
  TempDir dir;
  const std::string path = dir.File("synthetic.mdb");
  mdbgen::WriteJet4(mdbgen::MakeSynthetic23(2000), path);
  const std::string whole = ReadBytes(path);
  ASSERT_GT(whole.size(), 319'488u);
  for (std::size_t size : {std::size_t{319'488}, std::size_t{319'488 + 100}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(size);
    WriteBytes(path, whole.substr(0, size));
    const Reading reading = ReadEverything(path, "pelmur");
    EXPECT_EQ(reading.error.rfind("Access文件已损坏：", 0), 0u) << reading.error;
  }
}

// Damage to single bytes all over the sample's pages never crashes the reader: it reads,
// or stops with an Error.
TEST(DamagedJetFiles, EveryByteOfTheFirstPagesChangedReadsOrStops) {
  TempDir dir;
  const std::string path = dir.File("notes.mdb");
  mdbgen::WriteJet4(GoodsWithNotes(), path);
  const std::string whole = ReadBytes(path);
  for (std::size_t at = kPageSize; at < whole.size(); at += 7) {
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ 0xA5);
    WriteBytes(path, damaged);
    ReadEverything(path, "");
  }
}

}  // namespace
