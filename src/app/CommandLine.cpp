#include "app/CommandLine.h"

#include <exception>

#include "toolkit/EmbeddedTarget.h"

namespace zv {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  zvupgrade init-target [--force] sqlite:PATH\n"
    "      create a fresh embedded 3.0 database at PATH (--force replaces an existing file)\n";

constexpr std::string_view kSqlitePrefix = "sqlite:";

int InitTarget(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool force = false;
  std::string target;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (target.empty() && args[i].starts_with(kSqlitePrefix) && args[i].size() > kSqlitePrefix.size()) {
      target = args[i].substr(kSqlitePrefix.size());
    } else {
      err << "init-target: unexpected argument " << args[i] << "\n" << kUsage;
      return 2;
    }
  }
  if (target.empty()) {
    err << "init-target: give the target as sqlite:PATH\n" << kUsage;
    return 2;
  }
  EmbeddedTargetSummary summary = CreateEmbeddedTarget(target, force);
  out << "Created the embedded 3.0 database " << target << " with " << summary.tables << " tables.\n";
  for (const auto& [table, rows] : summary.presetRows) out << "  " << table << ": " << rows << " preset rows\n";
  return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (!args.empty() && args[0] == "init-target") return InitTarget(args, out, err);
    err << kUsage;
    return 2;
  } catch (const std::exception& e) {
    err << "error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace zv
