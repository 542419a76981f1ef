/*
 * Runs the program's terminal commands and turns their outcome into an exit code. RunCommandLine
 * picks the command by the first argument; a UsageError ends in the usage text and 2, another
 * exception in an error message and 1. The run and check commands both fill an UpgradeSettings and
 * pass it to UpgradeFromTerminal, whose report callback decides the exit code of a run that got
 * through. Check differs in upgrading into a scratch database that is removed afterwards.
 */
#include "app/CommandLine.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
    "用法：\n"
    "  zvupgrade                      打开升级窗口\n"
    "  zvupgrade check --source 文件.mdb [--pictures-from 目录]\n"
    "      试升级到一个临时数据库，列出会使正式升级停止的值、找不到的引用、被截断的文本\n"
    "      和将写入的记录数；可以一次完成时退出码为 0，否则为 1\n"
    "  zvupgrade init-target [--force] sqlite:路径\n"
    "      在该路径新建一个内嵌的3.0数据库（--force 覆盖已有的文件）\n"
    "  zvupgrade init-target --sql mssql\n"
    "      打印一段T-SQL脚本，在SQL Server上建立同样的3.0表和G_GetSysID存储过程\n"
    "  zvupgrade run --source 文件.mdb --target 目标 [--pictures-from 目录 --pictures-to 目录]\n"
    "      把2.3文件升级到目标：sqlite:路径（内嵌的3.0数据库）或\n"
    "      mssql://登录名@服务器/数据库（密码取自 ZV_TARGET_PASSWORD，否则在终端询问）\n";

constexpr std::string_view kSqlitePrefix = "sqlite:";

// A type of its own, so that RunCommandLine can tell a mistyped command from a failed one and
// repeat the usage.
class UsageError : public Error {
 public:
  using Error::Error;
};

// "--name value" pairs; every name must be one of `known`.
std::map<std::string, std::string> Options(const std::vector<std::string>& args,
                                           std::initializer_list<std::string_view> known) {
  std::map<std::string, std::string> options;
  // Starts at 1 to pass over the command word.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    // A known name at the very end is refused as well, for lack of a value: "run --source" stops
    // at i = 1, because i + 1 equals the size 2.
    if (std::find(known.begin(), known.end(), args[i]) == known.end() || i + 1 >= args.size()) {
      throw UsageError("无法识别的参数：" + args[i]);
    }
    options[args[i]] = args[i + 1];
  }
  return options;
}

int InitTarget(const std::vector<std::string>& args, std::ostream& out) {
  // This form only prints the script and creates no database.
  if (args.size() == 3 && args[1] == "--sql" && args[2] == "mssql") {
    out << SqlServerSchemaScript();
    return 0;
  }
  bool force = false;
  std::string target;
  // Parsed without Options, since --force takes no value and the target has no name before it. A
  // second target or a bare "sqlite:" falls through to the error.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (target.empty() && args[i].starts_with(kSqlitePrefix) && args[i].size() > kSqlitePrefix.size()) {
      target = args[i].substr(kSqlitePrefix.size());
    } else {
      throw UsageError("init-target：无法识别的参数：" + args[i]);
    }
  }
  if (target.empty()) throw UsageError("init-target：请以 sqlite:路径 的形式给出目标");
  EmbeddedTargetSummary summary = CreateEmbeddedTarget(target, force);
  out << "已新建内嵌的3.0数据库 " << target << "，共 " << summary.tables << " 个表。\n";
  for (const auto& [table, rows] : summary.presetRows) out << "  " << table << "：预置 " << rows << " 条记录\n";
  return 0;
}

// Reads the SQL Server password from the environment, else from the terminal without echo.
std::string TargetPassword() {
  // A variable that is set but empty counts as an answer, and the terminal is not asked.
  if (const char* password = std::getenv("ZV_TARGET_PASSWORD")) return password;
  std::cerr << "3.0数据库的密码：" << std::flush;
  termios saved{};
  // Fails when standard input is not a terminal, for example a pipe; the password is then read as
  // an ordinary line.
  bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    // Only the echo is switched off, so backspace and line editing keep working.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string password;
  std::getline(std::cin, password);
  // Without this the user's shell would be left with its echo off. The line break after it stands
  // in for the Enter that was not echoed.
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::cerr << "\n";
  return password;
}

void ApplyTarget(const std::string& target, UpgradeSettings& settings) {
  if (target.starts_with(kSqlitePrefix) && target.size() > kSqlitePrefix.size()) {
    // The prefix stays on, the same form Check puts into `server`.
    settings.server = target;
  } else if (auto address = ParseSqlServerTarget(target)) {
    settings.login = address->login;
    settings.server = address->server;
    settings.database = address->database;
    // Asked for only once the address has been parsed, so a malformed target fails without a
    // prompt.
    settings.password = TargetPassword();
  } else {
    throw UsageError("run：目标应为 sqlite:路径 或 mssql://登录名@服务器/数据库");
  }
}

// The rows each written 3.0 table holds after the run (the reset emptied them before).
void PrintRowsWritten(const UpgradeContext& run, const char* heading, std::ostream& out) {
  out << heading << "\n";
  for (std::string_view table : kResetTables) {
    ResultSet count = run.target.Select("select count(*) from " + QuoteIdentifier(table));
    // Tables left empty are not listed.
    if (auto rows = modes::ReadInteger(count.rows.at(0).at(0)); rows > 0) out << "  " << table << "：" << rows << "\n";
  }
}

UpgradeSettings SourceSettings(std::map<std::string, std::string>& options) {
  UpgradeSettings settings;
  // Indexing the map adds an empty string for an option not given, which is why `options` is not
  // const; an empty `picturesFrom` thus means no pictures.
  settings.sourceFile = options["--source"];
  settings.picturesFrom = options["--pictures-from"];
  settings.sourceDbPassword = AppSettings::Load().sourceDbPassword;
  return settings;
}

// Runs the upgrade with the terminal as its view and reports on the run; 1 when a start
// check failed.
template <class Report>
int UpgradeFromTerminal(const UpgradeSettings& settings, std::ostream& out, Report report) {
  StandardOpener opener;
  // Standard output itself is tested for being a terminal, not the stream `out`.
  TerminalView view(out, isatty(STDOUT_FILENO) == 1);
  // Declared after the opener and the view, so it is destroyed before them.
  UpgradeDriver driver(view, opener);
  if (!driver.Run(settings)) return 1;
  // Reached only after a successful Run, and while the driver is still alive; the report must not
  // keep the reference beyond its call.
  return report(*driver.LastRun());
}

int Run(const std::vector<std::string>& args, std::ostream& out) {
  auto options = Options(args, {"--source", "--target", "--pictures-from", "--pictures-to"});
  if (!options.count("--source") || !options.count("--target")) throw UsageError("run：请给出 --source 和 --target");
  UpgradeSettings settings = SourceSettings(options);
  settings.picturesTo = options["--pictures-to"];
  // Comes last because it may stop to ask for the password.
  ApplyTarget(options["--target"], settings);
  return UpgradeFromTerminal(settings, out, [&](const UpgradeContext& run) {
    PrintRowsWritten(run, "写入3.0的记录数：", out);
    return 0;
  });
}

// A folder of its own under the system's temporary folder, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvupgrade-check-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` must be writable and holds the real path
    // afterwards. If it fails, the destructor does not run and nothing is removed.
    if (!mkdtemp(pattern.data())) throw Error("无法建立临时文件夹：" + pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole upgrade into a temporary embedded database, going past every record that would
// stop the real run; exits 1 when there is one.
int Check(const std::vector<std::string>& args, std::ostream& out) {
  // --target is not among the known names, so check refuses it.
  auto options = Options(args, {"--source", "--pictures-from"});
  if (!options.count("--source")) throw UsageError("check：请给出 --source");
  // Outlives the driver, which is gone when UpgradeFromTerminal returns; only then is the folder
  // with the database removed.
  ScratchFolder scratch;
  UpgradeSettings settings = SourceSettings(options);
  CreateEmbeddedTarget(scratch.File("zv30.db"), false);
  settings.server = "sqlite:" + scratch.File("zv30.db");
  // Without a picture folder `picturesTo` stays empty; with one, the copies go into the scratch
  // folder too.
  if (!settings.picturesFrom.empty()) {
    settings.picturesTo = scratch.File("file");
    std::filesystem::create_directory(settings.picturesTo);
  }
  settings.trial = true;
  return UpgradeFromTerminal(settings, out, [&](const UpgradeContext& run) {
    PrintRowsWritten(run, "正式升级将写入3.0的记录数：", out);
    out << (run.failedRecords.empty() ? "检查通过：正式升级可以一次完成。\n"
                                      : "检查未通过：请先在2.3中改正上面列出的值，再正式升级。\n");
    // The same 1 comes back when a start check fails, before this report is reached.
    return run.failedRecords.empty() ? 0 : 1;
  });
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (!args.empty() && args[0] == "init-target") return InitTarget(args, out);
    if (!args.empty() && args[0] == "run") return Run(args, out);
    if (!args.empty() && args[0] == "check") return Check(args, out);
    err << kUsage;
    return 2;
  } catch (const UsageError& e) {
    err << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    // Pushes out the progress text written so far, so that the error appears after it.
    out << std::flush;
    err << "\n错误：" << e.what() << "\n";
    return 1;
  }
}

}  // namespace zv
