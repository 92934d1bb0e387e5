#pragma once
// Turning host texts into transport addresses, and the local address the
// peers tell others.

#include <cstddef>
#include <cstdint>
#include <string>

#include "network/transport/net_address.h"

// The broadcast address 255.255.255.255.
inline constexpr uint32_t kBroadcastIp = 0xFFFFFFFFu;

// An empty text gives the broadcast address; a dotted address is taken as
// is; any other text is looked up as a host name (its first IPv4 address).
// False when the lookup fails.
bool ResolveAddress(NetAddress& out, const std::string& host, uint16_t port);

// The first IPv4 address of a network interface that is not a loopback
// one, with `port`; false when the machine has none.
bool GetLocalHostAddress(NetAddress& out, uint16_t port);

// Copies the local host's canonical name (its host name as is when the
// resolver knows no other) into `buffer`, cut to fit and always
// terminated; false without a buffer or when the host name cannot be read.
bool GetLocalHostCanonicalName(char* buffer, size_t size);
