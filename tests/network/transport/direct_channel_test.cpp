// Two direct channels joined in one process: delivery on the caller's
// thread, the size limit, control datagrams, closing, and the answers of
// the slots a socketless channel has no use for.

#include "network/transport/direct_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "network/transport/datagram_crc32.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_message_pool.h"
#include "tests/support/recording_frame_functions.h"

namespace direct_channel_test {

// What Record keeps of one arrival. The values are copied out during the call, so the tests need
// not hold on to the message.
struct Delivery {
  uint32_t serial;
  uint32_t bodySize;
  std::thread::id thread;
  bool checksumValid;
};

// The tests send from a_ and observe at b_. Only b_ gets a receive handler, so delivered_ holds
// nothing but messages that went from a_ to b_.
class DirectChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto [first, second] = DirectChannel::MakePair(clock_);
    a_ = std::move(first);
    b_ = std::move(second);
    b_->SetReceiveHandler(&Record, &delivered_);
  }
  // Closing one end closes both. Members are destroyed in reverse order, so delivered_ goes before
  // the channels that hold its address; after this call no end accepts a message that could still
  // reach it.
  void TearDown() override { a_->Close(); }

  // Static, so that it can serve as a plain function pointer; the vector to fill arrives through
  // context. It hands the state back unchanged.
  static uint32_t Record(NetMessage& message, uint32_t state, void* context) {
    // The checksum covers the datagram with its own field zeroed.
    std::vector<uint8_t> copy(message.GetHeader(), message.GetHeader() + message.Size());
    const uint32_t checksum = ReadLe32(copy.data() + kChecksumOffset);
    WriteLe32(copy.data() + kChecksumOffset, 0);
    static_cast<std::vector<Delivery>*>(context)->push_back(
        {message.GetSerial(), message.GetDataSize(), std::this_thread::get_id(),
         checksum == DatagramCrc32(copy.data(), copy.size())});
    return state;
  }

  // The default flag is one that reaches the partner's handler. Tests that need control or urgent
  // datagrams pass their own flags.
  Ref<NetMessage> Message(uint32_t bodySize, uint16_t flags = net_flags::kGuaranteed) {
    Ref<NetMessage> message = GlobalNetMessagePool().newMessage(bodySize, a_.Get());
    const std::vector<uint8_t> body(bodySize, 0x33);
    message->setData(body.data(), bodySize);
    message->SetRawFlags(flags);
    return message;
  }

  ManualNetClock clock_{5000000};
  Ref<DirectChannel> a_;
  Ref<DirectChannel> b_;
  std::vector<Delivery> delivered_;
};

TEST_F(DirectChannelTest, DeliversAtOnceOnTheCallersThreadWithSerialsFromOne) {
  for (int n = 0; n < 3; ++n) {
    const Ref<NetMessage> message = Message(10);
    EXPECT_TRUE(a_->Enqueue(*message, false));
    EXPECT_EQ(message->GetState(), net_message_state::kSerialGiven);
    // The count is read straight after Enqueue with no waiting, so it can only be right if the
    // handler ran inside that call.
    ASSERT_EQ(delivered_.size(), static_cast<size_t>(n + 1)) << "delivered before Enqueue returned";
  }
  for (size_t n = 0; n < delivered_.size(); ++n) {
    EXPECT_EQ(delivered_[n].serial, n + 1);
    EXPECT_EQ(delivered_[n].thread, std::this_thread::get_id());
    EXPECT_TRUE(delivered_[n].checksumValid);
  }
}

TEST_F(DirectChannelTest, BodyOfMoreThan1438BytesIsDroppedQuietly) {
  vorn::test::RecordingFrameFunctions log;
  // The temporary message lives until the end of this statement. That is long enough, because
  // delivery happens within Enqueue.
  EXPECT_TRUE(a_->Enqueue(*Message(1438), false));
  EXPECT_FALSE(a_->Enqueue(*Message(1439), false));
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].bodySize, 1438u);
  // The refusal shows only in the return value; nothing is written to the log.
  EXPECT_TRUE(log.Calls().empty());
}

TEST_F(DirectChannelTest, ControlDatagramReachesThePartnerButNotItsHandler) {
  std::vector<Delivery> filtered;
  // This filter asks for control datagrams and still gets none: they are withheld from filters as
  // well as from the handler. The urgent filter below shows that filters do work on this channel.
  b_->AddReceiveFilter({net_flags::kControl, net_flags::kControl, &Record, &filtered});
  b_->AddReceiveFilter({net_flags::kUrgent, net_flags::kUrgent, &Record, &filtered});
  a_->Enqueue(*Message(4, net_flags::kControl), false);
  EXPECT_TRUE(delivered_.empty());
  EXPECT_TRUE(filtered.empty());
  // A filter still takes what it matches.
  a_->Enqueue(*Message(4, net_flags::kUrgent), false);
  EXPECT_TRUE(delivered_.empty());
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_EQ(filtered[0].serial, 2u) << "the control datagram took serial 1";
}

TEST_F(DirectChannelTest, SenderHearsOfSendingAndAcknowledgementOnlyAtThoseThresholds) {
  // The callback's threshold and the exact states it should be given, in order. An empty list
  // means that it must not be called at all.
  struct Case {
    uint32_t threshold;
    std::vector<uint32_t> heard;
  };
  const Case cases[] = {{net_message_state::kSent, {9}},
                        {net_message_state::kAcknowledged, {12}},
                        {net_message_state::kSentAgain, {}}};
  for (const Case& c : cases) {
    std::vector<uint32_t> heard;
    const Ref<NetMessage> message = Message(1);
    message->SetCallback(
        [](NetMessage&, uint32_t state, void* context) {
          static_cast<std::vector<uint32_t>*>(context)->push_back(state);
          return state;
        },
        c.threshold, &heard);
    a_->Enqueue(*message, false);
    EXPECT_EQ(heard, c.heard) << "threshold " << c.threshold;
    // The sender's callback hears of later states, yet the message itself stays at kSerialGiven.
    EXPECT_EQ(message->GetState(), net_message_state::kSerialGiven);
  }
}

TEST_F(DirectChannelTest, ClosingOneEndClosesTheOtherAndQueuingThenDoesNothing) {
  b_->Close();
  EXPECT_FALSE(a_->IsOpen());
  EXPECT_FALSE(b_->IsOpen());
  // Either end must refuse the message, and its serial must still be 0, so the open check has to
  // come before a serial is given.
  const Ref<NetMessage> message = Message(8);
  EXPECT_FALSE(a_->Enqueue(*message, false));
  EXPECT_FALSE(b_->Enqueue(*message, false));
  EXPECT_TRUE(delivered_.empty());
  EXPECT_EQ(message->GetSerial(), 0u) << "the message is left as it was";
  a_->Close();  // twice is harmless
}

TEST_F(DirectChannelTest, ReconnectedPairCountsSerialsFromOneAgain) {
  a_->Enqueue(*Message(1), false);
  a_->Enqueue(*Message(1), false);
  a_->Close();
  // Each end has to be connected to the other; the result is 1 for success. Connecting to an empty
  // reference gives 0 and leaves the existing link working, as the message sent after it still
  // arrives. It is the third delivery but has serial 1.
  ASSERT_EQ(a_->Connect(b_), 1);
  ASSERT_EQ(b_->Connect(a_), 1);
  EXPECT_EQ(a_->Connect(Ref<DirectChannel>()), 0);
  a_->Enqueue(*Message(1), false);
  ASSERT_EQ(delivered_.size(), 3u);
  EXPECT_EQ(delivered_[2].serial, 1u);
}

TEST_F(DirectChannelTest, SlotsWithoutUseGiveTheirFixedAnswers) {
  vorn::test::RecordingFrameFunctions log;
  const uint8_t bytes[4] = {};
  // The raw send reports one error line and delivers nothing.
  a_->sendRaw(NetAddress::Loopback(5), bytes, sizeof bytes);
  EXPECT_EQ(log.Texts(vorn::test::Slot::ErrF),
            std::vector<std::string>{"sendRaw needs UDP, not supported on DirectChannel"});
  EXPECT_TRUE(delivered_.empty());

  uint32_t last = 0;
  uint32_t minimum = 0;
  EXPECT_EQ(a_->GetLatency(&last, &minimum), 1u);
  EXPECT_EQ(last, 1u);
  EXPECT_EQ(minimum, 1u);
  BandwidthStats stats;
  // The fields are filled with 77 first, so the zeros read back show that GetBandwidth really
  // wrote them.
  stats.goodBandwidth = stats.latencyLevel = 77;
  EXPECT_EQ(a_->GetBandwidth(&stats), 10000000u);
  EXPECT_EQ(stats.goodBandwidth, 0u);
  EXPECT_EQ(stats.latencyLevel, 0u);
  EXPECT_EQ(a_->GetMaxDataSize(), 1438u);
  EXPECT_EQ(a_->GetRemoteAddress(), NetAddress::Loopback(0));
  // No message has arrived in this test, so the answer is simply the clock's present time.
  EXPECT_EQ(a_->GetLastReceiveTime(), clock_.NowMicroseconds());
  EXPECT_EQ(a_->Open(nullptr, NetAddress{}), 0);
  EXPECT_EQ(a_->Reconnect(NetAddress{}), 1);
  EXPECT_FALSE(a_->PrepareNextSend(nullptr));
  EXPECT_FALSE(a_->IsLost());
  EXPECT_FALSE(a_->IsConnectionless());
  PendingStats pending;
  EXPECT_FALSE(a_->GetPendingStats(pending));
  EXPECT_EQ(a_->GetQueueStats().guaranteedCount, 0u);
}

// Relaxed order is enough, since the totals are read only after the sending threads have been
// joined, and the join makes their increments visible.
uint32_t CountArrival(NetMessage&, uint32_t state, void* context) {
  static_cast<std::atomic<int>*>(context)->fetch_add(1, std::memory_order_relaxed);
  return state;
}

TEST(DirectChannelThreadsTest, BothEndsQueueOnTheirOwnThreadsWhileAThirdCloses) {
  constexpr int kEach = 2000;
  const ManualNetClock clock(1);
  auto [a, b] = DirectChannel::MakePair(clock);
  std::atomic<int> arrivedAtA{0};
  std::atomic<int> arrivedAtB{0};
  a->SetReceiveHandler(&CountArrival, &arrivedAtA);
  b->SetReceiveHandler(&CountArrival, &arrivedAtB);
  std::atomic<int> taken[2] = {0, 0};
  std::atomic<int> started{0};
  // Runs on both sending threads at once. It counts only the messages Enqueue accepted, which is
  // the upper bound for arrivals at the other end.
  const auto send = [&](DirectChannel& from, std::atomic<int>& count) {
    started.fetch_add(1);
    for (int n = 0; n < kEach; ++n) {
      const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(16, &from);
      message->SetRawFlags(net_flags::kGuaranteed);
      if (from.Enqueue(*message, false)) count.fetch_add(1);
    }
  };
  // A thread copies its arguments, so std::ref is needed to pass the channel and the counter
  // themselves.
  std::thread fromA(send, std::ref(*a), std::ref(taken[0]));
  std::thread fromB(send, std::ref(*b), std::ref(taken[1]));
  std::thread closer([&] {
    while (started.load() < 2) std::this_thread::yield();
    // Waiting for both senders lets the close fall among their calls. Where it lands is left to
    // the scheduler, so the test asserts no minimum number of deliveries, only that arrivals never
    // exceed accepted messages.
    b->Close();
  });
  fromA.join();
  fromB.join();
  closer.join();
  EXPECT_FALSE(a->IsOpen());
  const Ref<NetMessage> late = GlobalNetMessagePool().newMessage(16, a.Get());
  EXPECT_FALSE(a->Enqueue(*late, false));
  // A message taken by an end that was still open may meet its partner
  // already closed, never the other way round.
  EXPECT_LE(arrivedAtB.load(), taken[0].load());
  EXPECT_LE(arrivedAtA.load(), taken[1].load());
}

}  // namespace direct_channel_test
