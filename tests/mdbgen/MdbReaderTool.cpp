#include "MdbReaderTool.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* kPackage = "mdb-reader@3.2.0";
constexpr const char* kScriptName = "read-with-mdb-reader.mjs";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::optional<std::string> OptionalText(const JsonValue& value) {
  return value.IsNull() ? std::nullopt : std::optional<std::string>(value.text);
}

DumpedTable TableFrom(const JsonValue& json) {
  DumpedTable table{json["name"].text, json["rowCount"].text, {}, {}};
  for (const JsonValue& c : json["columns"].items) {
    table.columns.push_back(
        {c["name"].text, c["type"].text, c["size"].text, OptionalText(c["precision"]), OptionalText(c["scale"])});
  }
  for (const JsonValue& r : json["rows"].items) {
    auto& row = table.rows.emplace_back();
    for (const JsonValue& cell : r.items) row.push_back(OptionalText(cell));
  }
  return table;
}

}  // namespace

const MdbReaderTool& MdbReaderTool::Get() {
  static const MdbReaderTool tool;
  return tool;
}

// npm takes seconds to install the package: it is installed once into the build folder, beside
// which a test process that finds it there uses it as it is. Parallel test processes may install
// it at once; each into a folder of its own, the first moved into place wins.
MdbReaderTool::MdbReaderTool() : installed_(std::filesystem::path(MDB_READER_PREFIX) / kPackage) {
  if (!Run("command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1")) {
    problem_ = "node or npm is not installed";
    return;
  }
  if (!std::filesystem::exists(installed_ / "node_modules" / "mdb-reader" / "package.json")) Install();
  if (!problem_.empty()) return;
  // The script finds the package beside it, as node resolves an import.
  std::filesystem::copy_file(MDB_READER_SCRIPT, dir_.File(kScriptName));
  std::filesystem::create_directory_symlink(installed_ / "node_modules", dir_.File("node_modules"));
}

void MdbReaderTool::Install() {
  const std::string fresh = dir_.File("mdb-reader");
  const std::string log = dir_.File("npm.log");
  if (!Run("npm install --prefix " + Quoted(fresh) + " " + kPackage + " --no-audit --no-fund >" + Quoted(log) +
           " 2>&1")) {
    problem_ = std::string("npm install ") + kPackage + " failed (offline?): " + ReadFile(log);
    return;
  }
  std::filesystem::create_directories(installed_.parent_path());
  std::error_code taken;  // another process was first: its copy is the same package
  std::filesystem::rename(fresh, installed_, taken);
}

Dump MdbReaderTool::Read(const std::string& file, const std::string& password) const {
  const std::string out = dir_.File("dump.json");
  const std::string err = dir_.File("dump.err");
  if (!Run("node " + Quoted(dir_.File(kScriptName)) + " " + Quoted(file) + " " + Quoted(password) + " >" + Quoted(out) +
           " 2>" + Quoted(err))) {
    throw std::runtime_error("mdb-reader failed: " + ReadFile(err));
  }
  const JsonValue json = ParseJson(ReadFile(out));
  Dump dump{OptionalText(json["password"]), json["created"].text, {}};
  for (const JsonValue& table : json["tables"].items) dump.tables.push_back(TableFrom(table));
  return dump;
}
