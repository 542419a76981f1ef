/*
 * Checks the Access file reader by writing small Jet databases to disk, opening them through
 * AccessConnection and comparing what selects return with the values that went in. The builders
 * describe a database in memory, WriteJet4 or WriteJet3 puts it into a temporary directory of the
 * test's own, and a Query or a direct Select reads it back. Expected counts and orders follow from
 * the rows the builders push, so changing a builder means recounting in the tests that use it.
 * Tests that need files made by Access look under ZV_SAMPLES_DIR and report themselves skipped
 * when that directory is absent.
 */
#include "access/AccessConnection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "JetWriter.h"
#include "TempDir.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Query.h"

using namespace zv;
using namespace zv::mdbgen;

namespace {

std::string Sample(const std::string& name) { return std::string(ZV_SAMPLES_DIR) + "/" + name; }

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave only the helper and the test would go on without its files.
#define REQUIRE_SAMPLES()                                                                       \
  if (!std::filesystem::exists(ZV_SAMPLES_DIR)) GTEST_SKIP() << "no sample Access files at " \
                                                             << ZV_SAMPLES_DIR

// Gives the query back standing on its first record, so callers read fields at once and call Next
// only for the second. Tests of bad SQL wrap the whole call, so it does not matter to them whether
// SetSql or Open refuses the text.
Query Open(Connection& connection, const std::string& sql) {
  Query query(connection);
  query.SetSql(sql);
  query.Open();
  return query;
}

DateTime Date(const char* text) { return DateTime::FromText(text); }

// One table of every kind of value the 2.3 file holds, with NULLs beside empty texts.
JetDatabase ValuesDatabase(std::optional<std::string> password) {
  // The column order is part of the contract: RowsReadAgainReadBackAsStored picks cells by
  // position, with Name at 0, Memo at 1 and Count at 5.
  JetTable table{"kx_Values",
                 {{"Name", JetType::Text, 50},
                  {"Memo", JetType::Memo},
                  {"Price", JetType::Currency},
                  {"Weight", JetType::Single},
                  {"Ratio", JetType::Double},
                  {"Count", JetType::Long},
                  {"Small", JetType::Integer},
                  {"Tiny", JetType::Byte},
                  {"When", JetType::DateTime},
                  {"Flag", JetType::Boolean},
                  {"Amount", JetType::Numeric, 255, 18, 4}},
                 {}};
  // Row 0 holds values at the far ends of their types. The memo of 100000 letters is much longer
  // than a 4096-byte page, and the Chinese character at its end shows whether the last piece
  // arrived whole. Amount uses 18 digits, 4 of them after the point, as its column declares.
  table.rows.push_back({std::string("店铺 O'Neil"), std::string(100000, 'x') + "尾", Money{INT64_MAX}, 0.1, 1e-300,
                        std::int64_t{INT32_MIN}, std::int64_t{-32768}, std::int64_t{255}, Date("0100-01-01"), true,
                        std::string("-12345678901234.5678")});
  // Row 1 holds empty texts, which must not turn into NULL. In an OLE date the fraction counts
  // forward from the day even below zero, so -1.25 is day -1 (1899-12-29) plus a quarter of a day,
  // 06:00.
  table.rows.push_back({std::string(), std::string(), Money{INT64_MIN}, 2.5, -0.0, std::int64_t{0}, std::int64_t{0},
                        std::int64_t{0}, DateTime::FromOleDays(-1.25), false, std::string("0")});
  // Row 2 is NULL wherever the test wants it. Flag is false instead because a Jet Boolean has no
  // NULL, and When carries the last second of the date range.
  table.rows.push_back({std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
                        std::monostate{}, std::monostate{}, std::monostate{}, Date("9999-12-31 23:59:59"), false,
                        std::monostate{}});
  JetDatabase db{{table}, std::move(password)};
  return db;
}

// Orders with their lines, keyed by text as the 2.3 product keys them; the lines fill many
// data pages.
JetDatabase OrdersDatabase() {
  // Each order is there for a comparison: the quote in O'2 needs doubling in SQL, t3 is lower case
  // to test matching without case, one PostStatus is NULL, and two Got values lie one second apart
  // around midnight of 2011-01-01.
  JetTable orders{"kx_Trade", {{"ID", JetType::Text, 20}, {"PostStatus", JetType::Long}, {"Got", JetType::DateTime}}, {}};
  JetTable lines{"kx_TradeGoods", {{"TradeID", JetType::Text, 20}, {"GoodsNO", JetType::Text, 20}}, {}};
  orders.rows = {{std::string("T1"), std::int64_t{4}, Date("2010-12-31")},
                 {std::string("O'2"), std::monostate{}, Date("2011-01-01")},
                 {std::string("t3"), std::int64_t{1}, Date("2011-01-01 00:00:01")},
                 {std::string("T4"), std::int64_t{4}, Date("2010-12-31")}};
  // One line in three goes to T1 and the rest to O'2, which makes 5000 and 10000 lines;
  // JetSelectsOnGeneratedOrders counts on the 10000.
  for (int i = 0; i < 15000; ++i) {
    lines.rows.push_back({std::string(i % 3 == 0 ? "T1" : "O'2"), "G" + std::to_string(i)});
  }
  // The single line of t3 comes last, so a select for it fails if the reader stops before the end
  // of the table. It also brings the table to 15001 rows.
  lines.rows.push_back({std::string("t3"), std::string("G-last")});
  return JetDatabase{{orders, lines}, std::string("pelmur")};
}

// Reads the column as text whatever its type, so expected numbers are written as strings such as
// "1", in the order the record set gives them.
std::vector<std::string> Column(Connection& source, const std::string& sql, const char* column) {
  Query query = Open(source, sql);
  std::vector<std::string> values;
  for (; !query.Eof(); query.Next()) values.push_back(query.FieldByName(column).AsString());
  return values;
}

// Binary mode keeps the bytes as they are on disk; text mode on Windows would translate line ends
// and spoil both the before-and-after comparison and the copies that get damaged.
std::string Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Jet 3 texts and memos, and the name of their table, in code page `codePage`.
JetDatabase Jet3Database(std::uint16_t codePage, const std::string& tableName, const std::vector<std::string>& texts) {
  JetTable table{tableName, {{"Id", JetType::Long}, {"Name", JetType::Text, 100}, {"Memo", JetType::Memo}}, {}};
  std::int64_t id = 1;
  // The memo repeats the text on both sides of 3000 dashes. That is longer than a 2048-byte Jet 3
  // page, so the second copy shows that decoding still holds at the far end of a long value.
  for (const std::string& text : texts) table.rows.push_back({id++, text, text + " / " + std::string(3000, '-') + text});
  JetDatabase db{{table}, std::nullopt};
  db.codePage = codePage;
  return db;
}

// Each row's Name and Memo as the reader gives them.
void ExpectJet3Texts(const std::string& path, const std::string& tableName, const std::vector<std::string>& texts) {
  AccessConnection source(path, "");
  // The table name is stored in the same code page as the texts, so comparing it checks the
  // decoding of the catalog as well as that of the rows.
  EXPECT_EQ(source.TableNames(), std::vector<std::string>{tableName});
  std::vector<Row> rows = source.Select("select * from [" + tableName + "]").rows;
  // Asserted rather than expected, because the loop below indexes rows by the position of each
  // text and would run past the end of a shorter result.
  ASSERT_EQ(rows.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(std::get<std::string>(rows[i][1]), texts[i]);
    EXPECT_EQ(std::get<std::string>(rows[i][2]), texts[i] + " / " + std::string(3000, '-') + texts[i]);
  }
}

// Changes the header's code page from `from` to `to` through the header cipher's mask.
void SetHeaderCodePage(const std::string& path, std::uint16_t from, std::uint16_t to) {
  // The stored bytes are the code page XORed with a mask, so XORing them with `from` and `to`
  // swaps the value without knowing the mask. Going from 936 (0x03A8) to 0 flips 0xA8 in the low
  // byte, which comes first, and 0x03 in the high one. `from` must be what the header holds now,
  // or a third value results. Opening for both reading and writing keeps the rest of the file.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  char bytes[2];
  file.seekg(0x3C);
  file.read(bytes, 2);
  bytes[0] = static_cast<char>(bytes[0] ^ (from & 0xFF) ^ (to & 0xFF));
  bytes[1] = static_cast<char>(bytes[1] ^ (from >> 8) ^ (to >> 8));
  // The read moved the position two bytes on, and a file stream needs a seek between reading and
  // writing, so this line serves both purposes.
  file.seekp(0x3C);
  file.write(bytes, 2);
}

}  // namespace

// Each file opens with its own password and with no other; one without a password opens
// with any.
TEST(AccessConnection, PasswordsDecideWhoOpensTheFile) {
  TempDir dir;
  WriteJet4(ValuesDatabase("pelmur"), dir.File("locked.mdb"));
  WriteJet4(ValuesDatabase(std::nullopt), dir.File("open.mdb"));
  WriteJet4(ValuesDatabase("店铺密码"), dir.File("chinese.mdb"));
  struct Case {
    bool accessMade;  // a sample Access made, else one written above
    const char* file;
    const char* table;
    // Passwords that must open the file, each tried on a new connection; those in `refused` differ
    // from the right one by case, a trailing blank or more, and include the empty one.
    std::vector<std::string> opening;
    std::vector<std::string> refused;
  } cases[] = {
      {true, "access2000-password.mdb", "Table1", {"password"}, {"", "Password", "password ", "pelmur"}},
      {true, "access2003-password.mdb", "Table1", {"password"}, {"", "Password", "password ", "pelmur"}},
      {true, "access2000-no-password.mdb", "Table1", {"", "password", "pelmur"}, {}},
      {false, "locked.mdb", "kx_Values", {"pelmur"}, {"", "Pelmur", "pelmur ", "x"}},
      {false, "open.mdb", "kx_Values", {"anything"}, {}},
      {false, "chinese.mdb", "kx_Values", {"店铺密码"}, {"pelmur"}},
  };
  // Missing samples leave out only the Access-made cases; the files written above are still
  // checked.
  const bool samples = std::filesystem::exists(ZV_SAMPLES_DIR);
  for (const Case& c : cases) {
    if (c.accessMade && !samples) continue;
    const std::string path = c.accessMade ? Sample(c.file) : dir.File(c.file);
    for (const std::string& password : c.opening) {
      AccessConnection source(path, password);
      // Opening alone could succeed with a wrong key, so the rows are read too. ValuesDatabase has
      // three rows and the sample tables are expected to have three as well.
      EXPECT_EQ(Open(source, std::string("select * from ") + c.table).RecordCount(), 3) << path << " " << password;
    }
    for (const std::string& wrong : c.refused) {
      // The constructor itself must refuse the password; an error that came only with the first
      // select would fail here.
      EXPECT_THROW(AccessConnection(path, wrong), Error) << path << " opened with \"" << wrong << "\"";
    }
  }
  // Stands at the end so that the generated files have been checked by now, while the report still
  // shows that part of the test did not run.
  if (!samples) GTEST_SKIP() << "the Access-made files were left out: no sample Access files at " << ZV_SAMPLES_DIR;
}

TEST(AccessConnection, ReadsEveryTypeOfAnAccessMadeFile) {
  REQUIRE_SAMPLES();
  AccessConnection source(Sample("access2000-types.mdb"), "");
  // Sorting on C downwards fixes which of the two rows comes first, so the checks do not lean on
  // the order in the file.
  Query q = Open(source, "select * from Table1 order by C desc");
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("A").AsString(), "abcdefg");
  EXPECT_EQ(q.FieldByName("B").AsString(), "hijklmnop");
  EXPECT_EQ(q.FieldByName("C").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("D").AsInteger(), 222);
  EXPECT_EQ(q.FieldByName("E").AsInteger(), 333333333);
  EXPECT_EQ(q.FieldByName("F").AsString(), "444.555");
  EXPECT_EQ(q.FieldByName("G").AsString(), "1974-09-21");
  // Money counts ten-thousandths, so 35000 is 3.5.
  EXPECT_EQ(q.FieldByName("H").AsCurrency(), Money{35000});
  EXPECT_TRUE(q.FieldByName("I").AsBoolean());
  q.Next();
  EXPECT_EQ(q.FieldByName("A").AsString(), "a");
  EXPECT_EQ(q.FieldByName("G").AsString(), "1981-12-12");
  EXPECT_EQ(q.FieldByName("H").AsString(), "0");
  EXPECT_FALSE(q.FieldByName("I").AsBoolean());

  AccessConnection numeric(Sample("access2000-numeric-memo.mdb"), "");
  Query n = Open(numeric, "select col2, col5, col6 from test");
  EXPECT_EQ(n.FieldByName("col2").AsInteger(), 1);
  EXPECT_EQ(n.FieldByName("col5").AsString(), "4");
  EXPECT_EQ(n.FieldByName("col6").AsInteger(), -1);
}

TEST(AccessConnection, AnswersTheJetSelectsTheUpgradeSends) {
  REQUIRE_SAMPLES();
  AccessConnection source(Sample("access2000-no-password.mdb"), "");
  // The cases pin down the comparison rules: texts match without regard to case, yet 'One ' with a
  // trailing blank does not find One, and a quoted '3' is accepted against the numeric ID. `ids`
  // is compared in order, which also checks the sorting.
  struct Case {
    const char* sql;
    std::vector<std::string> ids;
  } cases[] = {
      {"select * from Table1 where Data='two'", {"2"}},
      {"select * from table1 where [Data]<>'Two' order by [ID] desc", {"3", "1"}},
      {"select  ID as ID1,* from Table1 where ID>1 and not Data='three'", {"2"}},
      {"SELECT ID FROM Table1 WHERE Data > 'one' OR ID = 1 ORDER BY Data", {"1", "3", "2"}},
      {"select ID from Table1 where Data is null", {}},
      {"select top 2 ID from Table1 order by ID", {"1", "2"}},
      {"select ID from Table1 where ID = '3'", {"3"}},
      {"select ID from Table1 where Data = 'One '", {}},
  };
  for (const auto& c : cases) {
    Query q = Open(source, c.sql);
    std::vector<std::string> ids;
    for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsString());
    EXPECT_EQ(ids, c.ids) << c.sql;
  }
  // The column is picked twice, once renamed and once through the star, and the fields of both
  // parts must be reachable by name in the same record.
  Query aliased = Open(source, "select  ID as ID1,* from Table1 where ID=2");
  EXPECT_EQ(aliased.FieldByName("ID1").AsInteger(), 2);
  EXPECT_EQ(aliased.FieldByName("Data").AsString(), "Two");
}

TEST(AccessConnection, BadSelectsAndFilesGiveClearErrors) {
  REQUIRE_SAMPLES();
  AccessConnection source(Sample("access2000-no-password.mdb"), "");
  // The list mixes unknown names, broken syntax, a statement that is no select, and literals that
  // cannot be converted: 'x' fails for the numeric ID where '3' is accepted, and the date has a
  // month 13.
  for (const char* sql : {"select * from NoSuchTable", "select Nope from Table1", "select * from Table1 where",
                          "select * from Table1 where Data = 'open", "delete from Table1",
                          "select * from Table1 where ID = 'x'", "select * from Table1 where ID > #2011-13-01#"}) {
    EXPECT_THROW(Open(source, sql), Error) << sql;
  }
  // The source is read-only, so a well-formed update on an existing table must be refused as well.
  Query writer(source);
  writer.SetSql("update Table1 set Data='x'");
  EXPECT_THROW(writer.ExecSQL(), Error);
  // An empty path, a path that leads nowhere and a file that is not an Access database must end in
  // the same Error type, which is what callers catch.
  for (const char* path : {"", "/no/such/file.mdb", "/etc/passwd"}) {
    EXPECT_THROW(AccessConnection(path, "pelmur"), Error) << path;
  }
}

TEST(AccessConnection, Jet3TextsReadInTheCodePageTheHeaderNames) {
  TempDir dir;
  // The dash and the euro sign tell code page 1252 from Latin-1: 1252 keeps them at 0x96 and 0x80,
  // where Latin-1 has control codes.
  const std::vector<std::string> texts = {"München", "Rancé", "Crème brûlée – 5 € «Spezialität» ß"};
  WriteJet3(Jet3Database(1252, "Städte", texts), dir.File("latin.mdb"));
  ExpectJet3Texts(dir.File("latin.mdb"), "Städte", texts);
}

TEST(AccessConnection, Jet3TextsReadAsChineseWhenTheHeaderSays936OrNothingUsable) {
  TempDir dir;
  // The second text mixes single-byte and two-byte characters, so a decoder that loses its place
  // in the bytes garbles what follows.
  const std::vector<std::string> texts = {"店铺名称", "Mixed 中文 €"};
  WriteJet3(Jet3Database(936, "商品", texts), dir.File("chinese.mdb"));
  ExpectJet3Texts(dir.File("chinese.mdb"), "商品", texts);
  // For 0 and 1 the reader must fall back to Chinese. Only the header changes; the stored texts
  // remain in code page 936, so a correct fallback gives them back unchanged.
  for (std::uint16_t unusable : {0, 1}) {
    SetHeaderCodePage(dir.File("chinese.mdb"), 936, unusable);
    AccessConnection source(dir.File("chinese.mdb"), "");
    std::vector<Row> rows = source.Select("select * from [" + source.TableNames().at(0) + "]").rows;
    ASSERT_EQ(rows.size(), texts.size());
    EXPECT_EQ(std::get<std::string>(rows[0][1]), "店铺名称") << unusable;
    // Puts 936 back because the next pass names it as the current value. Without this the second
    // pass would start from 0 and leave 0 ^ 936 ^ 1 = 937 in the header instead of 1.
    SetHeaderCodePage(dir.File("chinese.mdb"), unusable, 936);
  }
}

TEST(AccessConnection, TablesTheCatalogFlagsAsSystemAreNotListed) {
  TempDir dir;
  JetDatabase db = OrdersDatabase();
  // The flagged table goes between the two ordinary ones, so leaving it out must not cost its
  // neighbours their place in the list.
  db.tables.insert(db.tables.begin() + 1,
                   JetTable{"f_5C1D2E_Data", {{"FileName", JetType::Text, 80}}, {{std::string("photo.jpg")}}, true});
  WriteJet4(db, dir.File("attachments.mdb"));
  AccessConnection source(dir.File("attachments.mdb"), "pelmur");
  EXPECT_EQ(source.TableNames(), (std::vector<std::string>{"kx_Trade", "kx_TradeGoods"}));
  // A flagged table is out of reach by name too, not merely missing from the list.
  EXPECT_THROW(source.Select("select * from f_5C1D2E_Data"), Error);
}

TEST(AccessConnection, ReadsEveryValueExactly) {
  TempDir dir;
  WriteJet4(ValuesDatabase("pelmur"), dir.File("v.mdb"));
  // Taken before the connection opens and compared after the inner block has closed it, so a write
  // made on closing would be noticed as well.
  std::string before = Bytes(dir.File("v.mdb"));
  {
    AccessConnection source(dir.File("v.mdb"), "pelmur");
    Query q = Open(source, "select * from kx_Values");
    ASSERT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName("Name").AsString(), "店铺 O'Neil");
    EXPECT_EQ(q.FieldByName("Memo").AsString(), std::string(100000, 'x') + "尾");
    EXPECT_EQ(q.FieldByName("Price").AsCurrency(), Money{INT64_MAX});
    // A Single can only come near 0.1 and reads 0.10000000149 once widened to a double, so the
    // text has to be formed at the Single's own precision.
    EXPECT_EQ(q.FieldByName("Weight").AsString(), "0.1");
    EXPECT_EQ(q.FieldByName("Ratio").AsString(), "1e-300");
    EXPECT_EQ(q.FieldByName("Count").AsInteger(), INT32_MIN);
    EXPECT_EQ(q.FieldByName("Small").AsInteger(), -32768);
    EXPECT_EQ(q.FieldByName("Tiny").AsInteger(), 255);
    // A time of midnight is left out of the text; compare the second row, where 06:00:00 is shown.
    EXPECT_EQ(q.FieldByName("When").AsString(), "0100-01-01");
    EXPECT_TRUE(q.FieldByName("Flag").AsBoolean());
    EXPECT_EQ(q.FieldByName("Amount").AsString(), "-12345678901234.5678");
    q.Next();
    // An empty text and a NULL both read as "" through AsString, so IsNull is what keeps them
    // apart.
    EXPECT_FALSE(q.FieldByName("Name").IsNull());
    EXPECT_EQ(q.FieldByName("Name").AsString(), "");
    EXPECT_FALSE(q.FieldByName("Memo").IsNull());
    EXPECT_EQ(q.FieldByName("Price").AsCurrency(), Money{INT64_MIN});
    EXPECT_EQ(q.FieldByName("When").AsString(), "1899-12-29 06:00:00");
    q.Next();
    EXPECT_TRUE(q.FieldByName("Name").IsNull());
    EXPECT_TRUE(q.FieldByName("Memo").IsNull());
    EXPECT_TRUE(q.FieldByName("Price").IsNull());
    // A NULL amount reads as zero without an error; code that must tell the two apart has to ask
    // IsNull first.
    EXPECT_EQ(q.FieldByName("Price").AsCurrency(), Money{0});
    EXPECT_EQ(q.FieldByName("When").AsString(), "9999-12-31 23:59:59");
  }
  EXPECT_EQ(Bytes(dir.File("v.mdb")), before);  // only ever read
}

// Rows read again read back as stored, found by a walk or through an index: a long memo,
// empty texts beside NULLs, a row of NULLs.
TEST(AccessConnection, RowsReadAgainReadBackAsStored) {
  TempDir dir;
  WriteJet4(ValuesDatabase("pelmur"), dir.File("v.mdb"));
  // The reference rows come from a separate connection that is gone after this line, so nothing it
  // kept can help the one under test.
  std::vector<Row> stored = AccessConnection(dir.File("v.mdb"), "pelmur").Select("select * from kx_Values").rows;
  ASSERT_EQ(stored.size(), 3u);
  AccessConnection source(dir.File("v.mdb"), "pelmur");
  // The second pass sends the same selects over the same connection, where anything kept from the
  // first pass could come back changed.
  for (int twice = 0; twice < 2; ++twice) {
    // The condition holds for all three rows (255, 0 and NULL), so the result must equal the whole
    // table although each row went through the filter.
    EXPECT_TRUE(source.Select("select * from kx_Values where Tiny>=0 or Tiny is null").rows == stored);
    EXPECT_TRUE(source.Select("select * from kx_Values where Name is null").rows == std::vector<Row>{stored[2]});
    EXPECT_TRUE(source.Select("select * from kx_Values where Name=''").rows == std::vector<Row>{stored[1]});
    // Row 2 is left out because its Count is NULL, which an equality does not match. Memo and Name
    // are asked for in reverse of the table's order, hence cell 1 before cell 0 in the expected
    // row.
    for (std::size_t row : {0u, 1u}) {
      std::vector<Row> found = source.Select("select Memo, Name from kx_Values where Count=?", {stored[row][5]}).rows;
      EXPECT_TRUE(found == (std::vector<Row>{{stored[row][1], stored[row][0]}})) << row;
    }
  }
  EXPECT_EQ(std::get<std::string>(stored[0][1]), std::string(100000, 'x') + "尾");
  EXPECT_EQ(std::get<std::string>(stored[1][1]), "");
  EXPECT_TRUE(IsNull(stored[2][1]));
}

TEST(AccessConnection, PageEncryptedFilesAreRefusedPlainly) {
  TempDir dir;
  JetDatabase encrypted = ValuesDatabase("pelmur");
  encrypted.pageKey = 0x5EC0DE42;
  WriteJet4(encrypted, dir.File("encrypted.mdb"));
  try {
    // The password is the right one for this database, so the refusal must come from the
    // encryption. The message is compared in full; rewording it means changing it here too.
    AccessConnection(dir.File("encrypted.mdb"), "pelmur");
    FAIL() << "a page-encrypted file was opened";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "该Access文件已加密，请先在Access中解密");
  }
}

TEST(AccessConnection, JetSelectsOnGeneratedOrders) {
  TempDir dir;
  WriteJet4(OrdersDatabase(), dir.File("o.mdb"));
  AccessConnection source(dir.File("o.mdb"), "pelmur");
  // A NULL status satisfies neither = nor <>, so O'2 is missing and only t3, with status 1,
  // remains.
  EXPECT_EQ(Column(source, "select * from kx_Trade where PostStatus<>4", "ID"), std::vector<std::string>{"t3"});
  // A date literal means midnight: O'2 lies exactly on it and is left out, while t3 is one second
  // later. The next select, with >=, takes both.
  EXPECT_EQ(Column(source, "select * from kx_Trade where Got>#2011-01-01#", "ID"), std::vector<std::string>{"t3"});
  EXPECT_EQ(Column(source, "select * from kx_Trade where Got>=#2011-01-01# order by ID", "ID"),
            (std::vector<std::string>{"O'2", "t3"}));
  // AND binds tighter than OR. Read from left to right as (t3 or T1) and 4, the condition would
  // lose t3, whose status is 1.
  EXPECT_EQ(Column(source, "select * from kx_Trade where ID='t3' or ID='T1' and PostStatus=4", "ID"),
            (std::vector<std::string>{"T1", "t3"}));
  // NULL sorts below the numbers and so comes last in descending order; T4 and T1 share status 4
  // and are put in order by the second key.
  EXPECT_EQ(Column(source, "select * from kx_Trade order by PostStatus desc, ID desc", "ID"),
            (std::vector<std::string>{"T4", "T1", "t3", "O'2"}));
  EXPECT_EQ(Column(source, "select * from kx_TradeGoods where TradeID='O''2'", "GoodsNO").size(), 10000u);
  EXPECT_EQ(Column(source, "select * from kx_TradeGoods where TradeID='T3'", "GoodsNO"),
            std::vector<std::string>{"G-last"});
  EXPECT_THROW(Column(source, "select * from kx_TradeGoods where TradeID=?", "GoodsNO"), Error);  // no value
}

TEST(AccessConnection, DamagedFilesGiveAnErrorNotACrash) {
  TempDir dir;
  WriteJet4(OrdersDatabase(), dir.File("good.mdb"));
  std::string bytes = Bytes(dir.File("good.mdb"));
  auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream(dir.File(name), std::ios::binary) << content;
    return dir.File(name);
  };
  std::string scrambled = bytes;
  // Starts at the second page, so the header stays whole and the damage is met only after the file
  // has been recognised. Each byte touched does change: 31b + 7 equals b modulo 256 only if 30b +
  // 7 is a multiple of 256, and that sum is odd.
  for (std::size_t i = 4096; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] * 31 + 7);
  for (const std::string& path : {write("truncated.mdb", bytes.substr(0, 4096 * 2)),
                                  write("scrambled.mdb", scrambled), write("header-only.mdb", bytes.substr(0, 4096)),
                                  write("text.mdb", "not an Access file"), write("empty.mdb", "")}) {
    // Either outcome passes, rows or an Error, since some damage may go unnoticed. Another
    // exception type escapes and fails the test.
    try {
      AccessConnection source(path, "pelmur");
      for (const char* table : {"kx_Trade", "kx_TradeGoods"}) source.Select(std::string("select * from ") + table);
    } catch (const Error&) {
    }
  }
  // These two files leave no room for a lucky read, so here the Error is required.
  EXPECT_THROW(AccessConnection(write("text2.mdb", "not an Access file"), "pelmur"), Error);
  EXPECT_THROW(AccessConnection(dir.File("missing.mdb"), "pelmur"), Error);
}

namespace {

// A date beyond Access's range and a Single and a Double that are no numbers, beside a
// date at each edge of the range.
JetDatabase BadValuesDatabase() {
  // Builds the date straight from milliseconds, with whole days counted from 1899-12-30, so that
  // days outside the Access range can be written too.
  auto days = [](double count) { return DateTime{static_cast<std::int64_t>(count * DateTime::kMillisPerDay)}; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  JetTable table{"kx_Odd",
                 {{"ID", JetType::Text, 10}, {"When", JetType::DateTime}, {"Weight", JetType::Single},
                  {"Ratio", JetType::Double}},
                 {}};
  // Day -657434 is 0100-01-01 and day 2958465 is 9999-12-31, both still valid. One day less than
  // the first, and 1e7, fall outside.
  table.rows = {{std::string("edges"), days(-657434), 1.5, 2.5},
                {std::string("late"), days(1e7), 0.25, 0.5},
                {std::string("nan"), days(2958465), nan, -std::numeric_limits<double>::infinity()},
                {std::string("early"), days(-657435), 0.0, 0.0}};
  return JetDatabase{{table}, std::nullopt};
}

}  // namespace

// The reader hands such cells over marked; reading one names its table, column and value,
// and the rows around it read as usual.
TEST(AccessConnection, ValuesThatCannotComeAcrossAreNamedWhenRead) {
  TempDir dir;
  WriteJet4(BadValuesDatabase(), dir.File("odd.mdb"));
  AccessConnection source(dir.File("odd.mdb"), "");
  Query q = Open(source, "select * from kx_Odd");
  ASSERT_EQ(q.RecordCount(), 4);
  EXPECT_EQ(q.FieldByName("When").AsString(), "0100-01-01");
  EXPECT_EQ(q.FieldByName("Weight").AsString(), "1.5");
  // Entries must be in ascending row order because the loop below only moves forward; two entries
  // may share a row, as the two for row 2 do.
  struct Bad {
    int row;
    const char* column;
    const char* value;
    const char* reason;
  } bad[] = {{1, "When", "10000000", "超出日期时间的范围（0100-01-01 至 9999-12-31）"},
             {2, "Weight", "nan", "不是数字"},
             {2, "Ratio", "-inf", "不是数字"},
             {3, "When", "-657435", "超出日期时间的范围（0100-01-01 至 9999-12-31）"}};
  int row = 0;
  for (const Bad& b : bad) {
    for (; row < b.row; ++row) q.Next();
    // Both reads must fail with the same details, so the mark on the cell decides and not the
    // conversion asked for.
    std::function<void()> reads[] = {[&] { q.FieldByName(b.column).AsString(); },
                                     [&] { q.FieldByName(b.column).AsDateTime(); }};
    for (const auto& read : reads) {
      try {
        read();
        ADD_FAILURE() << b.column << " of row " << b.row << " was read";
      } catch (const FieldError& e) {
        EXPECT_EQ(e.table, "kx_Odd");
        EXPECT_EQ(e.column, b.column);
        EXPECT_EQ(e.value, b.value);
        EXPECT_EQ(e.reason, b.reason);
      }
    }
    // A marked cell is not NULL, and asking so does not throw, so code that tests IsNull first
    // still goes on to the read that names the value.
    EXPECT_FALSE(q.FieldByName(b.column).IsNull());
  }
  EXPECT_EQ(q.FieldByName("ID").AsString(), "early");
  // The same row holds two unreadable numbers, but a select that does not touch those columns is
  // not disturbed by them.
  Row lastDay = source.Select("select [When] from kx_Odd where ID='nan'").rows.at(0);
  EXPECT_EQ(modes::ReadString(lastDay[0]), "9999-12-31");
  // A select that compares such a cell stops and names it too.
  EXPECT_THROW(source.Select("select * from kx_Odd where [When]>#2011-01-01#"), FieldError);
  // Sorting has to compare the cell that is not a number, which has no place in an order, so the
  // select stops instead of returning rows in an arbitrary sequence.
  EXPECT_THROW(source.Select("select * from kx_Odd order by Weight"), FieldError);
}

// A money column compared with a decimal literal, as Jet compares them: by the nearest double.
TEST(AccessConnection, MoneyEqualsTheDecimalItWasTypedAs) {
  TempDir dir;
  JetTable prices{"kx_Price", {{"ID", JetType::Long}, {"Price", JetType::Currency}}, {}};
  // In ten-thousandths these are 0.95, 0.9499 and -0.95. The first two are one unit apart, so a
  // comparison with too wide a tolerance would return both.
  prices.rows = {{std::int64_t{1}, Money{9500}}, {std::int64_t{2}, Money{9499}}, {std::int64_t{3}, Money{-9500}}};
  WriteJet4(JetDatabase{{prices}, std::nullopt}, dir.File("prices.mdb"));
  AccessConnection source(dir.File("prices.mdb"), "");
  EXPECT_EQ(Column(source, "select * from kx_Price where Price = 0.95", "ID"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column(source, "select * from kx_Price where Price = -0.95", "ID"), std::vector<std::string>{"3"});
  EXPECT_EQ(Column(source, "select * from kx_Price where Price = 0.9499", "ID"), std::vector<std::string>{"2"});
}

// The columns Table() gave out stay where they were while whole tables are selected.
TEST(AccessConnection, TableColumnsStayWhileTablesAreRead) {
  TempDir dir;
  WriteJet4(OrdersDatabase(), dir.File("o.mdb"));
  AccessConnection source(dir.File("o.mdb"), "pelmur");
  // Held as a reference across the two whole-table reads on purpose: if the reader moved or
  // rebuilt its table list, this would dangle.
  const TableInfo& info = source.Table("kx_Trade");
  EXPECT_EQ(source.Select("select * from kx_Trade").rows.size(), 4u);
  EXPECT_EQ(source.Select("select * from kx_TradeGoods").rows.size(), 15001u);
  // Comparing addresses shows that the lookup ignores case and finds the same entry again, not an
  // equal copy.
  EXPECT_EQ(&source.Table("KX_TRADE"), &info);
  EXPECT_EQ(info.name, "kx_Trade");
  EXPECT_EQ(info.columns.size(), 3u);
}

namespace {

// Lines whose every cell tells its row: a text key, a number, a date, a memo.
JetDatabase LinesDatabase(int rows) {
  JetTable lines{"kx_TradeGoods",
                 {{"TradeID", JetType::Text, 20}, {"Amount", JetType::Long}, {"Got", JetType::DateTime},
                  {"Note", JetType::Memo}},
                 {}};
  // Each cell can be worked out from the row number, so a row delivered twice, skipped or mixed
  // with another is recognised: row 7 has key T2, amount 7, day 40007 and note 第7行.
  for (int i = 0; i < rows; ++i) {
    lines.rows.push_back({"T" + std::to_string(i / 3), std::int64_t{i}, DateTime::FromOleDays(40000 + i),
                          "第" + std::to_string(i) + "行"});
  }
  return JetDatabase{{lines}, std::nullopt};
}

}  // namespace

// A whole table comes to a record set a window at a time: every row once, in order, counted
// from the start, at each edge of a window.
TEST(AccessConnection, RecordSetsWalkThroughTablesLongerThanAWindow) {
  constexpr int kWindow = static_cast<int>(AccessConnection::kWindowRows);
  // The lengths make the last window either exactly full or a single row, after one window and
  // after two; these are the places where an end test off by one would show.
  for (int rows : {kWindow, kWindow + 1, 2 * kWindow, 2 * kWindow + 1}) {
    TempDir dir;
    WriteJet4(LinesDatabase(rows), dir.File("lines.mdb"));
    AccessConnection source(dir.File("lines.mdb"), "");
    std::vector<Row> whole = source.Select("select * from kx_TradeGoods").rows;
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(rows));
    Query q = Open(source, "select * from kx_TradeGoods");
    // The full count must be known before the walk begins, while the later windows are still to
    // come.
    EXPECT_EQ(q.RecordCount(), rows);
    int row = 0;
    for (; !q.Eof(); q.Next(), ++row) {
      // Stops the test if the record set never reports its end, instead of looping on.
      ASSERT_LT(row, rows);
      EXPECT_EQ(q.FieldByName("Amount").AsInteger(), row);
      EXPECT_EQ(q.FieldByName("TradeID").AsString(), "T" + std::to_string(row / 3));
      EXPECT_EQ(q.FieldByName("Got").AsDateTime(), DateTime::FromOleDays(40000 + row));
      EXPECT_EQ(q.FieldByName("Note").AsString(), "第" + std::to_string(row) + "行");
    }
    EXPECT_EQ(row, rows);
    // Moving on from the end must leave the set at its end, not wrap around or start another
    // window.
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(Column(source, "select * from kx_TradeGoods", "Amount").size(), whole.size());  // read again
  }
}

// Columns picked, renamed and cut by TOP, and rows kept by a condition, read alike whole or
// in windows.
TEST(AccessConnection, WindowedSelectsPickTheirColumnsAndRows) {
  // Three full windows and seven rows more, so the last window is partly filled.
  constexpr int kRows = 3 * static_cast<int>(AccessConnection::kWindowRows) + 7;
  TempDir dir;
  WriteJet4(LinesDatabase(kRows), dir.File("lines.mdb"));
  AccessConnection source(dir.File("lines.mdb"), "");
  // Each case expects consecutive amounts: `first` is the amount in the first row returned and
  // `rows` the number of rows. The query "top 257 … Amount > 0" expects 1 to 257, so TOP counts
  // the rows that pass the condition, not the rows read.
  struct Case {
    const char* sql;
    const char* column;
    std::size_t first;
    std::size_t rows;
  } cases[] = {{"select Note, Amount as Row1, * from kx_TradeGoods", "Row1", 0, kRows},
               {"select top 600 Amount from kx_TradeGoods", "Amount", 0, 600},
               {"select top 256 * from kx_TradeGoods", "Amount", 0, 256},
               {"select top 100000 * from kx_TradeGoods", "Amount", 0, kRows},
               {"select * from kx_TradeGoods where Amount >= 7", "Amount", 7, kRows - 7},
               {"select Note, Amount from kx_TradeGoods where Amount >= 7 and Note is not null", "Amount", 7, kRows - 7},
               {"select top 257 * from kx_TradeGoods where Amount > 0", "Amount", 1, 257},
               {"select * from kx_TradeGoods where Amount > 511", "Amount", 512, kRows - 512},
               {"select * from kx_TradeGoods where Amount < 256", "Amount", 0, 256},
               {"select * from kx_TradeGoods where Amount < 0", "Amount", 0, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> values = Column(source, c.sql, c.column);
    ASSERT_EQ(values.size(), c.rows) << c.sql;
    for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], std::to_string(c.first + i)) << c.sql;
    Query q = Open(source, c.sql);
    // The count must agree with the walk even where a condition or TOP makes it differ from the
    // table's length.
    EXPECT_EQ(q.RecordCount(), static_cast<int>(c.rows)) << c.sql;
  }
  Query q = Open(source, "select Note, Amount as Row1, * from kx_TradeGoods");
  EXPECT_EQ(q.FieldByName("Note").AsString(), "第0行");
  EXPECT_EQ(q.FieldByName("Amount").AsInteger(), 0);
  EXPECT_THROW(q.Edit(), Error);  // rows read in windows are not the table's to edit
}

// A select on one column's value finds through the index exactly the rows a scan finds,
// however the texts differ in case, width or trailing blanks, and for numbers too.
TEST(AccessConnection, IndexedSelectsFindWhatAScanFinds) {
  const std::vector<Value> keys = {std::string("ab"), std::string("AB"), std::string("Ab "), std::string("ab  "),
                                   std::string("ＡＢ"), std::string("ａｂ"), std::string(" ab"), std::string(""),
                                   std::string("订单ab"), std::string("订单AB"), std::string("ß"), std::string("SS"),
                                   std::monostate{}};
  JetTable lines{"kx_TradeLog", {{"TradeID", JetType::Text, 20}, {"Seq", JetType::Long}}, {}};
  // The 13 keys take turns over the first 650 rows, 50 rows each; the other 2350 rows have keys of
  // their own, K650 to K2999.
  for (int i = 0; i < 3000; ++i) {  // far more rows than keys: chains shared by several keys
    lines.rows.push_back({i < static_cast<int>(keys.size()) * 50 ? keys[i % keys.size()] : Value{"K" + std::to_string(i)},
                          std::int64_t{i % 7}});
  }
  TempDir dir;
  WriteJet4(JetDatabase{{lines}, std::nullopt}, dir.File("log.mdb"));
  AccessConnection source(dir.File("log.mdb"), "");
  std::vector<Value> probes = keys;
  // Spellings not stored as such, which must still find their matches, together with K3000, one
  // past the last key, which must find nothing.
  for (const char* other : {"aB", "AB ", "K2999", "k2999", "K3000", "订单Ab"}) probes.emplace_back(std::string(other));
  for (const Value& probe : probes) {
    std::string shown = modes::ReadString(probe);
    // Equal lower and upper bounds admit the same rows as an equality does, which makes this
    // result the reference for the one below.
    std::vector<Row> scanned = source.Select("select * from kx_TradeLog where TradeID>=? and TradeID<=?", {probe, probe}).rows;
    std::vector<Row> indexed = source.Select("select * from kx_TradeLog where TradeID=?", {probe}).rows;
    // The vectors are compared element by element, so the index must also return its rows in the
    // order of the scan.
    EXPECT_TRUE(indexed == scanned) << "\"" << shown << "\": " << indexed.size() << " rows, a scan " << scanned.size();
  }
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {  // all but NULL
    // At least 50, not exactly: keys that compare as equal find each other's rows too, as ab and
    // AB do. This also rules out that the index and the scan agree merely by both finding nothing.
    EXPECT_GE(source.Select("select * from kx_TradeLog where TradeID=?", {keys[i]}).rows.size(), 50u) << i;
  }
  EXPECT_EQ(source.Select("select * from kx_TradeLog where TradeID='k2999'").rows.size(), 1u);
  for (std::int64_t seq : {0, 6, 7, -1}) {
    std::vector<Row> scanned = source.Select("select * from kx_TradeLog where Seq>=? and Seq<=?", {seq, seq}).rows;
    EXPECT_TRUE(source.Select("select * from kx_TradeLog where Seq=?", {seq}).rows == scanned) << seq;
    // 3000 is 7 × 428 + 4, so the values 0 to 3 occur 429 times and 4 to 6 occur 428 times. The
    // probes 7 and -1 lie just outside and must find no rows.
    EXPECT_EQ(scanned.size(), seq >= 0 && seq < 7 ? 3000u / 7 + (seq < 3000 % 7) : 0u) << seq;
  }
}
