// The players a client's voice goes to on its channel and the ones near
// enough to hear it directly, from the subscription tables and the world.

#include "network/manager/voice_channel_recipients.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "network/messages/player_identity.h"
#include "tests/support/recording_frame_functions.h"

namespace voice_channel_recipients_test {

// The player whose voice is sent; it must not turn up among its own listeners.
constexpr int32_t kOwn = 5;

// A world made of plain fields: a test sets the answers beforehand and afterwards reads from asked
// and radius what the code under test passed in.
class VoiceTestWorld final : public IVoiceWorld {
 public:
  float TransmitFrequency() override { return frequency; }
  int32_t BroadcasterId() override { return broadcaster; }
  std::vector<CrewMember> LocalVehicleCrew() override { return crew; }
  std::vector<int32_t> CustomChannelPlayers(int32_t custom) override {
    asked = custom;
    return channelPlayers;
  }
  std::optional<Vector3> LocalPersonPosition() override { return position; }
  std::vector<int32_t> PlayersNear(const Vector3&, float r) override {
    radius = r;
    return near;
  }
  // A player without an entry has no known life state, which is a different answer from any state
  // value.
  std::optional<int32_t> LifeStateOf(int32_t player) override {
    const auto found = lifeStates.find(player);
    if (found == lifeStates.end()) return std::nullopt;
    return found->second;
  }
  std::optional<float> MegaphoneRange() override { return megaphone; }
  bool IsMuted(int32_t player) override { return muted.count(player) != 0; }

  float frequency = 100.0f;
  int32_t broadcaster = 42;
  std::vector<CrewMember> crew;
  std::vector<int32_t> channelPlayers;
  int32_t asked = -1;
  std::optional<Vector3> position = Vector3(0.0f, 0.0f, 0.0f);
  std::vector<int32_t> near;
  float radius = 0.0f;
  std::map<int32_t, int32_t> lifeStates;
  std::optional<float> megaphone;
  std::set<int32_t> muted;
};

// The subscription tables hold 32-bit words, so a frequency is stored as the bit pattern of its
// float, not rounded to a whole number.
std::vector<uint32_t> Frequencies(std::initializer_list<float> values) {
  std::vector<uint32_t> bits;
  for (const float value : values) bits.push_back(BitsOf(value));
  return bits;
}

class VoiceChannelRecipientsTest : public ::testing::Test {
 protected:
  std::vector<int32_t> Players(int32_t channel) {
    std::vector<int32_t> players = {99};  // emptied first
    recipients_.GetChannelPlayers(players, channel);
    return players;
  }

  vorn::test::RecordingFrameFunctions log_;
  VoiceTestWorld world_;
  VoiceSubscriptions subscriptions_;
  // Declared after the world and the subscriptions it is built from, since members are built in
  // the order of declaration. It sees changes a test makes to them later.
  VoiceChannelRecipients recipients_{world_, subscriptions_, kOwn};
};

TEST_F(VoiceChannelRecipientsTest, TheGlobalChannelIsTheCallersAndLogsAnError) {
  EXPECT_TRUE(Players(0).empty());
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::ErrF, "Do not call for global channel"));
}

// The own frequency is 100.0. In single precision 100.1f - 100.0f is about 0.0999985, just inside
// a tenth, so player 7 hears; 100.2 is too far off. Player 9 has an empty list, and the own player
// is left out despite its exact match.
TEST_F(VoiceChannelRecipientsTest, RadioListenersMatchWithinATenthInSinglePrecision) {
  ASSERT_TRUE(subscriptions_.radios.Replace(7, Frequencies({100.1f})));
  ASSERT_TRUE(subscriptions_.radios.Replace(8, Frequencies({100.2f})));
  ASSERT_TRUE(subscriptions_.radios.Replace(9, Frequencies({})));
  ASSERT_TRUE(subscriptions_.radios.Replace(kOwn, Frequencies({100.0f})));
  EXPECT_EQ(Players(2), std::vector<int32_t>{7});
}

// The own broadcaster is 42. One equal value anywhere in the list is enough, as for player 7,
// while 43 differs in a single bit and does not match.
TEST_F(VoiceChannelRecipientsTest, PublicAddressReceiversHoldTheOwnBroadcasterBitForBit) {
  ASSERT_TRUE(subscriptions_.receivers.Replace(7, std::vector<uint32_t>{1u, 42u}));
  ASSERT_TRUE(subscriptions_.receivers.Replace(8, std::vector<uint32_t>{43u}));
  EXPECT_EQ(Players(3), std::vector<int32_t>{7});
}

TEST_F(VoiceChannelRecipientsTest, VehicleCrewLeavesOutTheDeadAndUnitsNoPlayerControls) {
  // Player 8 is dead and id 1 marks a unit no player controls, so both drop out; the unconscious
  // player 9 stays.
  world_.crew = {{7, 0}, {8, kUnitDead}, {1, 0}, {9, kUnitUnconscious}};
  EXPECT_EQ(Players(1), (std::vector<int32_t>{7, 9}));
}

TEST_F(VoiceChannelRecipientsTest, CustomChannelsAskTheWorldByCustomNumber) {
  world_.channelPlayers = {7, 1, 8};
  // Channel 9 is custom channel 3, the number the world is asked for. The id 1 in the world's
  // answer is filtered out here too.
  EXPECT_EQ(Players(9), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(world_.asked, 3);
  // The world would still answer with players, so the empty lists come from the channel numbers
  // themselves.
  for (const int32_t channel : {4, 5, 16, -1}) EXPECT_TRUE(Players(channel).empty()) << channel;
}

TEST_F(VoiceChannelRecipientsTest, ASecondSubscriptionReplacesTheListAndOverlongOnesAreRefused) {
  ASSERT_TRUE(subscriptions_.radios.Replace(7, Frequencies({90.0f})));
  ASSERT_TRUE(subscriptions_.radios.Replace(7, Frequencies({100.0f})));
  EXPECT_EQ(subscriptions_.radios.Entries().size(), 1u);
  // Player 7 is found only through the second list: 90.0 is far from the own 100.0.
  EXPECT_EQ(Players(2), std::vector<int32_t>{7});
  // One value over the limit. The refusal must leave the earlier list in place, so the size stays
  // 1.
  const std::vector<uint32_t> tooMany(VoiceSubscriptionTable::kMaxValues + 1, 1u);
  EXPECT_FALSE(subscriptions_.radios.Replace(7, tooMany));
  EXPECT_EQ(subscriptions_.radios.Find(7)->size(), 1u);
}

TEST_F(VoiceChannelRecipientsTest, DirectSpeechRadiusDependsOnTheChannel) {
  struct Case {
    int32_t channel;
    std::optional<float> megaphone;
    float radius;
  };
  // The megaphone's range counts on channel 4 only: 1000 there, but 50 on channel 0 although a
  // range of 300 is set. Without a megaphone channel 4 falls back to 50 as well, and channel 5 has
  // its own 80.
  for (const Case& c :
       {Case{5, std::nullopt, 80.0f}, Case{4, 1000.0f, 1000.0f}, Case{4, std::nullopt, 50.0f},
        Case{0, 300.0f, 50.0f}, Case{2, std::nullopt, 50.0f}}) {
    world_.megaphone = c.megaphone;
    EXPECT_EQ(recipients_.DirectSpeechRadius(c.channel), c.radius) << c.channel;
  }
}

TEST_F(VoiceChannelRecipientsTest, DirectSpeechLeavesOutTheMutedTheDeadAndTheUnknown) {
  std::vector<PlayerIdentity> identities(4);
  for (int i = 0; i < 4; ++i) identities[static_cast<size_t>(i)].dpnid = 7 + i;
  // Of the five players near, 8 is muted, 9 dead, 10 unconscious and 11 has no identity. Player 7
  // stays although its life state is unknown. Unlike in a vehicle's crew, the unconscious are left
  // out here.
  world_.near = {7, 8, 9, 10, 11};
  world_.muted = {8};
  world_.lifeStates = {{9, kUnitDead}, {10, kUnitUnconscious}};
  std::vector<const PlayerIdentity*> listeners;
  recipients_.GetDirectSpeechListeners(listeners, 0, identities);
  ASSERT_EQ(listeners.size(), 1u);
  EXPECT_EQ(listeners[0]->dpnid, 7);
  EXPECT_EQ(world_.radius, 50.0f);

  world_.position.reset();
  // Emptied by hand, so that whatever the list holds afterwards was added by this call.
  listeners.clear();
  recipients_.GetDirectSpeechListeners(listeners, 0, identities);
  EXPECT_TRUE(listeners.empty()) << "without a local person nobody hears";
}

}  // namespace voice_channel_recipients_test
