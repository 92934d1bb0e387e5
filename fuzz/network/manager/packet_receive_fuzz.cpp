// Arbitrary bytes into the server component's receive path: the packet
// check, the container, the factory and the decoder, with a dispatcher that
// only records. The first byte picks the channel's state: before the key
// exchange (CRC form) or after one completed with fixed test keys (sealed
// form); its next bit says whether the rest is protected first with the
// matching key, so that the frame paths behind the check are reached, or
// passed as received.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "network/formats/framing.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_component.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_drop_counters.h"

namespace packet_receive_fuzz {
// The session layer's frame reader stands in through the tests' reader.

namespace {

constexpr int32_t kPlayer = 5;

class RecordingServer final : public NetworkComponent {
 public:
  RecordingServer(FrameReader& reader, NetDropCounters& drops, const NetClock& clock)
      : NetworkComponent(ChannelRole::Server, reader, drops, clock) {}

  void OnMessage(int32_t from, NetworkMessage& message, int32_t type) override {
    if (HandleKeyMessage(from, message, type)) return;
    ++dispatched;
    types ^= static_cast<uint32_t>(type);
  }

  using NetworkComponent::SendMsg;
  int32_t SendMsg(int32_t, NetworkMessage&, int32_t, int32_t) override { return -1; }

  size_t dispatched = 0;
  uint32_t types = 0;
};

AeadKey TestKey() {
  AeadKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(0xA0 + i);
  return key;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(packet_receive_fuzz, TestOneInput)(const uint8_t* data,
                                                                  size_t size) {
  if (size < 1) return 0;
  RegisterFormats();
  ManualNetClock clock(1);
  NetDropCounters drops(clock);
  static const FrameTimeList times;
  FramingReader reader(times);
  RecordingServer server(reader, drops, clock);
  ChannelKeys& channel = server.OpenChannel(kPlayer);

  const bool sealed = (data[0] & 1) != 0;
  const bool protect = (data[0] & 2) != 0;
  // The sender's key for this direction, as the client would hold it.
  std::unique_ptr<AEncryptionData> sender = InitialClientEncryptionData().Copy();
  if (sealed) {
    const std::vector<uint8_t> raw(32, 0x5A);
    AddClientEncryptionData(channel.receive, raw, TestKey());
    ActivateNext(channel.receive, 0);
    // Past the grace period: only the sealed form opens.
    clock.Advance(EncryptionDataQueue::kPreviousFormGraceUs);
    auto key = std::make_unique<SClientEncryptionData>();
    key->InitSealed(raw, TestKey());
    sender = std::move(key);
  }

  std::vector<uint8_t> packet;
  if (protect) {
    ProtectPacket(*sender, ChannelRole::Client, kPlayer,
                  std::span<const uint8_t>(data + 1, size - 1), packet);
  } else {
    packet.assign(data + 1, data + size);
  }
  server.ReceiveMessage(kPlayer, packet);
  return 0;
}

}  // namespace packet_receive_fuzz
