#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"

// A statement as the server receives it from FreeTDS: each "?" outside quotes becomes @P1,
// @P2 and so on.
inline std::string WithServerMarks(const std::string& sql) {
  std::string out;
  char quote = 0;
  int mark = 0;
  for (char c : sql) {
    if (quote == 0 && (c == '\'' || c == '[')) quote = c == '[' ? ']' : c;
    else if (quote != 0 && c == quote) quote = 0;
    if (quote == 0 && c == '?') out += "@P" + std::to_string(++mark);
    else out += c;
  }
  return out;
}

// The batches of a script, split at its "GO" lines.
inline std::vector<std::string> SqlBatches(const std::string& script) {
  std::vector<std::string> batches(1);
  std::size_t pos = 0;
  while (pos < script.size()) {
    std::size_t end = script.find('\n', pos);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(pos, end - pos);
    if (line == "GO") batches.emplace_back();
    else batches.back() += line + "\n";
    pos = end + 1;
  }
  std::erase_if(batches, [](const std::string& b) { return b.find_first_not_of(" \n") == std::string::npos; });
  return batches;
}

// The statements of a script: its batches, those of plain statements cut after each line
// that ends with ";".
inline std::vector<std::string> ScriptStatements(const std::string& script) {
  std::vector<std::string> statements;
  for (const std::string& batch : SqlBatches(script)) {
    if (batch.find("CREATE PROCEDURE") != std::string::npos) {
      statements.push_back(batch);
      continue;
    }
    std::string current;
    for (std::size_t pos = 0; pos < batch.size();) {
      std::size_t end = batch.find('\n', pos);
      current += batch.substr(pos, end - pos + 1);
      if (end > pos && batch[end - 1] == ';') statements.push_back(std::move(current)), current.clear();
      pos = end + 1;
    }
    if (current.find_first_not_of(" \n") != std::string::npos) statements.push_back(current);
  }
  return statements;
}

// A line as the parser sees its form: names ([bracketed], or in mixed case with a hump, a digit
// or an underscore), texts, numbers and parameter marks each as one letter, a list of them as
// one, without comments and with one space wherever there is any.
inline std::string LineShape(const std::string& line) {
  static const std::vector<std::pair<std::regex, std::string>> forms{
      {std::regex(R"(--.*)"), ""},
      {std::regex(R"(N?'[^']*')"), "S"},
      {std::regex(R"(\[[^\]]*\])"), "I"},
      {std::regex(R"(@P\d+)"), "P"},
      // No keyword mixes cases; a capitalised word alone may be one (Order, Key).
      {std::regex(R"(\b(?=\w*[a-z])(?=\w*[A-Z])(?=\w*([a-z][A-Z]|_|\d))\w+\b)"), "I"},
      {std::regex(R"(\b\d+\b)"), "9"},
      {std::regex(R"(([ISP9])(\s*,\s*[ISP9])+)"), "$1"},
      {std::regex(R"(\s+)"), " "},
  };
  std::string shape = line;
  for (const auto& [pattern, letter] : forms) shape = std::regex_replace(shape, pattern, letter);
  return shape;
}

// The statements that hold a line of a form not seen in those before them, a line counted with
// the form of the line before it (a list's last item with a comma is a pair not seen): the
// parser's time grows faster than the text, and a form it reads once it reads every time.
inline std::vector<std::string> OneOfEachShape(const std::vector<std::string>& statements) {
  std::set<std::pair<std::string, std::string>> seen;
  std::vector<std::string> kept;
  for (const std::string& statement : statements) {
    std::istringstream lines(statement);
    bool fresh = false;
    std::string before;
    for (std::string line; std::getline(lines, line);) {
      std::string shape = LineShape(line);
      if (shape.find_first_not_of(' ') == std::string::npos) continue;
      fresh |= seen.emplace(before, shape).second;
      before = std::move(shape);
    }
    if (fresh) kept.push_back(statement);
  }
  return kept;
}

// Checks T-SQL statements with an independent parser, Debian's sqlfluff, which names every
// section it cannot parse. They go in files of a few kilobytes: its time grows faster than
// the length of a file.
inline void ExpectParsesAsTsql(const std::vector<std::string>& statements) {
  constexpr std::size_t kFileBytes = 4000;
  TempDir dir;
  std::ofstream(dir.File(".sqlfluff")) << "[sqlfluff]\nlarge_file_skip_byte_limit = 0\n";
  std::string chunk;
  int files = 0;
  auto flush = [&] {
    std::ofstream(dir.File(std::to_string(++files) + ".sql")) << chunk;
    chunk.clear();
  };
  for (const std::string& statement : statements) {
    // T-SQL takes CREATE PROCEDURE only as the first statement of a batch.
    bool batchOfItsOwn = statement.find("CREATE PROCEDURE") != std::string::npos;
    if (!chunk.empty() && (batchOfItsOwn || chunk.size() + statement.size() > kFileBytes)) flush();
    chunk += statement;
  }
  flush();
  std::string command = "sqlfluff parse --dialect tsql --nocolor " + dir.File("") + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  int status = pclose(pipe.release());
  ASSERT_NE(output.find("[META] end_of_file"), std::string::npos) << "sqlfluff did not run:\n" << output;
  std::size_t violations = output.find("==== parsing violations ====");
  EXPECT_EQ(violations, std::string::npos) << output.substr(violations == std::string::npos ? 0 : violations);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
