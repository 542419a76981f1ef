/*
 * Derives the database path by text alone.
 */
#include "app/RegistryDefaults.h"

namespace zv {

std::string SourceFileFromInstallPath(std::string_view path) {
  std::size_t separator = path.find_last_of("\\:");
  // "C:\zv\a.exe" yields "C:\zv\db23.mdb"; without a separator the bare file name remains.
  std::string_view folder = separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
  return std::string(folder) + "db23.mdb";
}

}  // namespace zv
