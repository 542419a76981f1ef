#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "upgrade/UpgradeSettings.h"

namespace zv {

// The start checks and their messages. Each message opens with its fixed headline, then
// says on a line of its own what is wrong, and on the next what to do: the owner reads the
// cause before any detail.

// What the settings alone show wrong, before any database is opened: no 2.3 file chosen,
// one that is not there, no 3.0 server, one picture folder without the other or one that is
// not there. Nothing when the run may go on to open the databases.
std::optional<std::string> SettingsProblem(const UpgradeSettings& settings);

// The 2.3 file held by a running program, the 2.3 program most likely: the .ldb lock file
// beside it held, or the file itself open for writing. Nothing when no program holds it.
std::optional<std::string> SourceInUseProblem(const std::string& file);

// The question when the 2.3 file `chosen` has a newer copy `copy` in the VirtualStore
// (platform::VirtualStoreCopy): both files with their sizes and times, which is newer and why
// the newer one is most likely what 2.3 uses.
std::string NewerSourceCopySituation(const std::string& chosen, const std::string& copy);

// A 2.3 file that is no Access database (`why`: what its first bytes are not).
std::string NotA23FileMessage(const std::string& file, const std::string& why);

// A 3.0 database that lacks tables or columns the run needs; the gaps go in the detail.
std::string TargetGapsMessage(const UpgradeSettings& settings, const std::vector<std::string>& gaps);

// What to do when the 2.3 file would not open, when the 3.0 database would not connect
// (worded for the kind of target named), and when another run holds the 3.0 database.
std::string SourceOpenNextStep();
std::string TargetConnectNextStep(const UpgradeSettings& settings);
std::string TargetInUseNextStep();

// A start check that failed with `error`, as its box shows it: the headline, the cause in the
// owner's words where the error has them (else its first line), the next step; the detail
// gets what the error says beyond the cause (a driver's own answers), or nothing.
struct StartFailure {
  std::string text;
  std::string detail;
};
StartFailure StartFailureOf(const std::string& headline, const std::exception& error, const std::string& nextStep);

// The 3.0 database the run writes, as the user named it: the embedded file's path, the
// server and the database, or the ODBC connection string with its secrets masked.
std::string TargetName(const UpgradeSettings& settings);

}  // namespace zv
