/*
 * Sends a one-byte request and reports the names parsed from each reply datagram.
 */
#include "app/SocketDiscovery.h"

#include "app/BrowserReply.h"
#include "platform/Datagrams.h"

namespace zv {

void SocketDiscovery::Find(const std::function<void(const std::string&)>& found) {
  constexpr char kBroadcastRequest = 0x02;  // CLNT_BCAST_EX: every instance answers
  // The length is given explicitly because the single byte has no terminating null.
  platform::ExchangeDatagrams(address_, port_, std::string_view(&kBroadcastRequest, 1), wait_,
                              [&](std::string_view datagram) {
                                for (const std::string& name : ParseBrowserReply(datagram)) found(name);
                              });
}

}  // namespace zv
