#include "network/transport/channel_control_check.h"

ControlDecision DecideControl(const ControlCheckState& state, uint64_t t) {
  const bool owesAck =
      state.guaranteedSinceAck != 0 && t >= state.lastSendTime + state.ackDelay / 2;
  const bool timingDue = t >= state.lastTimingReply + kTimingReplyInterval &&
                         t >= state.lastTimingRequest + kTimingRequestInterval;
  const bool silent = t >= state.lastSendTime + state.ackDelay;
  ControlDecision decision;
  decision.due = state.acknowledgeNow || owesAck || timingDue || silent;
  decision.timingRequest = decision.due && t > state.lastTimingRequest + kTimingRequestInterval;
  return decision;
}
