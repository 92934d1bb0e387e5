/*
 * Connects a client session to a server-side network component in one process, with no transport
 * between them. What the client sends is handled before its Send returns, while the server's
 * packets wait in a queue until the client processes its user messages. The session works on the
 * server object through a reference, so the server must outlive it.
 */
#include "tests/network/manager/scripted_server.h"

#include "network/messages/network_body.h"

namespace vorn::test {

class ScriptedServer::Link final : public ClientSession {
 public:
  explicit Link(ScriptedServer& server) : server_(server) {}
  bool Send(std::span<const uint8_t> buffer, int32_t& messageId, int32_t) override {
    if (server_.disconnected) return false;
    messageId = 0;
    server_.FromClient(buffer);
    return true;
  }
  void ProcessUserMessages(const UserMessageHandler& handler) override {
    while (!server_.toClient_.empty()) {
      // The packet is moved out and popped before the handler runs, so a handler that causes
      // another reply can append to the queue safely, and the loop delivers that reply in the same
      // call.
      std::vector<uint8_t> packet = std::move(server_.toClient_.front());
      server_.toClient_.pop_front();
      handler(packet);
    }
  }
  void DropSystemMessages() override {}
  bool IsSessionLost() override { return server_.lost; }
  int32_t EndReason() const override { return server_.endReason; }
  std::string EndText() const override { return server_.endText; }
  void Disconnect() override { server_.disconnected = true; }
  int32_t PlayerId() const override { return server_.clientId_; }

 private:
  ScriptedServer& server_;
};

ScriptedServer::ScriptedServer(int32_t clientId)
    : NetworkComponent(ChannelRole::Server, reader_, drops_, SystemNetClock()),
      reader_(times_),
      drops_(SystemNetClock()),
      clientId_(clientId) {
  OpenChannel(clientId);
  AttachSessionSend(
      [this](int32_t, std::span<const uint8_t> buffer, int32_t& messageId, int32_t) {
        messageId = 0;
        // Copies the bytes, because the span does not own them and the packet is read later.
        toClient_.emplace_back(buffer.begin(), buffer.end());
        return true;
      },
      times_);
}

std::unique_ptr<ClientSession> ScriptedServer::MakeSession() {
  return std::make_unique<Link>(*this);
}

void ScriptedServer::FromClient(std::span<const uint8_t> buffer) {
  std::vector<uint8_t> packet(buffer.begin(), buffer.end());
  const size_t before = received_.size();
  ReceiveMessage(clientId_, packet);
  // ReceiveMessage reaches OnMessage, which appends to received_, so the growth is the number of
  // messages this one packet carried.
  packetCounts_.push_back(received_.size() - before);
}

void ScriptedServer::OnMessage(int32_t, NetworkMessage& message, int32_t type) {
  received_.push_back({type, NetworkMessageRef(&message)});
}

int32_t ScriptedServer::SendMsg(int32_t to, NetworkMessage& message, int32_t type, int32_t flags) {
  // Turns a positive result into 0 for success and anything else into -1.
  return DXSendMsg(to, message, type, flags) > 0 ? 0 : -1;
}

int32_t ScriptedServer::Send(NetworkSimpleObject& body) {
  return NetworkComponent::SendMsg(clientId_, &body, network_send_flag::kGuaranteed);
}

std::vector<int32_t> ScriptedServer::Types() const {
  std::vector<int32_t> types;
  for (const Received& received : received_) types.push_back(received.type);
  return types;
}

}  // namespace vorn::test
