#include <gtest/gtest.h>

#include <algorithm>

#include "TdsLoginListener.h"
#include "targets/OdbcConnection.h"
#include "targets/SqlDialect.h"
#include "targets/SqlServerTarget.h"
#include "toolkit/Query.h"

using namespace zv;

namespace {

// FreeTDS logged in to the loopback listener, which grants the login and keeps the requests.
class OdbcWire : public ::testing::Test {
 protected:
  OdbcWire()
      : target_(SqlServerConnectionString({listener_.Server(), "sa", "pw", "zvra30"}, "FreeTDS"), SqlServerDialect()) {}

  // The procedure calls that carried the statement: its text and the values for its marks.
  std::vector<TdsLoginListener::Request> CallsOf(const std::u16string& statement) const {
    std::vector<TdsLoginListener::Request> calls;
    for (const TdsLoginListener::Request& request : listener_.Requests()) {
      for (const TdsLoginListener::Parameter& parameter : request.parameters) {
        if (parameter.value == Utf16Bytes(statement)) calls.push_back(request);
      }
    }
    return calls;
  }

  static std::string Utf16Bytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
  }

  TdsLoginListener listener_{TdsLoginListener::Reply::kGrantLogin};
  OdbcConnection target_;
};

// Whether the call carries these bytes as an nvarchar value, a national type: no code page
// stands between the client and the column.
bool HasNationalValue(const TdsLoginListener::Request& call, const std::string& bytes) {
  constexpr unsigned char kNvarchar = 0xE7;
  return std::any_of(call.parameters.begin(), call.parameters.end(), [&](const TdsLoginListener::Parameter& parameter) {
    return parameter.type == kNvarchar && parameter.value == bytes;
  });
}

}  // namespace

// The statement reaches the server as ASCII (in UTF-16, FreeTDS's marks named @P1...), the
// flag name as its own UTF-16LE: 停 U+505C, 产 U+4EA7.
TEST_F(OdbcWire, ABoundTextArrivesAsItsUtf16AndTheStatementAsAscii) {
  target_.Execute("update G_Cfg_RecordFlag set FlagName=? where FlagID=26", {std::string("停产")});
  std::vector<TdsLoginListener::Request> calls = CallsOf(u"update G_Cfg_RecordFlag set FlagName=@P1 where FlagID=26");
  ASSERT_EQ(calls.size(), 1u) << listener_.Requests().size() << " requests";
  EXPECT_TRUE(HasNationalValue(calls[0], "\x5C\x50\xA7\x4E")) << calls[0].procedure;
}

// A batch of statements through the record set: each statement's values go with it.
TEST_F(OdbcWire, EachStatementOfABatchCarriesItsOwnValues) {
  Query query(target_);
  query.SetSql(
      "update G_Cfg_RecordFlag set FlagName=? where FlagID=32\n"
      "update G_Cfg_RecordFlag set FlagName=? where FlagID=110",
      {std::string("赠品"), std::string("已下架")});
  query.ExecSQL();
  std::vector<TdsLoginListener::Request> first = CallsOf(u"update G_Cfg_RecordFlag set FlagName=@P1 where FlagID=32");
  std::vector<TdsLoginListener::Request> second = CallsOf(u"update G_Cfg_RecordFlag set FlagName=@P1 where FlagID=110");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(HasNationalValue(first[0], Utf16Bytes(u"赠品")));
  EXPECT_TRUE(HasNationalValue(second[0], Utf16Bytes(u"已下架")));
}
