/*
 * Sends one request byte, then passes each name parsed from the answers to `found` on the calling
 * thread; a failed send throws the socket's error text.
 */
#include "app/qt/BrowserDiscovery.h"

#include <QDeadlineTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <stdexcept>

namespace zv {
namespace {

constexpr char kBroadcastRequest = 0x02;  // CLNT_BCAST_EX: every instance answers

}  // namespace

void BrowserDiscovery::Find(const std::function<void(const std::string&)>& found) {
  QUdpSocket socket;
  if (socket.writeDatagram(&kBroadcastRequest, 1, target_, port_) != 1) {
    throw std::runtime_error(socket.errorString().toStdString());
  }
  // One deadline spans all the waits, so a stream of answers cannot prolong the search.
  QDeadlineTimer deadline(wait_);
  while (socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    while (socket.hasPendingDatagrams()) {
      QByteArray data = socket.receiveDatagram().data();
      for (const std::string& name : ParseBrowserReply(std::string_view(data.constData(), data.size()))) found(name);
    }
  }
}

}  // namespace zv
