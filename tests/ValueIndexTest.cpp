// The detail index over a table's rows: every row of a key found, in table order, whichever
// order the rows' pages come in; rows of other keys it may name are checked by the select.
#include "access/ValueIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using zv::Row;
using zv::Value;
using zv::jet::RowLocation;

// A table of one text column whose rows lie at the given places, walked in the given order.
class PlacedTable : public zv::jet::JetTable {
 public:
  PlacedTable(std::vector<RowLocation> places, std::vector<std::string> keys)
      : places_(std::move(places)), keys_(std::move(keys)) {
    info_.name = "kx_TradeGoods";
    info_.columns.push_back(zv::ColumnInfo{"TradeID", zv::ColumnKind::Text, 20, true, info_.name});
  }
  const zv::TableInfo& Info() const override { return info_; }
  bool Next(const std::vector<bool>&, Row& row, RowLocation* where) override {
    if (next_ >= places_.size()) return false;
    row = {Value{keys_[next_]}};
    if (where) *where = places_[next_];
    ++next_;
    return true;
  }
  void Rewind() override { next_ = 0; }
  void ReadAt(RowLocation, const std::vector<bool>&, Row&) override {}

 private:
  zv::TableInfo info_;
  std::vector<RowLocation> places_;
  std::vector<std::string> keys_;
  std::size_t next_ = 0;
};

std::optional<std::string> KeyOf(const Value& v) {
  if (const auto* text = std::get_if<std::string>(&v)) return *text;
  return std::nullopt;
}

TEST(ValueIndex, FindsEveryRowOfAKeyInTableOrderWhicheverWayThePagesRun) {
  struct Case {
    const char* name;
    std::uint32_t firstPage;
    int pageStep;
  };
  const Case cases[] = {{"pages rising", 10, 1}, {"pages falling", 5000, -1}};
  for (const Case& c : cases) {
    std::vector<RowLocation> places;
    std::vector<std::string> keys;
    for (int i = 0; i < 20000; ++i) {  // 40 rows a page, keys of 7 rows interleaved
      places.push_back({static_cast<std::uint32_t>(static_cast<int>(c.firstPage) + c.pageStep * (i / 40)),
                        static_cast<std::uint16_t>(i % 40)});
      keys.push_back("T" + std::to_string(i % 2857));
    }
    PlacedTable table(places, keys);
    zv::ValueIndex index(table, 0, places.size(), KeyOf);
    for (int key : {0, 1, 1234, 2856}) {
      std::vector<RowLocation> expected;
      for (std::size_t i = 0; i < places.size(); ++i) {
        if (keys[i] == "T" + std::to_string(key)) expected.push_back(places[i]);
      }
      std::vector<RowLocation> found = index.Find("T" + std::to_string(key));
      // A row of another key sharing the hash may come too; every row of the key comes, in order.
      std::erase_if(found, [&](RowLocation at) { return std::find(expected.begin(), expected.end(), at) == expected.end(); });
      EXPECT_EQ(found, expected) << c.name << " T" << key;
    }
  }
}

TEST(ValueIndex, AnEmptyOrTinyTableFindsWhatItHolds) {
  for (std::size_t rows : {0u, 1u, 3u, 4u, 5u}) {
    std::vector<RowLocation> places;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < rows; ++i) {
      places.push_back({static_cast<std::uint32_t>(7 + i), 0});
      keys.push_back("K" + std::to_string(i));
    }
    PlacedTable table(places, keys);
    zv::ValueIndex index(table, 0, rows, KeyOf);
    for (std::size_t i = 0; i < rows; ++i) {
      EXPECT_EQ(index.Find("K" + std::to_string(i)), std::vector<RowLocation>{places[i]}) << rows;
    }
    EXPECT_TRUE(index.Find("none").empty()) << rows;
  }
}

}  // namespace
