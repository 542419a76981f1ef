#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Connection.h"

namespace zv {

// A procedure call as one statement text: it runs the procedure and ends with a select of
// the output parameters, as one row in their order; `values` bind its "?" marks in order.
struct ProcedureText {
  std::string sql;
  std::vector<Value> values;
};

// What differs between the 3.0 databases the ODBC backend writes into: the SQL the steps
// send (SQL Server's) and how the stand-in keeps money and runs its id procedure.
class SqlDialect {
 public:
  virtual ~SqlDialect() = default;
  // The steps' SQL Server text in the database's own words.
  virtual std::string Translate(std::string_view sql) const = 0;
  // What follows a comparison with a text so that it compares as the 3.0 server does: the
  // server's columns carry its collation themselves, the stand-in's declare none.
  virtual std::string TextCollation() const = 0;
  // Money stored as a count of ten-thousandths (true) or as a decimal of four places.
  virtual bool MoneyAsTicks() const = 0;
  virtual ProcedureText CallProcedure(const std::string& name, const std::vector<ProcedureParam>& params) const = 0;
  // G_GetSysID called `count` times for a table's id column in one exchange. Its rows are
  // the ids in the order handed out, or (`answersHighest`) one row with the highest of
  // `count` ids in a row.
  struct IdsText {
    ProcedureText text;
    bool answersHighest = false;
  };
  virtual IdsText SysIds(const std::string& table, const std::string& field, int count) const = 0;
  // A text that takes the lock an upgrade holds on the database until its connection closes,
  // without waiting, and selects one integer: negative when another session holds it.
  virtual std::string HoldForRun() const = 0;
  // A select of one integer: the code page of the database's own collation, which its 8-bit
  // (varchar) columns keep their texts in.
  virtual std::string CodePage() const = 0;

  // A select of one text: the name of the database's collation, which its texts compare by.
  virtual std::string DatabaseCollation() const = 0;
};

// SQL Server itself: the steps' texts pass unchanged; procedures run through EXEC.
const SqlDialect& SqlServerDialect();
// The embedded stand-in (SQLite), also when reached through its ODBC driver: G_GetSysID is
// one statement on the counter table G_Sys_IdCounter.
const SqlDialect& EmbeddedDialect();

// Gives the output parameters the values of the row the procedure text selected.
void TakeOutputs(std::vector<ProcedureParam>& params, const ResultSet& result);

}  // namespace zv
