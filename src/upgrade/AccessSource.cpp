/*
 * Opens the 2.3 source as an AccessConnection and reports, through AccessReaderBuilt, that the
 * reader is present.
 */
#include "access/AccessConnection.h"
#include "upgrade/StandardOpener.h"

namespace zv {

bool AccessReaderBuilt() { return true; }

std::unique_ptr<Connection> StandardOpener::OpenSource(const std::string& file, const std::string& password) {
  return std::make_unique<AccessConnection>(file, password);
}

}  // namespace zv
