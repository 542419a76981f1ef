#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "LibmdbFile.h"
#include "MdbReaderTool.h"
#include "WrittenDatabase.h"

using zv::mdbgen::JetDatabase;
using zv::mdbgen::JetTable;
using zv::mdbgen::JetType;

namespace {

constexpr std::int64_t kRows = 300'000;

std::string Code(std::int64_t i) { return "C" + std::to_string(i * 7919 % 1'000'003); }
double Amount(std::int64_t i) { return static_cast<double>(i - 150'000) * 0.37; }

JetDatabase Big() {
  JetDatabase db;
  JetTable& table = db.tables.emplace_back(
      JetTable{"Big", {{"Id", JetType::Long}, {"Code", JetType::Text, 20}, {"Amount", JetType::Double}}, {}});
  table.rows.reserve(kRows);
  for (std::int64_t i = 0; i < kRows; ++i) table.rows.push_back({i, Code(i), Amount(i)});
  return db;
}

// Written once per test process; the time writing takes is printed, not checked.
struct TimedWrite {
  TimedWrite() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "wrote " << kRows << " rows (" << std::filesystem::file_size(written.Path()) << " bytes) in "
              << ms.count() << " ms\n";
  }

  JetDatabase db = Big();
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  WrittenDatabase written{std::move(db)};
};

const WrittenDatabase& BigWritten() {
  static const TimedWrite timed;
  return timed.written;
}

template <typename T>
T RawAs(const std::string& raw) {
  T value{};
  std::memcpy(&value, raw.data(), std::min(raw.size(), sizeof value));
  return value;
}

}  // namespace

TEST(JetManyRows, LibmdbReadsThreeHundredThousandRowsInOrder) {
  const LibmdbFile file(BigWritten().Path());
  EXPECT_EQ(file.DeclaredRows("Big"), kRows);
  EXPECT_EQ(file.UsageMapType("Big"), 1) << "pages spread over more than an inline map covers";
  std::int64_t i = 0;
  file.ForEachRow("Big", [&](const LibmdbRow& row) {
    ASSERT_EQ(RawAs<std::int32_t>(row[0].raw), i);
    ASSERT_EQ(row[1].text, Code(i));
    ASSERT_EQ(RawAs<double>(row[2].raw), Amount(i));
    ++i;
  });
  EXPECT_EQ(i, kRows);
}

TEST(JetManyRows, MdbReaderReadsThreeHundredThousandRows) {
  if (!MdbReaderTool::Get().Problem().empty()) GTEST_SKIP() << MdbReaderTool::Get().Problem();
  const Dump dump = MdbReaderTool::Get().Read(BigWritten().Path());
  ASSERT_EQ(dump.tables.size(), 1u);
  const DumpedTable& table = dump.tables[0];
  ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(kRows));
  for (std::int64_t i = 0; i < kRows; ++i) {
    const auto& row = table.rows[i];
    ASSERT_EQ(row[0], std::to_string(i));
    ASSERT_EQ(row[1], Code(i));
    ASSERT_EQ(std::strtod(row[2]->c_str(), nullptr), Amount(i));
  }
}
