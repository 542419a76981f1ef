/*
 * Runs tables of SQL texts through the functions that quote, split, recognise and translate
 * statements, and compares each answer with a fixed one. The calls share no state. Many cases turn
 * on quoted texts, whose marks, line breaks and brackets must not count as SQL, or on near misses
 * that a recogniser must turn down.
 */
#include "toolkit/SqlText.h"

#include <gtest/gtest.h>

using namespace zv;

// Only the inside of a literal is returned, without outer quotes, so empty stays empty. Each quote
// doubles on its own: the three in the last case become six.
TEST(SqlText, QuoteSqlTextDoublesSingleQuotes) {
  struct Case {
    const char* text;
    const char* quoted;
  } cases[] = {{"", ""}, {"plain 店铺", "plain 店铺"}, {"'", "''"}, {"O'Neil", "O''Neil"}, {"''a'", "''''a''"}};
  for (const auto& c : cases) EXPECT_EQ(QuoteSqlText(c.text), c.quoted);
}

TEST(SqlText, BatchesSplitOnLinesOutsideQuotes) {
  // The break inside 'two\nlines' belongs to the value, and the blank lines yield no statement, so
  // three remain, each with its ";".
  auto statements = SplitBatch("update A set x=1\r\n\nupdate B set y='two\nlines';\n  \nupdate C set z=3");
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[1], "update B set y='two\nlines';");
  EXPECT_EQ(SplitBatch("delete from T").size(), 1u);
}

TEST(SqlText, ParameterMarksAreCountedOutsideQuotedTexts) {
  // A doubled quote does not end a text: in the fourth case the marks after Neil and both in the
  // where value are skipped, leaving only b=?.
  const std::pair<const char*, std::size_t> cases[] = {
      {"delete from T", 0},
      {"update T set a=? where b=?", 2},
      {"update T set a='?' where b=?", 1},
      {"update T set a='O''Neil?', b=? where c='x?''?'", 1},
      {"?", 1},
  };
  for (auto [sql, marks] : cases) EXPECT_EQ(ParameterMarks(sql), marks) << sql;
}

TEST(SqlText, RecognisesTheEmptySelectOfATable) {
  EXPECT_EQ(EmptySelectTable("select top 0 * from G_Trade_TradeList"), "G_Trade_TradeList");
  EXPECT_EQ(EmptySelectTable("  SELECT  TOP 0 *  FROM g_x ;"), "g_x");
  EXPECT_FALSE(EmptySelectTable("select top 1 * from T"));
  EXPECT_FALSE(EmptySelectTable("select top 0 * from T where 1=1"));
  // Each text misses the accepted form by one detail, such as 00 for 0, a missing space or a
  // second semicolon.
  for (const char* other : {"select top 00 * from T", "select top 0 *from T", "select top 0 * from 9T",
                            "select top 0 * from T;;", "selecttop 0 * from T", "select top 0 * from"}) {
    EXPECT_FALSE(EmptySelectTable(other)) << other;
  }
}

TEST(SqlText, TranslatesSqlServerFormsForSqlite) {
  // SQLite has no top, so the count moves behind the order by as a limit.
  EXPECT_EQ(TranslateToSqlite("select top 5 * from T order by a"), "select * from T order by a limit 5");
  EXPECT_EQ(TranslateToSqlite("insert into T (a, b) values (GetDate( ), 'getdate()')"),
            "insert into T (a, b) values (strftime('%Y-%m-%d %H:%M:%f','now','localtime'), 'getdate()')");
  EXPECT_EQ(TranslateToSqlite("delete from T"), "delete from T");
  EXPECT_EQ(QuoteIdentifier("a]b"), "[a]]b]");
}

TEST(SqlText, FindsTheOneTableOfASelect) {
  // Brackets come off the name. A second table, an alias or a statement that is no select gives
  // none.
  struct Case {
    const char* sql;
    const char* table;  // nullptr: none
  } cases[] = {
      {"select * from G_Goods_GoodsList", "G_Goods_GoodsList"},
      {"select GoodsID,bMultiSpec from G_Goods_GoodsList where GoodsNO=?", "G_Goods_GoodsList"},
      {"SELECT count(*) FROM [G_Cfg_Sys] WHERE [CfgKey] = ?", "G_Cfg_Sys"},
      {"select a from T order by a", "T"},
      {"select a from T, U", nullptr},
      {"select a from T join U on T.x = U.x", nullptr},
      {"select a from T t where t.a = 1", nullptr},
      {"delete from T", nullptr},
  };
  for (const auto& c : cases) {
    auto table = SingleTableOf(c.sql);
    if (c.table) {
      EXPECT_EQ(table, std::optional<std::string>(c.table)) << c.sql;
    } else {
      EXPECT_FALSE(table) << c.sql;
    }
  }
}

TEST(SqlText, KnowsAnInsertOfOneRowByItsValues) {
  // The brackets of getdate() and those inside 'x)(y' do not end the list. In "values (f(?)" two
  // open and one closes, so no complete row is found.
  const std::pair<const char*, bool> cases[] = {
      {"insert into G_Goods_EditLog(Operator,OperatorTime,Summary,GoodsID) values(?,getdate(),?,?)", true},
      {"  INSERT INTO [T] ([a], [b]) VALUES (?, 'x)(y') ;", true},
      {"insert into T values (?)", true},
      {"insert into T (a) values (?), (?)", false},
      {"insert into T (a) values (?); delete from T", false},
      {"insert into T (a) select a from U", false},
      {"insert into T default values", false},
      {"insert into T (a) values (f(?)", false},
      {"update T set a = ?", false},
  };
  for (auto [sql, one] : cases) EXPECT_EQ(InsertsOneRow(sql), one) << sql;
}
