// The chat channel rules: which channel is usable when, cycling forward and
// back over the voice devices, the remembered channel of push-to-talk, the
// recipients of each channel and the report of a channel outside the
// numbering.

#include "ui/chat/chat_channels.h"

#include <gtest/gtest.h>

#include "tests/support/recording_frame_functions.h"
#include "tests/ui/chat/chat_fakes.h"

namespace {

using chat_test::FakeChatNetwork;
using chat_test::FakeChatWorld;
using chat_test::NewEntity;

// Fixture of the channel tests. channels_ is built on world_ and network_, so those two stay
// declared before it. A test sets fields of the fakes, asks for a channel or a step, then reads
// Active() and what the fakes recorded.
class ChatChannelsTest : public ::testing::Test {
 protected:
  FakeChatWorld world_;
  FakeChatNetwork network_;
  ChatChannels channels_{world_, network_};
  // The fakes hold raw Entity pointers, so these Refs keep the entities alive for the length of a
  // test.
  Ref<Entity> player_ = NewEntity();
  Ref<Entity> address_ = NewEntity();
};

TEST_F(ChatChannelsTest, CyclingPassesTheTransmitterChannelWithoutTransmitters) {
  // The player sits in a vehicle and carries a switched-on public-address
  // device, but no transmitter.
  world_.controlled = player_.Get();
  // Being in a vehicle opens the vehicle channel, and the switched-on device below opens the
  // public-address channel. The transmitter channel between them stays closed because the device
  // list holds no transmitter.
  world_.inVehicle = true;
  world_.devices.publicAddress = address_;
  world_.switchedOn.insert(address_.Get());
  channels_.SetActiveChatChannel(chat_channel::kVehicle);
  ASSERT_EQ(channels_.Active(), chat_channel::kVehicle);

  channels_.NextChatChannel();
  EXPECT_EQ(channels_.Active(), chat_channel::kPublicAddress);
  // Landing on the channel also tells the network which device to use. 7 is the fixed id that
  // FakeChatWorld::PublicAddressOn gives.
  EXPECT_EQ(network_.calls.back(), "address 7");
  channels_.PrevChatChannel();
  EXPECT_EQ(channels_.Active(), chat_channel::kVehicle);
  // -1 means that no transmitter is selected. Passing the transmitter channel in either direction
  // leaves it so.
  EXPECT_EQ(channels_.TransmitterIndex(), -1);
}

TEST_F(ChatChannelsTest, CyclingStepsThroughEachSwitchedOnTransmitter) {
  world_.controlled = player_.Get();
  const Ref<Entity> first = NewEntity();
  const Ref<Entity> second = NewEntity();
  // The position in this list is the transmitter index, so first is 0 and second is 1. Cycling
  // treats the two as separate stops of one channel.
  world_.devices.transmitters = {first, second};
  world_.switchedOn = {first.Get(), second.Get()};
  network_.hasServer = true;
  channels_.SetActiveChatChannel(chat_channel::kGlobal);
  // On foot the vehicle channel is passed.
  channels_.NextChatChannel();
  EXPECT_EQ(channels_.Active(), chat_channel::kTransmitter);
  EXPECT_EQ(channels_.TransmitterIndex(), 0);
  channels_.NextChatChannel();
  EXPECT_EQ(channels_.TransmitterIndex(), 1);
  channels_.SelectTransmitter(*first);
  EXPECT_EQ(channels_.TransmitterIndex(), 0);
  // A transmitter switched off is passed.
  world_.switchedOn.erase(second.Get());
  // From index 0 the step finds second switched off. No public-address device or megaphone is
  // listed either, so it goes on to the direct channel.
  channels_.NextChatChannel();
  EXPECT_EQ(channels_.Active(), chat_channel::kDirect);
}

TEST_F(ChatChannelsTest, CyclingWrapsAndNeverSelectsTheStatusAndSystemChannels) {
  network_.hasServer = true;
  // The channels run from 0 to 17, so a forward step from 5 tries 6 to 17 and then wraps to 0,
  // which is open because there is a server. The cases share one ChatChannels, and the request at
  // the top of the loop sets the start of each.
  const struct {
    int32_t from;
    bool forward;
    int32_t to;
  } cases[] = {
      {15, true, 0},  // 16 and 17 are passed, then the wrap
      {17, true, 0},  // the wrap itself
      {0, false, 5},  // 17, 16 and the unusable custom channels passed
      {5, true, 0},   // no custom channel is usable without membership
      {5, false, 0},  // 4 to 1 unusable without devices and a unit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.forward ? " forward" : " back"));
    channels_.SetActiveChatChannel(c.from);
    // A start the rules refuse moved on already; cycling starts from it.
    if (c.from == 15 || c.from == 17) {
      EXPECT_EQ(channels_.Active(), c.to);
      continue;
    }
    ASSERT_EQ(channels_.Active(), c.from);
    c.forward ? channels_.NextChatChannel() : channels_.PrevChatChannel();
    EXPECT_EQ(channels_.Active(), c.to);
  }
}

TEST_F(ChatChannelsTest, TheDisabledListDecidesOnlyTheChannelsOfTheGeneralRule) {
  network_.hasServer = true;
  world_.disabled = {0, 1, 7};
  // Channel 0 is on the disabled list and still opens, since having a server is enough for it.
  EXPECT_TRUE(channels_.SetActiveChatChannel(chat_channel::kGlobal));
  EXPECT_EQ(channels_.Active(), chat_channel::kGlobal) << "the global channel follows the server";

  // Without a controlled entity the vehicle channel falls to the general
  // rule: a living unit in game, and not disabled.
  const Ref<Entity> unit = NewEntity();
  world_.realPlayerUnit = unit.Get();
  network_.clientState = kChatInGameState;
  // Channel 1 is on the disabled list, so the request moves on. Channels 2 to 4 have no device to
  // use, and it ends at direct.
  channels_.SetActiveChatChannel(chat_channel::kVehicle);
  EXPECT_EQ(channels_.Active(), chat_channel::kDirect);
  world_.disabled.clear();
  // The same request now succeeds, which shows that the list alone had closed the channel.
  channels_.SetActiveChatChannel(chat_channel::kVehicle);
  EXPECT_EQ(channels_.Active(), chat_channel::kVehicle);
  world_.realPlayerLifeState = kChatDeadLifeState;
  channels_.SetActiveChatChannel(chat_channel::kVehicle);
  EXPECT_EQ(channels_.Active(), chat_channel::kDirect) << "a dead unit";
}

TEST_F(ChatChannelsTest, TheGlobalChannelOfAClientFollowsItsPermission) {
  // With no server the global channel depends on GlobalChatAllowed(). The refused request moves on
  // to the direct channel, which needs neither a unit nor a device.
  channels_.SetActiveChatChannel(chat_channel::kGlobal);
  EXPECT_EQ(channels_.Active(), chat_channel::kDirect);
  network_.globalAllowed = true;
  channels_.SetActiveChatChannel(chat_channel::kGlobal);
  EXPECT_EQ(channels_.Active(), chat_channel::kGlobal);
}

TEST_F(ChatChannelsTest, ACustomChannelNeedsTheControlledEntityAsMember) {
  channels_.SetActiveChatChannel(8);
  EXPECT_EQ(channels_.Active(), chat_channel::kDirect) << "no controlled entity";
  world_.controlled = player_.Get();
  // Membership is kept by custom index and not by channel number. The custom channels start at 6,
  // so index 2 is channel 8.
  world_.memberOfCustom = {2};
  channels_.SetActiveChatChannel(8);
  EXPECT_EQ(channels_.Active(), 8);
}

TEST_F(ChatChannelsTest, ThePendingChannelComesBackWithOneEvent) {
  network_.hasServer = true;
  // A new ChatChannels is on the global channel, so that is what is remembered here. The change to
  // direct plays the part of a push-to-talk key.
  channels_.RememberActiveChatChannel();
  channels_.SetActiveChatChannel(chat_channel::kDirect);
  channels_.ApplyPendingChatChannel();
  EXPECT_EQ(channels_.Active(), chat_channel::kGlobal);
  EXPECT_EQ(world_.chatChannelEvents, 1);
  channels_.ApplyPendingChatChannel();
  EXPECT_EQ(world_.chatChannelEvents, 1) << "nothing changed";
  // The network is given the chat channel's own number, so 0 is global here. The voice channels it
  // reports for speakers are numbered differently, with 0 for direct.
  channels_.SyncVoiceChannel();
  EXPECT_EQ(network_.calls.back(), "voice 0");
}

TEST_F(ChatChannelsTest, EachChannelGivesItsRecipients) {
  const Ref<Entity> a = NewEntity();
  const Ref<Entity> b = NewEntity();
  world_.crew = {a.Get()};
  world_.near = {a.Get(), b.Get()};
  world_.customMembers[3] = {b.Get()};
  network_.transmitterRecipients = {b.Get()};
  // The two collecting methods differ on channels 2 and 4: transmitters and the megaphone reach
  // units, but give nobody for an object. Channel 9 is custom index 3, which has one member, and
  // channel 10 is index 4, which has none. -1 and the global channel give an empty list.
  const struct {
    int32_t channel;
    size_t unitCount;
    size_t objectCount;
  } cases[] = {{-1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 1, 0},
               {4, 2, 0},  {5, 2, 2}, {9, 1, 1}, {10, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    vorn::test::RecordingFrameFunctions log;
    std::vector<Entity*> units;
    channels_.CollectChannelUnits(units, c.channel, *player_);
    EXPECT_EQ(units.size(), c.unitCount);
    // This is checked before the object call, so it speaks for CollectChannelUnits alone.
    EXPECT_FALSE(log.Contains(vorn::test::Slot::ErrF, "Bad radio channel"));
    std::vector<Entity*> objects;
    channels_.CollectChannelUnitsForObject(objects, c.channel, *player_);
    EXPECT_EQ(objects.size(), c.objectCount);
  }
  // One more direct request makes its radius the last one noted: 40, against the 30 that the fake
  // network gives for a megaphone.
  std::vector<Entity*> near;
  channels_.CollectChannelUnits(near, chat_channel::kDirect, *player_);
  EXPECT_EQ(world_.lastNearRadius, 40.0f);
}

TEST_F(ChatChannelsTest, AChannelOutsideTheNumberingIsReportedOnceAMinutePerSender) {
  vorn::test::RecordingFrameFunctions log;
  const Ref<Entity> other = NewEntity();
  std::vector<Entity*> recipients;
  // 18 is the first number past the last channel, 17. Five requests from one sender at time 0
  // leave a single line.
  for (int i = 0; i < 5; ++i) channels_.CollectChannelUnits(recipients, 18, *player_);
  // A second sender is reported at once, although the first is being held back.
  channels_.CollectChannelUnitsForObject(recipients, 3, *other);
  EXPECT_TRUE(recipients.empty());
  const std::vector<std::string> lines = log.Texts(vorn::test::Slot::ErrF);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Bad radio channel 18 (for unit "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("Bad radio channel 3 (for object "), std::string::npos) << lines[1];
  // The first report was made at 0 ms. One millisecond short of a minute the sender is still held
  // back, and at 60000 the next report goes out.
  world_.now.realMs = 59999;
  channels_.CollectChannelUnits(recipients, 18, *player_);
  EXPECT_EQ(log.Texts(vorn::test::Slot::ErrF).size(), 2u);
  world_.now.realMs = 60000;
  channels_.CollectChannelUnits(recipients, 18, *player_);
  EXPECT_EQ(log.Texts(vorn::test::Slot::ErrF).size(), 3u);
}

}  // namespace
