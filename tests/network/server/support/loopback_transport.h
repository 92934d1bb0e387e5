#pragma once
// The process's session transport on 127.0.0.1 at a port the system picks,
// serving a network server: what every loopback test and benchmark
// server stands on. `SetSessionTransportOptions({})` puts it back.

#include "network/transport/session_transport.h"

namespace vorn::test {

inline void UseLoopbackTransport() {
  TransportOptions transport;
  transport.bindAddress = "127.0.0.1";
  transport.configuredPort = 0;
  transport.servesNetworkServer = true;
  SetSessionTransportOptions(transport);
}

}  // namespace vorn::test
