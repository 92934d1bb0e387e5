// Arbitrary bytes from the server into a remote network client: the packet
// check, the frame reader, the factory and the decoder, then the client's
// dispatcher with its reactions. The first byte picks the client state the
// client is in (and, with its top bit, a server state of none); the next
// bit says whether the rest is sealed in the server's starting form first,
// so that the frames behind the check are reached, or passed as received.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/packet_protection.h"
#include "network/messages/channel_key_data.h"

namespace {

constexpr int32_t kClientId = 6;

class NoServerOwner final : public NetworkClientOwner {
 public:
  NetworkServerHalf* LocalServer() const override { return nullptr; }
  int32_t VoiceCodecQuality() const override { return 0; }
};

// Hands the client one packet on its next frame; everything it sends is
// dropped.
class OnePacketSession final : public ClientSession {
 public:
  explicit OnePacketSession(std::vector<uint8_t> packet) : packet_(std::move(packet)) {}
  bool Send(std::span<const uint8_t>, int32_t&, int32_t) override { return true; }
  void ProcessUserMessages(const UserMessageHandler& handler) override {
    if (delivered_) return;
    delivered_ = true;
    handler(packet_);
  }
  void DropSystemMessages() override {}
  bool IsSessionLost() override { return false; }
  int32_t EndReason() const override { return 0; }
  std::string EndText() const override { return {}; }
  void Disconnect() override {}
  int32_t PlayerId() const override { return kClientId; }

 private:
  std::vector<uint8_t> packet_;
  bool delivered_ = false;
};

class NoDisplay final : public ClientMessageDisplay {
 public:
  void ChatLine(int32_t, const std::string&, const std::string&) override {}
  void Warning(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  RegisterFormats();
  const int32_t state = data[0] % 12;
  const bool serverNone = (data[0] & 0x80) != 0;
  const bool protect = (data[0] & 0x40) != 0;
  std::vector<uint8_t> packet;
  const std::span<const uint8_t> body(data + 1, size - 1);
  if (protect) {
    std::unique_ptr<AEncryptionData> key = InitialServerEncryptionData().Copy();
    ProtectPacket(*key, ChannelRole::Server, kClientId, body, packet);
  } else {
    packet.assign(body.begin(), body.end());
  }
  NoServerOwner owner;
  NoDisplay display;
  ClientClocks clocks;
  clocks.tick = [] { return uint64_t{1000}; };
  NetworkClient client(owner, std::make_unique<OnePacketSession>(std::move(packet)), 0,
                       std::move(clocks));
  client.SetDisplay(&display);
  client.OnClientStateChanged(state);
  if (serverNone) client.OnServerStateChanged(0);
  client.OnSimulate();
  client.OnSimulateDone(0.05f);
  return 0;
}
