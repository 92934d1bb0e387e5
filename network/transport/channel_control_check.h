#pragma once
// When a channel owes its peer a control datagram of its own: to
// acknowledge what arrived, to keep the link measured, or because it has
// been silent for too long.

#include <cstdint>

struct ControlCheckState {
  bool acknowledgeNow = false;
  // Guaranteed datagrams accepted since the last datagram left.
  uint32_t guaranteedSinceAck = 0;
  uint64_t lastSendTime = 0;
  uint64_t ackDelay = 0;
  uint64_t lastTimingReply = 0;
  uint64_t lastTimingRequest = 0;
};

struct ControlDecision {
  bool due = false;
  // The control datagram also asks for a timing reply.
  bool timingRequest = false;
};

inline constexpr uint64_t kTimingReplyInterval = 6000000;
inline constexpr uint64_t kTimingRequestInterval = 3000000;

ControlDecision DecideControl(const ControlCheckState& state, uint64_t t);
