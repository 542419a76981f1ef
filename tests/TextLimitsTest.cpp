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
    EXPECT_EQ(CutToLength(c.text, c.length, c.unicode), c.expected) << c.text << " " << c.length;
  }
}
