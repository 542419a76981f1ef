#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The server names of one SQL Server Browser answer: "NAME" for a default instance,
// "NAME\INSTANCE" for a named one; nothing for a datagram that is not an answer.
std::vector<std::string> ParseBrowserReply(std::string_view datagram);

}  // namespace zv
