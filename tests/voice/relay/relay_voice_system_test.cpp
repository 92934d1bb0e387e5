#include "voice/relay/relay_voice_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <map>
#include <thread>
#include <vector>

#include "network/transport/direct_channel.h"
#include "tests/voice/support/voice_test_players.h"
#include "voice/client/voice_client.h"
#include "voice/wire/voice_wire.h"

namespace {

using voice_test::MakePacket;
using voice_test::RecordingReceiver;
using voice_wire::Recipient;

using voice_test::kA;
using voice_test::kB;
using voice_test::kC;
using voice_test::kOwn;

// A remote player of the system: its session channel pair and its client.
struct RemotePlayer {
  Ref<DirectChannel> serverEnd;
  Ref<DirectChannel> clientEnd;
  Ref<VoiceClient> client;
  RecordingReceiver receiver;
};

// The relay as the session server drives it: players are told of under
// the session's lock, the member lists are set every frame.
class RelayVoiceSystemTest : public testing::Test {
 protected:
  explicit RelayVoiceSystemTest(VoiceRelayLimits limits = {}) : system_(new RelayVoiceSystem(clock_, limits)) {
    system_->SetClientPart(system_->CreateClientPart(0, kOwn));
    system_->SetServerPart(Ref<VoNServer>(new VoiceServer(*system_, [this](int32_t id) { return SessionChannel(id); })));
    system_->Start();
    own_ = Ref<VoiceClient>(static_cast<VoiceClient*>(system_->ClientPart().Get()));
    own_->SetReceiver(&ownReceiver_);
  }
  ~RelayVoiceSystemTest() override {
    for (auto& [id, player] : players_) {
      player->client->SetChannel({});
      player->serverEnd->Close();
    }
    own_->SetReceiver(nullptr);
    system_->SetServerPart({});
    system_->SetClientPart({});
  }

  Ref<NetChannel> SessionChannel(int32_t id) {
    std::lock_guard guard(sessionLock_);
    const auto found = players_.find(id);
    return found != players_.end() ? Ref<NetChannel>(found->second->serverEnd) : Ref<NetChannel>();
  }

  RemotePlayer& Login(int32_t id) {
    auto player = std::make_unique<RemotePlayer>();
    auto [serverEnd, clientEnd] = DirectChannel::MakePair(clock_);
    player->serverEnd = serverEnd;
    player->clientEnd = clientEnd;
    player->client = Ref<VoiceClient>(new VoiceClient(id, false));
    player->client->SetChannel(clientEnd);
    player->client->SetReceiver(&player->receiver);
    RemotePlayer& made = *player;
    {
      // The session server holds its lock while it tells the voice system.
      std::lock_guard guard(sessionLock_);
      players_[id] = std::move(player);
      system_->OnPlayerAdded(id);
    }
    return made;
  }

  // One frame of the network server: every player hears all others.
  void Frame(const std::vector<int32_t>& talkers) {
    for (const int32_t id : talkers) {
      std::vector<int32_t> others;
      for (const int32_t other : talkers) {
        if (other != id) others.push_back(other);
      }
      system_->ReplaceChannelPlayers(id, others);
    }
  }

  ManualNetClock clock_{1'000'000};
  std::mutex sessionLock_;
  std::map<int32_t, std::unique_ptr<RemotePlayer>> players_;
  Ref<RelayVoiceSystem> system_;
  Ref<VoiceClient> own_;
  RecordingReceiver ownReceiver_;
};

TEST_F(RelayVoiceSystemTest, PlayersAreAttachedOnTheFrameAfterTheyJoined) {
  RemotePlayer& a = Login(kA);
  RemotePlayer& b = Login(kB);
  const uint8_t speex[3] = {4, 0x40, 0x1F};
  // Before the frame no handler listens on A's channel.
  a.client->SendAnnouncement(speex);
  EXPECT_TRUE(b.receiver.Announcements().empty());

  Frame({kOwn, kA, kB});
  a.client->SendAnnouncement(speex);
  ASSERT_EQ(b.receiver.Announcements().size(), 1u);
  // The server's own client hears it too, and builds nothing from it.
  EXPECT_TRUE(ownReceiver_.Announcements().empty());

  a.client->SetTransmit(true);
  const std::vector<Recipient> recipients = {{kB, 1}, {kOwn, 2}};
  a.client->SetRecipients(recipients);
  ASSERT_TRUE(a.client->SendPacket(MakePacket(kA)));
  EXPECT_EQ(b.receiver.Packets().size(), 1u);
  ASSERT_EQ(ownReceiver_.Packets().size(), 1u);
  EXPECT_EQ(ownReceiver_.Packets()[0].bytes[4], 2);
}

TEST_F(RelayVoiceSystemTest, ARemovedPlayerLeavesOnTheNextFrame) {
  RemotePlayer& a = Login(kA);
  Login(kB);
  Frame({kOwn, kA, kB});
  {
    std::lock_guard guard(sessionLock_);
    system_->OnPlayerRemoved(kB);
  }
  EXPECT_TRUE(a.receiver.Leaves().empty());
  Frame({kOwn, kA});
  EXPECT_EQ(a.receiver.Leaves(), std::vector<uint32_t>{kB});
  std::vector<int32_t> members;
  system_->ReadChannelPlayers(kA, members);
  EXPECT_EQ(members, std::vector<int32_t>{kOwn});
}

class RelayVoiceThreadsTest : public RelayVoiceSystemTest {
 protected:
  RelayVoiceThreadsTest() : RelayVoiceSystemTest(VoiceRelayLimits{1'000'000, 1'000'000'000, 60'000'000}) {}
};

// Speakers send on their own threads while the main thread sets the member
// lists and a player leaves and comes back: run under the thread sanitizer.
TEST_F(RelayVoiceThreadsTest, SpeakersRelayWhileTheMembersChange) {
  const std::vector<int32_t> speakers = {kA, kB, kC};
  for (const int32_t id : speakers) Login(id);
  Frame({kOwn, kA, kB, kC});
  for (const int32_t id : speakers) {
    RemotePlayer& player = *players_[id];
    player.client->SetTransmit(true);
    std::vector<Recipient> recipients;
    for (const int32_t other : speakers) {
      if (other != id) recipients.push_back({static_cast<uint32_t>(other), 0});
    }
    recipients.push_back({kOwn, 0});
    player.client->SetRecipients(recipients);
  }
  constexpr int kPackets = 300;
  std::latch start(static_cast<std::ptrdiff_t>(speakers.size()) + 1);
  std::vector<std::thread> threads;
  for (const int32_t id : speakers) {
    VoiceClient* client = players_[id]->client.Get();
    threads.emplace_back([client, id, &start] {
      const std::vector<uint8_t> packet = MakePacket(static_cast<uint32_t>(id));
      const uint8_t speex[3] = {4, 0x40, 0x1F};
      start.arrive_and_wait();
      for (int i = 0; i < kPackets; ++i) {
        client->SendPacket(packet);
        if (i % 50 == 0) client->SendAnnouncement(speex);
      }
    });
  }
  start.arrive_and_wait();
  for (int frame = 0; frame < 200; ++frame) {
    Frame(frame % 2 == 0 ? std::vector<int32_t>{kOwn, kA, kB, kC} : std::vector<int32_t>{kOwn, kA, kB});
    if (frame % 40 == 0) {
      std::lock_guard guard(sessionLock_);
      system_->OnPlayerRemoved(kC);
      system_->OnPlayerAdded(kC);
    }
  }
  for (std::thread& thread : threads) thread.join();
  // A and B reached the server's own client every time, as it stays their
  // member; C's voice is lost while it is away.
  std::map<uint32_t, int> heard;
  for (const RecordingReceiver::Packet& packet : ownReceiver_.Packets()) ++heard[voice_wire::ReadLe32(packet.bytes.data())];
  EXPECT_EQ(heard[kA], kPackets);
  EXPECT_EQ(heard[kB], kPackets);
  EXPECT_LE(heard[kC], kPackets);
  EXPECT_EQ(system_->Router().Counts().refused, 0u);
}

}  // namespace
