#include "network/transport/net_socket_address.h"

#include <algorithm>
#include <cstring>

#include "platform/process.h"
#include "platform/socket.h"

namespace {

uint32_t HostOrder(uint32_t networkOrder) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrder);
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

}  // namespace

bool ResolveAddress(NetAddress& out, const std::string& host, uint16_t port) {
  if (host.empty()) {
    out = {kBroadcastIp, port};
    return true;
  }
  if (NetAddress::Parse(host, port, out)) return true;
  uint32_t networkOrder = 0;
  if (!platform::ResolveHostIpv4(host, networkOrder)) return false;
  out = {HostOrder(networkOrder), port};
  return true;
}

bool GetLocalHostAddress(NetAddress& out, uint16_t port) {
  uint32_t ip = 0;
  if (!platform::FirstNonLoopbackIpv4(ip)) return false;
  out = {ip, port};
  return true;
}

bool GetLocalHostCanonicalName(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  buffer[0] = '\0';
  const std::string host = platform::HostName();
  if (host.empty()) return false;
  std::string name = platform::CanonicalHostName(host);
  if (name.empty()) name = host;
  const size_t copied = std::min(name.size(), size - 1);
  std::memcpy(buffer, name.data(), copied);
  buffer[copied] = '\0';
  return true;
}
