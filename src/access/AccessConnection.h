#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "access/JetSql.h"
#include "access/ValueIndex.h"
#include "access/jet/Database.h"
#include "toolkit/Connection.h"

namespace zv {

// The 2.3 source: an Access file answering the Jet selects the upgrade sends. A select walks
// its table page by page straight from the file, decoding only the columns it uses, and
// keeps only the rows it answers with. A select on one column's value ("where
// TradeID='...'") finds where its rows live through an index built once by one walk. A
// record set walking through a whole table gets its rows a window at a time; an index built
// while such a walk is open serves the selects made for that walk's rows and is let go
// when the walk ends, so that the indexes of one task are gone before the next builds its own.
class AccessConnection : public Connection {
 public:
  static constexpr std::size_t kWindowRows = 256;

  AccessConnection(const std::string& path, const std::string& password);

  ResultSet Select(const std::string& sql, const std::vector<Value>& params = {}) override;
  WindowedResult SelectWindowed(const std::string& sql, const std::vector<Value>& params = {}) override;
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params = {}) override;
  void ExecuteBatch(const std::vector<BatchStatement>& statements) override;
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override;
  const TableInfo& Table(const std::string& name) override;
  std::uint64_t StatementsSent() const override { return sent_; }
  std::vector<std::string> TableNames() const { return database_.TableNames(); }

 private:
  // An index and the walk it was built during, if any.
  struct WalkIndex {
    ValueIndex index;
    bool duringWalk = false;
    std::weak_ptr<RowWindows> walk;
  };
  // A table once its rows have been counted: the reader the selects answered at once walk,
  // and the indexes built on it.
  struct OpenedTable {
    std::unique_ptr<jet::TableReader> reader;
    std::size_t rows = 0;
    std::unordered_map<std::size_t, WalkIndex> indexes;  // by column
  };

  // The select `sql` says, parsed once for all its runs; counts it as sent.
  const jet::Select& Parse(const std::string& sql);
  ResultSet Answer(const jet::Select& select, const std::vector<Value>& params);
  OpenedTable& Open(const std::string& name);
  // Where the rows live that an index finds for the select; nullopt when no index serves it.
  std::optional<std::vector<jet::RowLocation>> IndexedRows(OpenedTable& table, const jet::Select& select,
                                                           const std::vector<Value>& params);
  // Where the rows lie that the select's WHERE keeps, found by a walk decoding only its columns.
  // Drops the indexes whose walk has ended.
  void LetGoOfEndedWalks();
  std::vector<jet::RowLocation> RowsMatching(OpenedTable& table, const jet::Select& select,
                                             const std::vector<Value>& params);

  jet::Database database_;
  std::unordered_map<std::string, OpenedTable> tables_;  // by lower-case name; its TableInfos are handed out
  std::unordered_map<std::string, jet::Select> parsed_;  // by statement: detail selects repeat per record
  std::vector<std::weak_ptr<RowWindows>> walks_;  // the windowed walks opened, the latest last
  std::uint64_t sent_ = 0;
};

}  // namespace zv
