#pragma once
// The session's send as the message framing sees it: one protected buffer
// handed to the session server (to a player, or 0 for every player) or to
// the session client (always to its server). The framing sits above the
// transport, so the interface lives here, beside the sessions that
// implement it.
#include <cstdint>
#include <span>

class FrameSession {
 public:
  virtual ~FrameSession() = default;
  // Hands one protected buffer over; false when the session refused it.
  // `messageId` comes in as -1 and leaves as the session's id.
  virtual bool SendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
                       int32_t flags) = 0;
};
