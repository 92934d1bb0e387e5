#pragma once
// Frames built by hand, without a send path: one message (varuint type,
// 4-byte time, body) or a type-3 container (varuint 3, time, varuint count,
// then per message type, time and body), as the framing reader reads them.
#include <cstdint>
#include <span>
#include <vector>

#include "network/formats/network_message.h"

namespace vorn::test {

struct FrameEntry {
  int32_t type;
  NetworkMessage* message;
};

// One message alone, or several in a container; empty when a body fails to
// encode or a type has no registered format.
std::vector<uint8_t> EncodeFrame(std::span<const FrameEntry> entries, int32_t containerTime = 0);

}  // namespace vorn::test
