#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "access/AccessFile.h"
#include "access/ValueIndex.h"
#include "toolkit/Connection.h"
#include "access/JetSql.h"

namespace zv {

// The 2.3 source: an Access file answering the Jet selects the upgrade sends. Each table
// is read whole the first time a select names it and kept encoded for the run; a select
// decodes only the rows it looks at. A select on one column's value ("where
// TradeID='...'") finds its rows through an index built once. A record set walking through
// a whole table gets its rows decoded a window at a time.
class AccessConnection : public Connection {
 public:
  static constexpr std::size_t kWindowRows = 256;

  AccessConnection(const std::string& path, const std::string& password) : file_(path, password) {}

  ResultSet Select(const std::string& sql, const std::vector<Value>& params = {}) override;
  WindowedResult SelectWindowed(const std::string& sql, const std::vector<Value>& params = {}) override;
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params = {}) override;
  void ExecuteBatch(const std::vector<std::string>& statements) override;
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override;
  const TableInfo& Table(const std::string& name) override;
  std::uint64_t StatementsSent() const override { return sent_; }
  std::vector<std::string> TableNames() { return file_.TableNames(); }

 private:
  struct LoadedTable {
    std::shared_ptr<const PackedTable> data;
    std::unordered_map<std::size_t, ValueIndex> indexes;  // by column
  };

  // The select `sql` says, parsed once for all its runs; counts it as sent.
  const jet::Select& Parse(const std::string& sql);
  ResultSet Answer(const jet::Select& select, const std::vector<Value>& params);
  LoadedTable& Load(const std::string& name);
  static bool TakesWholeTable(const jet::Select& select, const LoadedTable& table);
  std::vector<std::size_t> Candidates(LoadedTable& table, const jet::Select& select,
                                      const std::vector<Value>& params);

  AccessFile file_;
  std::unordered_map<std::string, LoadedTable> tables_;  // by lower-case name
  // What Table() handed out, kept for the connection's life: a whole-table select drops
  // the table's rows, not the columns someone may still hold.
  std::unordered_map<std::string, TableInfo> infos_;
  std::unordered_map<std::string, jet::Select> parsed_;  // by statement: detail selects repeat per record
  std::uint64_t sent_ = 0;
};

}  // namespace zv
