// The detail index over a table's rows: every row of a key found, in table order, whichever
// order the rows' pages come in; rows of other keys it may name are checked by the select.
#include "access/ValueIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zv::jet::RowLocation;

// The index of rows that lie at the given places, walked in the given order.
zv::ValueIndex IndexOf(const std::vector<RowLocation>& places, const std::vector<std::string>& keys) {
  return zv::ValueIndex("kx_TradeGoods", places.size(), [&](const zv::ValueIndex::Add& add) {
    for (std::size_t i = 0; i < places.size(); ++i) add(keys[i], places[i]);
  });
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
    zv::ValueIndex index = IndexOf(places, keys);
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
    zv::ValueIndex index = IndexOf(places, keys);
    for (std::size_t i = 0; i < rows; ++i) {
      EXPECT_EQ(index.Find("K" + std::to_string(i)), std::vector<RowLocation>{places[i]}) << rows;
    }
    EXPECT_TRUE(index.Find("none").empty()) << rows;
  }
}

}  // namespace
