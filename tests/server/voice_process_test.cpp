// Voice through the running server: headless clients announce their codec
// and send voice data, the server's relay forwards the announcements
// (stored for players who come later) and copies each voice packet to the
// players it names, refuses what a client forged or cut short, and tells
// the others when a player leaves.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/network_client.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"
#include "voice/codecs/speex_codec.h"
#include "voice/wire/voice_wire.h"

// Named: the process tests share one compilation unit.
namespace voice_process_test {
namespace {

using namespace server_process_test;
using Heard = HeadlessVoice::Heard;

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStepLimit = std::chrono::seconds(60);
constexpr uint32_t kServerEndpoint = 2;

uint16_t VoiceRunPort() { return static_cast<uint16_t>(48000 + (::getpid() % 600) * 24); }

std::vector<uint8_t> SpeexDescriptor() {
  const Ref<SpeexCodec> codec(new SpeexCodec(16000));
  std::vector<uint8_t> descriptor(kVoNMaxDescriptorBytes);
  descriptor.resize(codec->WriteDescriptor(descriptor.data()));
  return descriptor;
}

// A packet of one 3-byte frame whose bytes name it, from `speaker`.
std::vector<uint8_t> Packet(uint32_t speaker, uint8_t marker) {
  using namespace voice_wire;
  const std::vector<uint8_t> entries = {3, 0, marker, marker, marker, 0, 0};
  std::vector<uint8_t> packet(kPacketHeaderSize);
  WritePacketHeader(packet.data(), {speaker, 0x01, 5000, 320, static_cast<uint16_t>(entries.size())});
  packet.insert(packet.end(), entries.begin(), entries.end());
  return packet;
}

std::vector<uint8_t> VoiceData(uint32_t endpoint, const std::vector<uint8_t>& packet, std::vector<voice_wire::Recipient> to) {
  using namespace voice_wire;
  const size_t body = packet.size() + kRecipientSize * to.size() + 1;
  std::vector<uint8_t> message(kMessageHeaderSize);
  WriteMessageHeader(message.data(), {endpoint, static_cast<uint8_t>(MessageKind::kVoiceData), static_cast<uint16_t>(body)});
  message.insert(message.end(), packet.begin(), packet.end());
  for (const Recipient& recipient : to) {
    uint8_t entry[kRecipientSize];
    WriteRecipient(entry, recipient);
    message.insert(message.end(), entry, entry + kRecipientSize);
  }
  message.push_back(static_cast<uint8_t>(to.size()));
  return message;
}

auto AnnouncementOf(int32_t speaker, const std::vector<uint8_t>& descriptor) {
  return [=](const Heard& heard) {
    return heard.kind == Heard::Kind::kAnnouncement && heard.id == static_cast<uint32_t>(speaker) &&
           heard.bytes == descriptor;
  };
}

auto PacketMarked(uint8_t marker) {
  return [=](const Heard& heard) {
    return heard.kind == Heard::Kind::kPacket && heard.bytes.size() > 20 && heard.bytes[19] == marker;
  };
}

bool IsPacket(const Heard& heard) { return heard.kind == Heard::Kind::kPacket; }

TEST(VoiceProcess, TheServerRelaysAnnouncementsAndVoiceToTheNamedPlayers) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(VoiceRunPort()));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kStartLimit);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(VoiceRunPort() + 6));
  const std::vector<uint8_t> speex = SpeexDescriptor();
  {
    HeadlessClientOptions options;
    options.name = "Talker";
    options.idText = "76561190000000081";
    HeadlessClient a(options);
    options.name = "Listener";
    options.idText = "76561190000000082";
    HeadlessClient b(options);
    options.name = "Latecomer";
    options.idText = "76561190000000083";
    HeadlessClient c(options);
    std::vector<HeadlessClient*> connected;
    const auto pump = [&] {
      for (HeadlessClient* client : connected) client->PumpFrame();
    };
    // Voice starts with the session's channel, before the server lists the player.
    const auto join = [&](HeadlessClient& client) {
      ASSERT_EQ(client.Connect("127.0.0.1", *port), 0);
      ASSERT_TRUE(client.StartVoice());
      connected.push_back(&client);
      ASSERT_TRUE(WaitFor(
          [&] {
            pump();
            return client.Client()->ClientState() == client_state::kPlaying;
          },
          kStepLimit))
          << "client state " << client.Client()->ClientState();
    };
    const auto pumpUntil = [&](const std::function<bool()>& done) { return WaitFor([&] { pump(); return done(); }, kStepLimit); };
    join(a);
    join(b);
    const int32_t idA = a.Client()->OwnPlayerId();
    const int32_t idB = b.Client()->OwnPlayerId();
    const auto ida = static_cast<uint32_t>(idA);

    ASSERT_TRUE(a.Voice().Client()->SendAnnouncement(speex));
    ASSERT_TRUE(b.Voice().Client()->SendAnnouncement(speex));
    EXPECT_TRUE(pumpUntil([&] { return b.Voice().Count(AnnouncementOf(idA, speex)) == 1; }));
    EXPECT_TRUE(pumpUntil([&] { return a.Voice().Count(AnnouncementOf(idB, speex)) == 1; }));

    // A third player gets both stored announcements once it is listed.
    join(c);
    EXPECT_TRUE(pumpUntil([&] {
      return c.Voice().Count(AnnouncementOf(idA, speex)) == 1 && c.Voice().Count(AnnouncementOf(idB, speex)) == 1;
    }));

    // A's voice for B arrives as one copy: the table gone, the count 0 and
    // B's flags (or-ed with A's mode byte) at offset 4.
    VoiceClient& talker = *a.Voice().Client();
    talker.SetTransmit(true);
    const std::vector<voice_wire::Recipient> toB = {{static_cast<uint32_t>(idB), 0x40}};
    talker.SetRecipients(toB);
    const std::vector<uint8_t> first = Packet(ida, 0x11);
    ASSERT_TRUE(talker.SendPacket(first));
    ASSERT_TRUE(talker.SendPacket(Packet(ida, 0x12)));
    ASSERT_TRUE(pumpUntil([&] { return b.Voice().Count(PacketMarked(0x12)) == 1; }));
    EXPECT_EQ(b.Voice().Count(PacketMarked(0x11)), 1u);
    for (const Heard& heard : b.Voice().HeardSoFar()) {
      if (!PacketMarked(0x11)(heard)) continue;
      EXPECT_EQ(heard.id, kServerEndpoint);
      std::vector<uint8_t> expected = first;
      expected[4] = 0x41;
      EXPECT_EQ(heard.bytes, expected);
    }
    EXPECT_EQ(c.Voice().Count(IsPacket), 0u);

    // Forged and cut-short voice is refused and counted.
    const voice_wire::Recipient b40{static_cast<uint32_t>(idB), 0};
    std::vector<uint8_t> cutShort = VoiceData(ida, Packet(ida, 0x23), {b40});
    cutShort.pop_back();
    const std::vector<std::vector<uint8_t>> refused = {VoiceData(static_cast<uint32_t>(idB), Packet(ida, 0x21), {b40}),
                                                       VoiceData(ida, Packet(ida, 0x22), {}), cutShort};
    for (const std::vector<uint8_t>& message : refused) {
      ASSERT_TRUE(talker.SendMessageBytes(message, voice_wire::kVoiceFlag));
    }
    ASSERT_TRUE(talker.SendPacket(Packet(ida, 0x24)));
    ASSERT_TRUE(pumpUntil([&] { return b.Voice().Count(PacketMarked(0x24)) == 1; }));
    EXPECT_EQ(b.Voice().Count(IsPacket), 3u);
    EXPECT_TRUE(pumpUntil([&] {
      return TempDir::Read(ReportLog(dir)).find("Voice relay: voice refused: 3 messages") !=
             std::string::npos;
    })) << TempDir::Read(ReportLog(dir));

    // B leaves: A hears of it, and voice for B and C reaches C alone.
    b.Disconnect();
    connected.erase(connected.begin() + 1);
    EXPECT_TRUE(pumpUntil([&] {
      return a.Voice().Count([&](const Heard& heard) {
        return heard.kind == Heard::Kind::kLeave && heard.id == static_cast<uint32_t>(idB);
      }) == 1;
    }));
    const size_t heardByB = b.Voice().Count(IsPacket);
    const std::vector<voice_wire::Recipient> toBoth = {b40, {static_cast<uint32_t>(c.Client()->OwnPlayerId()), 0}};
    talker.SetRecipients(toBoth);
    ASSERT_TRUE(talker.SendPacket(Packet(ida, 0x31)));
    EXPECT_TRUE(pumpUntil([&] { return c.Voice().Count(PacketMarked(0x31)) == 1; }));
    EXPECT_EQ(b.Voice().Count(IsPacket), heardByB);
  }
  StopClientsAndServer(server);
}

}  // namespace
}  // namespace voice_process_test
