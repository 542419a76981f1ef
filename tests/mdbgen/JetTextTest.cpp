/*
 * Pins the bytes EncodeJetText makes: plain UTF-16, low byte first, or a compressed form that
 * starts with FF FE and holds one byte a character, a zero byte switching to two-byte characters
 * and back.
 */
#include <gtest/gtest.h>

#include "JetText.h"
#include "toolkit/Error.h"

using zv::mdbgen::Bytes;
using zv::mdbgen::EncodeJetText;
using zv::Utf16ToUtf8;
using zv::Utf8ToUtf16;

TEST(JetText, CompressesAsciiWhenShorter) {
  EXPECT_EQ(EncodeJetText(u"abc"), (Bytes{0xFF, 0xFE, 'a', 'b', 'c'}));
  EXPECT_EQ(EncodeJetText(u"ab"), (Bytes{'a', 0, 'b', 0})) << "same length: left plain";
  EXPECT_EQ(EncodeJetText(u""), Bytes{});
}

TEST(JetText, SwitchesModesForCharactersFromU0100) {
  // Fifteen bytes against twenty plain, the two switches around U+4E2D included.
  EXPECT_EQ(EncodeJetText(u"abcdef\u4E2Dxyz"),
            (Bytes{0xFF, 0xFE, 'a', 'b', 'c', 'd', 'e', 'f', 0, 0x2D, 0x4E, 0, 'x', 'y', 'z'}));
  EXPECT_EQ(EncodeJetText(u"\u00E9t\u00E9!"), (Bytes{0xFF, 0xFE, 0xE9, 't', 0xE9, '!'}));
  EXPECT_EQ(EncodeJetText(u"\u4E2D\u6587"), (Bytes{0x2D, 0x4E, 0x87, 0x65})) << "longer compressed";
}

TEST(JetText, LeavesPlainWhatCannotBeCompressed) {
  EXPECT_EQ(EncodeJetText(u"\u4E00abcdef"), (Bytes{0x00, 0x4E, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 'f', 0}))
      << "a zero low byte reads as a mode switch";
  const std::u16string longText(1025, u'x');
  EXPECT_EQ(EncodeJetText(longText).size(), 2050u) << "Access compresses at most 1024 characters";
  EXPECT_EQ(EncodeJetText(std::u16string(1024, u'x')).size(), 1026u);
}

TEST(JetText, CompressesTextThatWouldLookCompressed) {
  // Plain, U+FEFF would itself start with FF FE, so the longer compressed form is taken. With
  // U+4E00 added neither form works, hence the error.
  EXPECT_EQ(EncodeJetText(u"\uFEFFa"), (Bytes{0xFF, 0xFE, 0, 0xFF, 0xFE, 0, 'a'}));
  EXPECT_THROW(EncodeJetText(u"\uFEFF\u4E00"), zv::Error);
}

TEST(JetText, ConvertsUtf8BothWays) {
  const std::string text = "a\u00E9\u4E2D\U0001F600";
  EXPECT_EQ(Utf8ToUtf16(text), u"a\u00E9\u4E2D\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  // A lead byte cut short, an overlong "/", and a lone surrogate.
  EXPECT_THROW(Utf8ToUtf16("\xC3"), zv::Error);
  EXPECT_THROW(Utf8ToUtf16("\xC0\xAF"), zv::Error);
  EXPECT_THROW(Utf8ToUtf16("\xED\xA0\x80"), zv::Error);
}
