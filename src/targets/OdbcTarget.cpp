#include "targets/OdbcTarget.h"

#include "targets/OdbcConnection.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"

namespace zv {
namespace {

// A dialect known once the connection is made: it speaks as the one chosen then.
class ChosenDialect : public SqlDialect {
 public:
  void Choose(const SqlDialect& dialect) { chosen_ = &dialect; }

  std::string Translate(std::string_view sql) const override { return chosen_->Translate(sql); }
  std::string TextCollation() const override { return chosen_->TextCollation(); }
  bool MoneyAsTicks() const override { return chosen_->MoneyAsTicks(); }
  ProcedureText CallProcedure(const std::string& name, const std::vector<ProcedureParam>& params) const override {
    return chosen_->CallProcedure(name, params);
  }
  std::string HoldForRun() const override { return chosen_->HoldForRun(); }

 private:
  const SqlDialect* chosen_ = &SqlServerDialect();
};

// Made before the connection, which is handed its dialect.
struct DialectHolder {
  ChosenDialect dialect;
};

class OdbcTarget : private DialectHolder, public OdbcConnection {
 public:
  explicit OdbcTarget(const std::string& connectionString) : OdbcConnection(connectionString, dialect) {
    std::string name = DbmsName();
    const SqlDialect* spoken = DialectOfDbms(name);
    if (!spoken) {
      throw TargetError("连接到的数据库是“" + name +
                        "”，不是3.0版本所用的SQL Server，也不是内嵌的3.0数据库（SQLite）：请检查 odbc: 后的连接字符串"
                        "（DSN 或 Driver）是否指向3.0版本数据库");
    }
    dialect.Choose(*spoken);
  }
};

}  // namespace

const SqlDialect* DialectOfDbms(std::string_view dbmsName) {
  if (dbmsName.starts_with("Microsoft SQL Server")) return &SqlServerDialect();
  if (AsciiLower(dbmsName).starts_with("sqlite")) return &EmbeddedDialect();
  return nullptr;
}

std::unique_ptr<Connection> OpenOdbcTarget(const std::string& connectionString) {
  return std::make_unique<OdbcTarget>(connectionString);
}

}  // namespace zv
