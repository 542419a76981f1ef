// libFuzzer target: MdbReader, the reader program's own code, inside this process on a
// damaged or hostile .mdb. libmdb trusts its input and crashes on some damaged files;
// the reader program exists to contain that, so here those crashes are filtered, two ways:
// - a fault (SIGSEGV, SIGBUS, SIGFPE) whose instruction lies in libmdb or in the glib it
//   calls ends the input quietly (siglongjmp back here; what libmdb held is leaked);
// - AddressSanitizer reports from interceptors called by libmdb (memcpy and the like)
//   are suppressed by the suppressions file (interceptor_via_lib).
// Any other fault or report, in our code, stops the fuzzer.
#include <dlfcn.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

#include <cstring>
#include <exception>

#include "FuzzInput.h"
#include "access/JetHeader.h"
#include "access/MdbReader.h"

namespace {

sigjmp_buf recovery;
volatile sig_atomic_t reading = 0;
struct sigaction previous[3];
constexpr int kFaults[3] = {SIGSEGV, SIGBUS, SIGFPE};

bool InLibmdb(void* instruction) {
  Dl_info info;
  if (!dladdr(instruction, &info) || !info.dli_fname) return false;
  return std::strstr(info.dli_fname, "libmdb") || std::strstr(info.dli_fname, "libglib");
}

void OnFault(int signal, siginfo_t* info, void* context) {
  auto* machine = static_cast<ucontext_t*>(context);
  if (reading && InLibmdb(reinterpret_cast<void*>(machine->uc_mcontext.gregs[REG_RIP]))) siglongjmp(recovery, 1);
  for (int i = 0; i < 3; ++i) {
    if (kFaults[i] != signal) continue;
    if (previous[i].sa_flags & SA_SIGINFO) previous[i].sa_sigaction(signal, info, context);
    sigaction(signal, &previous[i], nullptr);
    raise(signal);
  }
}

void ReadEverything(const std::string& path) {
  zv::MdbReader reader(path, zv::ReadJetHeaderOfFile(path));
  for (const std::string& table : reader.TableNames()) {
    reader.ReadTable(table, [](const zv::TableInfo&) {}, [](zv::Row&&) {});
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  struct sigaction handler {};
  handler.sa_sigaction = OnFault;
  handler.sa_flags = SA_SIGINFO | SA_NODEFER;
  for (int i = 0; i < 3; ++i) sigaction(kFaults[i], &handler, &previous[i]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = WriteInputFile(data, size);
  if (sigsetjmp(recovery, 1) != 0) {
    reading = 0;
    return 0;  // libmdb crashed on this input
  }
  reading = 1;
  try {
    ReadEverything(path);
  } catch (const std::exception&) {
  }
  reading = 0;
  return 0;
}
