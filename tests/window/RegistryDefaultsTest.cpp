/*
 * Checks how the record of a 2.3 installation, read from an INI text file, leads to the suggested
 * database file, and how the mark "upgrade=Yes" is written back into that record. TakeFrom()
 * writes a text to registry.ini and asks once for the source file; ReadFile() then shows what
 * became of the text, byte for byte. A refused record has to leave the file unchanged.
 * folderPartOfPath() tests the rule for the path alone, without a file.
 */
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "app/IniRegistryDefaults.h"
#include "app/RegistryDefaults.h"

namespace {

// Ends with a line break, so a test can append its value lines directly.
const std::string kInstallSection = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavirok\\Zentrova(个人版)2.3]\n";

// Binary mode keeps "\n" and "\r\n" as given on every platform. The temporary stream closes at the
// end of the statement, so the text is on disk before anything reads it.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A missing file reads as an empty string, just as an empty one does.
std::string ReadFile(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

}  // namespace

class RegistryDefaultsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { folder_ = std::make_unique<TempDir>(); }

  void noRegistryFile() {
    std::string path = folder_->File("registry.ini");
    QCOMPARE(zv::IniRegistryDefaults(path).TakeSourceFile(), std::nullopt);
    // Asking for the file must not create it as a side effect.
    QVERIFY(!std::filesystem::exists(path));
    QCOMPARE(zv::IniRegistryDefaults("").TakeSourceFile(), std::nullopt);
  }

  void noVendorKey() {
    // Subkey, path and version all fit; only the vendor differs, and that alone must rule the
    // record out.
    std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Zentrova(个人版)2.3]\nPath=C:\\Shop\\zv.exe\nVer=2.3\n";
    QCOMPARE(TakeFrom(text), std::nullopt);
    QCOMPARE(ReadFile(File()), text);
  }

  void vendorKeyWithoutSubkey() {
    std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavirok]\nPath=C:\\Shop\\zv.exe\nVer=2.3\n";
    QCOMPARE(TakeFrom(text), std::nullopt);
    QCOMPARE(ReadFile(File()), text);
  }

  void version23GivesTheFileBesideTheProgram() {
    QCOMPARE(TakeFrom(kInstallSection + "Path=C:\\Program Files\\Zentrova\\zv23.exe\nVer=2.3\n"),
             std::optional<std::string>("C:\\Program Files\\Zentrova\\db23.mdb"));
    QCOMPARE(ReadFile(File()), kInstallSection + "Path=C:\\Program Files\\Zentrova\\zv23.exe\nVer=2.3\nupgrade=Yes\n");
  }

  void emptyPathStillMarksTheUpgrade() {
    // An empty path has no folder part, so the bare file name remains, and the mark is written all
    // the same.
    QCOMPARE(TakeFrom(kInstallSection + "Path=\nVer=2.3\n"), std::optional<std::string>("db23.mdb"));
    QCOMPARE(ReadFile(File()), kInstallSection + "Path=\nVer=2.3\nupgrade=Yes\n");
  }

  void missingPathReadsAsEmpty() {
    QCOMPARE(TakeFrom(kInstallSection + "Ver=2.3\n"), std::optional<std::string>("db23.mdb"));
  }

  void folderWithoutTrailingBackslash() {
    // Without a closing backslash "Shop" counts as a file name and is dropped, which leaves "C:\".
    QCOMPARE(TakeFrom(kInstallSection + "Path=C:\\Shop\nVer=2.3\n"), std::optional<std::string>("C:\\db23.mdb"));
  }

  // The version is compared as exact text: "2.30" is refused although it is the same number, and
  // blanks on either side are not trimmed.
  void otherVersions_data() {
    QTest::addColumn<QString>("ver");
    QTest::newRow("2.30") << QStringLiteral("Ver=2.30\n");
    QTest::newRow("leading blank") << QStringLiteral("Ver= 2.3\n");
    QTest::newRow("trailing blank") << QStringLiteral("Ver=2.3 \n");
    QTest::newRow("missing") << QString();
    QTest::newRow("3.0") << QStringLiteral("Ver=3.0\n");
  }

  void otherVersions() {
    QFETCH(QString, ver);
    std::string text = kInstallSection + "Path=C:\\Shop\\zv.exe\n" + ver.toStdString();
    QCOMPARE(TakeFrom(text), std::nullopt);
    QCOMPARE(ReadFile(File()), text);
  }

  void upgradeValueReplacedInItsOwnSection() {
    std::string other = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavirok\\Zentrova(个人版)2.0]\nupgrade=No\n";
    TakeFrom(other + kInstallSection + "upgrade=No\nVer=2.3\n");
    // The value changes where it stands, ahead of Ver, and the same name in the section before it
    // keeps its "No".
    QCOMPARE(ReadFile(File()), other + kInstallSection + "upgrade=Yes\nVer=2.3\n");
  }

  void upgradeValueAddedBeforeTheNextSection() {
    std::string next = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tavirok\\Other]\nVer=2.3\n";
    TakeFrom("; the 2.3 installation\n" + kInstallSection + "Ver=2.3\n\n" + next);
    // The new line follows the section's last value, so the blank line still separates the two
    // sections.
    QCOMPARE(ReadFile(File()), "; the 2.3 installation\n" + kInstallSection + "Ver=2.3\nupgrade=Yes\n\n" + next);
  }

  void namesIgnoreCaseAndLineEndsStay() {
    std::string section = "[hkey_local_machine\\software\\TAVIROK\\zentrova(个人版)2.3]\r\n";
    QCOMPARE(TakeFrom(section + "PATH=D:\\zv\\\r\nver=2.3\r\n"), std::optional<std::string>("D:\\zv\\db23.mdb"));
    // The added line takes over the "\r\n" of the others, and the "\r" after the path is not read
    // as part of it.
    QCOMPARE(ReadFile(File()), section + "PATH=D:\\zv\\\r\nver=2.3\r\nupgrade=Yes\r\n");
  }

  void folderPartOfPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::newRow("empty") << "" << "db23.mdb";
    QTest::newRow("no folder") << "zv23.exe" << "db23.mdb";
    QTest::newRow("folder") << "C:\\Shop\\" << "C:\\Shop\\db23.mdb";
    QTest::newRow("no trailing backslash") << "C:\\Shop" << "C:\\db23.mdb";
    // The colon ends the folder part as a backslash would, so "C:" stays without a backslash being
    // added.
    QTest::newRow("drive only") << "C:zv23.exe" << "C:db23.mdb";
  }

  void folderPartOfPath() {
    QFETCH(QString, path);
    QFETCH(QString, file);
    QCOMPARE(QString::fromStdString(zv::SourceFileFromInstallPath(path.toStdString())), file);
  }

 private:
  std::string File() const { return folder_->File("registry.ini"); }

  // Each call overwrites the file, so a following ReadFile() shows the effect of this one request.
  std::optional<std::string> TakeFrom(const std::string& text) {
    WriteFile(File(), text);
    return zv::IniRegistryDefaults(File()).TakeSourceFile();
  }

  std::unique_ptr<TempDir> folder_;
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(RegistryDefaultsTest)
#include "RegistryDefaultsTest.moc"
