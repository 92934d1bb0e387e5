// Two channels joined by a simulated link, driven pass by pass the way the
// UDP peer's listener drives them: reliability under loss, duplication and
// reordering, ordered chains, the wrap of the 32-bit serial and closing a
// channel from inside its own handlers. Every test's datagrams are captured
// for the wire checker.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "network/transport/channel_pair_harness.h"
#include "network/transport/net_message_pool.h"
#include "tests/network/transport/channel_test_support.h"

namespace {

using channel_test::RecordingTap;
using namespace net_flags;

// Sends small numbered payloads through a pair of channels and compares what arrives with what was
// queued. Send stamps each payload with its index and Kind, Pass moves time on and runs the
// harness once, and Inbox::Handler stores arrivals per side, where the tests read them. Start has
// to run before Send or Pass, because it builds the harness and connects the taps and inboxes.
// Side 0 is the harness's A and side 1 its B, and the same number picks the channel, tap and
// inbox.
enum class Kind : uint8_t { kChainHead, kOrdered, kPlain };

// Crosses the link as raw bytes copied with memcpy, so it must stay trivially copyable.
struct Payload {
  uint32_t index;
  Kind kind;
};

// What one side's session layer received, in order.
class Inbox {
 public:
  // The channel takes a function and a context pointer, so this is static and finds its inbox
  // through the context. The state is handed back unchanged.
  static uint32_t Handler(NetMessage& message, uint32_t state, void* context) {
    auto& inbox = *static_cast<Inbox*>(context);
    Payload payload{};
    // Other sizes are not recorded but still reach the hook below.
    if (message.GetDataSize() == sizeof payload) {
      std::memcpy(&payload, message.GetData(), sizeof payload);
      // The guard ends with this block, before the hook runs. Hooks call Count(), which takes the
      // same non-recursive mutex and would deadlock if it were still held.
      std::lock_guard guard(inbox.lock_);
      inbox.received_.push_back(payload);
    }
    // Runs after the payload is stored, so a hook that asks Count() on the 20th payload sees 20.
    if (inbox.onReceive_) inbox.onReceive_(message);
    return state;
  }

  // Returns a copy made under the lock, so the caller can walk it while more messages arrive.
  std::vector<Payload> Received() const {
    std::lock_guard guard(lock_);
    return received_;
  }
  size_t Count() const {
    std::lock_guard guard(lock_);
    return received_.size();
  }
  // The hook is not covered by the mutex, so set it before messages flow.
  void OnReceive(std::function<void(NetMessage&)> action) { onReceive_ = std::move(action); }

 private:
  mutable std::mutex lock_;
  std::vector<Payload> received_;
  std::function<void(NetMessage&)> onReceive_;
};

class ChannelPairTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kStart = 100000000;
  // In microseconds: a pass is 1 ms, so a link delay of 20000 lasts 20 passes.
  static constexpr uint64_t kPassTime = 1000;

  void Start(const LinkSettings& link, uint32_t seed) {
    ChannelPairHarness::Options options;
    options.link = link;
    options.seed = seed;
    harness_ = std::make_unique<ChannelPairHarness>(clock_, options);
    const std::string name = channel_test::CurrentTestName();
    for (int side = 0; side < 2; ++side) {
      taps_[side].CaptureAs(name + (side == 0 ? "_a" : "_b"),
                            harness_->Peer(side).GetLocalAddress());
      harness_->SetTap(side, &taps_[side]);
      harness_->Channel(side).SetReceiveHandler(&Inbox::Handler, &inboxes_[side]);
    }
  }
  // Members are destroyed in reverse order, which would end the inboxes and taps before the
  // harness that points at them. Resetting the harness here prevents that. A test that did not
  // call Start has no harness to detach.
  void TearDown() override {
    if (harness_) {
      for (int side = 0; side < 2; ++side) harness_->SetTap(side, nullptr);
    }
    harness_.reset();
  }

  // Queues one message on a side; guaranteed ones form chains of five, the
  // first unordered and the others each ordered after the one before.
  bool Send(int side, uint32_t index, Kind kind) {
    NetChannelBasic& channel = harness_->Channel(side);
    const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(sizeof(Payload), &channel);
    const Payload payload{index, kind};
    message->setData(&payload, sizeof payload);
    message->SetFlags(0, kind == Kind::kPlain ? 0 : kGuaranteed);
    if (kind == Kind::kOrdered) message->OrderAfterPrevious();
    return channel.Enqueue(*message, false);
  }

  // now_ has no lock, so one thread at a time may call this; the threaded test leaves it to its
  // listener.
  void Pass() {
    now_ += kPassTime;
    harness_->RunPass(now_);
  }

  ManualNetClock clock_{kStart};
  uint64_t now_ = kStart;
  std::unique_ptr<ChannelPairHarness> harness_;
  RecordingTap taps_[2];
  Inbox inboxes_[2];
};

// Indices 0, 5 and 10 start chains; 1 to 4 each follow the index before them.
Kind KindOf(uint32_t index) {
  return index % 5 == 0 ? Kind::kChainHead : Kind::kOrdered;
}

// Every guaranteed index exactly once, every ordered one after its
// predecessor, every plain one at most once.
void ExpectDeliveredOnceInOrder(const std::vector<Payload>& received, uint32_t guaranteed) {
  std::vector<int> seen(guaranteed, 0);
  std::map<uint32_t, int> plain;
  for (const Payload& payload : received) {
    if (payload.kind == Kind::kPlain) {
      EXPECT_EQ(++plain[payload.index], 1) << "plain " << payload.index << " twice";
      continue;
    }
    // Stops the check before an index outside the range is used on `seen`.
    ASSERT_LT(payload.index, guaranteed);
    EXPECT_EQ(++seen[payload.index], 1) << "guaranteed " << payload.index << " twice";
    if (payload.kind == Kind::kOrdered) {
      // Index 0 is a chain head under KindOf, so the subtraction does not wrap below zero.
      EXPECT_EQ(seen[payload.index - 1], 1) << payload.index << " before its predecessor";
    }
  }
  for (uint32_t index = 0; index < guaranteed; ++index) {
    EXPECT_EQ(seen[index], 1) << "guaranteed " << index << " never arrived";
  }
}

TEST_F(ChannelPairTest, GuaranteedMessagesArriveExactlyOnceThroughLossDuplicationAndReordering) {
  LinkSettings link;
  link.lossRate = 0.2;
  link.duplicateRate = 0.05;
  link.reorderRate = 0.05;
  link.delay = 20000;
  link.jitter = 5000;
  Start(link, 7);
  // Hides the flag of the same name inside this test; Send still uses the flag.
  constexpr uint32_t kGuaranteed = 10000;
  uint32_t queued = 0;
  uint32_t plain = 0;
  for (uint64_t pass = 0; pass < 400000; ++pass) {
    if (queued < kGuaranteed) {
      ASSERT_TRUE(Send(0, queued, KindOf(queued)));
      ++queued;
      // Plain messages count separately from guaranteed ones: 10000 / 7 gives 1428 of them,
      // numbered from 0.
      if (queued % 7 == 0) {
        ASSERT_TRUE(Send(0, plain++, Kind::kPlain));
      }
    }
    // The other side talks back now and then.
    if (pass % 50 == 0) {
      ASSERT_TRUE(Send(1, static_cast<uint32_t>(pass / 50), Kind::kPlain));
    }
    Pass();
    // Received() copies the whole record, so completion is looked at once in 1000 passes.
    if (queued == kGuaranteed && pass % 1000 == 0) {
      const auto received = inboxes_[1].Received();
      size_t guaranteedReceived = 0;
      for (const Payload& payload : received) guaranteedReceived += payload.kind != Kind::kPlain;
      if (guaranteedReceived == kGuaranteed) break;
    }
  }
  ExpectDeliveredOnceInOrder(inboxes_[1].Received(), kGuaranteed);
  EXPECT_FALSE(harness_->A().IsLost());
  EXPECT_FALSE(harness_->B().IsLost());
  const LinkCounters counters = harness_->Link().Counters();
  // Shows that the link really lost, duplicated and reordered datagrams, without which the
  // delivery check would prove little.
  EXPECT_GT(counters.lost, 0u);
  EXPECT_GT(counters.duplicated, 0u);
  EXPECT_GT(counters.reordered, 0u);
}

TEST_F(ChannelPairTest, SerialsCrossTheWrapWithoutDisturbingDeliveryOrAcknowledgement) {
  LinkSettings link;
  link.lossRate = 0.1;
  link.reorderRate = 0.05;
  link.delay = 10000;
  Start(link, 3);
  // Leaves 256 serials, 0xFFFFFF00 to 0xFFFFFFFF, before the wrap. Both ends are set before
  // anything is sent.
  const uint32_t first = 0xFFFFFF00u;
  harness_->A().StartSerialsAtForTest(first);
  harness_->B().StartSerialsAtForTest(first);
  constexpr uint32_t kMessages = 1000;
  uint32_t queued = 0;
  for (uint64_t pass = 0; pass < 200000; ++pass) {
    if (queued < kMessages) {
      ASSERT_TRUE(Send(0, queued, KindOf(queued)));
      ++queued;
    }
    Pass();
    if (queued == kMessages && inboxes_[1].Count() == kMessages) break;
  }
  ExpectDeliveredOnceInOrder(inboxes_[1].Received(), kMessages);

  // A's first transmissions run up to 0xFFFFFFFF and go on at 1.
  bool wrapped = false;
  uint32_t previous = 0;
  for (const DatagramHeader& header : taps_[0].SentHeaders()) {
    // `previous` holds the highest serial so far. With it at 0xFFFFFFFF, serial 1 marks the wrap,
    // while a repeated 0xFFFFFF10 is just skipped.
    if (header.serial <= previous && header.serial != 0 && previous != 0) {
      if (previous == 0xFFFFFFFFu && header.serial == 1) wrapped = true;
      continue;  // a resend
    }
    previous = std::max(previous, header.serial);
    if (wrapped) break;
  }
  EXPECT_TRUE(wrapped);
  // Everything sent was acknowledged: nothing is left for A to resend.
  for (int n = 0; n < 20000; ++n) Pass();
  PendingStats stats;
  ASSERT_TRUE(harness_->A().GetPendingStats(stats));
  EXPECT_EQ(stats.unacknowledged, 0u);
}

TEST_F(ChannelPairTest, ClosingFromInsideTheReceiveHandlerWhileTheOtherEndKeepsSending) {
  Start(LinkSettings{}, 5);
  NetChannelBasic& b = harness_->B();
  inboxes_[1].OnReceive([&](NetMessage&) {
    if (inboxes_[1].Count() == 20) b.Close();
  });
  for (uint32_t index = 0; index < 200; ++index) {
    Send(0, index, KindOf(index));
    Pass();
  }
  // A queues 200 messages, so a count of exactly 20 shows that delivery stopped with the close.
  EXPECT_EQ(inboxes_[1].Count(), 20u);
  EXPECT_FALSE(b.IsOpen());
  EXPECT_TRUE(harness_->A().IsOpen());
}

TEST_F(ChannelPairTest, ClosingFromInsideASentNotificationWhileTheOtherEndKeepsSending) {
  Start(LinkSettings{}, 6);
  NetChannelBasic& a = harness_->A();
  int notifications = 0;
  // The callback captures nothing, so it reaches the test's variables through this struct.
  struct Context {
    NetChannelBasic* channel;
    int* notifications;
    Inbox* inbox;
    size_t receivedAtClose;
  } context{&a, &notifications, &inboxes_[0], 0};
  const Ref<NetMessage> message = GlobalNetMessagePool().newMessage(4, &a);
  message->SetFlags(0, kGuaranteed);
  message->SetCallback(
      [](NetMessage&, uint32_t state, void* raw) -> uint32_t {
        auto& c = *static_cast<Context*>(raw);
        ++*c.notifications;
        // Taken before the close, so the comparison at the end reveals a delivery made afterwards.
        c.receivedAtClose = c.inbox->Count();
        c.channel->Close();
        return state;
      },
      net_message_state::kSent, &context);
  // Chain heads are unordered, so these ten do not wait for one another.
  for (uint32_t index = 0; index < 10; ++index) Send(0, index, Kind::kChainHead);
  ASSERT_TRUE(a.Enqueue(*message, false));
  for (uint32_t index = 0; index < 200; ++index) {
    Send(1, index, KindOf(index));
    Pass();
  }
  EXPECT_EQ(notifications, 1);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(inboxes_[0].Count(), context.receivedAtClose) << "a closed channel delivers nothing";
  EXPECT_GT(inboxes_[1].Count(), 0u);
}

// The listener on one thread, a session thread queueing on the other end,
// and each end closing itself from inside a handler.
TEST_F(ChannelPairTest, HandlersCloseTheirChannelWhileSessionThreadsQueue) {
  LinkSettings link;
  link.lossRate = 0.1;
  link.delay = 5000;
  Start(link, 9);
  NetChannelBasic& b = harness_->B();
  inboxes_[1].OnReceive([&](NetMessage&) {
    // Just B closes, at 300 of 2000 messages; A stays open, so each Send must be accepted and
    // `refused` must stay 0.
    if (inboxes_[1].Count() == 300) b.Close();
  });
  std::atomic<bool> sessionDone{false};
  std::atomic<uint32_t> refused{0};
  std::thread session([&] {
    for (uint32_t index = 0; index < 2000; ++index) {
      if (!Send(0, index, KindOf(index))) refused.fetch_add(1);
      (void)harness_->A().GetQueueStats();
      (void)harness_->A().IsLost();
    }
    sessionDone = true;
  });
  std::thread listener([&] {
    // Ends early once the session has queued everything and B has closed; otherwise the pass limit
    // ends it.
    for (uint64_t pass = 0; pass < 100000 && !(sessionDone && !b.IsOpen()); ++pass) Pass();
    // Five more simulated seconds of traffic towards the closed B must leave its count at 300.
    for (int pass = 0; pass < 5000; ++pass) Pass();
  });
  session.join();
  listener.join();
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(inboxes_[1].Count(), 300u);
  EXPECT_EQ(refused.load(), 0u);
}

}  // namespace
