#pragma once

#include "app/RegistryDefaults.h"

namespace zv {

// The registry defaults from the 2.3 installation's own key, HKEY_LOCAL_MACHINE
// "SOFTWARE\Tavirok\Zentrova(个人版)2.3", in the 32-bit view the 2.3 installer writes to.
class SystemRegistryDefaults : public RegistryDefaults {
 public:
  std::optional<std::string> TakeSourceFile() override;
};

}  // namespace zv
