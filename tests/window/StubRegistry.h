#pragma once

#include "app/RegistryDefaults.h"

// Registry defaults that suggest a fixed file, or nothing.
class StubRegistry : public zv::RegistryDefaults {
 public:
  std::optional<std::string> TakeSourceFile() override {
    ++calls;
    return sourceFile;
  }

  std::optional<std::string> sourceFile;
  int calls = 0;
};
