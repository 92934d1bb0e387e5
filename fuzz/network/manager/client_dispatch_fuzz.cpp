// Arbitrary server-to-client packets through the client's whole dispatcher,
// with a game and an object factory behind it, so that the object rows
// (creation, differences against the last message of their class, deletion)
// and the rows handed to the game are reached. The first byte picks the
// client state; the rest is a run of packets, each a 16-bit length and its
// bytes, sealed in the server's starting form and delivered one per frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/network/manager/client_fuzz_support.h"
#include "fuzz/support/fuzz_entry.h"
#include "network/manager/client_game.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/packet_protection.h"
#include "network/messages/channel_key_data.h"

namespace client_dispatch_fuzz {

namespace {

using vorn::fuzz::kFuzzClientId;
using vorn::fuzz::PacketRunSession;

class FuzzObject final : public NetworkObject {
 public:
  int32_t GetNMType(int32_t) const override { return -1; }
  int32_t TransferMsg(NetworkMessageContext& context) override { return TransferBase(context); }
  void SetNetworkId(const NetworkId& newId) override { id_ = newId; }
  NetworkId GetNetworkId() const override { return id_; }
  Vector3 GetNetworkPosition() const override { return {}; }
  bool IsLocal() const override { return local_; }
  void SetLocal(bool local) override { local_ = local; }
  void DestroyObject() override {}

 private:
  NetworkId id_;
  bool local_ = false;
};

class FuzzFactory final : public IRemoteObjectFactory {
 public:
  Ref<NetworkObject> Create(int32_t, NetworkMessage&) override { return new FuzzObject; }
};

class FuzzGame final : public IClientGame {
 public:
  bool Apply(ClientGamePart, int32_t, NetworkMessage&) override { return true; }
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(client_dispatch_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  if (size < 1) return 0;
  RegisterFormats();
  const int32_t state = data[0] % 12;
  std::vector<std::vector<uint8_t>> packets;
  size_t at = 1;
  std::unique_ptr<AEncryptionData> key = InitialServerEncryptionData().Copy();
  while (at + 2 <= size && packets.size() < 16) {
    const size_t length = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
    at += 2;
    std::vector<uint8_t> packet;
    ProtectPacket(*key, ChannelRole::Server, kFuzzClientId,
                  std::span<const uint8_t>(data + at, length), packet);
    packets.push_back(std::move(packet));
    at += length;
  }
  vorn::fuzz::ServerlessOwner owner;
  vorn::fuzz::SilentDisplay display;
  FuzzFactory factory;
  FuzzGame game;
  ClientClocks clocks;
  clocks.tick = [] { return uint64_t{1000}; };
  auto session = std::make_unique<PacketRunSession>(std::move(packets));
  PacketRunSession* const run = session.get();
  NetworkClient client(owner, std::move(session), 0, std::move(clocks));
  client.SetDisplay(&display);
  client.SetGame(&game);
  client.SetObjectFactory(&factory);
  // The files the server sends land below the scratch folder the fuzzer
  // runs in.
  client.SetClientDataFolder("client-files");
  client.SetRandom([] { return 0.5f; });
  client.OnClientStateChanged(state);
  while (!run->Done() && client.HasSession()) {
    client.OnSimulate();
    client.OnSimulateDone(0.05f);
  }
  return 0;
}

}  // namespace client_dispatch_fuzz
