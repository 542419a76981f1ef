#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::platform {

// How a child process ended.
struct ChildEnd {
  bool crashed = false;  // ended by a signal of its own or with a failing exit code
  std::string how;       // for the user, e.g. "信号 11" or "退出码 1"
};

// A program of ours started as a process of its own, not a copy of this one: it inherits
// `channel` as its standard input, `log` as its standard error and nothing else (its
// standard output goes nowhere), and this process's environment without the variables
// named in `withheld`. Stopped (killed and reaped) when it goes. On Windows `channel` and
// `log` are C runtime descriptors of the handles given; the process runs in a Job Object
// that kills it when this object's handle to the job closes, even if this process crashes.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments, int channel, int log,
               const std::vector<std::string>& withheld);
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Kills the process unless it has ended already, waits for it and says how it ended.
  ChildEnd Stop();
  bool Running() const { return id_ > 0; }

 private:
  std::intptr_t id_ = -1;  // the process id (POSIX) or the process handle (Windows)
  std::intptr_t job_ = 0;  // Windows: the job holding the process
};

// The folder of the running program's executable; empty when it cannot be told.
std::string ExecutableFolder();

}  // namespace zv::platform
