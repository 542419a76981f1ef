/*
 * Checks what can be known before a run begins and words the refusals shown to the user.
 * SettingsProblem looks at the source file, the server field and the picture folders without
 * opening a database, while SourceInUseProblem asks whether a program holds the source. The check
 * functions return nullopt when they find nothing, else a finished message. The remaining
 * functions only build texts, for causes their callers have already found. Most messages go
 * through Message, which fixes their order: headline, cause, next step.
 */
#include "upgrade/StartChecks.h"

#include <filesystem>
#include <string_view>
#include <variant>

#include "platform/HeldForWriting.h"
#include "targets/OdbcConnection.h"
#include "toolkit/FileStamp.h"
#include "toolkit/Overload.h"
#include "toolkit/Utf8Path.h"
#include "upgrade/TargetAddress.h"

namespace zv {
namespace {

constexpr const char* kInvalidSource = "无效的2.3个人版源数据！";
constexpr const char* kCloseThe23Program = "请先关闭2.3程序";
constexpr const char* kChooseSource =
    "下一步：请选择2.3个人版的数据文件（通常是2.3安装目录下的 db23.mdb），然后重新开始。";
constexpr const char* kNoPictures = "不复制货品图片时，两个图片文件夹都空着。";

std::string Message(const std::string& headline, const std::string& cause, const std::string& nextStep) {
  return headline + "\n" + cause + "\n" + nextStep;
}

// Only spaces and tabs count as blank, and so does an empty text; a full-width space counts as
// content.
bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::optional<std::string> SourceProblem(const std::string& file) {
  if (file.empty()) {
    return Message(kInvalidSource, "请先选择2.3数据文件：“源数据（2.3版本数据库位置）”是空的。", kChooseSource);
  }
  std::error_code error;
  std::filesystem::path path = PathFromUtf8(file);
  // With the error_code overloads a path that cannot be examined gives false instead of throwing,
  // so it is reported as not found.
  if (!std::filesystem::exists(path, error)) {
    return Message(kInvalidSource, "找不到2.3数据文件“" + file + "”：没有这个文件。", kChooseSource);
  }
  if (std::filesystem::is_directory(path, error)) {
    return Message(kInvalidSource, "这不是2.3的数据库文件：“" + file + "”是一个文件夹。", kChooseSource);
  }
  return std::nullopt;
}

std::optional<std::string> ServerProblem(const std::string& server) {
  if (!IsBlank(server)) return std::nullopt;
  return Message("3.0版本数据库连接失败！", "没有填写数据库服务器。",
                 "下一步：请在“数据库服务器”中填写3.0数据库所在的SQL Server"
                 "（在数据库服务器上运行时可填 . 或 (local)），再开始升级。");
}

bool IsFolder(const std::string& folder) {
  std::error_code error;
  return std::filesystem::is_directory(PathFromUtf8(folder), error);
}

// The pictures are copied only when both folders are given; one alone would copy nothing
// and the run would still end as if all were well.
std::optional<std::string> PicturesProblem(const std::string& from, const std::string& to) {
  // True when exactly one is empty: from "D:\pic" with to "" is refused. Two empty paths pass this
  // and both tests below, which means no pictures are copied.
  if (from.empty() != to.empty()) {
    return Message("货品图片的文件夹只给出了一个，升级没有开始！",
                   from.empty() ? "给出了3.0版的图片文件夹，没有给出2.3版的。" : "给出了2.3版的图片文件夹，没有给出3.0版的。",
                   std::string("下一步：复制货品图片要两个文件夹都给出：2.3版是2.3个人版安装目录下的pic文件夹，"
                               "3.0版是应用服务器目录下的file文件夹；") + kNoPictures);
  }
  if (!from.empty() && !IsFolder(from)) {
    return Message("2.3版的图片文件夹不存在，升级没有开始！", "找不到文件夹“" + from + "”。",
                   std::string("下一步：请给出2.3个人版安装目录下的pic文件夹；") + kNoPictures);
  }
  if (!to.empty() && !IsFolder(to)) {
    return Message("3.0版的图片文件夹不存在，升级没有开始！", "找不到文件夹“" + to + "”。",
                   std::string("下一步：请给出应用服务器目录下的file文件夹（没有时先建立它）；") + kNoPictures);
  }
  return std::nullopt;
}

// Jet's lock file has the database's name with the extension .ldb.
std::string LockFileBeside(const std::string& file) {
  std::filesystem::path path = PathFromUtf8(file);
  // Only the last extension changes and the folder stays: "db23.mdb" gives "db23.ldb" beside it.
  return Utf8FromPath(path.replace_extension(".ldb"));
}

}  // namespace

std::optional<std::string> SourceInUseProblem(const std::string& file) {
  std::string lockFile = LockFileBeside(file);
  std::string cause;
  // What counts is that the lock file is held, not that it exists. It is asked first because its
  // message can name the lock file; the data file itself is the second sign.
  if (platform::HeldForWriting(lockFile)) {
    cause = "2.3数据文件“" + file + "”正在使用中：它旁边的锁定文件“" +
            Utf8FromPath(PathFromUtf8(lockFile).filename()) + "”被一个正在运行的程序占着，多半是2.3程序还开着。";
  } else if (platform::HeldForWriting(file)) {
    cause = "2.3数据文件“" + file + "”正被一个正在运行的程序打开着，可以随时写入，多半是2.3程序还开着。";
  } else {
    return std::nullopt;
  }
  return Message(kCloseThe23Program,
                 cause + "升级读取时2.3若改动数据，升到3.0的数据会前后不一。什么都没有改动。",
                 "下一步：请退出2.3程序（也看看别的电脑是否通过网络开着它），再开始升级；"
                 "2.3已经退出仍有此提示时，请重新启动电脑后再试。");
}

// Compares nothing itself: the caller must already know that the copy is the newer one. Both
// stamps are read at the time of the call.
std::string NewerSourceCopySituation(const std::string& chosen, const std::string& copy) {
  return "2.3数据文件有两份，兼容性文件（VirtualStore）中的一份较新：\n"
         "  所选的文件：" + chosen + "（" + FileStamp::Of(chosen).Describe() + "）\n"
         "  较新的副本：" + copy + "（" + FileStamp::Of(copy).Describe() + "）\n"
         "2.3程序装在 Program Files 下、不以管理员身份运行时，Windows 让它把数据写在兼容性文件中，"
         "它用的正是这份副本；所选的文件是较旧的数据。";
}

// The first problem found is the only one told, in the order source, server, pictures.
std::optional<std::string> SettingsProblem(const UpgradeSettings& settings) {
  if (auto problem = SourceProblem(settings.sourceFile)) return problem;
  if (auto problem = ServerProblem(settings.server)) return problem;
  return PicturesProblem(settings.picturesFrom, settings.picturesTo);
}

// `why` is set directly after the quoted file name and closed with a full stop here, so it must be
// a phrase without one.
std::string NotA23FileMessage(const std::string& file, const std::string& why) {
  return Message(kInvalidSource, "这不是2.3的数据库文件：“" + file + "”" + why + "。", kChooseSource);
}

// Only the number of gaps goes into the message, not their names.
std::string TargetGapsMessage(const UpgradeSettings& settings, const std::vector<std::string>& gaps) {
  std::string nextStep = std::holds_alternative<EmbeddedAddress>(TargetOf(settings))
                             ? "下一步：请选对内嵌的3.0数据库，或用 zvupgrade init-target sqlite:路径 新建一个，再升级。"
                             : "下一步：请确认3.0版本已正确安装，“3.0版本数据库”填的是3.0安装时建立的数据库"
                               "（默认 zvra30），再升级。";
  return Message("3.0版本数据库不完整，升级没有开始！",
                 "“" + TargetName(settings) + "”缺少升级要用的表或列（共 " + std::to_string(gaps.size()) +
                     " 处）：它不是完整的3.0数据库。什么都没有改动。",
                 nextStep);
}

std::string SourceOpenNextStep() {
  return "下一步：请先关闭2.3程序，确认选的是2.3个人版的数据文件（通常是 db23.mdb）并且没有损坏，再开始升级。";
}

std::string TargetConnectNextStep(const UpgradeSettings& settings) {
  if (std::holds_alternative<EmbeddedAddress>(TargetOf(settings))) {
    return "下一步：请选对内嵌的3.0数据库，或用 zvupgrade init-target sqlite:路径 新建一个，再开始升级。";
  }
  return "下一步：请检查“数据库服务器”（本机的SQL Server Express填 .\\SQLEXPRESS）、登录名和密码，"
         "确认SQL Server正在运行、防火墙允许连接，再开始升级。";
}

std::string TargetInUseNextStep() {
  return "下一步：请等另一个升级结束后再开始升级；没有别的升级在运行时，请关闭正在使用这个3.0数据库的程序，再开始升级。";
}

// Splits the error's text at its first line break: "A\nB\nC" gives cause "A" and detail "B\nC",
// and a text of one line gives an empty detail. The cause thus stays one line within the message,
// and the rest is handed over separately.
StartFailure StartFailureOf(const std::string& headline, const std::exception& error, const std::string& nextStep) {
  std::string what = error.what();
  std::string cause = what.substr(0, what.find('\n'));
  std::string detail = cause.size() < what.size() ? what.substr(cause.size() + 1) : "";
  // A failed connection that brings words for the owner replaces both parts, leaving the driver's
  // own words as the detail.
  if (const auto* failed = dynamic_cast<const ConnectFailed*>(&error); failed && !failed->ownerWords.empty()) {
    cause = "无法连接3.0版本数据库：" + failed->ownerWords + "。";
    detail = failed->driverWords;
  }
  return {Message(headline, cause, nextStep), detail};
}

// The name appears in messages, so an ODBC connection string, which can hold a password, passes
// through MaskedSecrets. Server "." with database "zvra30" gives "./zvra30"; without a database it
// is just ".".
std::string TargetName(const UpgradeSettings& settings) {
  return std::visit(Overload{[](const EmbeddedAddress& embedded) { return embedded.path; },
                             [](const SqlServerAddress& server) {
                               return server.database.empty() ? server.server : server.server + "/" + server.database;
                             },
                             [](const OdbcAddress& odbc) { return MaskedSecrets(odbc.connectionString); }},
                    TargetOf(settings));
}

}  // namespace zv
