#pragma once
// The interim link's echo: every user message a player sends is read as
// message frames and sent back to that player unchanged, guaranteed, with
// one report line per frame naming its message count, its size and the
// player (never its text). A buffer that does not read as frames is
// dropped and counted. It goes with the link once the network manager
// handles the players' messages.

#include <cstdint>
#include <memory>

class NetServer;
class FrameReader;

class SessionEcho {
 public:
  // Bytes the sender's protection appends: the identity protection of the
  // interim link appends this many zero bytes.
  static constexpr uint32_t kProtectionTrailer = 4;
  static constexpr const char* kUnreadableReason = "unreadable message frame";

  SessionEcho();
  ~SessionEcho();
  SessionEcho(const SessionEcho&) = delete;
  SessionEcho& operator=(const SessionEcho&) = delete;

  // Main thread, once a frame: answers every queued user message.
  void Run(NetServer& server);
  uint64_t Dropped() const { return dropped_; }

  // The number of messages in one protected buffer; none when it does not
  // read as frames to its end.
  int32_t CountMessages(const uint8_t* data, uint32_t size) const;

 private:
  std::unique_ptr<FrameReader> reader_;
  uint64_t dropped_ = 0;
};
