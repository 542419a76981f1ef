/*
 * Starts a program as a child process with chosen standard handles and a filtered environment, and
 * later stops it and reports how it ended. There is one implementation for Windows and one for
 * POSIX; both throw when the start fails and otherwise keep the child in `id_`. Stop clears `id_`
 * before it does anything else, so a second call, such as the destructor's, finds nothing to do.
 * Each Stop tells an end of the child's own from the kill it makes itself, and only the first can
 * count as a crash.
 */
#include "platform/ChildProcess.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "toolkit/Unicode.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"

namespace zv::platform {

#ifdef _WIN32

namespace {

// The exit code handed to a process this code terminates; Stop never reports it, because it checks
// for an earlier end first.
constexpr UINT kStoppedByUs = 0xFFFF;

std::wstring Wide(const std::string& utf8) {
  std::u16string wide = Utf8ToUtf16(utf8);
  // wchar_t is 16 bits wide on Windows, so the UTF-16 units, surrogate halves included, carry over
  // one to one.
  return std::wstring(wide.begin(), wide.end());
}

// One argument as CommandLineToArgvW reads it back: quoted, with the backslashes before a
// quote doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
    } else {
      // Backslashes are counted until the next other character shows what they mean. Before a
      // quote, one backslash becomes 1 * 2 + 1 = 3: two for itself and one that escapes the quote.
      // Before another character they are written as they came.
      quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
      backslashes = 0;
    }
    quoted += c;
  }
  quoted.append(backslashes, L'\\');
  return quoted + L"\"";
}

// This process's environment block without the variables named in `withheld`.
std::wstring EnvironmentWithout(const std::vector<std::string>& withheld) {
  std::wstring block;
  wchar_t* all = GetEnvironmentStringsW();
  for (const wchar_t* entry = all; *entry; entry += wcslen(entry) + 1) {
    std::wstring_view variable(entry);
    // The search starts at 1 because Windows keeps entries whose name itself begins with "=", such
    // as "=C:=C:\folder"; from 0 their name would come out empty.
    std::wstring name(variable.substr(0, variable.find(L'=', 1)));
    bool kept = std::none_of(withheld.begin(), withheld.end(), [&](const std::string& w) { return Wide(w) == name; });
    if (kept) block.append(variable).push_back(L'\0');
  }
  FreeEnvironmentStringsW(all);
  block.push_back(L'\0');
  return block;
}

// A job that kills its processes when its last handle closes.
HANDLE KillingJob() {
  // The result is null when no job can be made; the constructor then starts nothing.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

// Starts the program suspended with exactly `inherited` handed down, puts it into the job
// and lets it run.
bool Start(std::wstring commandLine, const std::wstring& environment, HANDLE (&inherited)[3], HANDLE job,
           PROCESS_INFORMATION& process) {
  SIZE_T size = 0;
  // This first call is expected to fail: it only reports how many bytes the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> list(size);
  auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return false;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inherited[0];
  startup.StartupInfo.hStdOutput = inherited[1];
  startup.StartupInfo.hStdError = inherited[2];
  startup.lpAttributeList = attributes;
  // `inherited` is a reference to an array, so its sizeof covers all three handles; a plain
  // pointer parameter would pass the size of one pointer. TRUE for inheritance is still required,
  // and the list narrows it to these three.
  bool started =
      UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                nullptr) &&
      CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT,
                     const_cast<wchar_t*>(environment.c_str()), nullptr, &startup.StartupInfo, &process);
  DeleteProcThreadAttributeList(attributes);
  if (!started) return false;
  // The program has not run yet, so whatever it starts later belongs to the job as well. Outside
  // the job it could outlive this process, so it is ended here instead of being resumed.
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    TerminateProcess(process.hProcess, kStoppedByUs);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return false;
  }
  ResumeThread(process.hThread);
  // Only the thread's handle is given up; the process handle goes to the caller, and Stop closes
  // it.
  CloseHandle(process.hThread);
  return true;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, int channel,
                           int log, const std::vector<std::string>& withheld) {
  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                               0, nullptr);
  HANDLE inherited[3] = {reinterpret_cast<HANDLE>(_get_osfhandle(channel)), nowhere,
                         reinterpret_cast<HANDLE>(_get_osfhandle(log))};
  // The handle list takes inheritable handles only. The mark is set just for the start and removed
  // below whether or not it succeeds, so that a process started later does not inherit these two.
  for (HANDLE handle : {inherited[0], inherited[2]}) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  HANDLE job = KillingJob();
  PROCESS_INFORMATION process{};
  bool started = job && nowhere != INVALID_HANDLE_VALUE &&
                 Start(commandLine, EnvironmentWithout(withheld), inherited, job, process);
  for (HANDLE handle : {inherited[0], inherited[2]}) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
  if (!started) {
    // The destructor does not run for an object whose constructor throws, so the job must be
    // closed here.
    if (job) CloseHandle(job);
    throw Error("无法启动Access读取程序“" + program + "”");
  }
  id_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  job_ = reinterpret_cast<std::intptr_t>(job);
}

ChildEnd ChildProcess::Stop() {
  if (id_ <= 0) return {};
  HANDLE process = reinterpret_cast<HANDLE>(id_);
  id_ = -1;
  // A wait of zero milliseconds only asks whether the process has ended. It must come before the
  // termination, after which the child's own exit code could not be told from ours.
  bool endedItself = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  if (!endedItself) TerminateProcess(process, kStoppedByUs);
  // TerminateProcess returns before the process is gone; the exit code is final only after this
  // wait.
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  // Closing the last handle to the job also kills processes the child started that are still
  // running in it.
  CloseHandle(reinterpret_cast<HANDLE>(job_));
  job_ = 0;
  if (endedItself && code != 0) return {true, "退出码 " + std::to_string(code)};
  return {};
}

std::string ExecutableFolder() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A length equal to the buffer's size means the path was cut off, so it counts as not known.
  if (length == 0 || length == path.size()) return {};
  path.resize(length);
  return Utf8FromPath(std::filesystem::path(path).parent_path());
}

#else

namespace {

// The pointers lead into the strings of `texts`, which must stay alive and unchanged while they
// are used. The null at the end marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& withheld) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view variable(*entry);
    std::string_view name = variable.substr(0, variable.find('='));
    if (std::find(withheld.begin(), withheld.end(), name) == withheld.end()) kept.emplace_back(variable);
  }
  return kept;
}

// posix_spawn's settings, freed however the start ends: the descriptors placed, every
// signal back to its default and unblocked, whatever this process changed, and a process
// group of its own, so that a Ctrl-C at the terminal reaches only this process, which
// stops the run after the record in hand and then the child.
struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The settings above take effect only through these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
};

// A copy of a descriptor numbered above the standard three, so that placing one of them
// never overwrites the other.
struct HighCopy {
  int fd;
  // The result is the lowest free number from 3 up, or negative on failure. If `log` were 0,
  // placing `channel` there first would overwrite it; the copy keeps it reachable.
  explicit HighCopy(int from) : fd(fcntl(from, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)) {}
  ~HighCopy() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments, int channel,
                           int log, const std::vector<std::string>& withheld) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = EnvironmentWithout(withheld);
  // Both vectors are complete by now; adding to one later could move its strings and leave these
  // pointers dangling.
  std::vector<char*> argvPointers = Pointers(argv), environmentPointers = Pointers(environment);
  SpawnSettings spawn;
  HighCopy input(channel), errors(log);
  // dup2 onto 0 and 2 clears close-on-exec on the copies; every other descriptor is closed.
  posix_spawn_file_actions_adddup2(&spawn.actions, input.fd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&spawn.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&spawn.actions, errors.fd, STDERR_FILENO);
  // The actions run in the order they were added. This one must be last, because it closes the
  // high copies that the two dup2 steps read from.
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, STDERR_FILENO + 1);
  pid_t id = -1;
  if (input.fd < 0 || errors.fd < 0 ||
      posix_spawn(&id, program.c_str(), &spawn.actions, &spawn.attributes, argvPointers.data(),
                  environmentPointers.data()) != 0) {
    throw Error("无法启动Access读取程序“" + program + "”");
  }
  id_ = id;
}

ChildEnd ChildProcess::Stop() {
  if (id_ <= 0) return {};
  auto id = static_cast<pid_t>(id_);
  id_ = -1;
  // A child that has already ended keeps its number and its status until waitpid, so this signal
  // cannot reach a stranger and does not change how the child ended.
  kill(id, SIGKILL);
  int status = 0;
  while (waitpid(id, &status, 0) < 0) {
    // A signal that interrupts the wait only repeats it; after another error nothing is known
    // about the end, and no crash is reported.
    if (errno != EINTR) return {};
  }
  // SIGKILL is taken as the one sent above. A child that died of signal 11 gives "信号 11", and one
  // that left with exit code 1 gives "退出码 1".
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) {
    return {true, "信号 " + std::to_string(WTERMSIG(status))};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return {true, "退出码 " + std::to_string(WEXITSTATUS(status))};
  return {};
}

std::string ExecutableFolder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // On Linux this link names the running executable; when it cannot be read, the answer is empty.
  return error ? std::string() : self.parent_path().string();
}

#endif

}  // namespace zv::platform
