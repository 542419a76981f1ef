#include "toolkit/TextLimits.h"

#include <gtest/gtest.h>

#include "toolkit/CodePage.h"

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

// Code page 936 as Access stores it: ASCII in one byte, GB2312 characters in two, a
// character it lacks refused.
TEST(TextLimits, CodePage936) {
  EXPECT_EQ(zv::EncodeInCodePage("abc", 936), "abc");
  EXPECT_EQ(zv::EncodeInCodePage("升级", 936), "\xC9\xFD\xBC\xB6");
  EXPECT_EQ(zv::EncodeInCodePage("", 936), "");
  EXPECT_EQ(zv::EncodeInCodePage("\xF0\x9F\x98\x80", 936), std::nullopt);
  std::vector<std::uint8_t> bytes = zv::CharacterBytes(936);
  EXPECT_EQ(bytes[U'升'], 2);
  EXPECT_EQ(bytes[U'a'], 1);
  EXPECT_NE(bytes[0x80], 2);
  EXPECT_EQ(bytes[0xFFE5], 2);  // the full-width yen sign, the last character of GBK
  EXPECT_EQ(bytes[U'ㄅ'], 2);
  EXPECT_EQ(bytes[U'ก'], 0);  // Thai is no part of it
  EXPECT_EQ(bytes[0xD800], 0);
}

// A Western code page: Latin letters in one byte, Chinese not at all.
TEST(TextLimits, CodePage1252) {
  std::vector<std::uint8_t> bytes = zv::CharacterBytes(1252);
  EXPECT_EQ(bytes[U'é'], 1);
  EXPECT_EQ(bytes[U'€'], 1);
  EXPECT_EQ(bytes[U'z'], 1);
  EXPECT_EQ(bytes[U'中'], 0);
}
