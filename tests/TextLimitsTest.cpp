#include "toolkit/TextLimits.h"

#include <gtest/gtest.h>

using zv::CutToLength;

TEST(TextLimits, CutsWithoutSplittingACharacter) {
  struct Case {
    const char* text;
    int length;
    bool unicode;
    const char* expected;
  } cases[] = {
      {"abcdef", 4, true, "abcd"},
      {"abc", 0, true, "abc"},                 // no declared length
      {"店铺名称", 3, true, "店铺名"},          // characters in a Unicode column
      {"店铺名称", 3, false, "店"},             // two bytes each in code page 936
      {"a店铺", 4, false, "a店"},
      {"ab店", 3, false, "ab"},                // never half a character
      {"€x", 1, false, "€"},                   // the euro is one byte in code page 936
      {"😀x", 2, true, "😀"},                  // a surrogate pair takes two units
      {"😀x", 1, true, ""},
      {"é中", 2, false, "é"},                  // Latin letters are double-byte in GBK
  };
  for (const auto& c : cases) {
    const zv::CodePageTable* bytesOf = c.unicode ? nullptr : &zv::CodePageTable::Of(936);
    EXPECT_EQ(CutToLength(c.text, c.length, bytesOf), c.expected) << c.text << " " << c.length;
  }
}

// Bytes are those of the code page given: 'é' takes one in 1252, two in 936; a character the
// code page lacks is written as one "?".
TEST(TextLimits, AnEightBitColumnCountsBytesOfItsCodePage) {
  const zv::CodePageTable& western = zv::CodePageTable::Of(1252);
  const zv::CodePageTable& chinese = zv::CodePageTable::Of(936);
  EXPECT_EQ(CutToLength("ééé", 2, &western), "éé");
  EXPECT_EQ(CutToLength("ééé", 2, &chinese), "é");
  EXPECT_EQ(CutToLength("中文字", 2, &western), "中文");
  EXPECT_EQ(CutToLength("中文字", 2, &chinese), "中");
}

TEST(TextLimits, ACodePageHoldsTheCharactersItHasABytesFormFor) {
  const zv::CodePageTable& western = zv::CodePageTable::Of(1252);
  const zv::CodePageTable& chinese = zv::CodePageTable::Of(936);
  EXPECT_TRUE(chinese.Holds("abc ㄅ 中文 é"));
  EXPECT_FALSE(chinese.Holds("a\xF0\x9F\x98\x80"));  // U+1F600, beyond the basic plane
  EXPECT_FALSE(chinese.Holds("ก"));
  EXPECT_TRUE(western.Holds("café €"));
  EXPECT_FALSE(western.Holds("café 中"));
  EXPECT_FALSE(chinese.Holds("\xFF"));  // no UTF-8 at all
  EXPECT_EQ(&zv::CodePageTable::Of(936), &chinese);  // built once
}
