/*
 * Drives the voice router with players on direct channels and a clock set by hand. A test joins
 * players, gives them member lists, sends through a client or as raw message bytes, and then reads
 * what the other receivers collected and what the router counted. Member lists decide who may hear
 * a speaker, and also whose stored announcement a player is given. Because time moves only when a
 * test advances it, rate limits and report times come out exact.
 */
#include "voice/relay/voice_router.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/voice/support/voice_test_players.h"
#include "voice/wire/voice_wire.h"

namespace {

using voice_test::MakePacket;
using voice_test::MakeVoiceData;
using voice_test::VoicePlayer;
using voice_wire::Recipient;

using voice_test::kA;
using voice_test::kB;
using voice_test::kC;
using voice_test::kOwn;

// The last two bytes are a little-endian rate, 0x1F40 = 8000. The other Speex descriptor in these
// tests has 0x3E80 = 16000.
const std::vector<uint8_t> kSpeexDescriptor = {4, 0x40, 0x1F};

class VoiceRouterTest : public testing::Test {
 protected:
  VoiceRouterTest() : router_(clock_, kOwn), players_(clock_) {}

  VoicePlayer& Join(int32_t id) { return players_.Join(router_, id); }
  // Sets the whole list of one player, which works both ways: his voice goes only to recipients
  // named in it, and naming a speaker in it brings him that speaker's last announcement.
  void Members(int32_t id, std::vector<int32_t> members) { router_.SetChannelMembers(id, members); }
  // Every player hears every other one.
  void EveryoneHearsEveryone(const std::vector<int32_t>& ids) {
    for (const int32_t id : ids) {
      std::vector<int32_t> others;
      for (const int32_t other : ids) {
        if (other != id) others.push_back(other);
      }
      // A player is left out of his own list, so his voice does not come back to him.
      Members(id, others);
    }
  }

  // The order of these members matters: the router and the players are built on the clock, so it
  // comes first, and as members are destroyed in reverse the players go before the router.
  ManualNetClock clock_{5'000'000};
  VoiceRouter router_;
  voice_test::VoicePlayers players_;
};

TEST_F(VoiceRouterTest, AnAnnouncementReachesTheMembersAndLaterMembersOnceEach) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  VoicePlayer& c = Join(kC);
  EveryoneHearsEveryone({kA, kB});
  ASSERT_TRUE(a.client->SendAnnouncement(kSpeexDescriptor));
  ASSERT_TRUE(b.client->SendAnnouncement({{4, 0x80, 0x3E}}));
  ASSERT_EQ(b.receiver.Announcements().size(), 1u);
  EXPECT_EQ(b.receiver.Announcements()[0].first, static_cast<uint32_t>(kA));
  EXPECT_EQ(b.receiver.Announcements()[0].second, kSpeexDescriptor);
  // C has joined, but no list names it yet, and joining alone brings no announcements.
  EXPECT_TRUE(c.receiver.Announcements().empty());

  // C joins later: once listed with A and B it gets both stored announcements.
  Members(kC, {kA, kB});
  // Setting the same list again must not send the announcements again, so C hears two and not
  // four.
  Members(kC, {kA, kB});
  const auto heard = c.receiver.Announcements();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, static_cast<uint32_t>(kA));
  EXPECT_EQ(heard[1].first, static_cast<uint32_t>(kB));
  EXPECT_EQ(heard[1].second, (std::vector<uint8_t>{4, 0x80, 0x3E}));
  // The speaker itself hears only the other one.
  ASSERT_EQ(a.receiver.Announcements().size(), 1u);
  EXPECT_EQ(a.receiver.Announcements()[0].first, static_cast<uint32_t>(kB));
}

TEST_F(VoiceRouterTest, OnlyTheLastAnnouncementOfASpeakerIsKept) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  // No list names A yet, so both announcements are only stored, and the second takes the place of
  // the first. B is given just that one when it lists A.
  a.client->SendAnnouncement(kSpeexDescriptor);
  a.client->SendAnnouncement({{1, 0x40, 0x1F, 0xF4, 0x01}});
  Members(kB, {kA});
  const auto heard = b.receiver.Announcements();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].second, (std::vector<uint8_t>{1, 0x40, 0x1F, 0xF4, 0x01}));
}

TEST_F(VoiceRouterTest, VoiceDataReachesEachRecipientAsOneCopyWithItsFlags) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  VoicePlayer& c = Join(kC);
  EveryoneHearsEveryone({kA, kB, kC});
  a.client->SetTransmit(true);
  const std::vector<Recipient> recipients = {{kB, 0x40}, {kC, 0x00}};
  a.client->SetRecipients(recipients);
  // The mode byte is 0x03. B's flags 0x40 make it 0x43 in B's copy, while C's flags 0x00 leave it
  // as it is; the rest of the packet must arrive unchanged.
  const std::vector<uint8_t> packet = MakePacket(kA, 160, 0x03);
  ASSERT_TRUE(a.client->SendPacket(packet));

  for (VoicePlayer* listener : {&b, &c}) {
    const auto packets = listener->receiver.Packets();
    ASSERT_EQ(packets.size(), 1u) << listener->id;
    // The copy carries the relay's own id as its endpoint; the speaker is known only from the
    // packet inside.
    EXPECT_EQ(packets[0].endpoint, static_cast<uint32_t>(kOwn));
    std::vector<uint8_t> expected = packet;
    // The recipient's flags, or-ed with the packet's mode byte.
    expected[4] = listener == &b ? 0x43 : 0x03;
    EXPECT_EQ(packets[0].bytes, expected) << listener->id;
  }
  EXPECT_TRUE(a.receiver.Packets().empty());
  EXPECT_EQ(router_.Counts().relayedCopies, 2u);
  EXPECT_EQ(router_.Counts().refused, 0u);
}

TEST_F(VoiceRouterTest, RecipientsMustBeMembersAndEachHearsAPacketOnce) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  VoicePlayer& c = Join(kC);
  Members(kA, {kB});
  const std::vector<uint8_t> packet = MakePacket(kA);
  // The message is built by hand so that its recipients can break the rules: C is no member of A's
  // list, B is named twice and 99 never joined. One copy, to B, is all that may come of it.
  a.client->SendMessageBytes(MakeVoiceData(kA, packet, {{kB, 0}, {kC, 0}, {kB, 0}, {99, 0}}),
                             voice_wire::kVoiceFlag);
  EXPECT_EQ(b.receiver.Packets().size(), 1u);
  EXPECT_TRUE(c.receiver.Packets().empty());
}

// The message is held as a function, so it is built when the test runs and not when the cases are
// registered.
struct RefusedCase {
  const char* what;
  std::function<std::vector<uint8_t>()> message;
  uint16_t flags;
};

// The fixture is already a GoogleTest test class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class VoiceRouterRefusals : public VoiceRouterTest, public testing::WithParamInterface<RefusedCase> {};

std::vector<uint8_t> Corrupt(std::vector<uint8_t> message, size_t at, uint8_t value) {
  message[at] = value;
  return message;
}

// A message from A to B that the relay accepts while A lists B. Most refused cases change one
// thing in such a message, so that the refusal can be put down to that change.
std::vector<uint8_t> GoodVoiceData() { return MakeVoiceData(kA, MakePacket(kA), {{kB, 0}}); }

TEST_P(VoiceRouterRefusals, AreDroppedAndCounted) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  EveryoneHearsEveryone({kA, kB});
  a.client->SendMessageBytes(GetParam().message(), GetParam().flags);
  EXPECT_TRUE(b.receiver.Packets().empty()) << GetParam().what;
  EXPECT_TRUE(b.receiver.Announcements().empty()) << GetParam().what;
  // The message must count as refused exactly once, so a check that both fails and lets a later
  // check count again would show here.
  EXPECT_EQ(router_.Counts().refused, 1u) << GetParam().what;
  EXPECT_EQ(router_.Counts().relayedCopies, 0u) << GetParam().what;
}

// The header takes 11 bytes: the magic begins at offset 0, the kind is at offset 8 and the body
// starts at 11. That gives the offsets used with Corrupt below, where 11 + 15 is byte 15 of the
// body.
INSTANTIATE_TEST_SUITE_P(
    Messages, VoiceRouterRefusals,
    testing::Values(
        RefusedCase{"another endpoint id", [] { return MakeVoiceData(kC, MakePacket(kA), {{kB, 0}}); },
                    voice_wire::kVoiceFlag},
        RefusedCase{"another speaker id", [] { return MakeVoiceData(kA, MakePacket(kC), {{kB, 0}}); },
                    voice_wire::kVoiceFlag},
        RefusedCase{"no recipients", [] { return MakeVoiceData(kA, MakePacket(kA), {}); }, voice_wire::kVoiceFlag},
        RefusedCase{"a body beyond the data",
                    [] {
                      // The header keeps its old length, so it now promises one byte more than the
                      // message has.
                      std::vector<uint8_t> message = GoodVoiceData();
                      message.pop_back();
                      return message;
                    },
                    voice_wire::kVoiceFlag},
        RefusedCase{"a packet body beyond its length", [] { return Corrupt(GoodVoiceData(), 11 + 15, 0xF0); },
                    voice_wire::kVoiceFlag},
        RefusedCase{"no samples", [] { return MakeVoiceData(kA, MakePacket(kA, 0), {{kB, 0}}); },
                    voice_wire::kVoiceFlag},
        RefusedCase{"another magic", [] { return Corrupt(GoodVoiceData(), 0, 0x28); }, voice_wire::kVoiceFlag},
        RefusedCase{"shorter than a header", [] { return std::vector<uint8_t>{0x27, 0xA0, 0xC1, 0xC1, 20, 0}; },
                    voice_wire::kVoiceFlag},
        RefusedCase{"an unknown kind", [] { return Corrupt(GoodVoiceData(), 8, 9); }, voice_wire::kVoiceFlag},
        RefusedCase{"an announcement above 256 bytes",
                    [] {
                      // The header's length of 257 agrees with the bytes sent, so the limit of 256
                      // is the only rule broken.
                      std::vector<uint8_t> message(11 + 257, 4);
                      voice_wire::WriteMessageHeader(
                          message.data(),
                          {kA, static_cast<uint8_t>(voice_wire::MessageKind::kCodecAnnounce), 257});
                      return message;
                    },
                    voice_wire::kGuaranteedVoiceFlags}));

TEST_F(VoiceRouterTest, AMessageWithoutTheVoiceFlagNeverReachesTheRelay) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  EveryoneHearsEveryone({kA, kB});
  // The bytes are those of a good message; the flags alone keep the relay from taking it.
  a.client->SendMessageBytes(GoodVoiceData(), 0x0001);
  EXPECT_TRUE(b.receiver.Packets().empty());
  EXPECT_EQ(router_.Counts().relayedCopies, 0u);
}

TEST_F(VoiceRouterTest, ARemovedPlayerLeavesItsListenersAndHearsNothingMore) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  EveryoneHearsEveryone({kA, kB});
  b.client->SendAnnouncement(kSpeexDescriptor);
  // Removal does three things at once: the listeners get a Leave, B drops out of the lists that
  // name it, and its stored announcement is deleted.
  router_.RemovePlayer(kB);
  EXPECT_EQ(a.receiver.Leaves(), std::vector<uint32_t>{kB});
  std::vector<int32_t> members;
  router_.GetChannelMembers(kA, members);
  EXPECT_TRUE(members.empty());

  a.client->SendMessageBytes(GoodVoiceData(), voice_wire::kVoiceFlag);
  EXPECT_TRUE(b.receiver.Packets().empty());
  // Its announcement went with it: a newcomer listing B learns nothing.
  VoicePlayer& c = Join(kC);
  Members(kC, {kB});
  EXPECT_TRUE(c.receiver.Announcements().empty());
}

TEST_F(VoiceRouterTest, ALeaveFromAClientReachesItsListenersAndEndsItsChannel) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  EveryoneHearsEveryone({kA, kB});
  uint8_t leave[voice_wire::kMessageHeaderSize];
  // A Leave is a bare header with length 0. It empties the sender's own member list, yet the
  // router still knows the player.
  voice_wire::WriteMessageHeader(leave, {kA, static_cast<uint8_t>(voice_wire::MessageKind::kLeave), 0});
  a.client->SendMessageBytes(leave, voice_wire::kGuaranteedVoiceFlags);
  EXPECT_EQ(b.receiver.Leaves(), std::vector<uint32_t>{kA});
  std::vector<int32_t> members;
  router_.GetChannelMembers(kA, members);
  EXPECT_TRUE(members.empty());
}

TEST_F(VoiceRouterTest, APlayerRelaysAtMost64MessagesASecond) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  EveryoneHearsEveryone({kA, kB});
  const std::vector<uint8_t> message = GoodVoiceData();
  // The clock stands still, so all 70 messages fall in the same second: 64 pass and 6 are counted
  // as over the limit, apart from the refused ones. A full second later a message passes again.
  for (int i = 0; i < 70; ++i) a.client->SendMessageBytes(message, voice_wire::kVoiceFlag);
  EXPECT_EQ(b.receiver.Packets().size(), 64u);
  EXPECT_EQ(router_.Counts().overLimit, 6u);
  clock_.Advance(1'000'000);
  a.client->SendMessageBytes(message, voice_wire::kVoiceFlag);
  EXPECT_EQ(b.receiver.Packets().size(), 65u);
}

TEST_F(VoiceRouterTest, APlayerRelaysAtMost32KiBASecond) {
  VoicePlayer& a = Join(kA);
  VoicePlayer& b = Join(kB);
  EveryoneHearsEveryone({kA, kB});
  const std::vector<uint8_t> message = MakeVoiceData(kA, MakePacket(kA, 160, 0, std::vector<uint8_t>(1000, 7)), {{kB, 0}});
  // Whole messages that fit in 32768 bytes. With over 1000 bytes each that is at most 32, so even
  // with three more the limit of 64 messages is not reached and the byte limit alone is tested.
  const size_t fitting = 32 * 1024 / message.size();
  for (size_t i = 0; i < fitting + 3; ++i) a.client->SendMessageBytes(message, voice_wire::kVoiceFlag);
  EXPECT_EQ(b.receiver.Packets().size(), fitting);
  EXPECT_EQ(router_.Counts().overLimit, 3u);
}

TEST_F(VoiceRouterTest, ReportsRefusalsASecondAfterTheFirstThenOncePerPeriod) {
  VoicePlayer& a = Join(kA);
  Join(kB);
  EveryoneHearsEveryone({kA, kB});
  const std::vector<uint8_t> refused = MakeVoiceData(kA, MakePacket(kA), {});
  // With nothing counted the report is empty. The first refusal starts the wait: after half a
  // second there is still no report, after a full second both refusals are told in one.
  EXPECT_EQ(router_.TakeReport(), "");
  a.client->SendMessageBytes(refused, voice_wire::kVoiceFlag);
  clock_.Advance(500'000);
  a.client->SendMessageBytes(refused, voice_wire::kVoiceFlag);
  EXPECT_EQ(router_.TakeReport(), "");
  clock_.Advance(500'000);
  EXPECT_EQ(router_.TakeReport(), "Voice relay: voice refused: 2 messages, over the rate limit: 0 messages");
  // This refusal comes right after a report, so it waits out the period: nothing after 30 seconds,
  // a report after 60. It says 1 and not 3, as a report starts the count afresh. The last check
  // shows that a long quiet time brings no report.
  a.client->SendMessageBytes(refused, voice_wire::kVoiceFlag);
  clock_.Advance(30'000'000);
  EXPECT_EQ(router_.TakeReport(), "");
  clock_.Advance(30'000'000);
  EXPECT_EQ(router_.TakeReport(), "Voice relay: voice refused: 1 messages, over the rate limit: 0 messages");
  clock_.Advance(120'000'000);
  EXPECT_EQ(router_.TakeReport(), "");
}

// The server sets every list each frame: what changes between frames is
// what the relay goes by, in whatever order and with whatever repeats a
// list comes, and a player who leaves and comes back under the same id is
// a member again although his listener's list never changed.
TEST_F(VoiceRouterTest, ListChangesBetweenFramesAreHeard) {
  VoicePlayer& a = Join(kA);
  VoicePlayer* b = &Join(kB);
  VoicePlayer* c = &Join(kC);
  const std::vector<uint8_t> toBoth = MakeVoiceData(kA, MakePacket(kA), {{kB, 0}, {kC, 0}});
  // A list for A, and the copies of one message that B and C must then get.
  struct Frame {
    std::vector<int32_t> list;
    size_t toB;
    size_t toC;
  };
  // The rows go through an unchanged list, a member dropped, a repeated member, another order with
  // the repeat gone, an empty list and a member back. A repeat in the list must not double the
  // copies: {C, B, C} still gives one each.
  const Frame frames[] = {
      {{kB, kC}, 1, 1}, {{kB, kC}, 1, 1}, {{kC}, 0, 1}, {{kC, kB, kC}, 1, 1},
      {{kC, kB}, 1, 1}, {{}, 0, 0},       {{kB}, 1, 0},
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    // Receivers keep all they ever got, so a frame is judged by the difference.
    const size_t bBefore = b->receiver.Packets().size();
    const size_t cBefore = c->receiver.Packets().size();
    Members(kA, frames[i].list);
    a.client->SendMessageBytes(toBoth, voice_wire::kVoiceFlag);
    EXPECT_EQ(b->receiver.Packets().size() - bBefore, frames[i].toB) << "frame " << i;
    EXPECT_EQ(c->receiver.Packets().size() - cBefore, frames[i].toC) << "frame " << i;
  }

  Members(kA, {kB, kC});
  router_.RemovePlayer(kC);
  // A's list names C while C is gone. When C joins again and the same list is set once more, a
  // router that skipped unchanged lists by their ids alone would leave C out.
  Members(kA, {kB, kC});
  // Join returns the new player, whose receiver starts empty, so the old pointer is replaced and
  // the count below is a plain 1.
  c = &Join(kC);
  Members(kA, {kB, kC});
  a.client->SendMessageBytes(toBoth, voice_wire::kVoiceFlag);
  EXPECT_EQ(c->receiver.Packets().size(), 1u) << "back under the same id";

  // A Leave ends the channel; the next frame's unchanged list makes it again.
  uint8_t leave[voice_wire::kMessageHeaderSize];
  voice_wire::WriteMessageHeader(leave,
                                 {kA, static_cast<uint8_t>(voice_wire::MessageKind::kLeave), 0});
  a.client->SendMessageBytes(leave, voice_wire::kGuaranteedVoiceFlags);
  Members(kA, {kB, kC});
  const size_t bBefore = b->receiver.Packets().size();
  a.client->SendMessageBytes(toBoth, voice_wire::kVoiceFlag);
  EXPECT_EQ(b->receiver.Packets().size() - bBefore, 1u) << "after a Leave";
}

TEST_F(VoiceRouterTest, MemberListsAreReplacedWhole) {
  Join(kA);
  // Only A has joined: a list may name ids the router does not know, and they are kept. The second
  // list drops B and adds 30, so a merge of the two would show.
  Members(kA, {kB, kC, kOwn});
  Members(kA, {kC, kOwn, 30});
  std::vector<int32_t> members;
  router_.GetChannelMembers(kA, members);
  // The order in which members are returned is not part of the contract, so they are sorted before
  // comparing.
  std::sort(members.begin(), members.end());
  EXPECT_EQ(members, (std::vector<int32_t>{kOwn, kC, 30}));
  std::vector<int32_t> none;
  // Asking for a player who never joined gives an empty list.
  router_.GetChannelMembers(kB, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
