// Our Access reader against two independent ones, libmdb (through mdb-export) and
// mdb-reader (npm): every table of every Access file at hand, row by row and cell by cell,
// with exact values. Neither oracle is used by the product.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "JetWriter.h"
#include "Sample23.h"
#include "Synthetic23.h"
#include "TempDir.h"
#include "access/jet/Database.h"
#include "access/jet/PageFile.h"
#include "mdbgen/MdbReaderTool.h"
#include "toolkit/CodePage.h"
#include "toolkit/Unicode.h"

namespace {

using zv::Row;
using zv::Value;
using Cell = std::optional<std::string>;
using TextRows = std::vector<std::vector<Cell>>;

// One test parameter. A generated file keeps its path empty until the test body runs, so that
// listing the parameters writes nothing.
struct AccessFile {
  std::string name;
  std::string path;  // empty for a file this test writes
  std::string password;
};

// Every type the 2.3 tables use, at its edges, Numeric with decimals among them.
zv::mdbgen::JetDatabase EdgeValues() {
  using zv::mdbgen::JetType;
  using zv::DateTime;
  using zv::Money;
  zv::mdbgen::JetDatabase db;
  // Must equal the password Files() gives for the generated files.
  db.password = "pelmur";
  // The first row holds mostly low ends, the second high ends, zeros and an empty text, and the
  // third NULL wherever the type allows it; a Boolean can't be NULL and is false there. The memo
  // of 20000 characters is longer than a 4096-byte page, so reading it takes more than one.
  db.tables.push_back(
      {"kx_Edges",
       {{"Flag", JetType::Boolean}, {"Small", JetType::Byte}, {"Count", JetType::Integer}, {"Id", JetType::Long},
        {"Price", JetType::Currency}, {"Weight", JetType::Single}, {"Ratio", JetType::Double},
        {"At", JetType::DateTime}, {"Name", JetType::Text, 50}, {"Note", JetType::Memo},
        {"Amount", JetType::Numeric, 255, 18, 4}},
       {{true, std::int64_t{255}, std::int64_t{-32768}, std::int64_t{-2147483648LL}, Money{-922337203685477580},
         0.1, 1e-300, DateTime::FromParts(100, 1, 1), std::string("柠檬"), std::string(20000, 'x'),
         std::string("-12.3456")},
        {false, std::int64_t{0}, std::int64_t{32767}, std::int64_t{2147483647}, Money{1}, -3.4e38, -0.0,
         DateTime::FromParts(9999, 12, 31, 23, 59, 59), std::string(""), std::string("备注：换行\r\n之后"),
         std::string("0.5")},
        {false, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
         std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}}},
       false});
  return db;
}

// A generated file, written when first asked for: each test process (ctest starts one per
// file) writes only its own.
std::string GeneratedFile(const std::string& name) {
  // Static, so the directory outlives the call and a later request for the same name finds the
  // file already written.
  static TempDir dir;
  const std::string path = dir.File(name);
  if (std::filesystem::exists(path)) return path;
  // An unknown name matches none of these and yields a path with no file behind it, so a name
  // added to Files() needs its writer here.
  if (name == "sample.mdb") zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), path);
  if (name == "synthetic2000.mdb") zv::mdbgen::WriteJet4(zv::mdbgen::MakeSynthetic23(2000), path);
  if (name == "edges.mdb") zv::mdbgen::WriteJet4(EdgeValues(), path);
  if (name == "sample-jet3.mdb") {
    zv::mdbgen::JetDatabase jet3 = zv::mdbgen::MakeSample23();
    jet3.codePage = 936;  // the 2.3 product's Chinese, in Jet 3's 8-bit texts
    zv::mdbgen::WriteJet3(jet3, path);
  }
  return path;
}

// Called while GoogleTest collects its parameters, before a test runs and in each test process, so
// it only lists files and leaves the writing to GeneratedFile.
std::vector<AccessFile> Files() {
  std::vector<AccessFile> files;
  for (const char* name : {"sample.mdb", "synthetic2000.mdb", "sample-jet3.mdb", "edges.mdb"}) {
    files.push_back({name, "", "pelmur"});
  }
  const std::filesystem::path samples(ZV_SAMPLES_DIR);
  for (const std::filesystem::path& folder : {samples, samples / "more"}) {
    // Missing sample folders are passed over, which leaves the generated files as the whole list.
    if (!std::filesystem::is_directory(folder)) continue;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".mdb") found.push_back(entry.path());
    }
    // directory_iterator gives no fixed order; sorting keeps the order of the tests the same from
    // run to run.
    std::sort(found.begin(), found.end());
    for (const auto& path : found) files.push_back({path.filename().string(), path.string(), "password"});
  }
  return files;
}

// Keeps the shell from splitting a name at its spaces or expanding a $ in it.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Collects the standard output of a shell command as raw bytes. The text is appended by length, so
// zero bytes don't end it, and the pointer's deleter calls pclose on each way out.
std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

// Gives one part more than there are separators: "a\nb\n" split at "\n" is "a", "b" and "", and an
// empty text is one empty part. Callers whose text ends with a separator drop the last part. The
// separator must not be empty, or the search would never move on.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// libmdb's reading of a table through mdb-export. Texts may hold any character, so the
// marks between cells and rows, and for NULL, are runs of control characters no text holds.
TextRows LibmdbRows(const std::string& path, const std::string& table) {
  const std::string cellEnd = "\x1f\x1d\x1f", rowEnd = "\x1e\x1d\x1e", null = "\x1d\x1d\x1d";
  // The options fix the form SameAsLibmdb expects: no header line, no quoting, binary as hex and
  // dates of 19 characters. The marks are passed in single quotes so that the shell hands them
  // over untouched. A table without rows gives an empty output, hence one part, which pop_back
  // removes.
  const std::string out = Output("mdb-export -H -Q -d '" + cellEnd + "' -R '" + rowEnd + "' -0 '" + null +
                                 "' -b hex -T '%Y-%m-%d %H:%M:%S' " + Quoted(path) + " " + Quoted(table));
  TextRows rows;
  std::vector<std::string> lines = Split(out, rowEnd);
  lines.pop_back();  // after the last row's end
  for (const std::string& line : lines) {
    auto& row = rows.emplace_back();
    // A cell equal to the NULL mark becomes an empty optional, which keeps it apart from a cell
    // with no characters.
    for (const std::string& cell : Split(line, cellEnd)) row.push_back(cell == null ? Cell() : Cell(cell));
  }
  return rows;
}

std::vector<std::string> LibmdbTables(const std::string& path) {
  // With -1 each name ends in a line break, so the last part is empty and is dropped.
  std::vector<std::string> names = Split(Output("mdb-tables -1 " + Quoted(path)), "\n");
  names.pop_back();
  return names;
}

// The case is a parameter because the two oracles differ: mdb-export writes upper-case digits,
// mdb-reader's dump lower-case ones. Reading the bytes as unsigned char matters, since a negative
// char would be widened to ffffff80 and cut to the wrong pair.
std::string Hex(const std::string& bytes, bool upper) {
  std::string out;
  for (unsigned char c : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", c);
    out += pair;
  }
  return out;
}

// Writes a currency amount with exactly four decimals and without floating point, so that large
// amounts stay exact: 590000 becomes "59.0000".
std::string FixedPoint(std::int64_t ticks) {
  const bool negative = ticks < 0;
  // Negating as an unsigned number also works for the smallest int64, whose positive counterpart
  // does not fit in the signed type.
  std::string digits = std::to_string(negative ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks));
  // At least five digits leave one before the point: 1 becomes "00001" and then "0.0001".
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  digits.insert(digits.size() - 4, ".");
  return (negative ? "-" : "") + digits;
}

// Milliseconds from 1970 as JavaScript counts them: a negative date's time of day runs forward.
std::int64_t JavaScriptSeconds(zv::DateTime value) {
  // 25569 is the number of days from 1899-12-30, day 0 of OLE dates, to 1970-01-01.
  constexpr std::int64_t kUnixEpochMillis = 25569 * zv::DateTime::kMillisPerDay;
  const double days = value.ToOleDays();
  std::int64_t millis = value.millis - kUnixEpochMillis;
  // In an OLE date before day 0 the fraction still counts forward from midnight: -1.25 is 06:00 on
  // 1899-12-29. Read as a plain number it lies a quarter day before that midnight, at 18:00 on
  // 1899-12-28. The expected value follows the plain reading; whole days are the same either way.
  if (days < 0 && days != std::floor(days)) {
    // Adding 0.5 before floor rounds to the nearest millisecond, as the product of a fraction of a
    // day is seldom whole.
    millis = static_cast<std::int64_t>(std::floor((days - 25569) * 86400 * 1000 + 0.5));
  }
  // Rounds down to whole seconds for negative values too: -1 ms gives -1 and -1000 ms gives -1,
  // where plain integer division would turn -1 ms into 0.
  return millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
}

std::int64_t SecondsOfMillisText(const std::string& text) {
  const std::int64_t millis = std::stoll(text);
  // Must round just as JavaScriptSeconds does, or dates before 1970 with a part of a second would
  // differ by one.
  return millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
}

// A GUID's 16 stored bytes as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the first three
// groups are little-endian numbers.
std::string GuidText(const std::string& b) {
  // Bytes go through unsigned char so that values from 80 upward print as two digits. The text
  // must hold all 16 bytes.
  auto byte = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(b[static_cast<std::size_t>(i)])); };
  // The text takes 38 characters and its end mark, which fits in 40.
  char text[40];
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", byte(3),
                byte(2), byte(1), byte(0), byte(5), byte(4), byte(7), byte(6), byte(8), byte(9), byte(10), byte(11),
                byte(12), byte(13), byte(14), byte(15));
  return text;
}

// Brings a decimal number to one form so that texts can be compared: a fixed number of decimals,
// no needless leading zeros and no minus on zero. With scale 4, "0.5" becomes "0.5000"; with scale
// 2, "-0" becomes "0.00".
std::string Decimal(const std::string& text, int scale) {
  const bool negative = !text.empty() && text[0] == '-';
  std::string digits = negative ? text.substr(1) : text;
  const std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point), fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  // Fills up with zeros or cuts without rounding: at scale 2, "1.239" becomes "1.23".
  fraction.resize(static_cast<std::size_t>(scale), '0');
  // For a whole part of zeros only, or an empty one, the search returns npos; min turns that into
  // the full length, so everything goes and the next line puts one "0" back.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + whole + (scale > 0 ? "." + fraction : "");
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Text for failure messages only, never for comparing: a double is shown with six decimals, so two
// different values can look alike, and a text is cut after 80 bytes. Kinds without a branch of
// their own appear as "(value)".
std::string Shown(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return "\"" + text->substr(0, 80) + "\"";
  if (const auto* bad = std::get_if<zv::BadValue>(&value)) return "bad value " + bad->raw;
  if (zv::IsNull(value)) return "NULL";
  if (const auto* number = std::get_if<double>(&value)) return std::to_string(*number);
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  if (const auto* date = std::get_if<zv::DateTime>(&value)) return date->ToStorageText();
  return "(value)";
}

// mdb-reader reads a Jet 3 text as Latin-1, whatever the file's code page: its characters
// are the stored bytes.
std::string Latin1Bytes(const std::string& utf8) {
  std::string bytes;
  // Keeps the low byte of each character, which loses nothing because Latin-1 characters end at
  // U+00FF.
  for (char32_t c : zv::Utf8ToUtf16(utf8)) bytes += static_cast<char>(c);
  return bytes;
}

// Whether our value is the one mdb-reader read, as text of the column's type; `codePage`
// is the file's for Jet 3 texts, 0 for Jet 4.
bool SameAsMdbReader(const std::string& type, const Value& ours, const Cell& theirs, const DumpedColumn& column,
                     unsigned codePage) {
  // Booleans come first, as they have no NULL to compare. Here and below, std::get throws if our
  // value is of another kind than the column's type calls for, and that fails the test.
  if (type == "boolean") return theirs == (std::get<bool>(ours) ? "true" : "false");
  // NULL matches only NULL. Past this line both sides hold a value, so the branches may
  // dereference theirs.
  if (zv::IsNull(ours) || !theirs) return zv::IsNull(ours) && !theirs;
  if (type == "byte" || type == "integer" || type == "long") return std::to_string(std::get<std::int64_t>(ours)) == *theirs;
  if (type == "currency") return FixedPoint(std::get<zv::Money>(ours).ticks) == *theirs;
  // A Single comes across as the shortest decimal that gives the same float.
  if (type == "float") {
    // Narrowing to float and writing the shortest digits gives the value our reader should hold:
    // for 0.1 the float is about 0.100000001, its shortest text is "0.1", and our double must
    // equal 0.1 exactly.
    const auto single = static_cast<float>(Number(*theirs));
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, single).ptr;
    return std::get<double>(ours) == Number(std::string(text, end));
  }
  if (type == "double") return std::get<double>(ours) == Number(*theirs);
  if (type == "datetime") return JavaScriptSeconds(std::get<zv::DateTime>(ours)) == SecondsOfMillisText(*theirs);
  // Our text is brought to the column's scale before the comparison; a column without a scale
  // counts as 0 decimals.
  if (type == "numeric") return Decimal(std::get<std::string>(ours), std::stoi(column.scale.value_or("0"))) == *theirs;
  if (type == "repid") return GuidText(std::get<std::string>(ours)) == *theirs;
  if (type == "ole" || type == "binary") return Hex(std::get<std::string>(ours), false) == *theirs;
  // For Jet 3 both sides are taken back to the stored bytes: ours by encoding in the file's code
  // page, theirs by undoing the Latin-1 reading. Memo texts go the same way as short ones.
  if (codePage != 0) return zv::EncodeInCodePage(std::get<std::string>(ours), codePage) == Latin1Bytes(*theirs);
  return std::get<std::string>(ours) == *theirs;  // text, memo
}

// Whether our value is the one libmdb read, as mdb-export writes it.
bool SameAsLibmdb(const std::string& type, const Value& ours, const Cell& theirs) {
  if (type == "boolean") return theirs == (std::get<bool>(ours) ? "1" : "0");
  // mdb-export writes an empty text as it writes NULL (mdb-reader above tells them apart).
  if (!theirs && (type == "text" || type == "memo")) return zv::IsNull(ours) || std::get<std::string>(ours).empty();
  // Must stay below the rule for empty texts, which this stricter one would reject.
  if (zv::IsNull(ours) || !theirs) return zv::IsNull(ours) && !theirs;
  if (type == "byte" || type == "integer" || type == "long") return std::to_string(std::get<std::int64_t>(ours)) == *theirs;
  if (type == "currency") return FixedPoint(std::get<zv::Money>(ours).ticks) == *theirs;
  // mdb-export writes a Single and a Double with %g's digits: exact where they suffice,
  // else within that many (mdb-reader above checks every bit).
  if (type == "float") return std::fabs(std::get<double>(ours) - Number(*theirs)) <= 1e-6 * std::fabs(Number(*theirs));
  // The tolerance is relative, so 1e-300 is still compared by its digits, and a zero on their side
  // demands an exact zero on ours.
  if (type == "double") return std::fabs(std::get<double>(ours) - Number(*theirs)) <= 1e-14 * std::fabs(Number(*theirs));
  if (type == "datetime") {
    // libmdb writes the dates before 1900 and in the year 9999 as "1900-01-00 00:00:00";
    // mdb-reader above checks those.
    const zv::DateTime date = std::get<zv::DateTime>(ours);
    // The upper bound excludes the whole year 9999, not just its last day.
    const bool beyondLibmdb = date < zv::DateTime::FromParts(1900, 1, 1) || date >= zv::DateTime::FromParts(9999, 1, 1);
    if (beyondLibmdb && *theirs == "1900-01-00 00:00:00") return true;
    // The first 19 characters are the date and time down to the second, the form the -T option
    // asks for.
    return date.ToStorageText().substr(0, 19) == *theirs;
  }
  if (type == "numeric") return std::get<std::string>(ours) == *theirs;
  if (type == "repid") return GuidText(std::get<std::string>(ours)) == *theirs;
  if (type == "ole" || type == "binary") return Hex(std::get<std::string>(ours), true) == *theirs;
  return std::get<std::string>(ours) == *theirs;
}

// The column as the record-set layer knows it, from mdb-reader's type and byte size.
zv::ColumnInfo ExpectedColumn(const DumpedColumn& column, bool jet4, const std::string& table) {
  using zv::ColumnKind;
  const std::string& type = column.type;
  // Memo with size 0 is the default, and types without a line below, such as ole, binary and
  // repid, keep it. The unicode mark follows the file format here.
  zv::ColumnInfo info{column.name, ColumnKind::Memo, 0, jet4, table};
  if (type == "boolean") info.kind = ColumnKind::Boolean;
  // The integer types replace the whole record: their size is in bytes, and unicode is true even
  // for a Jet 3 file, unlike the other kinds.
  if (type == "byte") info = {column.name, ColumnKind::Integer, 1, true, table};
  if (type == "integer") info = {column.name, ColumnKind::Integer, 2, true, table};
  if (type == "long") info = {column.name, ColumnKind::Integer, 4, true, table};
  if (type == "currency") info.kind = ColumnKind::Money;
  // A numeric column is described as Float although its values are compared as decimal texts.
  if (type == "float" || type == "double" || type == "numeric") info.kind = ColumnKind::Float;
  if (type == "datetime") info.kind = ColumnKind::DateTime;
  if (type == "text") {
    info.kind = ColumnKind::Text;
    // The dump gives the size in bytes and we count characters: Jet 4 declares two bytes for each,
    // so 100 bytes are 50 characters, while Jet 3 has one.
    info.size = std::stoi(column.size) / (jet4 ? 2 : 1);
  }
  return info;
}

void ExpectSameColumn(const zv::ColumnInfo& ours, const zv::ColumnInfo& expected) {
  EXPECT_EQ(ours.name, expected.name);
  EXPECT_EQ(ours.kind, expected.kind) << ours.name;
  EXPECT_EQ(ours.size, expected.size) << ours.name;
  EXPECT_EQ(ours.unicode, expected.unicode) << ours.name;
  EXPECT_EQ(ours.table, expected.table) << ours.name;
}

struct OurTable {
  zv::TableInfo info;
  std::vector<Row> rows;
};

// Reads a whole table into memory. Next fills the same Row each time and returns false at the end,
// so each row is copied before the following call.
OurTable ReadWithOurReader(const zv::jet::Database& database, const std::string& name) {
  std::unique_ptr<zv::jet::TableReader> table = database.OpenTable(name);
  OurTable ours{table->Info(), {}};
  // One mark per column, set for each, asks the reader for the complete row.
  const std::vector<bool> all(ours.info.columns.size(), true);
  for (Row row; table->Next(all, row);) ours.rows.push_back(row);
  return ours;
}

// A file's name, not its bytes, in the test's name and messages.
void PrintTo(const AccessFile& file, std::ostream* out) { *out << file.name; }

class JetOracle : public testing::TestWithParam<AccessFile> {};

TEST_P(JetOracle, EveryTableReadsAsLibmdbAndMdbReaderReadIt) {
  // A copy, because the path of a generated file is filled in on the next line.
  AccessFile file = GetParam();
  if (file.path.empty()) file.path = GeneratedFile(file.name);
  const MdbReaderTool& tool = MdbReaderTool::Get();
  // When the mdb-reader tool can't be used the test is skipped, and the comparison with libmdb
  // goes with it.
  if (!tool.Problem().empty()) GTEST_SKIP() << tool.Problem();
  const Dump dump = tool.Read(file.path, file.password);
  const zv::jet::Database database(file.path, file.password);
  // Only the header tells which format the file has, and with it how texts and column sizes are to
  // be compared. Code page 0 marks Jet 4, whose texts are compared directly.
  const zv::jet::Header header = zv::jet::PageFile(file.path).FileHeader();
  const unsigned codePage = header.jet4 ? 0 : static_cast<unsigned>(header.codePage);

  std::vector<std::string> dumped;
  for (const DumpedTable& table : dump.tables) dumped.push_back(table.name);
  // Names must agree in order as well as in content, since the loop below takes the dump's tables
  // as its list.
  ASSERT_EQ(database.TableNames(), dumped);
  ASSERT_EQ(database.TableNames(), LibmdbTables(file.path));
  for (const DumpedTable& table : dump.tables) {
    SCOPED_TRACE(file.name + ": " + table.name);
    const OurTable ours = ReadWithOurReader(database, table.name);
    const TextRows libmdb = LibmdbRows(file.path, table.name);
    ASSERT_EQ(ours.info.columns.size(), table.columns.size());
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      ExpectSameColumn(ours.info.columns[c], ExpectedColumn(table.columns[c], header.jet4, table.name));
    }
    // The row count stored with the table is checked apart from the number of rows actually read,
    // as the two come from different places.
    EXPECT_EQ(std::to_string(ours.info.storedRows), table.rowCount);
    // Both size checks are fatal because the loop uses one row index for the three readings.
    ASSERT_EQ(ours.rows.size(), table.rows.size());
    ASSERT_EQ(ours.rows.size(), libmdb.size());
    int differences = 0;
    // Stops after the row in which the tenth difference falls, so that a wrong decoder does not
    // flood the output; a single row may push the count past ten.
    for (std::size_t r = 0; r < ours.rows.size() && differences < 10; ++r) {
      ASSERT_EQ(libmdb[r].size(), table.columns.size()) << "row " << r;
      for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const std::string& type = table.columns[c].type;
        const Value& value = ours.rows[r][c];
        // Both comparisons run for each cell, so a difference shows whether one oracle disagrees
        // with us or both do.
        if (!SameAsMdbReader(type, value, table.rows[r][c], table.columns[c], codePage)) {
          ++differences;
          ADD_FAILURE() << "row " << r << " column " << table.columns[c].name << " (" << type << "): ours "
                        << Shown(value) << ", mdb-reader " << table.rows[r][c].value_or("NULL").substr(0, 80);
        }
        if (!SameAsLibmdb(type, value, libmdb[r][c])) {
          ++differences;
          ADD_FAILURE() << "row " << r << " column " << table.columns[c].name << " (" << type << "): ours "
                        << Shown(value) << ", libmdb " << libmdb[r][c].value_or("NULL").substr(0, 80);
        }
      }
    }
  }
}

// GoogleTest allows only letters, digits and underscores in a test name, so "sample-jet3.mdb"
// becomes "sample_jet3_mdb". The results must stay distinct: two files whose names differ just in
// punctuation would clash.
std::string TestName(const testing::TestParamInfo<AccessFile>& info) {
  std::string name;
  // isalnum is undefined for negative values, hence the cast for names with bytes above 7F.
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(AccessFiles, JetOracle, testing::ValuesIn(Files()), TestName);

}  // namespace
