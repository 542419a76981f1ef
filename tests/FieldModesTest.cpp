/*
 * Checks the rules by which a field's value is read as a given type and by which a value is stored
 * into a column of a given kind. Reading goes through the modes::Read functions, where null has a
 * default and unfit text mostly throws. Storing goes through StoreString and StoreValue, which
 * also heed the column's size and, for non-Unicode text, the code page. Most tests are tables of
 * cases in which nullopt stands for an expected ConversionError.
 */
#include "toolkit/FieldModes.h"

#include <gtest/gtest.h>

#include <optional>

#include "toolkit/Error.h"

using namespace zv;

namespace {

DateTime Date(const char* text) { return DateTime::FromText(text); }

// A size of 0 stands for a column without a size limit of its own, as in the Memo and plain
// DateTime cases below.
ColumnInfo Column(ColumnKind kind, int size = 0, bool unicode = true) { return {"C", kind, size, unicode, "T"}; }

// Code page 936 stores a Chinese character in two bytes, which decides where text in non-Unicode
// columns is cut.
const CodePageTable& Gbk() { return CodePageTable::Of(936); }

}  // namespace

TEST(FieldModes, ABadValueNamesWhyByItsColumnsKind) {
  const std::string damaged = "在Access文件中已损坏，无法完整读出（请在Access中修复该文件或重新填写这个值）";
  EXPECT_EQ(modes::BadValueReason(ColumnKind::DateTime), "超出日期时间的范围（0100-01-01 至 9999-12-31）");
  EXPECT_EQ(modes::BadValueReason(ColumnKind::Float), "不是数字");
  EXPECT_EQ(modes::BadValueReason(ColumnKind::Memo), damaged);
  EXPECT_EQ(modes::BadValueReason(ColumnKind::Text), damaged);
}

// Floating-point numbers change to exponent form at 1e15 and below 0.0001: 1e14 is written out in
// full, 0.00001 becomes 1e-05. Money is counted in ten-thousandths, so 123450 reads 12.345.
TEST(FieldModes, ReadingAsStringGivesTheTextForm) {
  struct Case {
    Value value;
    const char* text;
  } cases[] = {
      {std::monostate{}, ""},         {std::int64_t{-42}, "-42"},   {0.1, "0.1"},
      {1e20, "1e+20"},                {2.5, "2.5"},                  {Money{123450}, "12.345"},
      {100000.0, "100000"},           {0.0001, "0.0001"},            {0.00001, "1e-05"},
      {1e14, "100000000000000"},      {1e15, "1e+15"},               {-123456.75, "-123456.75"},
      {Date("2011-01-02"), "2011-01-02"}, {Date("2011-01-02 03:04:05"), "2011-01-02 03:04:05"},
      {true, "True"},                 {false, "False"},              {std::string("店"), "店"},
  };
  for (const auto& c : cases) EXPECT_EQ(modes::ReadString(c.value), c.text);
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, and for money 25000 ticks give 2
// while 15001, just above a half, give 2 as well. Text has to be a whole number by itself: an
// empty text, a leading blank or a decimal point throws, while null gives 0.
TEST(FieldModes, ReadingAsIntegerRoundsHalvesToEvenAndParsesText) {
  struct Case {
    Value value;
    std::optional<std::int64_t> expected;  // nullopt: an error
  } cases[] = {
      {std::monostate{}, 0},      {2.5, 2},           {3.5, 4},          {-2.5, -2},
      {2.4999, 2},                {Money{25000}, 2},  {Money{35000}, 4}, {Money{-15000}, -2},
      {Money{15001}, 2},          {std::string("17"), 17}, {std::string("-3"), -3},
      {std::string(""), std::nullopt}, {std::string("1.5"), std::nullopt}, {std::string("abc"), std::nullopt},
      {std::string(" 1"), std::nullopt}, {std::string("99999999999999999999"), std::nullopt},
      {1e300, std::nullopt},      {true, 1},
  };
  for (const auto& c : cases) {
    if (c.expected) {
      EXPECT_EQ(modes::ReadInteger(c.value), *c.expected) << modes::ReadString(c.value);
    } else {
      EXPECT_THROW(modes::ReadInteger(c.value), ConversionError) << modes::ReadString(c.value);
    }
  }
}

TEST(FieldModes, ReadingOtherModes) {
  EXPECT_EQ(modes::ReadCurrency(std::monostate{}), Money{0});
  EXPECT_EQ(modes::ReadCurrency(std::int64_t{3}), Money{30000});
  // Money keeps four places, so 1.23456 is 12345.6 ticks and rounds to 12346.
  EXPECT_EQ(modes::ReadCurrency(std::string("1.23456")), Money{12346});
  EXPECT_THROW(modes::ReadCurrency(std::string("")), ConversionError);

  for (const char* yes : {"T", "true", "Yes", "y"}) EXPECT_TRUE(modes::ReadBoolean(std::string(yes))) << yes;
  // Unrecognised text reads as false without an error, even "1" and a T after a blank.
  for (const char* no : {"", "F", "1", " T", "是"}) EXPECT_FALSE(modes::ReadBoolean(std::string(no))) << no;
  EXPECT_FALSE(modes::ReadBoolean(std::monostate{}));

  // Null gives the epoch date, but an empty text is an error, as it is for currency above.
  EXPECT_EQ(modes::ReadDateTime(std::monostate{}).ToText(), "1899-12-30");
  EXPECT_EQ(modes::ReadDateTime(std::string("2011-01-01 08:00:00")), Date("2011-01-01 08:00:00"));
  EXPECT_THROW(modes::ReadDateTime(std::string("")), ConversionError);
}

// Empty text becomes null except in a text column. Text too long is cut without an error: a
// non-Unicode column of 3 bytes keeps only the first of three Chinese characters, because a second
// would end at byte 4. Numbers and dates out of range throw instead. Integers of size 1 run from 0
// to 255, larger ones are signed. A boolean takes a beginning of "true" or "false" in either case,
// so "tr" fits, but "Truer" and "yes" do not.
TEST(FieldModes, WritingTextIntoEachKindOfColumn) {
  struct Case {
    ColumnInfo column;
    std::string text;
    std::optional<Value> stored;  // nullopt: an error
  } cases[] = {
      {Column(ColumnKind::Text, 3), "", std::string("")},
      {Column(ColumnKind::Text, 3), "abcdef", std::string("abc")},
      {Column(ColumnKind::Text, 3, false), "中文字", std::string("中")},
      {Column(ColumnKind::Memo), std::string(70000, 'x'), std::string(70000, 'x')},
      {Column(ColumnKind::Integer, 4), "", std::monostate{}},
      {Column(ColumnKind::Integer, 4), "-12", std::int64_t{-12}},
      {Column(ColumnKind::Integer, 4), "12.0", std::nullopt},
      {Column(ColumnKind::Integer, 4), "3000000000", std::nullopt},
      {Column(ColumnKind::Integer, 4), "2147483647", std::int64_t{2147483647}},
      {Column(ColumnKind::Integer, 4), "2147483648", std::nullopt},
      {Column(ColumnKind::Integer, 4), "-2147483648", std::int64_t{-2147483648}},
      {Column(ColumnKind::Integer, 4), "-2147483649", std::nullopt},
      {Column(ColumnKind::Integer, 1), "255", std::int64_t{255}},
      {Column(ColumnKind::Integer, 1), "256", std::nullopt},
      {Column(ColumnKind::Integer, 1), "0", std::int64_t{0}},
      {Column(ColumnKind::Integer, 1), "-1", std::nullopt},
      {Column(ColumnKind::Integer, 8), "3000000000", std::int64_t{3000000000}},
      {Column(ColumnKind::Float), "", std::monostate{}},
      {Column(ColumnKind::Float), "0.25", 0.25},
      {Column(ColumnKind::Float), "1,5", std::nullopt},
      {Column(ColumnKind::Money), "19.99", Money{199900}},
      {Column(ColumnKind::Money), "", std::monostate{}},
      {Column(ColumnKind::Money), "abc", std::nullopt},
      {Column(ColumnKind::DateTime), "", std::monostate{}},
      {Column(ColumnKind::DateTime), "2011-01-01", Date("2011-01-01")},
      {Column(ColumnKind::DateTime), "2011/01/01", std::nullopt},
      {Column(ColumnKind::DateTime), "0100-01-01", Date("0100-01-01")},      // no 3.0 type: any 2.3 date
      {Column(ColumnKind::DateTime, 3), "0100-01-01", Date("0100-01-01")},   // date
      {Column(ColumnKind::DateTime, 8), "1752-12-31 23:59:59", std::nullopt},  // datetime
      {Column(ColumnKind::DateTime, 8), "1753-01-01", Date("1753-01-01")},
      {Column(ColumnKind::DateTime, 4), "1899-12-31", std::nullopt},          // smalldatetime
      {Column(ColumnKind::DateTime, 4), "2079-06-06 23:59:00", Date("2079-06-06 23:59:00")},
      {Column(ColumnKind::Boolean), "", std::monostate{}},
      {Column(ColumnKind::Boolean), "f", false},
      {Column(ColumnKind::Boolean), "FALSE", false},
      {Column(ColumnKind::Boolean), "tr", true},
      {Column(ColumnKind::Boolean), "True", true},
      {Column(ColumnKind::Boolean), "yes", std::nullopt},
      {Column(ColumnKind::Boolean), "Truer", std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      // Comparing inside EXPECT_TRUE and cutting the text to 20 bytes keeps a failure of the
      // 70000-character case readable.
      EXPECT_TRUE(modes::StoreString(c.text, c.column, Gbk()) == *c.stored) << c.text.substr(0, 20);
    } else {
      EXPECT_THROW(modes::StoreString(c.text, c.column, Gbk()), ConversionError) << c.text;
    }
  }
}

TEST(FieldModes, WritingTypedValuesConvertsToTheColumnKind) {
  EXPECT_EQ(modes::StoreValue(Money{25000}, Column(ColumnKind::Integer, 4), Gbk()), Value{std::int64_t{2}});
  EXPECT_EQ(modes::StoreValue(std::int64_t{5}, Column(ColumnKind::Money), Gbk()), Value{Money{50000}});
  EXPECT_EQ(modes::StoreValue(true, Column(ColumnKind::Text, 10), Gbk()), Value{std::string("True")});
  EXPECT_EQ(modes::StoreValue(Date("2011-01-01 10:00:00"), Column(ColumnKind::Text, 10, false), Gbk()),
            Value{std::string("2011-01-01")});
  EXPECT_EQ(modes::StoreValue(Money{5}, Column(ColumnKind::Float), Gbk()), Value{0.0005});
  EXPECT_EQ(modes::StoreValue(Money{9500}, Column(ColumnKind::Float), Gbk()), Value{0.95});
  EXPECT_THROW(modes::StoreValue(std::int64_t{70000}, Column(ColumnKind::Integer, 2), Gbk()), ConversionError);
}
