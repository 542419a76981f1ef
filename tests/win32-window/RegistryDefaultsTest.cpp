/*
 * Checks that SystemRegistryDefaults finds the 2.3 database through the installation's registry
 * key and leaves its mark there. A test writes the key with Install, calls TakeSourceFile, then
 * reads the "upgrade" value back with UpgradeMark; the last test lets a NativeWindow make that
 * lookup as it opens. Writing, reading and removing all go to the 32-bit view of
 * HKEY_LOCAL_MACHINE, which the tests share, so each test begins and ends by removing the vendor
 * key.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ScriptedDialogs.h"
#include "WindowStubs.h"
#include "app/AppSettings.h"
#include "app/win32/NativeWindow.h"
#include "app/win32/SystemRegistryDefaults.h"
#include "app/win32/WideText.h"
#include "upgrade/StandardOpener.h"

namespace {

const wchar_t kVendor[] = L"SOFTWARE\\Tavirok";
const wchar_t kInstall[] = L"SOFTWARE\\Tavirok\\Zentrova(个人版)2.3";

// The 2.3 installation's key as its 32-bit installer leaves it, written into this test's
// own registry (the wine prefix's), and removed afterwards.
class RegistryDefaultsTest : public ::testing::Test {
 protected:
  // Clears what an interrupted run may have left, since a stale key would change what
  // TakeSourceFile finds.
  void SetUp() override { Remove(); }
  void TearDown() override { Remove(); }

  static void Remove() {
    HKEY software;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &software) == ERROR_SUCCESS) {
      // An absent key only makes this call return an error, which is ignored, so Remove can run
      // before anything is installed.
      RegDeleteTreeW(software, L"Tavirok");
      RegCloseKey(software);
    }
  }

  static HKEY Create(const wchar_t* path) {
    HKEY key = nullptr;
    // EXPECT, since an ASSERT cannot be used in a function that returns a value; the caller must
    // close the handle.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    return key;
  }

  static void Write(HKEY key, const wchar_t* name, const std::wstring& text) {
    // REG_SZ data is sized in bytes with its closing null: "2.3" takes (3 + 1) * 2 = 8.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

  static void Install(const std::optional<std::wstring>& ver, const std::wstring& path) {
    HKEY key = Create(kInstall);
    if (ver) Write(key, L"Ver", *ver);
    Write(key, L"Path", path);
    RegCloseKey(key);
  }

  // The "upgrade" value of the installation's key; nothing when it is not there.
  static std::optional<std::wstring> UpgradeMark() {
    // Room for 15 characters and the null; a longer value fails the read and counts as no mark.
    wchar_t text[16] = {};
    DWORD bytes = sizeof text;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kInstall, L"upgrade", RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY, nullptr, text,
                     &bytes) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return std::wstring(text);
  }
};

TEST_F(RegistryDefaultsTest, NoVendorKeyGivesNothingAndCreatesNothing) {
  EXPECT_EQ(zv::SystemRegistryDefaults().TakeSourceFile(), std::nullopt);
  HKEY key;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVendor, 0, KEY_READ | KEY_WOW64_32KEY, &key), ERROR_SUCCESS);
}

TEST_F(RegistryDefaultsTest, VendorKeyWithoutTheInstallationGivesNothing) {
  RegCloseKey(Create(kVendor));
  EXPECT_EQ(zv::SystemRegistryDefaults().TakeSourceFile(), std::nullopt);
  EXPECT_EQ(UpgradeMark(), std::nullopt);
}

// Version 2.3 exactly: the file beside the installation's path, and the key marked.
TEST_F(RegistryDefaultsTest, InstalledVersionGivesTheFileBesideItsPath) {
  struct Case {
    const wchar_t* path;
    const char* file;
  } cases[] = {
      {L"C:\\Program Files\\Zentrova\\zv23.exe", "C:\\Program Files\\Zentrova\\db23.mdb"},
      {L"C:\\Shop", "C:\\db23.mdb"},
      {L"D:", "D:db23.mdb"},
      {L"", "db23.mdb"},
      {L"C:\\店铺\\", "C:\\店铺\\db23.mdb"},
  };
  for (const Case& c : cases) {
    Install(L"2.3", c.path);
    EXPECT_EQ(zv::SystemRegistryDefaults().TakeSourceFile(), std::optional<std::string>(c.file));
    EXPECT_EQ(UpgradeMark(), std::optional<std::wstring>(L"Yes"));
    // Without this, the mark of one case would satisfy the next.
    Remove();
  }
}

TEST_F(RegistryDefaultsTest, OtherVersionsGiveNothingAndWriteNothing) {
  for (std::optional<std::wstring> ver : {std::optional<std::wstring>(L"2.30"), std::optional<std::wstring>(L" 2.3"),
                                          std::optional<std::wstring>(L"2.3 "), std::optional<std::wstring>()}) {
    // An empty ver leaves the Ver value out while Path is still written.
    Install(ver, L"C:\\Shop\\zv23.exe");
    EXPECT_EQ(zv::SystemRegistryDefaults().TakeSourceFile(), std::nullopt);
    EXPECT_EQ(UpgradeMark(), std::nullopt);
    Remove();
  }
}

// The window, as it opens, shows the 2.3 file the installation's key names.
TEST_F(RegistryDefaultsTest, TheWindowOpensWithTheInstalledFile) {
  Install(L"2.3", L"C:\\Zentrova\\zv23.exe");
  zv::StandardOpener opener;
  zv::SystemRegistryDefaults registry;
  NoServers servers;
  NoPickers pickers;
  ScriptedDialogs dialogs;
  zv::NativeWindow window(opener, zv::AppSettings{}, registry, servers, pickers, dialogs);
  ASSERT_NE(window.Create(SW_SHOWNORMAL, false), nullptr);
  wchar_t text[MAX_PATH] = {};
  GetWindowTextW(GetDlgItem(window.Handle(), zv::NativeWindow::kEdit8), text, MAX_PATH);
  EXPECT_EQ(zv::Narrow(text), "C:\\Zentrova\\db23.mdb");
  EXPECT_EQ(UpgradeMark(), std::optional<std::wstring>(L"Yes"));
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
