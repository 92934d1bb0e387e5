#pragma once
// A UDP port nothing on this machine holds at the moment of asking, from a
// test's own range on. A server started with a pid file takes its configured
// port or none, so a port another test of a parallel run happens to hold
// would end the start: such tests ask here first, and try again with a later
// port when one is taken between the probe and the server's bind.

#include <cstdint>

#include "platform/socket.h"

namespace vorn::test {

inline uint16_t FreeUdpPort(uint16_t after) {
  for (uint32_t candidate = after; candidate < after + 200u && candidate <= 65535u; ++candidate) {
    platform::UdpSocket probe;
    if (probe.Open().status == platform::UdpStatus::kOk &&
        probe.Bind(0, static_cast<uint16_t>(candidate)).status == platform::UdpStatus::kOk) {
      return static_cast<uint16_t>(candidate);
    }
  }
  return after;
}

}  // namespace vorn::test
