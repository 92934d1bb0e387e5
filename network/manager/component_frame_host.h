#pragma once
// The network component as the frame senders see it: its formats, the
// peers' send contexts and protection (the component's protection step,
// with the key switch after the buffer that carries it), its traffic
// counters, its network time and the side's send to its session.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "network/formats/framing.h"

class NetworkComponent;

class ComponentFrameHost final : public FrameSendHost {
 public:
  // The side's send of one protected buffer to its session: false when the
  // session refused it; `messageId` comes in as -1.
  using SessionSend = std::function<bool(int32_t to, std::span<const uint8_t> buffer,
                                         int32_t& messageId, int32_t flags)>;

  ComponentFrameHost(NetworkComponent& component, SessionSend send);

  const NetworkMessageFormat* FormatFor(int32_t type) override;
  bool HasSendContext(int32_t to) override;
  bool Protect(int32_t to, std::span<const uint8_t> payload, bool switchKey,
               std::vector<uint8_t>& packet) override;
  int32_t ProtectionOverhead() const override;
  int32_t MaxPacketSize() const override;
  int32_t CurrentNetworkTime() const override;
  void CountSentType(int32_t type, int32_t size, int32_t flags) override;
  void CountSentTo(int32_t to, int32_t size) override;
  const char* PlayerName(int32_t player) override;
  bool DXSendMsg(int32_t to, std::span<const uint8_t> buffer, int32_t& messageId,
                 int32_t flags) override;

 private:
  NetworkComponent& component_;
  const SessionSend send_;
};
