#pragma once

#include <string>

#include "app/RegistryDefaults.h"

namespace zv {

// The registry defaults read from the INI file that stands in for the registry
// (AppSettings::registryFile).
class IniRegistryDefaults : public RegistryDefaults {
 public:
  explicit IniRegistryDefaults(std::string registryFile) : registryFile_(std::move(registryFile)) {}

  std::optional<std::string> TakeSourceFile() override;

 private:
  std::string registryFile_;
};

}  // namespace zv
