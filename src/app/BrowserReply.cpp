/*
 * Takes a SQL Server Browser datagram apart into server names. ParseBrowserReply checks the
 * header, splits the payload into records, and lets InstanceName build a name from each one's
 * fields.
 */
#include "app/BrowserReply.h"

#include <algorithm>

#include "toolkit/AsciiCase.h"

namespace zv {
namespace {

constexpr unsigned char kServerResponse = 0x05;
constexpr std::string_view kDefaultInstance = "MSSQLSERVER";

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  // The "<=" lets text that ends in a separator yield a last empty part, which the callers pass
  // over.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t next = std::min(text.find(separator, at), text.size());
    parts.push_back(text.substr(at, next - at));
    at = next + separator.size();
  }
  return parts;
}

// One instance record: "ServerName;NAME;InstanceName;INST;IsClustered;No;Version;...;tcp;1433".
std::string InstanceName(std::string_view record) {
  std::string_view server, instance;
  std::vector<std::string_view> fields = Split(record, ";");
  // Names and values alternate, hence the step of two; a last name without a value is ignored.
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (SameName(fields[i], "ServerName")) server = fields[i + 1];
    if (SameName(fields[i], "InstanceName")) instance = fields[i + 1];
  }
  if (server.empty() || instance.empty() || SameName(instance, kDefaultInstance)) return std::string(server);
  return std::string(server) + "\\" + std::string(instance);
}

}  // namespace

std::vector<std::string> ParseBrowserReply(std::string_view datagram) {
  if (datagram.size() < 3 || static_cast<unsigned char>(datagram[0]) != kServerResponse) return {};
  // The length comes low byte first: 2C 01 is 300. substr cuts it to what actually arrived.
  std::size_t length = static_cast<unsigned char>(datagram[1]) | static_cast<unsigned char>(datagram[2]) << 8;
  std::vector<std::string> names;
  for (std::string_view record : Split(datagram.substr(3, length), ";;")) {
    std::string name = InstanceName(record);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace zv
