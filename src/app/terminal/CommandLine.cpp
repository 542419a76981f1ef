/*
 * Turns the words of a terminal command into an upgrade, a trial run, a new embedded database or a
 * printed script, and the result into an exit code. RunCommandLine hands the words to Dispatch,
 * which picks a command function; that one parses its options against its own list and throws when
 * they do not fit. Run and Check fill the settings and share UpgradeFromTerminal, which waits for
 * the session to end and lets a callback print the closing lines. Exceptions climb back to
 * RunCommandLine, where their type decides between code 2 and code 1.
 */
#include "app/terminal/CommandLine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <variant>

#include "app/AppSettings.h"
#include "app/terminal/TerminalView.h"
#include "platform/Environment.h"
#include "platform/HiddenInput.h"
#include "platform/StopSignals.h"
#include "platform/TerminalColumns.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqlServerScript.h"
#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"
#include "upgrade/RunReport.h"
#include "upgrade/RunSession.h"
#include "upgrade/StandardOpener.h"
#include "upgrade/TargetAddress.h"

namespace zv {
namespace {

// The option names and exit codes told here have to be kept in step with the option lists in
// InitTarget, Run and Check and with ExitCode.
constexpr const char* kUsage =
    "用法：\n"
    "  zvupgrade                      打开升级窗口（需要图形显示环境）\n"
    "  zvupgrade check --source 文件.mdb [--pictures-from 目录] [--source-as-given]\n"
    "      试升级到一个临时数据库，列出会使正式升级停止的值、找不到的引用、被截断的文本、\n"
    "      含3.0代码页无法保存的字符的文本和将写入的记录数\n"
    "  zvupgrade run --source 文件.mdb --target 目标 [--pictures-from 目录 --pictures-to 目录]\n"
    "                [--replace-existing] [--source-as-given]\n"
    "      把2.3文件升级到目标：sqlite:路径（内嵌的3.0数据库）或\n"
    "      mssql://登录名@服务器/数据库（密码取自 ZV_TARGET_PASSWORD，否则在终端询问；\n"
    "      登录名留空即 mssql://@服务器/数据库，用当前的Windows账户登录）或\n"
    "      odbc:连接字符串（任一ODBC连接字符串，如 odbc:DSN=zv30;UID=sa;PWD=密码，\n"
    "      或 odbc:Driver=驱动程序名;…；SQL Server 或内嵌数据库（SQLite）均可，报告中不写密码）；\n"
    "      目标中已有数据（订单、货品、客户、出入库单、便签……；新建的3.0数据库预置的记录不算）时，\n"
    "      只有给出 --replace-existing 才会清空后升级；\n"
    "      Windows 的兼容性文件（VirtualStore）中有这个2.3文件较新的副本时，升级不开始，\n"
    "      除非给出 --source-as-given（check 也一样）\n"
    "  zvupgrade init-target [--force] sqlite:路径\n"
    "      在该路径新建一个内嵌的3.0数据库（--force 覆盖已有的文件，正在升级中的除外）\n"
    "  zvupgrade init-target --sql mssql\n"
    "      打印一段T-SQL脚本，在SQL Server上建立同样的3.0表和G_GetSysID存储过程\n"
    "  zvupgrade --help | -h | help   显示本说明\n"
    "  zvupgrade --version            显示版本\n"
    "选项也可写成 --选项=值。每次 check 和 run 都在2.3文件旁（不可写时在用户主目录）留下一份升级报告。\n"
    "退出码（check 与 run 相同）：0 完成（check：可以一次升级完）；1 升级中途停止（check：会停止），\n"
    "  出错或被 Ctrl-C、SIGTERM、SIGHUP 停止时也是 1；2 无法开始（用法有误；源文件、目标、图片文件夹、\n"
    "  临时文件夹打不开；2.3文件或3.0数据库不完整；3.0数据库正在使用中；目标中已有数据而未给出\n"
    "  --replace-existing），什么都没有改动\n";

// Scripts rely on these numbers. Check reuses kStopped for a trial that ran to its end but met
// records that would stop the real run.
enum ExitCode { kDone = 0, kStopped = 1, kCannotStart = 2 };

// A command line that does not say what to do; answered with a pointer to the usage.
class UsageError : public Error {
 public:
  using Error::Error;
};

// A command line that is well formed but names what cannot be used.
class CannotStart : public Error {
 public:
  using Error::Error;
};

// An option of a command and what its value names; a flag has none.
struct OptionSpec {
  std::string_view name;
  // Null marks a flag. Otherwise the text completes the message about a missing value, as in
  // "--source 缺少文件名".
  const char* value = nullptr;
};

struct ParsedOptions {
  // A flag is stored with an empty value, so Has, not Get, tells whether it was given. An option
  // given twice keeps its last value. The std::less<> comparator lets find take a string_view
  // without building a string.
  std::map<std::string, std::string, std::less<>> named;
  std::vector<std::string> positional;

  bool Has(std::string_view name) const { return named.find(name) != named.end(); }
  std::string Get(std::string_view name) const { return Has(name) ? named.find(name)->second : std::string(); }
};

// "--name value", "--name=value" and flags, each one of `known`; other words are positional.
ParsedOptions Options(const std::vector<std::string>& args, std::initializer_list<OptionSpec> known) {
  ParsedOptions options;
  // Starts at 1, because args[0] is the command's own name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) {
      options.positional.push_back(arg);
      continue;
    }
    std::size_t equals = arg.find('=');
    // Without "=", find gives npos and substr keeps the whole word. The first "=" splits, so
    // "--target=odbc:DSN=zv30" has the value "odbc:DSN=zv30".
    std::string name = arg.substr(0, equals);
    auto spec = std::find_if(known.begin(), known.end(), [&](const OptionSpec& o) { return o.name == name; });
    if (spec == known.end()) throw UsageError(args[0] + "：无法识别的参数：" + arg);
    if (!spec->value) {
      if (equals != std::string::npos) throw UsageError(name + " 不带值");
      // operator[] alone creates the entry, which is all Has looks for.
      options.named[name];
    } else if (equals != std::string::npos) {
      options.named[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      // The next word is the value unless it starts with "--"; a value that does has to be written
      // as --name=value. The increment keeps the loop from reading the word again as a positional
      // one.
      options.named[name] = args[++i];
    } else {
      throw UsageError(name + " 缺少" + spec->value);
    }
    // Catches "--source=" and an empty quoted word, so that callers can rely on a non-empty value
    // wherever Has is true for an option that takes one.
    if (spec->value && options.named[name].empty()) throw UsageError(name + " 缺少" + spec->value);
  }
  return options;
}

// Options collects stray words without complaint, so commands that take none reject them here.
void NoPositional(const std::string& command, const ParsedOptions& options) {
  if (!options.positional.empty()) throw UsageError(command + "：无法识别的参数：" + options.positional.front());
}

int InitTarget(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParsedOptions options = Options(args, {{"--force"}, {"--sql", "脚本的方言（mssql）"}});
  // Printing the script opens no database, so this form returns before a target is parsed and
  // refuses the arguments that would name or overwrite one.
  if (options.Has("--sql")) {
    if (options.Get("--sql") != "mssql") throw UsageError("--sql 只能是 mssql");
    if (options.Has("--force") || !options.positional.empty()) throw UsageError("init-target --sql 不带其他参数");
    out << SqlServerSchemaScript();
    return kDone;
  }
  // No word, several words or an address that does not parse all end as nullopt and get the short
  // message below. An address that parses but is not an embedded one gets the longer explanation
  // first.
  std::optional<TargetAddress> address = options.positional.size() == 1 ? ParseTargetAddress(options.positional[0])
                                                                         : std::nullopt;
  if (address && !std::holds_alternative<EmbeddedAddress>(*address)) {
    throw UsageError("init-target 只能新建内嵌的3.0数据库（sqlite:路径）：SQL Server 上的3.0数据库由3.0版本安装时建立，"
                     "缺少的表可用 zvupgrade init-target --sql mssql 打印的脚本在SQL Server中建立；"
                     "经ODBC使用的内嵌数据库请先用 init-target sqlite:路径 新建，再以 odbc: 连接");
  }
  if (!address) throw UsageError("init-target：请以 sqlite:路径 的形式给出一个目标");
  std::string target = std::get<EmbeddedAddress>(*address).path;
  EmbeddedTargetSummary summary;
  try {
    summary = CreateEmbeddedTarget(target, options.Has("--force"));
  } catch (const TargetInUse& e) {
    err << "3.0版本数据库正在使用中！\n  " << e.what() << "\n";  // as a run is refused
    return kCannotStart;
  }
  out << "已新建内嵌的3.0数据库 " << target << "，共 " << summary.tables << " 个表。\n";
  for (const auto& [table, rows] : summary.presetRows) out << "  " << table << "：预置 " << rows << " 条记录\n";
  return kDone;
}

// Reads the SQL Server password from the environment, else from the terminal without echo.
std::string TargetPassword() {
  if (auto password = platform::EnvironmentVariable("ZV_TARGET_PASSWORD")) return *password;
  // The prompt goes to the error stream, so it stays out of redirected output.
  std::cerr << "3.0数据库的密码：" << std::flush;
  std::string password = platform::ReadHiddenLine();
  // The user's Enter was not echoed, so the line is ended here.
  std::cerr << "\n";
  return password;
}

void ApplyTarget(const std::string& target, UpgradeSettings& settings) {
  std::optional<TargetAddress> address = ParseTargetAddress(target);
  if (!address) throw UsageError("--target 应为 sqlite:路径、mssql://登录名@服务器/数据库 或 odbc:连接字符串");
  auto* server = std::get_if<SqlServerAddress>(&*address);
  if (!server) {
    settings.server = target;  // the server box names the embedded file and an ODBC database whole
    return;
  }
  settings.login = server->login;
  settings.server = server->server;
  settings.database = server->database;
  if (!server->login.empty()) settings.password = TargetPassword();  // else the Windows account
}

// The rows each written 3.0 table holds after the run (the reset emptied them before).
void PrintRowsWritten(const UpgradeContext& run, const char* heading, std::ostream& out) {
  out << heading << "\n";
  for (const std::string& line : RowsWritten(run.target)) out << line << "\n";
  out << std::flush;
}

// What run and check have in common. Options not given arrive as empty strings; the source
// password has no option and comes from the stored settings.
UpgradeSettings SourceSettings(const ParsedOptions& options) {
  UpgradeSettings settings;
  settings.sourceFile = options.Get("--source");
  settings.picturesFrom = options.Get("--pictures-from");
  settings.sourceDbPassword = AppSettings::Load().sourceDbPassword;
  return settings;
}

// Runs the upgrade (or the check) with the terminal as its view, on a worker thread while this
// one writes what it shows, and ends with the path of the report file; kCannotStart when the
// run did not start. `stop` (a signal) stops it as the window's stop does, and the run then
// ends with kStopped.
template <class Report>
int UpgradeFromTerminal(RunKind kind, const UpgradeSettings& settings, const ParsedOptions& options,
                        const std::atomic<bool>& stop, std::ostream& out, std::ostream& err, Report report) {
  StandardOpener opener;
  // The terminal's width is asked for only when `out` is std::cout itself; another stream gets 0
  // and so plain lines. The view and the opener are declared before the session, so they outlive
  // it.
  TerminalView view(out, err, &out == &std::cout ? TerminalColumns() : 0, options.Has("--replace-existing"),
                    options.Has("--source-as-given"));
  RunSession session(view, opener, {}, {});
  session.ReportPathInEndMessage(false);  // written last, after the rows
  session.Start(kind, settings);
  RunOutcome outcome = session.WaitUntilEnded(&stop);
  switch (outcome.ending) {
    case RunOutcome::Ending::NotStarted:
      // Thrown so that RunCommandLine prints the text in its usual form; the code is 2 either way.
      if (!outcome.error.empty()) throw CannotStart(outcome.error);
      return kCannotStart;
    case RunOutcome::Ending::Failed:
      // Flushed first, so that the task lines come before the error when both streams share a
      // terminal.
      out << std::flush;
      err << "\n错误：" << outcome.error << "\n" << outcome.errorPlace << "\n" << outcome.nextStep << "\n"
          << outcome.reportPathLine << "\n";
      return kStopped;
    case RunOutcome::Ending::Stopped:
      out << outcome.reportPathLine << "\n";
      return kStopped;
    case RunOutcome::Ending::Done:
      break;
  }
  // Done is the one ending that leaves the switch, so there is a finished run to read. The
  // callback chooses the code, since a finished trial may still mean 1.
  int code = report(*session.LastRun());
  out << outcome.reportPathLine << "\n";
  return code;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParsedOptions options = Options(args, {{"--source", "文件名"},
                                         {"--target", "目标"},
                                         {"--pictures-from", "目录"},
                                         {"--pictures-to", "目录"},
                                         {"--replace-existing"},
                                         {"--source-as-given"}});
  NoPositional("run", options);
  if (!options.Has("--source") || !options.Has("--target")) throw UsageError("run 需要 --source 和 --target");
  // True when exactly one of the two is given; both or neither pass.
  if (options.Has("--pictures-from") != options.Has("--pictures-to")) {
    throw UsageError("--pictures-from 和 --pictures-to 要一起给出");
  }
  UpgradeSettings settings = SourceSettings(options);
  settings.picturesTo = options.Get("--pictures-to");
  ApplyTarget(options.Get("--target"), settings);
  // Caught earlier, Ctrl-C at the prompt would just set the flag, which is not looked at before
  // WaitUntilEnded.
  const std::atomic<bool>& stop = platform::CatchStopSignals();  // after the password prompt
  return UpgradeFromTerminal(RunKind::Upgrade, settings, options, stop, out, err,
                             [&](const UpgradeContext& run) {
                               PrintRowsWritten(run, "写入3.0的记录数：", out);
                               return kDone;
                             });
}

// The whole upgrade into a temporary embedded database, going past every record that would
// stop the real run; exits 1 when there is one.
int Check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParsedOptions options = Options(args, {{"--source", "文件名"}, {"--pictures-from", "目录"}, {"--source-as-given"}});
  NoPositional("check", options);
  if (!options.Has("--source")) throw UsageError("check 需要 --source");
  // No target and no picturesTo are set, since the trial writes to a temporary database.
  UpgradeSettings settings = SourceSettings(options);
  out << "检查在一个临时的3.0数据库中试升级，不改动2.3数据文件，也不写入任何3.0数据库。\n";
  const std::atomic<bool>& stop = platform::CatchStopSignals();
  return UpgradeFromTerminal(RunKind::Check, settings, options, stop, out, err, [&](const UpgradeContext& run) {
    PrintRowsWritten(run, "正式升级将写入3.0的记录数：", out);
    out << (run.failedRecords.empty() ? "检查通过：正式升级可以一次完成。\n"
                                      : "检查未通过：请先在2.3中改正上面列出的值，再正式升级。\n");
    // Lets a script test the exit code of check before it starts the real run.
    return run.failedRecords.empty() ? kDone : kStopped;
  });
}

// --help and -h count anywhere, so "run --help" prints the usage instead of complaining about a
// missing --source. A bare "help" counts only as the first word, as further on it may be a file
// name.
bool AsksForHelp(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "help") return true;
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Has to come first: the tests below read args[0].
  if (args.empty()) throw UsageError("缺少命令");
  if (AsksForHelp(args)) {
    out << kUsage;
    return kDone;
  }
  // Accepted only alone; "--version x" falls through to the unknown command.
  if (args.size() == 1 && args[0] == "--version") {
    out << "zvupgrade " << ZV_VERSION << "\n";
    return kDone;
  }
  if (args[0] == "init-target") return InitTarget(args, out, err);
  if (args[0] == "run") return Run(args, out, err);
  if (args[0] == "check") return Check(args, out, err);
  throw UsageError("无法识别的命令：" + args[0]);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return Dispatch(args, out, err);
  } catch (const UsageError& e) {
    err << "错误：" << e.what() << "\n请运行 zvupgrade --help 查看用法。\n";
    return kCannotStart;
  } catch (const CannotStart& e) {
    err << "错误：" << e.what() << "\n";
    // What else is thrown may come after work has begun, so it counts as stopped and not as unable
    // to start.
    return kCannotStart;
  } catch (const std::exception& e) {
    out << std::flush;
    err << "\n错误：" << e.what() << "\n";
    return kStopped;
  }
}

}  // namespace zv
