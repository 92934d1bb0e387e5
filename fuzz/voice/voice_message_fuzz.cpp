// Arbitrary voice messages into the server's relay handler and a client's
// receiver. Three players (20, 21, 22) are joined to one relay through
// in-process channel pairs. The input is a sequence of records, each led by
// a byte: bits 0-1 pick the sending player, bit 2 sends to the server (else
// straight to the player's client, as the server would), bit 3 sends
// guaranteed, bit 4 first replaces the sender's member list with the
// players named by bits 5-7; then a 16-bit length and that many bytes of
// message data.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "network/transport/direct_channel.h"
#include "network/transport/net_clock.h"
#include "voice/client/voice_client.h"
#include "voice/client/voice_receiver.h"
#include "voice/relay/voice_router.h"
#include "voice/wire/voice_send.h"
#include "voice/wire/voice_wire.h"

namespace voice_message_fuzz {

namespace {

// Reads every packet it is handed, so that a length the client trusted
// beyond the message shows up under the sanitizers.
class TouchingReceiver final : public VoiceReceiver {
 public:
  void OnCodecAnnounce(uint32_t, std::span<const uint8_t> descriptor) override { Touch(descriptor); }
  void OnLeave(uint32_t) override {}
  void OnVoicePacket(uint32_t, std::span<const uint8_t> packet) override { Touch(packet); }
  uint32_t sum = 0;

 private:
  void Touch(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) sum += byte;
  }
};

struct Player {
  int32_t id = 0;
  Ref<DirectChannel> serverEnd;
  Ref<DirectChannel> clientEnd;
  Ref<VoiceClient> client;
  TouchingReceiver receiver;
};

struct Relay {
  ManualNetClock clock{1};
  VoiceRouter router{clock, 2, VoiceRelayLimits{1u << 30, 1u << 30, 60'000'000}};
  Player players[3];

  Relay() {
    for (int i = 0; i < 3; ++i) {
      Player& player = players[i];
      player.id = 20 + i;
      auto [serverEnd, clientEnd] = DirectChannel::MakePair(clock);
      player.serverEnd = serverEnd;
      player.clientEnd = clientEnd;
      player.client = Ref<VoiceClient>(new VoiceClient(player.id, false));
      player.client->SetChannel(clientEnd);
      player.client->SetReceiver(&player.receiver);
      router.Attach(player.id, serverEnd);
    }
  }
  // The ends of a pair hold each other until one is closed.
  ~Relay() {
    for (Player& player : players) {
      player.client->SetChannel({});
      player.serverEnd->Close();
      player.clientEnd->Close();
    }
  }
};

Relay& TheRelay() {
  static Relay relay;
  return relay;
}

}  // namespace

}  // namespace voice_message_fuzz

extern "C" int VORN_FUZZ_ENTRY(voice_message_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace voice_message_fuzz;
  Relay& relay = TheRelay();
  relay.clock.Advance(1'000'000);
  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t control = data[at];
    const size_t length = data[at + 1] | size_t{data[at + 2]} << 8;
    at += 3;
    const size_t taken = length < size - at ? length : size - at;
    Player& sender = relay.players[(control & 3) % 3];
    if ((control & 0x10) != 0) {
      std::vector<int32_t> members;
      for (int i = 0; i < 3; ++i) {
        if ((control >> (5 + i) & 1) != 0) members.push_back(20 + i);
      }
      members.push_back(2);
      relay.router.SetChannelMembers(sender.id, members);
    }
    const uint16_t flags = (control & 8) != 0 ? voice_wire::kGuaranteedVoiceFlags : voice_wire::kVoiceFlag;
    if (taken > 0) {
      NetChannel& channel = (control & 4) != 0 ? static_cast<NetChannel&>(*sender.clientEnd) : *sender.serverEnd;
      SendVoiceCopy(channel, data + at, static_cast<uint32_t>(taken), flags);
    }
    at += taken;
  }
  return 0;
}
