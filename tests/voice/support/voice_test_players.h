#pragma once
// Players of an in-process voice relay: each has a channel pair, whose
// server end the router is attached to and whose client end carries the
// player's voice client, and a receiver that records what reaches it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "network/transport/direct_channel.h"
#include "network/transport/net_clock.h"
#include "voice/client/voice_client.h"
#include "voice/client/voice_receiver.h"
#include "voice/relay/voice_router.h"
#include "voice/wire/voice_wire.h"

namespace voice_test {

// The server's own player and three remote players.
inline constexpr int32_t kOwn = 2;
inline constexpr int32_t kA = 20;
inline constexpr int32_t kB = 21;
inline constexpr int32_t kC = 22;

class RecordingReceiver final : public VoiceReceiver {
 public:
  struct Packet {
    uint32_t endpoint = 0;
    std::vector<uint8_t> bytes;
  };

  void OnCodecAnnounce(uint32_t speaker, std::span<const uint8_t> descriptor) override {
    std::lock_guard guard(lock_);
    announcements_.emplace_back(speaker, std::vector<uint8_t>(descriptor.begin(), descriptor.end()));
  }
  void OnLeave(uint32_t speaker) override {
    std::lock_guard guard(lock_);
    leaves_.push_back(speaker);
  }
  void OnVoicePacket(uint32_t endpoint, std::span<const uint8_t> packet) override {
    std::lock_guard guard(lock_);
    packets_.push_back({endpoint, std::vector<uint8_t>(packet.begin(), packet.end())});
  }

  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Announcements() const {
    std::lock_guard guard(lock_);
    return announcements_;
  }
  std::vector<uint32_t> Leaves() const {
    std::lock_guard guard(lock_);
    return leaves_;
  }
  std::vector<Packet> Packets() const {
    std::lock_guard guard(lock_);
    return packets_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> announcements_;
  std::vector<uint32_t> leaves_;
  std::vector<Packet> packets_;
};

struct VoicePlayer {
  int32_t id = 0;
  Ref<DirectChannel> serverEnd;
  Ref<DirectChannel> clientEnd;
  Ref<VoiceClient> client;
  RecordingReceiver receiver;
};

class VoicePlayers {
 public:
  explicit VoicePlayers(const NetClock& clock) : clock_(clock) {}
  ~VoicePlayers() {
    for (auto& [id, player] : players_) Close(*player);
  }

  // A player whose client end speaks through `router`; one joined before
  // under the same id is gone (its references are then stale).
  VoicePlayer& Join(VoiceRouter& router, int32_t id, bool replayDisabled = false) {
    if (const auto old = players_.find(id); old != players_.end()) Close(*old->second);
    auto player = std::make_unique<VoicePlayer>();
    player->id = id;
    auto [serverEnd, clientEnd] = DirectChannel::MakePair(clock_);
    player->serverEnd = std::move(serverEnd);
    player->clientEnd = std::move(clientEnd);
    player->client = Ref<VoiceClient>(new VoiceClient(id, replayDisabled));
    player->client->SetChannel(player->clientEnd);
    player->client->SetReceiver(&player->receiver);
    router.Attach(id, player->serverEnd);
    VoicePlayer& joined = *player;
    players_[id] = std::move(player);
    return joined;
  }

 private:
  static void Close(VoicePlayer& player) {
    player.client->SetChannel({});
    player.serverEnd->Close();
  }

  const NetClock& clock_;
  std::map<int32_t, std::unique_ptr<VoicePlayer>> players_;
};

// A voice packet of `body` bytes of entries (a frame entry and the end),
// `samples` samples, from `speaker`.
inline std::vector<uint8_t> MakePacket(uint32_t speaker, uint16_t samples = 160, uint8_t mode = 0,
                                       std::vector<uint8_t> frame = {1, 2, 3, 4, 5}) {
  using namespace voice_wire;
  std::vector<uint8_t> entries(2);
  voice_wire::WriteLe16(entries.data(), static_cast<uint16_t>(frame.size()));
  entries.insert(entries.end(), frame.begin(), frame.end());
  entries.push_back(0);
  entries.push_back(0);
  std::vector<uint8_t> packet(kPacketHeaderSize);
  PacketHeader header;
  header.speakerId = speaker;
  header.mode = mode;
  header.startSample = 1000;
  header.sampleCount = samples;
  header.bodyLength = static_cast<uint16_t>(entries.size());
  WritePacketHeader(packet.data(), header);
  packet.insert(packet.end(), entries.begin(), entries.end());
  return packet;
}

// A whole VoiceData message as a client composes it.
inline std::vector<uint8_t> MakeVoiceData(uint32_t endpoint, const std::vector<uint8_t>& packet,
                                          const std::vector<voice_wire::Recipient>& recipients) {
  using namespace voice_wire;
  const size_t body = packet.size() + kRecipientSize * recipients.size() + 1;
  std::vector<uint8_t> message(kMessageHeaderSize + body);
  WriteMessageHeader(message.data(),
                     {endpoint, static_cast<uint8_t>(MessageKind::kVoiceData), static_cast<uint16_t>(body)});
  std::copy(packet.begin(), packet.end(), message.begin() + kMessageHeaderSize);
  uint8_t* table = message.data() + kMessageHeaderSize + packet.size();
  for (size_t i = 0; i < recipients.size(); ++i) WriteRecipient(table + kRecipientSize * i, recipients[i]);
  message.back() = static_cast<uint8_t>(recipients.size());
  return message;
}

}  // namespace voice_test
