#include "app/CommandLine.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <optional>

#include "app/AppSettings.h"
#include "app/TerminalView.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqlServerScript.h"
#include "targets/SqlServerTarget.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"
#include "upgrade/StandardOpener.h"
#include "upgrade/TargetReset.h"
#include "upgrade/UpgradeDriver.h"

namespace zv {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  zvupgrade                      open the upgrade window\n"
    "  zvupgrade init-target [--force] sqlite:PATH\n"
    "      create a fresh embedded 3.0 database at PATH (--force replaces an existing file)\n"
    "  zvupgrade init-target --sql mssql\n"
    "      print a T-SQL script that creates the same 3.0 tables and G_GetSysID on a SQL Server\n"
    "  zvupgrade run --source FILE.mdb --target TARGET [--pictures-from DIR --pictures-to DIR]\n"
    "      upgrade the 2.3 file into TARGET: sqlite:PATH (an embedded 3.0 database) or\n"
    "      mssql://LOGIN@SERVER/DATABASE (the password from ZV_TARGET_PASSWORD, else asked for)\n";

constexpr std::string_view kSqlitePrefix = "sqlite:";

class UsageError : public Error {
 public:
  using Error::Error;
};

// "--name value" pairs; every name must be one of `known`.
std::map<std::string, std::string> Options(const std::vector<std::string>& args,
                                           std::initializer_list<std::string_view> known) {
  std::map<std::string, std::string> options;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (std::find(known.begin(), known.end(), args[i]) == known.end() || i + 1 >= args.size()) {
      throw UsageError("unexpected argument " + args[i]);
    }
    options[args[i]] = args[i + 1];
  }
  return options;
}

int InitTarget(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() == 3 && args[1] == "--sql" && args[2] == "mssql") {
    out << SqlServerSchemaScript();
    return 0;
  }
  bool force = false;
  std::string target;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (target.empty() && args[i].starts_with(kSqlitePrefix) && args[i].size() > kSqlitePrefix.size()) {
      target = args[i].substr(kSqlitePrefix.size());
    } else {
      throw UsageError("init-target: unexpected argument " + args[i]);
    }
  }
  if (target.empty()) throw UsageError("init-target: give the target as sqlite:PATH");
  EmbeddedTargetSummary summary = CreateEmbeddedTarget(target, force);
  out << "Created the embedded 3.0 database " << target << " with " << summary.tables << " tables.\n";
  for (const auto& [table, rows] : summary.presetRows) out << "  " << table << ": " << rows << " preset rows\n";
  return 0;
}

// Reads the SQL Server password from the environment, else from the terminal without echo.
std::string TargetPassword() {
  if (const char* password = std::getenv("ZV_TARGET_PASSWORD")) return password;
  std::cerr << "Password: " << std::flush;
  termios saved{};
  bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string password;
  std::getline(std::cin, password);
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::cerr << "\n";
  return password;
}

void ApplyTarget(const std::string& target, UpgradeSettings& settings) {
  if (target.starts_with(kSqlitePrefix) && target.size() > kSqlitePrefix.size()) {
    settings.server = target;
  } else if (auto address = ParseSqlServerTarget(target)) {
    settings.login = address->login;
    settings.server = address->server;
    settings.database = address->database;
    settings.password = TargetPassword();
  } else {
    throw UsageError("run: the target must be sqlite:PATH or mssql://LOGIN@SERVER/DATABASE");
  }
}

// The rows each written 3.0 table holds after the run (the reset emptied them before),
// and the lookups that found nothing, so the user sees what did not resolve.
void PrintSummary(const UpgradeContext& run, std::ostream& out) {
  out << "Rows written:\n";
  for (std::string_view table : kResetTables) {
    ResultSet count = run.target.Select("select count(*) from " + QuoteIdentifier(table));
    if (auto rows = modes::ReadInteger(count.rows.at(0).at(0)); rows > 0) out << "  " << table << ": " << rows << "\n";
  }
  if (run.unresolvedLookups.empty()) return;
  out << "Lookups that found nothing (0 written):\n";
  for (const auto& [lookup, rows] : run.unresolvedLookups) out << "  " << lookup << ": " << rows << " rows\n";
}

int Run(const std::vector<std::string>& args, std::ostream& out) {
  auto options = Options(args, {"--source", "--target", "--pictures-from", "--pictures-to"});
  if (!options.count("--source") || !options.count("--target")) throw UsageError("run: give --source and --target");
  UpgradeSettings settings;
  settings.sourceFile = options["--source"];
  settings.picturesFrom = options["--pictures-from"];
  settings.picturesTo = options["--pictures-to"];
  settings.sourceDbPassword = AppSettings::Load().sourceDbPassword;
  ApplyTarget(options["--target"], settings);
  StandardOpener opener;
  TerminalView view(out, isatty(STDOUT_FILENO) == 1);
  UpgradeDriver driver(view, opener);
  if (!driver.Run(settings)) return 1;
  PrintSummary(*driver.LastRun(), out);
  return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (!args.empty() && args[0] == "init-target") return InitTarget(args, out);
    if (!args.empty() && args[0] == "run") return Run(args, out);
    err << kUsage;
    return 2;
  } catch (const UsageError& e) {
    err << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    out << std::flush;
    err << "\nerror: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace zv
