/*
 * Tests the server box Edit1, whose list opens at once with three local names and is filled by a
 * search on another thread. DropDown() creates the window, opens the list, waits until the
 * "searching" entry is gone and returns the entries. The stub in rig_->discovery supplies names or
 * a failure, and its Hold() and LetGo() stop the search midway for the tests that look at the time
 * in between. The remaining tests feed reply datagrams to the parser and run the UDP discovery
 * against a local socket.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QStandardItemModel>
#include <QUdpSocket>
#include <QtTest>
#include <future>
#include <thread>

#include "WindowRig.h"
#include "app/qt/BrowserDiscovery.h"

namespace {

// A Browser answer: 0x05, the length of the text (two bytes, low first), the text.
std::string Answer(const std::string& text) {
  // A text of 300 bytes gives the length bytes 44 and 1, since 300 = 1 * 256 + 44. For a text
  // under 256 bytes the second one is zero, so the result must be handled as a std::string with
  // its size, not as a C string.
  return std::string{'\x05', static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)} + text;
}

// Each instance is a run of names and values closed by ";;". The instance MSSQLSERVER is expected
// as plain "SHOP1", the other one as "SHOP1\ZV30".
const std::string kTwoInstances =
    "ServerName;SHOP1;InstanceName;MSSQLSERVER;IsClustered;No;Version;8.00.194;tcp;1433;np;\\\\SHOP1\\pipe\\sql\\query;;"
    "ServerName;SHOP1;InstanceName;ZV30;IsClustered;No;Version;9.00.1399.06;tcp;1434;;";

QStringList Entries(const QComboBox& box) {
  QStringList entries;
  for (int i = 0; i < box.count(); ++i) entries << box.itemText(i);
  return entries;
}

// The three local names take the places 0 to 2, so the first found server, or the "searching"
// entry, is at 3.
QStringList Fixed(QStringList found = {}) { return QStringList{"127.0.0.1", ".", "(local)"} + found; }

// Has to equal the window's own text: WaitForTheSearch() waits for this entry to vanish and would
// return at once if the two differed.
const QString kSearching = QStringLiteral("正在查找网络上的SQL Server…");

}  // namespace

class ServerListTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { rig_ = std::make_unique<WindowRig>(); }

  void withoutServersOnlyTheLocalNames() {
    rig_->discovery.fails = true;
    QCOMPARE(DropDown(), Fixed());
  }

  void foundServersFollowTheLocalNames() {
    rig_->discovery.names = {"SHOP1", "SHOP2\\ZV30", "SHOP1"};
    // A name reported twice is listed twice; only repeats of the local names are dropped.
    QCOMPARE(DropDown(), Fixed({"SHOP1", "SHOP2\\ZV30", "SHOP1"}));
  }

  void rebuiltEachTimeItDropsDown() {
    rig_->discovery.names = {"SHOP1"};
    QStringList first = DropDown();
    box_->hidePopup();
    box_->showPopup();
    WaitForTheSearch();
    // Equal to the first list, so the entries were replaced and not appended; the two calls show
    // that the names were searched for again.
    QCOMPARE(Entries(*box_), first);
    QCOMPARE(rig_->discovery.calls, 2);
  }

  void typedTextStays() {
    rig_->discovery.names = {"SHOP1"};
    rig_->Create();
    box_ = rig_->Find<QComboBox>("Edit1");
    box_->setEditText(QStringLiteral("myserver"));
    // The second round matters because it rebuilds a list that already holds the found servers.
    for (int time = 0; time < 2; ++time) {
      box_->showPopup();
      QCOMPARE(box_->currentText(), QStringLiteral("myserver"));
      WaitForTheSearch();
      QCOMPARE(box_->currentText(), QStringLiteral("myserver"));
      box_->hidePopup();
    }
  }

  // The search goes on beside the window: the list drops down at once with the local names
  // and a last entry saying that the network is searched, one that cannot be chosen; the
  // window meanwhile takes input; the answers then fill the list, the open list grown to
  // them, and a drop-down while the search goes on starts no second one.
  void theSearchGoesOnBesideTheWindow() {
    rig_->discovery.names = {"SHOP1", "SHOP2\\ZV30"};
    // Must come before the list drops down, because the search looks for the hold when it starts.
    rig_->discovery.Hold();
    rig_->Create().show();
    box_ = rig_->Find<QComboBox>("Edit1");
    box_->setEditText(QStringLiteral("typed"));
    box_->showPopup();
    QCOMPARE(Entries(*box_), Fixed({kSearching}));
    auto* items = qobject_cast<QStandardItemModel*>(box_->model());
    QVERIFY(!items->item(3)->isEnabled());
    QVERIFY(items->item(2)->isEnabled());
    box_->hidePopup();
    auto* login = rig_->Find<QLineEdit>("Edit3");
    login->setFocus();
    QTest::keyClicks(login, QStringLiteral("x"));
    bool windowWentOn = false;
    // A zero timer fires only when the event loop gets its turn, so this shows that the search
    // does not block the window's thread.
    QTimer::singleShot(0, [&] { windowWentOn = true; });
    QTRY_VERIFY(windowWentOn);
    box_->showPopup();
    QCOMPARE(Entries(*box_), Fixed({kSearching}));
    rig_->discovery.LetGo();
    WaitForTheSearch();
    QCOMPARE(Entries(*box_), Fixed({"SHOP1", "SHOP2\\ZV30"}));
    QVERIFY(box_->view()->isVisible());
    QCOMPARE(box_->currentText(), QStringLiteral("typed"));
    // The box held "sa" before; the "x" typed during the search has been added to it.
    QCOMPARE(login->text(), QStringLiteral("sax"));
    QCOMPARE(rig_->discovery.calls, 1);
  }

  // The window may go while the search goes on: it waits for the search, whose end then
  // reaches nothing.
  void theWindowMayGoDuringASearch() {
    rig_->discovery.names = {"SHOP1"};
    rig_->discovery.Hold();
    rig_->Create().show();
    rig_->Find<QComboBox>("Edit1")->showPopup();
    // Destroying the window blocks this thread until the search ends, so the release has to come
    // from another one. The delay lets the destruction begin while the search is still held.
    std::thread letGo([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rig_->discovery.LetGo();
    });
    rig_->window.reset();
    letGo.join();
    // Delivers whatever the ended search may have queued, so that a call into the destroyed window
    // would show up here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(rig_->discovery.calls, 1);
  }

  void localNotRepeatedButOtherCaseAdded() {
    rig_->discovery.names = {"(local)", "(LOCAL)", "SHOP1"};
    // The comparison heeds case: "(local)" is dropped as a repeat, "(LOCAL)" is added.
    QCOMPARE(DropDown(), Fixed({"(LOCAL)", "SHOP1"}));
  }

  void failurePartWayKeepsWhatWasFound() {
    rig_->discovery.names = {"SHOP1"};
    // The stub reports its names before it throws, so "SHOP1" has already arrived when the search
    // fails.
    rig_->discovery.fails = true;
    QCOMPARE(DropDown(), Fixed({"SHOP1"}));
    QVERIFY(rig_->window->boxes.empty());
  }

  void browserAnswers_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("names");
    auto row = [](const char* name, const std::string& datagram, QStringList names) {
      QTest::newRow(name) << QByteArray::fromStdString(datagram) << names;
    };
    row("default and named instance", Answer(kTwoInstances), {"SHOP1", "SHOP1\\ZV30"});
    row("named only", Answer("ServerName;DB;InstanceName;SQLEXPRESS;IsClustered;No;tcp;1433;;"), {"DB\\SQLEXPRESS"});
    row("default in lower case", Answer("ServerName;DB;InstanceName;mssqlserver;tcp;1433;;"), {"DB"});
    // Keeps the three header bytes and the text up to and including the first ";;". The header
    // still announces the full length, and the "junk" behind the first instance must not yield a
    // name.
    row("length cuts the text", Answer(kTwoInstances).substr(0, 3 + kTwoInstances.find(";;") + 2) + "junk", {"SHOP1"});
    row("not an answer", std::string("\x04") + Answer(kTwoInstances).substr(1), {});
    row("too short", "\x05\x01", {});
    row("no server name", Answer("InstanceName;ZV30;tcp;1433;;"), {});
  }

  void browserAnswers() {
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, names);
    QStringList parsed;
    for (const std::string& name : zv::ParseBrowserReply(datagram.toStdString())) parsed << QString::fromStdString(name);
    QCOMPARE(parsed, names);
  }

  // The real discovery against a Browser stand-in on the loopback address.
  void browserDiscoveryOnLoopback() {
    // The responder binds to a port the system picks and passes it on through this promise, so the
    // discovery cannot send before the socket is bound.
    std::promise<quint16> port;
    std::future<quint16> portReady = port.get_future();
    std::promise<QByteArray> request;
    std::future<QByteArray> requestSeen = request.get_future();
    std::thread responder([&] {
      QUdpSocket socket;
      socket.bind(QHostAddress::LocalHost, 0);
      port.set_value(socket.localPort());
      // Without a request the promise still gets an empty value, so the test fails on its
      // comparison instead of waiting forever.
      if (!socket.waitForReadyRead(5000)) return request.set_value({});
      QNetworkDatagram asked = socket.receiveDatagram();
      request.set_value(asked.data());
      socket.writeDatagram(QByteArray::fromStdString(Answer(kTwoInstances)), asked.senderAddress(), asked.senderPort());
    });
    zv::BrowserDiscovery discovery(QHostAddress(QHostAddress::LocalHost), portReady.get(), std::chrono::milliseconds(500));
    // Set before DropDown(), which creates the window.
    rig_->otherDiscovery = &discovery;
    QStringList entries = DropDown();
    responder.join();
    QCOMPARE(requestSeen.get(), QByteArray(1, '\x02'));
    QCOMPARE(entries, Fixed({"SHOP1", "SHOP1\\ZV30"}));
  }

  void browserDiscoveryWithoutAnswer() {
    // Bound but never read, so the request reaches an open port and no answer comes back; Find()
    // has to return without a name and without throwing.
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    zv::BrowserDiscovery discovery(QHostAddress(QHostAddress::LocalHost), silent.localPort(), std::chrono::milliseconds(200));
    QStringList found;
    discovery.Find([&](const std::string& name) { found << QString::fromStdString(name); });
    QVERIFY(found.isEmpty());
  }

 private:
  // box_ is set before the wait, since WaitForTheSearch() reads the entries through it.
  QStringList DropDown() {
    rig_->Create();
    box_ = rig_->Find<QComboBox>("Edit1");
    box_->showPopup();
    WaitForTheSearch();
    return Entries(*box_);
  }

  // Until the answers have filled the list.
  void WaitForTheSearch() { QTRY_VERIFY(!Entries(*box_).contains(kSearching)); }

  std::unique_ptr<WindowRig> rig_;
  // Points into the window of the current rig_, so it is stale once init() makes a new one; a test
  // sets it before waiting for the search.
  QComboBox* box_ = nullptr;
};

QTEST_MAIN(ServerListTest)
#include "ServerListTest.moc"
