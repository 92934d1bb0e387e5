// One channel on a peer whose datagrams go nowhere: datagrams made by hand
// are fed to it, and what it sends is read back from the peer's tap.

#include "network/transport/net_channel_basic.h"

#include <gtest/gtest.h>

#include <vector>

#include "network/transport/channel_control_check.h"
#include "network/transport/channel_pair_harness.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"
#include "tests/network/transport/channel_test_support.h"

namespace {

using channel_test::MakeDatagram;
using channel_test::RecordingTap;
using namespace net_flags;

// Feed drives the receiving side and SendOne or Drain the sending side, so a test decides exactly
// what arrives, what leaves and when. Nothing fed passes through the simulated link: it goes
// straight into the channel under the address the channel was opened with. Time stands still
// between calls to Advance.
class ChannelProbeTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kStart = 100000000;

  void SetUp() override {
    peer_->SetTap(&tap_);
    ASSERT_EQ(channel_->Open(peer_.Get(), remote_), channel_open::kOpened);
    channel_->SetReceiveHandler(&RecordDelivery, this);
  }
  void TearDown() override {
    // The channel closes while the peer it was opened on is still open.
    channel_->Close();
    peer_->Close();
  }

  // Notes the serial only and takes no reference, so the message is free to go back to the pool.
  // Handing the state back unchanged leaves the outcome as the channel reported it.
  static uint32_t RecordDelivery(NetMessage& message, uint32_t state, void* context) {
    static_cast<ChannelProbeTest*>(context)->delivered_.push_back(message.GetSerial());
    return state;
  }

  // The defaults acknowledge nothing, since no bit of ackBits is set. For an ordered datagram,
  // extra is the serial of the predecessor it has to wait for.
  void Feed(uint16_t flags, uint32_t serial, uint32_t ackBase = 1, uint64_t ackBits = 0,
            uint32_t extra = 0, const std::vector<uint8_t>& body = {}) {
    const auto datagram = MakeDatagram(flags, serial, ackBase, ackBits, extra, body);
    // No length is passed along, so the channel has to take it from the length field in the
    // datagram's own header.
    channel_->ProcessIncoming(datagram.data(), remote_);
  }

  Ref<NetMessage> NewMessage(uint16_t flags, uint32_t bodySize = 1) {
    Ref<NetMessage> message = GlobalNetMessagePool().newMessage(bodySize, channel_.Get());
    const std::vector<uint8_t> body(bodySize, 0x5A);
    message->setData(body.data(), bodySize);
    // The first argument names the session flags to keep and the second those to add, so the
    // message ends up with the given session flags and no others.
    message->SetFlags(0, flags);
    return message;
  }
  Ref<NetMessage> Queue(uint16_t flags, uint32_t bodySize = 1) {
    Ref<NetMessage> message = NewMessage(flags, bodySize);
    // The false is the urgent argument. Tests that want an urgent message put kUrgent in the flags
    // instead.
    EXPECT_TRUE(channel_->Enqueue(*message, false));
    return message;
  }

  bool QueuesEmpty() const {
    const ChannelQueueStats stats = channel_->GetQueueStats();
    return stats.normalCount == 0 && stats.guaranteedCount == 0;
  }
  // Sends one datagram, queueing a plain message when nothing waits; its
  // header as it left.
  DatagramHeader SendOne() {
    // A control datagram that already waits is sent as it is; the filler is queued only when both
    // queues are empty. A plain filler carries acknowledgements without asking for one itself, so
    // it adds no unacknowledged message.
    if (QueuesEmpty()) Queue(0);
    EXPECT_EQ(peer_->SendPhase(1), 1);
    return tap_.SentHeaders().back();
  }
  // Sends everything queued.
  void Drain() {
    // SendPhase returns how many datagrams it sent, so the first call that finds nothing to send
    // ends the loop. Guaranteed messages sent here still wait for their acknowledgement.
    while (peer_->SendPhase(1) == 1) {
    }
  }
  void Advance(uint64_t microseconds) { clock_.Advance(microseconds); }

  // Declared first because the link, the peer and the channel are all constructed with it, and
  // members are destroyed in reverse order, so the clock outlives its users.
  ManualNetClock clock_{kStart};
  LinkSimulator link_{clock_, LinkSettings{}, 1};
  Ref<LinkedPeer> peer_{new LinkedPeer(link_.CreateSocket(), clock_)};
  Ref<NetChannelBasic> channel_{new NetChannelBasic(false, clock_)};
  RecordingTap tap_;
  const NetAddress remote_ = NetAddress::Loopback(9);
  std::vector<uint32_t> delivered_;
};

// --- acknowledgements of what arrived ----------------------------------------

TEST_F(ChannelProbeTest, AcknowledgementCoversTheReceivedSerialsBelowTheBase) {
  for (const uint32_t serial : {5u, 6u, 8u}) Feed(kGuaranteed, serial);
  const DatagramHeader header = SendOne();
  EXPECT_EQ(header.ackBase, 8u);
  // An ordered datagram carries 32 bits instead of 64, as the test of the predecessor's serial
  // shows.
  EXPECT_EQ(header.AckWidth(), 64);
  // Bits 0, 2 and 3 stand for 8, 6 and 5; bit 1 for the missing 7.
  EXPECT_EQ(header.ackBits, 0xDu);
}

TEST_F(ChannelProbeTest, GuaranteedDuplicateIsAcknowledgedByTheNextTwoDatagramsAndPlainOneIsNot) {
  // 5 and 101 lie 96 apart, more than the 64 bits of one datagram reach, so the owed
  // acknowledgements need datagrams with a lower base as well as ones based on 101. Six datagrams
  // are enough to pay them all.
  for (const uint32_t serial : {5u, 6u, 8u, 100u}) Feed(kGuaranteed, serial);
  Feed(0, 101);
  // Every serial is acknowledged twice, then the base rests on the highest.
  for (int n = 0; n < 6; ++n) SendOne();
  ASSERT_EQ(SendOne().ackBase, 101u);

  Feed(kGuaranteed, 6);
  for (int n = 0; n < 2; ++n) {
    const DatagramHeader header = SendOne();
    // Base 69 puts serial 6 on bit 63, the last one: the base is as high as it can be while still
    // covering 6.
    EXPECT_EQ(header.ackBase, 6u + 63u) << "datagram " << n;
    EXPECT_EQ(header.ackBits >> 63, 1u) << "serial 6 is acknowledged";
  }
  EXPECT_EQ(SendOne().ackBase, 101u);

  // A plain message is not resent by its sender, so its duplicate earns no new acknowledgement and
  // the base stays where it was.
  Feed(0, 101);
  EXPECT_EQ(SendOne().ackBase, 101u);
  // Each serial appears once: a duplicate may be acknowledged again but is not delivered again.
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{5, 6, 8, 100, 101}));
}

// Serial 3 lies 1,997 below the highest one received. Its duplicate is still acknowledged, so that
// the sender can stop resending it, but by one datagram based on the serial itself rather than by
// two with a raised base.
TEST_F(ChannelProbeTest, DuplicateOlderThanTheRingIsAcknowledgedOnceMore) {
  Feed(kGuaranteed, 3);
  Feed(kGuaranteed, 2000);
  for (int n = 0; n < 6; ++n) SendOne();
  ASSERT_EQ(SendOne().ackBase, 2000u);
  Feed(kGuaranteed, 3);
  const DatagramHeader header = SendOne();
  EXPECT_EQ(header.ackBase, 3u);
  EXPECT_EQ(header.ackBits & 1u, 1u);
  EXPECT_EQ(SendOne().ackBase, 2000u);
}

TEST_F(ChannelProbeTest, AcknowledgeNowQueuesAControlDatagramInTheSameUpdate) {
  Advance(1);  // past the first timing request's due time
  Feed(kGuaranteed, 1);
  // This datagram is the first of the two acknowledgements owed to serial 1.
  Drain();  // the first control datagram, with a timing request
  ASSERT_TRUE(QueuesEmpty());

  // Serial 1 is still owed one acknowledgement; 20 lies less than 32 above.
  Feed(kGuaranteed, 20);
  EXPECT_TRUE(QueuesEmpty());
  // 40 - 1 = 39 is past the limit of 32, so ProcessIncoming itself queues the control datagram,
  // with no tick in between. It is counted among the guaranteed messages.
  Feed(kGuaranteed, 40);
  EXPECT_EQ(channel_->GetQueueStats().guaranteedCount, 1u);
  const DatagramHeader header = SendOne();
  EXPECT_NE(header.flags & kControl, 0);
  EXPECT_EQ(header.ackBase, 40u);
  EXPECT_EQ(header.ackBits & 1u, 1u);
}

// --- ordered delivery ---------------------------------------------------------

TEST_F(ChannelProbeTest, OrderedMessagesWaitForTheirPredecessor) {
  // The last argument names the predecessor: 11 waits for 10 and 12 for 11. When 10 arrives, the
  // one call that delivers it also releases both waiting messages, in chain order.
  Feed(kGuaranteed | kOrdered, 11, 1, 0, 10);
  Feed(kGuaranteed | kOrdered, 12, 1, 0, 11);
  EXPECT_TRUE(delivered_.empty());
  Feed(kGuaranteed, 10);
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{10, 11, 12}));
}

// Waiting for such a predecessor would never end, and each such message would hold a place in the
// waiting table for good. Read as a signed number, 0xFFFFFF00 is -256, which is why it counts as
// below the floor and not as far ahead.
TEST_F(ChannelProbeTest, PredecessorThatCannotComeFirstCountsAsDelivered) {
  // At or above the message's own serial, or below the floor.
  Feed(kGuaranteed | kOrdered, 20, 1, 0, 20);
  Feed(kGuaranteed | kOrdered, 21, 1, 0, 30);
  Feed(kGuaranteed | kOrdered, 22, 1, 0, 0xFFFFFF00u);
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{20, 21, 22}));
}

TEST_F(ChannelProbeTest, LongChainIsDeliveredInOrderWithoutRecursion) {
  constexpr uint32_t kChain = 1000;
  // The worst order of arrival: 1001 comes first and 3 last, so 999 messages wait, each for the
  // one just below it. Serial 2 then releases the whole chain within a single call, and entry n of
  // the deliveries must be serial n + 2. One nested call per link would make the stack as deep as
  // the chain.
  for (uint32_t serial = kChain + 1; serial > 2; --serial) {
    Feed(kGuaranteed | kOrdered, serial, 1, 0, serial - 1);
  }
  EXPECT_TRUE(delivered_.empty());
  Feed(kGuaranteed, 2);
  ASSERT_EQ(delivered_.size(), kChain);
  for (uint32_t n = 0; n < kChain; ++n) EXPECT_EQ(delivered_[n], n + 2);
}

// The channel hands what it received back to the pool when it is done with
// it; a message a handler keeps (here the middle link of an ordered chain,
// delivered from the waiting table) must stay as it arrived.
TEST_F(ChannelProbeTest, ReceivedMessageAHandlerKeepsIsNotRecycled) {
  std::vector<Ref<NetMessage>> kept;
  channel_->SetReceiveHandler(
      [](NetMessage& message, uint32_t state, void* context) {
        // Building a Ref from the message adds a counted reference, which is what has to stop the
        // pool from handing the message out again after the handler returns.
        static_cast<std::vector<Ref<NetMessage>>*>(context)->emplace_back(&message);
        return state;
      },
      &kept);
  Feed(kGuaranteed | kOrdered, 31, 1, 0, 30, {0x31});
  Feed(kGuaranteed, 30, 1, 0, 0, {0x30});
  // These 32 messages have the same body size as the two above, so the pool would reuse a wrongly
  // recycled one here. Its body would then read 0x77 and its serial would have changed.
  for (uint32_t serial = 32; serial < 64; ++serial) Feed(kGuaranteed, serial, 1, 0, 0, {0x77});
  // Two ordered messages plus 32 later ones. The order of delivery is 30, 31, 32 and so on, though
  // 31 arrived before 30.
  ASSERT_EQ(kept.size(), 34u);
  for (size_t n = 0; n < kept.size(); ++n) {
    const uint32_t serial = n == 0 ? 30 : n == 1 ? 31 : static_cast<uint32_t>(n + 30);
    EXPECT_EQ(kept[n]->GetSerial(), serial);
    EXPECT_EQ(kept[n]->GetState(), net_message_state::kReceived);
    ASSERT_EQ(kept[n]->GetDataSize(), 1u);
    EXPECT_EQ(kept[n]->GetData()[0], serial < 32 ? serial + 0x30 - 30 : 0x77);
  }
}

TEST_F(ChannelProbeTest, WaitingTableOverflowLosesTheChannel) {
  // Every message waits for serial 1, which never comes.
  for (uint32_t serial = 2; serial < 2 + NetChannelBasic::kMaxWaitingMessages; ++serial) {
    Feed(kGuaranteed | kOrdered, serial, 1, 0, 1);
  }
  // The table now holds exactly kMaxWaitingMessages entries, which is still allowed; the next
  // message is the one too many.
  EXPECT_FALSE(channel_->IsLost());
  Feed(kGuaranteed | kOrdered, 2000, 1, 0, 1);
  EXPECT_TRUE(channel_->IsLost());
  EXPECT_STREQ(channel_->GetLostReason(), net_channel_lost::kWaitingOverflow);
  // Besides losing the channel, the overflow is counted as one dropped datagram on the peer.
  EXPECT_EQ(peer_->GetDropCounters()->TotalFor(net_drop_reason::kWaitingOverflow), 1u);
  EXPECT_TRUE(delivered_.empty());
}

// --- serials out of the window ---------------------------------------------------

TEST_F(ChannelProbeTest, SerialFarOutsideTheWindowIsDroppedBeforeTouchingAnything) {
  // The counters belong to the peer, so the test compares with the value before rather than with
  // zero.
  const uint64_t before = peer_->GetDropCounters()->TotalFor(net_drop_reason::kSerialOutOfWindow);
  Feed(kGuaranteed, 0x80000000u);
  Feed(kGuaranteed, 0);
  // 65538 lies just above the window, while the two serials before it lie far outside it and below
  // the first serial.
  Feed(kGuaranteed, 1 + 65536 + 1);
  EXPECT_EQ(peer_->GetDropCounters()->TotalFor(net_drop_reason::kSerialOutOfWindow), before + 3);
  EXPECT_TRUE(delivered_.empty());
  // Had one of the refused serials been taken as the highest received, 2 would no longer be the
  // base of the next acknowledgement.
  Feed(kGuaranteed, 2);
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{2}));
  EXPECT_EQ(SendOne().ackBase, 2u);
}

TEST_F(ChannelProbeTest, FloorRisesAsTheHighestSerialAdvancesAndOldSerialsAreDropped) {
  // Steps of 60,000 stay inside the window each time.
  uint32_t serial = 1;
  for (int n = 0; n < 4; ++n) {
    // The serials are 60001, 120001, 180001 and 240001. A single jump to the last one would be
    // refused, but each step raises the highest serial and the window moves with it.
    serial += 60000;
    Feed(kGuaranteed, serial);
  }
  ASSERT_EQ(delivered_.size(), 4u);
  const uint64_t before = peer_->GetDropCounters()->TotalFor(net_drop_reason::kSerialOutOfWindow);
  // Serial 5 was never received, so it is no duplicate: it is refused because it now lies 239,996
  // below the highest serial.
  Feed(kGuaranteed, 5);
  EXPECT_EQ(peer_->GetDropCounters()->TotalFor(net_drop_reason::kSerialOutOfWindow), before + 1);
  EXPECT_EQ(delivered_.size(), 4u);
}

// --- acknowledgements of what was sent -----------------------------------------

TEST_F(ChannelProbeTest, HoleBelowAcknowledgedSerialsMarksTheOutstandingOnesLost) {
  for (int n = 0; n < 5; ++n) Queue(kGuaranteed);
  Drain();
  PendingStats stats;
  ASSERT_TRUE(channel_->GetPendingStats(stats));
  ASSERT_EQ(stats.unacknowledged, 5u);
  ASSERT_EQ(stats.lostSerials, 0u);
  // 5, 4 and 2 acknowledged; 3 is the hole: 1 and 3 are presumed lost.
  Feed(0, 1, 5, 0b01011);
  ASSERT_TRUE(channel_->GetPendingStats(stats));
  EXPECT_EQ(stats.unacknowledged, 2u);
  // Both clear bits below the base count as lost: bit 2 for serial 3 and bit 4 for serial 1.
  EXPECT_EQ(stats.lostSerials, 2u);
}

TEST_F(ChannelProbeTest, AcknowledgedMessageIsToldOnceAndNeverResent) {
  struct Told {
    int acknowledged = 0;
  } told;
  const Ref<NetMessage> message = NewMessage(kGuaranteed);
  message->SetCallback(
      [](NetMessage&, uint32_t state, void* context) -> uint32_t {
        if (state == net_message_state::kAcknowledged) ++static_cast<Told*>(context)->acknowledged;
        // The returned value becomes the message's new threshold, so the callback goes on asking
        // for kAcknowledged. A second notice would therefore be counted, and it is up to the
        // channel not to give one.
        return net_message_state::kAcknowledged;
      },
      net_message_state::kAcknowledged, &told);
  ASSERT_TRUE(channel_->Enqueue(*message, false));
  Drain();
  Feed(0, 1, message->GetSerial(), 1);
  // The same acknowledgement under a new serial, so that it is not turned away as a duplicate
  // datagram before its acknowledgement is read.
  Feed(0, 2, message->GetSerial(), 1);
  EXPECT_EQ(told.acknowledged, 1);
  EXPECT_EQ(message->GetState(), net_message_state::kAcknowledged);
  // 20 s is far beyond the first time-out of 1 s, so a message still held for resending would go
  // out in the Drain below.
  Advance(20000000);
  channel_->Tick();
  Drain();
  int sentWithItsSerial = 0;
  for (const DatagramHeader& header : tap_.SentHeaders()) {
    sentWithItsSerial += header.serial == message->GetSerial() ? 1 : 0;
  }
  EXPECT_EQ(sentWithItsSerial, 1);
}

TEST_F(ChannelProbeTest, ExtendedAcknowledgementAcknowledgesItsWords) {
  for (int n = 0; n < 40; ++n) Queue(kGuaranteed);
  Drain();
  ExtendedAck ack;
  ack.low = 1;
  ack.high = 32;
  // One word of 32 set bits covers serials 1 to 32. The header of the datagram acknowledges
  // nothing itself, so the 8 messages left are 33 to 40.
  ack.words = {0xFFFFFFFFu};
  Feed(kControl, 1, 1, 0, 0, EncodeExtendedAck(ack));
  PendingStats stats;
  ASSERT_TRUE(channel_->GetPendingStats(stats));
  EXPECT_EQ(stats.unacknowledged, 40u - 32u);
}

// --- resending and expiry --------------------------------------------------------

TEST_F(ChannelProbeTest, ResendKeepsTheSerialAndTheTimeOutGrowsToSevenSeconds) {
  const Ref<NetMessage> message = Queue(kGuaranteed);
  ASSERT_EQ(peer_->SendPhase(1), 1);
  const uint32_t serial = message->GetSerial();
  ASSERT_EQ(message->TimeOut(), 1000000u);
  uint64_t timeOut = 1000000;
  // The time-out grows by one second per resend and stays at seven. The waits of 1 to 7 s add up
  // to 28 s, well short of the minute after which an unacknowledged message loses the channel.
  for (const uint64_t expected :
       {2000000u, 3000000u, 4000000u, 5000000u, 6000000u, 7000000u, 7000000u}) {
    // Exactly the time-out has passed since the last transmission, and the limit itself is not yet
    // late.
    Advance(timeOut);
    channel_->Tick();
    EXPECT_EQ(peer_->SendPhase(1), 0) << "not before the time-out has passed";
    Advance(NetChannelBasic::kResendTimerInterval + 1);
    channel_->Tick();
    ASSERT_EQ(peer_->SendPhase(1), 1);
    const DatagramHeader header = tap_.SentHeaders().back();
    EXPECT_EQ(header.serial, serial);
    // A pair mark belongs to first transmissions, so a resent datagram must leave without it.
    EXPECT_EQ(header.flags & kPaired, 0);
    EXPECT_EQ(message->TimeOut(), expected);
    EXPECT_EQ(message->GetState(), net_message_state::kSentAgain);
    timeOut = expected;
  }
}

struct ExpiryCase {
  uint32_t threshold;
  bool told;
};

// Runs the expiry test once for each threshold, with a fresh channel and clock each time.
class ChannelExpiryTest : public ChannelProbeTest,
                          public ::testing::WithParamInterface<ExpiryCase> {};

TEST_P(ChannelExpiryTest, PlainMessagePastItsLifetimeIsDroppedUnsent) {
  int told = 0;
  const Ref<NetMessage> message = NewMessage(0);
  message->SetLifetime(800000);
  message->SetCallback(
      [](NetMessage&, uint32_t state, void* context) -> uint32_t {
        if (state == net_message_state::kExpired) ++*static_cast<int*>(context);
        return state;
      },
      GetParam().threshold, &told);
  ASSERT_TRUE(channel_->Enqueue(*message, false));
  // 900,000 microseconds is past the lifetime of 800,000. The message is found expired when its
  // turn to be sent comes, so SendPhase reports nothing sent.
  Advance(900000);
  EXPECT_EQ(peer_->SendPhase(1), 0);
  EXPECT_EQ(message->GetState(), net_message_state::kExpired);
  EXPECT_EQ(told, GetParam().told ? 1 : 0);
  EXPECT_EQ(tap_.SentCount(), 0u);
}

// Expiry is told for thresholds 9, 10 and 11 only. Whatever the threshold, the state becomes
// kExpired and nothing is sent.
INSTANTIATE_TEST_SUITE_P(Thresholds, ChannelExpiryTest,
                         ::testing::Values(ExpiryCase{5, false}, ExpiryCase{8, false},
                                           ExpiryCase{9, true}, ExpiryCase{10, true},
                                           ExpiryCase{11, true}, ExpiryCase{12, false}));

TEST_F(ChannelProbeTest, BodyOneByteOverTheLimitIsNeverSent) {
  const uint32_t limit = channel_->GetMaxDataSize();
  ASSERT_EQ(limit, static_cast<uint32_t>(NetTunables().MaxDataSize()));
  const Ref<NetMessage> tooLarge = NewMessage(kGuaranteed, limit + 1);
  // The size is checked on entry, so an oversized message never gets into a queue and the three
  // sends offered next find nothing.
  EXPECT_FALSE(channel_->Enqueue(*tooLarge, false));
  EXPECT_EQ(peer_->SendPhase(3), 0);
  const Ref<NetMessage> largest = NewMessage(kGuaranteed, limit);
  EXPECT_TRUE(channel_->Enqueue(*largest, false));
  EXPECT_EQ(peer_->SendPhase(3), 1);
  EXPECT_EQ(tap_.Sent().back().size(), kDatagramHeaderSize + limit);
}

TEST_F(ChannelProbeTest, ClosedChannelRefusesMessages) {
  // TearDown closes the channel again, so Close also runs on a channel that is already closed.
  channel_->Close();
  const Ref<NetMessage> message = NewMessage(kGuaranteed);
  EXPECT_FALSE(channel_->Enqueue(*message, false));
  EXPECT_FALSE(channel_->PrepareNextSend(nullptr));
}

TEST_F(ChannelProbeTest, CancelQueuedForgetsThePredecessors) {
  Queue(kGuaranteed);
  Queue(kGuaranteed | kUrgent);
  ASSERT_TRUE(channel_->GetLastGuaranteed(false));
  ASSERT_TRUE(channel_->GetLastGuaranteed(true));
  // A message ordered after a cancelled one would name a predecessor that never leaves. Forgetting
  // the last guaranteed message of both classes makes the next message start without the ordered
  // flag.
  channel_->CancelQueued();
  EXPECT_FALSE(channel_->GetLastGuaranteed(false));
  EXPECT_FALSE(channel_->GetLastGuaranteed(true));
  EXPECT_TRUE(QueuesEmpty());
  const Ref<NetMessage> next = NewMessage(kGuaranteed);
  next->OrderAfterPrevious();
  EXPECT_EQ(next->GetFlags() & kOrdered, 0);
}

TEST_F(ChannelProbeTest, OrderedMessageNamesThePredecessorsSerialOfItsClass) {
  Queue(kGuaranteed);
  Queue(kGuaranteed | kUrgent);
  const Ref<NetMessage> ordered = NewMessage(kGuaranteed);
  ordered->OrderAfterPrevious();
  ASSERT_TRUE(channel_->Enqueue(*ordered, false));
  Drain();
  const auto headers = tap_.SentHeaders();
  ASSERT_EQ(headers.size(), 3u);
  // The urgent one left first with serial 1; the plain guaranteed one has 2.
  EXPECT_EQ(headers[2].flags & kOrdered, kOrdered);
  // Serials are given when a message is sent, not when it is queued: the urgent message was queued
  // second but left first. Naming the last guaranteed message regardless of class would give 1
  // here.
  EXPECT_EQ(headers[2].extra, 2u);
  EXPECT_EQ(headers[2].AckWidth(), 32);
}

// --- timing ---------------------------------------------------------------------

TEST_F(ChannelProbeTest, OneTimingReplyAnswersTheLatestRequest) {
  Feed(kControl | kTimingRequest, 1);
  Advance(1000);
  Feed(kControl | kTimingRequest, 2);
  Advance(1000);
  Feed(kControl | kTimingRequest, 3);
  Advance(500);
  Drain();
  int replies = 0;
  for (const DatagramHeader& header : tap_.SentHeaders()) {
    if ((header.flags & kTimingReply) == 0) continue;
    ++replies;
    // A reply names the serial of the request it answers and, in extra, the microseconds that
    // request waited. The third came 500 before the Drain; measured from the first it would be
    // 2,500.
    EXPECT_EQ(header.ackBase, 3u);
    EXPECT_EQ(header.extra, 500u);
    EXPECT_NE(header.flags & kControl, 0) << "a reply of its own is never delivered";
  }
  EXPECT_EQ(replies, 1);
}

TEST_F(ChannelProbeTest, TimingReplyRidesOnAQueuedPlainMessage) {
  // The first control datagram settles the channel's own timing request.
  Advance(1);
  Feed(0, 1);
  Drain();
  Queue(0, 10);
  Feed(kTimingRequest, 2);
  Drain();
  bool carried = false;
  for (const auto& datagram : tap_.Sent()) {
    const DatagramHeader header = DatagramHeader::Decode(datagram.data());
    if ((header.flags & kTimingReply) != 0) {
      // The 10 body bytes show that the reply went out on the queued message; the clear kControl
      // shows that the receiver will still deliver it.
      carried = datagram.size() == kDatagramHeaderSize + 10 && (header.flags & kControl) == 0;
    }
  }
  EXPECT_TRUE(carried);
}

TEST_F(ChannelProbeTest, ChannelIsNotLostWhileTimingRepliesArrive) {
  const uint32_t dropGap = static_cast<uint32_t>(NetTunables().dropGap);
  for (uint32_t second = 0; second < 3 * dropGap; second += 10) {
    Advance(10000000);
    // The serials run 1, 11, 21 and so on, so each reply is new and none is dropped as a
    // duplicate.
    Feed(kControl | kTimingReply, second + 1, 1, 0, 0);
    EXPECT_FALSE(channel_->IsLost()) << second;
  }
  // Silence of exactly dropGap seconds is still allowed; one microsecond more loses the channel,
  // without a Tick.
  Advance(uint64_t{dropGap} * 1000000);
  EXPECT_FALSE(channel_->IsLost());
  Advance(1);
  EXPECT_TRUE(channel_->IsLost());
  // A channel lost through silence gives no reason, unlike one lost through an overflow or a
  // backlog.
  EXPECT_EQ(channel_->GetLostReason(), nullptr);
}

TEST_F(ChannelProbeTest, BacklogThatIsNeverAcknowledgedLosesTheChannel) {
  const uint32_t body = channel_->GetMaxDataSize();
  uint64_t queued = 0;
  while (queued <= NetChannelBasic::kMaxBacklogBytes) {
    Queue(kGuaranteed, body);
    // The backlog counts each message with its header and 28 bytes more. The loop ends with the
    // first message that takes the sum over the limit.
    queued += body + kDatagramHeaderSize + 28;
  }
  // Queueing past the limit does not lose the channel by itself; the check comes with the resend
  // timer in Tick.
  EXPECT_FALSE(channel_->IsLost());
  Advance(NetChannelBasic::kResendTimerInterval + 1);
  channel_->Tick();
  EXPECT_TRUE(channel_->IsLost());
  EXPECT_STREQ(channel_->GetLostReason(), net_channel_lost::kSendBacklog);
  EXPECT_FALSE(channel_->Enqueue(*NewMessage(kGuaranteed), false));
}

TEST_F(ChannelProbeTest, GuaranteedMessageUnacknowledgedForAMinuteLosesTheChannel) {
  Queue(kGuaranteed);
  for (int second = 0; second < 60; ++second) {
    Advance(1000000);
    // A reply every second keeps the channel from being lost through silence, so the age of the
    // message is the only thing left that can lose it. Resending in Drain does not start that age
    // anew.
    Feed(kControl | kTimingReply, static_cast<uint32_t>(second + 1));
    channel_->Tick();
    Drain();
  }
  EXPECT_FALSE(channel_->IsLost());
  Advance(1000000);
  channel_->Tick();
  EXPECT_STREQ(channel_->GetLostReason(), net_channel_lost::kSendBacklog);
}

// --- receive filters --------------------------------------------------------------

uint32_t CountIntoFirst(NetMessage&, uint32_t state, void* context) {
  // The context is the test's array of two counts, and the slot that grew tells which handler ran.
  ++static_cast<int*>(context)[0];
  return state;
}
uint32_t CountIntoSecond(NetMessage&, uint32_t state, void* context) {
  ++static_cast<int*>(context)[1];
  return state;
}

TEST_F(ChannelProbeTest, FirstMatchingFilterDecidesTheHandler) {
  int counts[2] = {0, 0};
  channel_->AddReceiveFilter({kSessionControl, kSessionControl, &CountIntoFirst, counts});
  // A filter matches when the flags under its mask equal its value. This one asks for kUrgent set
  // and kSessionControl clear, so a message with both bits goes to the first filter alone.
  channel_->AddReceiveFilter({kSessionControl | kUrgent, kUrgent, &CountIntoSecond, counts});
  Feed(kGuaranteed | kSessionControl | kUrgent, 1);  // first filter
  Feed(kGuaranteed | kUrgent, 2);                    // second filter
  Feed(kGuaranteed, 3);                              // the channel's handler
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{3}));

  // A filter with the same mask and value replaces the old one.
  channel_->AddReceiveFilter({kSessionControl, kSessionControl, &CountIntoSecond, counts});
  Feed(kGuaranteed | kSessionControl, 4);
  EXPECT_EQ(counts[1], 2);
  EXPECT_TRUE(channel_->RemoveReceiveFilter(kSessionControl, kSessionControl));
  EXPECT_FALSE(channel_->RemoveReceiveFilter(kSessionControl, kSessionControl));
  Feed(kGuaranteed | kSessionControl, 5);
  EXPECT_EQ(delivered_, (std::vector<uint32_t>{3, 5}));
}

TEST_F(ChannelProbeTest, SecondChannelForTheSameAddressIsRefused) {
  const Ref<NetChannelBasic> second(new NetChannelBasic(false, clock_));
  // An address already taken on the peer is refused, while a missing peer or a channel that is
  // already open fails. Once the first channel reconnects to port 10, the old address is free and
  // the second channel can open on it.
  EXPECT_EQ(second->Open(peer_.Get(), remote_), channel_open::kRefused);
  EXPECT_EQ(second->Open(nullptr, remote_), channel_open::kFailed);
  EXPECT_EQ(channel_->Open(peer_.Get(), remote_), channel_open::kFailed);
  EXPECT_EQ(channel_->Reconnect(NetAddress::Loopback(10)), channel_open::kOpened);
  EXPECT_EQ(second->Open(peer_.Get(), remote_), channel_open::kOpened);
  second->Close();
}

// --- the control check ------------------------------------------------------------

struct ControlCase {
  const char* name;
  ControlCheckState state;
  // The time of the decision in microseconds, on the same scale as the times in the state.
  uint64_t t;
  bool due;
  bool timingRequest;
};

TEST(ChannelControlCheckTest, DueByEachOfItsFourConditions) {
  constexpr uint64_t s = 1000000;
  // Base: sent at 100 s with a 1 s delay, timing exchanged at 100 s.
  const auto base = [&] {
    ControlCheckState state;
    state.lastSendTime = 100 * s;
    state.ackDelay = s;
    state.lastTimingReply = 100 * s;
    state.lastTimingRequest = 100 * s;
    return state;
  };
  // Each case changes a new copy of the base, so only what its lambda sets differs from it.
  const auto with = [&](auto change) {
    ControlCheckState state = base();
    change(state);
    return state;
  };
  const ControlCase cases[] = {
      {"nothing owed", base(), 100 * s + s / 2, false, false},
      {"acknowledge now", with([](ControlCheckState& c) { c.acknowledgeNow = true; }), 100 * s,
       true, false},
      {"owed, half the delay not yet passed",
       with([](ControlCheckState& c) { c.guaranteedSinceAck = 1; }), 100 * s + s / 2 - 1, false,
       false},
      {"owed, half the delay passed", with([](ControlCheckState& c) { c.guaranteedSinceAck = 1; }),
       100 * s + s / 2, true, false},
      {"silent for the delay", base(), 101 * s, true, false},
      {"timing: reply 6 s old, request 3 s old", with([&](ControlCheckState& c) {
         // The last send is moved up to the time of the decision; otherwise the silence would make
         // the datagram due and hide the timing condition.
         c.lastSendTime = 106 * s;
         c.lastTimingRequest = 103 * s;
       }),
       106 * s, true, false},
      {"timing: reply 6 s old, request only 2 s old", with([&](ControlCheckState& c) {
         c.lastSendTime = 106 * s;
         c.lastTimingRequest = 104 * s;
       }),
       106 * s, false, false},
      {"due and request more than 3 s old adds a timing request",
       with([&](ControlCheckState& c) { c.acknowledgeNow = true; }), 103 * s + 1, true, true},
      {"request exactly 3 s old adds none",
       with([&](ControlCheckState& c) { c.acknowledgeNow = true; }), 103 * s, true, false},
  };
  for (const ControlCase& c : cases) {
    const ControlDecision decision = DecideControl(c.state, c.t);
    EXPECT_EQ(decision.due, c.due) << c.name;
    EXPECT_EQ(decision.timingRequest, c.timingRequest) << c.name;
  }
}

}  // namespace
