/*
 * Converts addresses between dotted text and the host-order form.
 */
#include "network/transport/net_address.h"

#include <cstdio>

#include "platform/socket.h"

bool NetAddress::Parse(const std::string& dotted, uint16_t port, NetAddress& out) {
  uint32_t networkOrder = 0;
  if (!platform::ParseIpv4Address(dotted, networkOrder)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrder);
  // Assembled byte by byte, so the result does not depend on the machine's byte order: 127, 0, 0,
  // 1 gives 0x7F000001.
  out.ip = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  out.port = port;
  return true;
}

std::string NetAddress::DottedIp() const {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, ip >> 16 & 0xFF, ip >> 8 & 0xFF,
                ip & 0xFF);
  return text;
}

std::string NetAddress::Text() const {
  return DottedIp() + ":" + std::to_string(port);
}
