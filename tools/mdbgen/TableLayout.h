#pragma once

#include <string>
#include <vector>

#include "ColumnLayout.h"
#include "JetDatabase.h"

namespace zv::mdbgen {

// A table's columns with their numbers and their places in a row.
class TableLayout {
 public:
  // Throws zv::Error for no columns, more than 255, or an empty or repeated name (Access
  // compares names without regard to case).
  TableLayout(std::string name, std::vector<ColumnLayout> columns, bool system);
  static TableLayout For(const JetTable& table, const jet::Format& format);

  const std::string& Name() const { return name_; }
  const std::vector<ColumnLayout>& Columns() const { return columns_; }
  bool IsSystem() const { return system_; }
  std::size_t FixedSize() const { return fixedSize_; }
  std::size_t VariableCount() const { return variableCount_; }

 private:
  void CheckNames() const;
  void Place();

  std::string name_;
  std::vector<ColumnLayout> columns_;
  bool system_;
  std::size_t fixedSize_ = 0;
  std::size_t variableCount_ = 0;
};

// Access compares object names without regard to case; so does libmdb, for ASCII letters.
bool SameName(const std::string& a, const std::string& b);

}  // namespace zv::mdbgen
