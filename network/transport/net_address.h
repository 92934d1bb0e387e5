#pragma once
// An IPv4 address and port as the transport keeps them: both in host order.

#include <cstdint>
#include <string>

struct NetAddress {
  uint32_t ip = 0;  // host order: 127.0.0.1 is 0x7F000001
  uint16_t port = 0;

  static NetAddress Loopback(uint16_t port) { return {0x7F000001u, port}; }
  // "a.b.c.d" in dotted form; false when the text is no IPv4 address.
  static bool Parse(const std::string& dotted, uint16_t port, NetAddress& out);

  // The key of channel tables: port × 2^32 + address.
  uint64_t Key() const { return uint64_t{port} << 32 | ip; }
  // "a.b.c.d:port".
  std::string Text() const;
  std::string DottedIp() const;

  friend bool operator==(const NetAddress& a, const NetAddress& b) {
    return a.ip == b.ip && a.port == b.port;
  }
};
