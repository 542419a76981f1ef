// libFuzzer target: our Access reader inside this process on a damaged or hostile .mdb,
// every table walked and every column decoded. An Error is its answer to damage; any crash,
// sanitizer report, hang or runaway allocation stops the fuzzer.
#include <exception>

#include "FuzzInput.h"
#include "access/jet/Database.h"
#include "access/jet/PageFile.h"
#include "toolkit/Error.h"

namespace {

// With the file's own password, so that mutations reach past the header.
void ReadEverything(const std::string& path) {
  const zv::jet::Database database(path, zv::jet::PageFile(path).FileHeader().password);
  for (const std::string& name : database.TableNames()) {
    auto table = database.OpenTable(name);
    const std::vector<bool> all(table->Info().columns.size(), true);
    zv::Row row;
    zv::jet::RowLocation where;
    while (table->Next(all, row, &where)) table->ReadAt(where, all, row);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = WriteInputFile(data, size);
  try {
    ReadEverything(path);
  } catch (const zv::Error&) {
  }
  return 0;
}
