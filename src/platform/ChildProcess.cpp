#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "toolkit/Error.h"

extern char** environ;

namespace zv::platform {
namespace {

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

// posix_spawn's settings, freed however the start ends: the descriptors placed, and every
// signal back to its default and unblocked, whatever this process changed.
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
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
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
  std::vector<char*> argvPointers = Pointers(argv), environmentPointers = Pointers(environment);
  SpawnSettings spawn;
  HighCopy input(channel), errors(log);
  // dup2 onto 0 and 2 clears close-on-exec on the copies; every other descriptor is closed.
  posix_spawn_file_actions_adddup2(&spawn.actions, input.fd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&spawn.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&spawn.actions, errors.fd, STDERR_FILENO);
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
  kill(id, SIGKILL);
  int status = 0;
  while (waitpid(id, &status, 0) < 0) {
    if (errno != EINTR) return {};
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) {
    return {true, "信号 " + std::to_string(WTERMSIG(status))};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return {true, "退出码 " + std::to_string(WEXITSTATUS(status))};
  return {};
}

std::string ExecutableFolder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

}  // namespace zv::platform
