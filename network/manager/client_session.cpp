#include "network/manager/client_session.h"

#include <vector>

#include "network/transport/session/session_control.h"
#include "network/transport/session/session_create.h"

namespace {

// The network version the client states twice in its connection record.
constexpr int32_t kClientNetworkVersion = 62;
constexpr size_t kContentHashLimit = 79;

class UnconnectedClientSession final : public ClientSession {
 public:
  bool Send(std::span<const uint8_t>, int32_t&, int32_t) override { return false; }
  void ProcessUserMessages(const UserMessageHandler&) override {}
  void DropSystemMessages() override {}
  bool IsSessionLost() override { return false; }
  int32_t EndReason() const override { return 0; }
  std::string EndText() const override { return {}; }
  void Disconnect() override {}
};

class TransportClientSession final : public ClientSession {
 public:
  explicit TransportClientSession(std::unique_ptr<NetClient> client) : client_(std::move(client)) {}
  ~TransportClientSession() override {
    if (client_) client_->Disconnect();
  }

  bool Send(std::span<const uint8_t> buffer, int32_t& messageId, int32_t flags) override {
    return client_->SendMsg(0, buffer, messageId, flags);
  }
  void ProcessUserMessages(const UserMessageHandler& handler) override {
    std::vector<uint8_t> packet;
    client_->ProcessUserMessages([&](const uint8_t* data, uint32_t size) {
      packet.assign(data, data + size);
      handler(packet);
    });
  }
  void DropSystemMessages() override { client_->ClearSentNotifications(); }
  bool IsSessionLost() override { return client_->IsSessionLost(); }
  int32_t EndReason() const override {
    // The session names a stopped server and a kick without reason by
    // numbers of its own: both read as a lost session.
    const int32_t state = client_->GetConnectionState();
    if (state == kick_reason::kServerStopped || state == kick_reason::kNoReason) return -1;
    return state;
  }
  std::string EndText() const override { return client_->GetDisconnectText(); }
  void Disconnect() override { client_->Disconnect(); }
  int32_t PlayerId() const override { return client_->GetPlayerId(); }
  int32_t QueuePosition() const override { return client_->GetQueuePosition(); }
  bool SetSilent(bool silent) override { return client_->SetSilent(silent); }
  Ref<NetChannel> TransportChannel() const override { return client_->GetChannel(); }
  bool LocalAddress(uint32_t& ip, uint16_t& port) const override {
    return client_->GetLocalAddress(ip, port);
  }

 private:
  std::unique_ptr<NetClient> client_;
};

}  // namespace

std::unique_ptr<ClientSession> MakeUnconnectedClientSession() {
  return std::make_unique<UnconnectedClientSession>();
}

std::unique_ptr<ClientSession> ConnectTransportClientSession(const ClientConnectRequest& request,
                                                             int32_t& result) {
  std::unique_ptr<NetClient> client =
      CreateNetClient(nullptr, {}, request.ownPort ? NetClientPeer::kOwn : NetClientPeer::kShared);
  if (!client) {
    result = login_result::kFailed;
    return nullptr;
  }
  NetClientLogin login;
  login.playerName = request.playerName;
  login.password = request.password;
  login.cancel = request.cancel;
  login.versions.version = kClientNetworkVersion;
  login.versions.lowestAccepted = kClientNetworkVersion;
  login.versions.modText = request.contentHash.substr(0, kContentHashLimit);
  uint16_t port = request.port;
  result = client->Connect(request.address, port, login);
  if (result != login_result::kAccepted) return nullptr;
  return std::make_unique<TransportClientSession>(std::move(client));
}
