#pragma once
// A server played by the test: a server-side network component with one
// client, joined to that client by an in-process session link. What the
// client sends is checked, opened and recorded at once; what the test sends
// waits until the client's next frame reads it.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "network/formats/framing.h"
#include "network/manager/client_session.h"
#include "network/manager/network_component.h"
#include "network/messages/network_body.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"

namespace vorn::test {

class ScriptedServer final : public NetworkComponent {
 public:
  struct Received {
    int32_t type;
    NetworkMessageRef message;
  };

  explicit ScriptedServer(int32_t clientId);

  // The session the client joins with; one per server.
  std::unique_ptr<ClientSession> MakeSession();

  void OnMessage(int32_t from, NetworkMessage& message, int32_t type) override;
  using NetworkComponent::SendMsg;
  int32_t SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) override;
  // Sends a body to the client, guaranteed.
  int32_t Send(NetworkSimpleObject& body);

  // The types received, in order; the bodies read back by the test.
  std::vector<int32_t> Types() const;
  template <class Body>
  std::vector<std::unique_ptr<Body>> BodiesOf() {
    std::vector<std::unique_ptr<Body>> bodies;
    for (Received& received : received_) {
      if (received.type != Body::kType) continue;
      auto body = std::make_unique<Body>();
      if (ReceiveNetworkBody(*received.message, this, *body) < 2) bodies.push_back(std::move(body));
    }
    return bodies;
  }
  std::vector<Received>& AllReceived() { return received_; }
  // Messages per packet the client sent, in order.
  const std::vector<size_t>& PacketMessageCounts() const { return packetCounts_; }
  NetDropCounters& Drops() { return drops_; }
  int32_t ClientId() const { return clientId_; }

  // The link's end of the session.
  bool lost = false;
  int32_t endReason = 0;
  std::string endText;
  bool disconnected = false;

 private:
  class Link;
  void FromClient(std::span<const uint8_t> buffer);

  FrameTimeList times_;
  FramingReader reader_;
  NetDropCounters drops_;
  int32_t clientId_;
  std::deque<std::vector<uint8_t>> toClient_;
  std::vector<Received> received_;
  std::vector<size_t> packetCounts_;
};

}  // namespace vorn::test
