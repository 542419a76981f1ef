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

MdbReaderTool::MdbReaderTool() {
  if (!Run("command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1")) {
    problem_ = "node or npm is not installed";
    return;
  }
  const std::string log = dir_.File("npm.log");
  if (!Run("npm install --prefix " + Quoted(dir_.File("")) + " " + kPackage + " --no-audit --no-fund >" + Quoted(log) +
           " 2>&1")) {
    problem_ = std::string("npm install ") + kPackage + " failed (offline?): " + ReadFile(log);
    return;
  }
  // Beside its node_modules, the script finds the package by its name.
  std::filesystem::copy_file(MDB_READER_SCRIPT, dir_.File(kScriptName));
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
