#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MiniJson.h"
#include "TempDir.h"

// A column and rows of a table as mdb-reader (npm) reads them; every value is text or NULL.
struct DumpedColumn {
  std::string name;
  std::string type;
  std::string size;
  std::optional<std::string> precision;
  std::optional<std::string> scale;
};

struct DumpedTable {
  std::string name;
  std::string rowCount;
  std::vector<DumpedColumn> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

struct Dump {
  std::optional<std::string> password;
  std::string created;  // JavaScript milliseconds
  std::vector<DumpedTable> tables;
};

// The independent reader mdb-reader, installed from npm into the build folder once, and run
// through node with read-with-mdb-reader.mjs.
class MdbReaderTool {
 public:
  static const MdbReaderTool& Get();

  // Empty when the tool is ready; otherwise why it is not (no npm, offline, ...).
  const std::string& Problem() const { return problem_; }
  // Throws std::runtime_error when node fails.
  Dump Read(const std::string& file, const std::string& password = "") const;

 private:
  MdbReaderTool();
  void Install();

  std::filesystem::path installed_;
  TempDir dir_;
  std::string problem_;
};
