#include "app/IniRegistryDefaults.h"

#include <exception>

#include "app/RegistryFile.h"

namespace zv {
namespace {

constexpr std::string_view kVendorKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavirok";
constexpr std::string_view kInstallKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavirok\\Zentrova(个人版)2.3";

}  // namespace

std::optional<std::string> IniRegistryDefaults::TakeSourceFile() {
  try {
    RegistryFile registry(registryFile_);
    if (!registry.HasKey(kVendorKey) || !registry.HasKey(kInstallKey)) return std::nullopt;
    if (registry.Read(kInstallKey, "Ver") != "2.3") return std::nullopt;
    registry.Write(kInstallKey, "upgrade", "Yes");
    return SourceFileFromInstallPath(registry.Read(kInstallKey, "Path"));
  } catch (const std::exception&) {
    // A key that cannot be written to gives no defaults, without a message.
    return std::nullopt;
  }
}

}  // namespace zv
