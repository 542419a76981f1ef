#include "app/win32/SystemRegistryDefaults.h"

#include <windows.h>

#include "app/win32/WideText.h"

namespace zv {
namespace {

// The 2.3 installation is a 32-bit program: on 64-bit Windows its key lies in the 32-bit view.
constexpr REGSAM kView = KEY_WOW64_32KEY;

// An open registry key, closed when it goes.
class RegistryKey {
 public:
  // Opens an existing key for reading and writing, never creating it; IsOpen() tells.
  RegistryKey(HKEY parent, const wchar_t* name) {
    if (RegOpenKeyExW(parent, name, 0, KEY_READ | KEY_WRITE | kView, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  HKEY Get() const { return key_; }

  // A string value; a missing value, or one that is no string, reads as empty text.
  std::wstring Read(const wchar_t* name) const {
    DWORD bytes = 0;
    if (RegGetValueW(key_, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) return {};
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(key_, nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS) return {};
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
  }

  bool Write(const wchar_t* name, const std::wstring& text) const {
    auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes) == ERROR_SUCCESS;
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<std::string> SystemRegistryDefaults::TakeSourceFile() {
  RegistryKey vendor(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tavirok");
  if (!vendor.IsOpen()) return std::nullopt;
  RegistryKey install(vendor.Get(), L"Zentrova(个人版)2.3");
  if (!install.IsOpen() || install.Read(L"Ver") != L"2.3") return std::nullopt;
  if (!install.Write(L"upgrade", L"Yes")) return std::nullopt;
  return SourceFileFromInstallPath(Narrow(install.Read(L"Path")));
}

}  // namespace zv
