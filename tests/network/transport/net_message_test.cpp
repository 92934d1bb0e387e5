/*
 * Exercises messages and the pool they come from. The pool keeps a reference to every message it
 * hands out; Recycle returns one at once, and a message merely let go is found later by a look
 * through the table or by Trim. Idle messages are kept by size, up to a byte limit, and can be
 * given back to the heap. The message tests cover the length and flags in the header, the
 * callback's threshold, and the ordering that a message arranges with its channel before it is
 * sent.
 */
#include "network/transport/net_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/diagnostics.h"
#include "core/memory/mem_heap.h"
#include "core/memory/memory_free_on_demand.h"
#include "network/transport/net_message_channel.h"
#include "network/transport/net_message_pool.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using namespace net_message_state;

// A pool of its own for each test, so byte counts and statistics start from nothing and do not mix
// with the global pool.
Ref<NetMessagePool> NewPool() {
  return Ref<NetMessagePool>(new NetMessagePool);
}

// The cases fit one rule: an idle body serves if it is at least as large as wanted and below the
// larger of wanted + 32 and wanted * 5 / 4. For 100 the bound is 132, so 131 is reused and 132 is
// not; for 400 it is 500; for 8 it is 40.
TEST(NetMessagePoolTest, ReusesAnIdleMessageUpToAQuarterLarger) {
  const struct {
    uint32_t idleBody;
    uint32_t wanted;
    bool reused;
  } cases[] = {
      {100, 100, true}, {120, 100, true},  {131, 100, true}, {132, 100, false}, {99, 100, false},
      {480, 400, true}, {500, 400, false}, {39, 8, true},    {40, 8, false},
  };
  for (const auto& c : cases) {
    const auto pool = NewPool();
    Ref<NetMessage> idle = pool->newMessage(c.idleBody, nullptr);
    // Recycle clears the reference it is given, so the address has to be noted before.
    const NetMessage* idleAddress = idle.Get();
    pool->Recycle(idle);
    const Ref<NetMessage> taken = pool->newMessage(c.wanted, nullptr);
    EXPECT_EQ(taken.Get() == idleAddress, c.reused) << c.idleBody << " for " << c.wanted;
    EXPECT_GE(taken->BodyCapacity(), c.wanted);
    EXPECT_EQ(taken->GetState(), kIdle);
    EXPECT_EQ(taken->GetDataSize(), 0u);
  }
}

TEST(NetMessagePoolTest, LargeBodiesAreFreedNotKept) {
  const auto pool = NewPool();
  Ref<NetMessage> large = pool->newMessage(600, nullptr);
  pool->Recycle(large);
  EXPECT_EQ(pool->GetFreeBytes(), 0u);
  // The pool has dropped the message altogether: it is neither idle nor listed as handed out.
  EXPECT_TRUE(pool->GetUsedStats().empty());
  // Below the limit a recycled message is kept; at 512 it is not.
  Ref<NetMessage> small = pool->newMessage(511, nullptr);
  pool->Recycle(small);
  EXPECT_GT(pool->GetFreeBytes(), 0u);
  // Removes the idle 511-byte message, so that the last check measures the 512-byte one alone.
  pool->Trim();
  Ref<NetMessage> limit = pool->newMessage(512, nullptr);
  pool->Recycle(limit);
  EXPECT_EQ(pool->GetFreeBytes(), 0u);
}

TEST(NetMessagePoolTest, AMessageOthersStillHoldIsNotHandedOutAgain) {
  const auto pool = NewPool();
  Ref<NetMessage> mine = pool->newMessage(64, nullptr);
  const Ref<NetMessage> channelCopy = mine;
  const char body[] = "still queued";
  mine->setData(body, sizeof body);
  // The caller's reference is cleared even though the message cannot become idle yet. The second
  // holder still reads its old body, and the next request has to get a different message.
  pool->Recycle(mine);
  EXPECT_FALSE(mine);
  EXPECT_EQ(std::memcmp(channelCopy->GetData(), body, sizeof body), 0);
  const Ref<NetMessage> next = pool->newMessage(64, nullptr);
  EXPECT_NE(next.Get(), channelCopy.Get());
}

TEST(NetMessagePoolTest, UnheldMessageIsTakenBackWithinOneRoundOfTheTable) {
  const auto pool = NewPool();
  Ref<NetMessage> forgotten = pool->newMessage(64, nullptr);
  const NetMessage* address = forgotten.Get();
  forgotten.Free();  // only the pool holds it now
  std::vector<Ref<NetMessage>> held;
  bool reused = false;
  for (int n = 0; n < 1000 && !reused; ++n) {
    // Every new message is kept, so the forgotten one is the only one in the table that the pool
    // may take back.
    held.push_back(pool->newMessage(64, nullptr));
    reused = held.back().Get() == address;
  }
  EXPECT_TRUE(reused);
}

TEST(NetMessagePoolTest, SteadyChurnKeepsTheUnheldMessagesBounded) {
  // 1,000 messages held at any time, one let go for each one taken.
  const auto pool = NewPool();
  std::vector<Ref<NetMessage>> held(1000);
  // Overwriting a slot drops the last outside reference to the message in it, without a Recycle,
  // so the pool has to find it by itself.
  for (int n = 0; n < 200000; ++n) held[n % held.size()] = pool->newMessage(100, nullptr);
  const size_t handedOut = pool->GetUsedStats().size();
  EXPECT_GE(handedOut, held.size());
  // At most 500 messages nobody holds may pile up beside the 1,000 held, however long the churn
  // lasts.
  EXPECT_LE(handedOut, held.size() * 3 / 2);
}

// Requests balanced by Recycle skip the look for unheld messages; one let go
// without Recycle must still come back.
TEST(NetMessagePoolTest, UnheldMessageIsTakenBackWhileEveryRequestIsRecycled) {
  const auto pool = NewPool();
  std::vector<Ref<NetMessage>> held;
  // These stay held and make the table long, so the search has many messages to pass over before
  // it reaches the forgotten one.
  for (int n = 0; n < 500; ++n) held.push_back(pool->newMessage(64, nullptr));
  Ref<NetMessage> forgotten = pool->newMessage(64, nullptr);
  const NetMessage* address = forgotten.Get();
  forgotten.Free();
  bool reused = false;
  for (int n = 0; n < 100000 && !reused; ++n) {
    Ref<NetMessage> message = pool->newMessage(64, nullptr);
    reused = message.Get() == address;
    pool->Recycle(message);
  }
  EXPECT_TRUE(reused);
}

TEST(NetMessagePoolTest, ChurnHalfRecycledHalfLetGoKeepsTheUnheldMessagesBounded) {
  const auto pool = NewPool();
  std::vector<Ref<NetMessage>> held(1000);
  for (int n = 0; n < 200000; ++n) {
    Ref<NetMessage>& slot = held[n % held.size()];
    // The number of slots is even, so even slots are always recycled and odd ones always let go.
    // In the first 1,000 rounds the slots are still empty, and Recycle is also called with an
    // empty reference.
    if (n % 2 == 0) pool->Recycle(slot);
    slot = pool->newMessage(100, nullptr);
  }
  const size_t handedOut = pool->GetUsedStats().size();
  EXPECT_GE(handedOut, held.size());
  EXPECT_LE(handedOut, held.size() * 3 / 2);
}

TEST(NetMessagePoolTest, IdleMessagesAreCappedAtFourMebibytes) {
  const auto pool = NewPool();
  std::vector<Ref<NetMessage>> burst;
  // A message is built from its whole capacity, so the 24 header bytes are added to the body of
  // 500.
  const size_t each = NetMessagePool::IdleBytes(*Ref<NetMessage>(new NetMessage(500 + 24)));
  // 100 messages more than the limit can hold, so the pool has to refuse or free some of them.
  const size_t count = NetMessagePool::kIdleByteLimit / each + 100;
  for (size_t n = 0; n < count; ++n) burst.push_back(pool->newMessage(500, nullptr));
  for (auto& message : burst) pool->Recycle(message);
  EXPECT_LE(pool->GetFreeBytes(), NetMessagePool::kIdleByteLimit);
  // The pool must not give up too early either: it ends less than one message below the limit.
  EXPECT_GT(pool->GetFreeBytes(), NetMessagePool::kIdleByteLimit - each);
}

TEST(NetMessagePoolTest, FreeOldestAndTrimGiveBackIdleMemory) {
  const auto pool = NewPool();
  Ref<NetMessage> older = pool->newMessage(50, nullptr);
  Ref<NetMessage> newer1 = pool->newMessage(300, nullptr);
  Ref<NetMessage> newer2 = pool->newMessage(300, nullptr);
  const size_t olderBytes = NetMessagePool::IdleBytes(*older);
  const size_t newerBytes = NetMessagePool::IdleBytes(*newer1) * 2;
  pool->Recycle(newer1);
  // Recycled after newer1 but before newer2. A chain is as old as its latest return, so the
  // 300-byte chain counts as the newer one and FreeOldest takes this message.
  pool->Recycle(older);
  pool->Recycle(newer2);
  EXPECT_EQ(pool->GetFreeBytes(), olderBytes + newerBytes);
  EXPECT_EQ(pool->GetFreeStats().size(), 2u);
  EXPECT_EQ(pool->FreeOldest(), olderBytes);
  // The key is the capacity, 300 + 24 = 324, followed by the number of idle messages in the chain.
  EXPECT_EQ(pool->GetFreeStats(), std::vector<std::string>{" 324 2"});

  Ref<NetMessage> unheld = pool->newMessage(10, nullptr);
  const size_t unheldBytes = NetMessagePool::IdleBytes(*unheld);
  unheld.Free();
  // Trim first takes back the message that nobody holds, then frees everything idle, so its bytes
  // are part of the result.
  EXPECT_EQ(pool->Trim(), newerBytes + unheldBytes);
  EXPECT_EQ(pool->GetFreeBytes(), 0u);
  EXPECT_EQ(pool->FreeOldest(), 0u);
}

TEST(NetMessagePoolTest, AThousandIdleMessagesOfOneSizeAreFreedWithoutDeepRecursion) {
  const auto pool = NewPool();
  std::vector<Ref<NetMessage>> messages;
  // All of one size, so they form a single chain of 20,000 idle messages. If freeing one link
  // freed the next from inside it, the calls would nest that deep.
  for (int n = 0; n < 20000; ++n) messages.push_back(pool->newMessage(16, nullptr));
  for (auto& message : messages) pool->Recycle(message);
  EXPECT_GT(pool->Trim(), 0u);
}

TEST(NetMessageTest, SetDataCutsOffWhatDoesNotFitAndReportsIt) {
  vorn::test::RecordingFrameFunctions recorded;
  ReportLinesWhileSilenced reportLines;
  const auto pool = NewPool();
  const Ref<NetMessage> message = pool->newMessage(1348, nullptr);
  ASSERT_EQ(message->Capacity(), 1372u);
  const std::vector<uint8_t> data(2000, 0xAB);
  message->setData(data.data(), 2000);
  EXPECT_EQ(message->GetDataSize(), 1348u);
  // The length field counts the header too: 1348 + 24 = 1372, and 3 + 24 = 27 further down.
  EXPECT_EQ(ReadLe16(message->GetHeader()), 1372);
  EXPECT_EQ(recorded.Texts(vorn::test::Slot::LstF),
            std::vector<std::string>{"setData length 2000>1348"});
  EXPECT_EQ(recorded.Texts(vorn::test::Slot::ErrF),
            std::vector<std::string>{"Message data buffer overflow"});

  message->SetDataSize(5000);
  EXPECT_EQ(message->GetDataSize(), 1348u);
  message->SetDataSize(3);
  EXPECT_EQ(ReadLe16(message->GetHeader()), 27);
}

TEST(NetMessageTest, SessionFlagChangesKeepTheTransportBits) {
  NetMessage message(64);
  message.SetRawFlags(0x2100);
  message.SetFlags(0, 0xFFFF);
  // SetFlags cannot set the transport bits: 0xFFFF without 0x04C0 gives 0xFB3F.
  EXPECT_EQ(message.GetFlags(), 0xFB3F);
  message.SetRawFlags(0x8421 | net_flags::kControl);
  // The first argument keeps kGuaranteed and the second adds kSplitPart. The timing reply and
  // control bits stay although neither argument names them, and the other session bits go.
  message.SetFlags(net_flags::kGuaranteed, net_flags::kSplitPart);
  EXPECT_EQ(message.GetFlags(), net_flags::kGuaranteed | net_flags::kTimingReply |
                                    net_flags::kControl | net_flags::kSplitPart);
}

TEST(NetMessageTest, PairingOnlyMarksFirstTransmissions) {
  NetMessage message(64);
  EXPECT_TRUE(message.MarkPaired(true));
  EXPECT_TRUE(message.GetFlags() & net_flags::kPaired);
  message.SetFirstTransmission(false);
  // The refusal also takes away the mark left by the earlier call, so a resent message does not go
  // out marked as one of a pair.
  EXPECT_FALSE(message.MarkPaired(true));
  EXPECT_FALSE(message.GetFlags() & net_flags::kPaired);
}

uint32_t CountingHandler(NetMessage&, uint32_t state, void* context) {
  auto* states = static_cast<std::vector<uint32_t>*>(context);
  states->push_back(state);
  // The returned value becomes the message's next threshold, which the threshold test checks as
  // 11.
  return 11;
}

TEST(NetMessageTest, CopyFromTakesTheBookkeepingButNotTheSplitFlagsOrBody) {
  NetMessage source(64);
  source.SetRawFlags(net_flags::kGuaranteed | net_flags::kSplitPart | net_flags::kLastPart);
  source.SetSerial(77);
  WriteLe32(source.GetHeader() + kAckBaseOffset, 70);
  WriteLe64(source.GetHeader() + kAckBitsOffset, 0x0102030405060708ull);
  source.SetAddress(NetAddress::Loopback(2302));
  source.SetState(kSent);
  source.SetTime(5);
  source.SetTimeOut(6);
  source.SetLifetime(7);
  std::vector<uint32_t> states;
  source.SetCallback(CountingHandler, 12, &states);
  source.setData("abc", 3);

  NetMessage copy(64);
  copy.setData("wxyz", 4);
  // The link is put there to show that CopyFrom clears it; a copy that kept a link would still
  // hang on to another message of a queue.
  copy.SetQueueLink(new NetMessage(24));
  copy.CopyFrom(source);
  EXPECT_EQ(copy.GetFlags(), net_flags::kGuaranteed);
  EXPECT_EQ(copy.GetSerial(), 77u);
  EXPECT_EQ(ReadLe32(copy.GetHeader() + kAckBaseOffset), 70u);
  EXPECT_EQ(ReadLe64(copy.GetHeader() + kAckBitsOffset), 0x0102030405060708ull);
  EXPECT_EQ(copy.GetAddress(), NetAddress::Loopback(2302));
  EXPECT_EQ(copy.GetState(), kSent);
  EXPECT_EQ(copy.GetTime(), 5u);
  EXPECT_EQ(copy.TimeOut(), 6u);
  EXPECT_EQ(copy.Lifetime(), 7u);
  EXPECT_EQ(copy.Threshold(), 12u);
  EXPECT_FALSE(copy.QueueLink());
  // The body and its length stay the copy's own: 4 bytes, not the source's 3.
  EXPECT_EQ(copy.GetDataSize(), 4u);
  EXPECT_EQ(std::memcmp(copy.GetData(), "wxyz", 4), 0);
  // The callback and its context came along with the threshold of 12, so the notice reaches the
  // list the source was given.
  copy.Notify(kAcknowledged);
  EXPECT_EQ(states, std::vector<uint32_t>{kAcknowledged});
}

// Each state is told for its own range of thresholds: expiry from 9 to 11, acknowledgement for 11
// and 12, cancelling up to 13. The state is stored whether or not the callback is told.
TEST(NetMessageTest, NotificationsFollowTheThreshold) {
  const struct {
    uint32_t state;
    uint32_t threshold;
    bool told;
  } cases[] = {
      {kReceived, 3, true},       {kReceived, 0, true},      {kExpired, 8, false},
      {kExpired, 9, true},        {kExpired, 11, true},      {kExpired, 12, false},
      {kSent, 9, true},           {kSent, 10, true},         {kSent, 12, false},
      {kSentAgain, 11, true},     {kSendFailed, 10, true},   {kSendFailed, 3, false},
      {kAcknowledged, 10, false}, {kAcknowledged, 11, true}, {kAcknowledged, 12, true},
      {kAcknowledged, 13, false}, {kCancelled, 3, true},     {kCancelled, 13, true},
      {kCancelled, 14, false},    {kSerialGiven, 11, false}, {kIdle, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetMessageNotificationWanted(c.state, c.threshold), c.told)
        << "state " << c.state << " threshold " << c.threshold;
    NetMessage message(24);
    std::vector<uint32_t> states;
    EXPECT_EQ(message.SetCallback(CountingHandler, c.threshold, &states), c.threshold);
    message.Notify(c.state);
    EXPECT_EQ(message.GetState(), c.state);
    EXPECT_EQ(states.size(), c.told ? 1u : 0u);
    // A callback that ran has replaced the threshold with its return value; one that was not told
    // leaves it alone.
    EXPECT_EQ(message.Threshold(), c.told ? 11u : c.threshold);
  }
  NetMessage silent(24);
  // Without a callback the given threshold of 12 is not reported back, and cancelling just changes
  // the state.
  EXPECT_EQ(silent.SetCallback(nullptr, 12, nullptr), kIdle);
  silent.Cancel();
  EXPECT_EQ(silent.GetState(), kCancelled);
}

// Stands in for a channel: its answers come from fields the test sets, and it notes what it was
// asked. The queued pointers hold no reference, so they are good only while the test keeps the
// messages.
class StubChannel final : public NetMessageChannel {
 public:
  bool Enqueue(NetMessage& message, bool urgent) override {
    queued.push_back(&message);
    lastUrgent = urgent;
    return accept;
  }
  Ref<NetMessage> GetLastGuaranteed(bool urgent) override {
    return urgent ? lastUrgentGuaranteed : lastGuaranteed;
  }

  std::vector<NetMessage*> queued;
  bool lastUrgent = false;
  bool accept = true;
  Ref<NetMessage> lastGuaranteed;
  Ref<NetMessage> lastUrgentGuaranteed;
};

TEST(NetMessageTest, OrderAfterPreviousFollowsTheLastGuaranteedOfTheSameUrgency) {
  StubChannel channel;
  const auto pool = NewPool();

  // No predecessor: the ordered flag goes.
  Ref<NetMessage> lone = pool->newMessage(8, &channel);
  lone->SetRawFlags(net_flags::kOrdered);
  lone->OrderAfterPrevious();
  EXPECT_EQ(lone->GetFlags(), 0);

  // A predecessor, even one with a serial, is kept: the channel names its
  // serial when it prepares the follower, under its lock, since the
  // listener may be giving the predecessor its serial meanwhile.
  channel.lastGuaranteed = pool->newMessage(8, &channel);
  channel.lastGuaranteed->SetSerial(41);
  Ref<NetMessage> follower = pool->newMessage(8, &channel);
  follower->OrderAfterPrevious();
  // The follower had no flags of its own: ordering it after another message makes it guaranteed as
  // well.
  EXPECT_EQ(follower->GetFlags(), net_flags::kGuaranteed | net_flags::kOrdered);
  EXPECT_EQ(follower->Predecessor().Get(), channel.lastGuaranteed.Get());

  // An urgent predecessor without a serial yet is kept until it has one.
  channel.lastUrgentGuaranteed = pool->newMessage(8, &channel);
  channel.lastUrgentGuaranteed->SetRawFlags(net_flags::kGuaranteed | net_flags::kUrgent);
  Ref<NetMessage> urgent = pool->newMessage(8, &channel);
  urgent->SetRawFlags(net_flags::kUrgent);
  urgent->OrderAfterPrevious();
  EXPECT_EQ(urgent->GetFlags(), net_flags::kGuaranteed | net_flags::kOrdered | net_flags::kUrgent);
  // The predecessor is chosen by the follower's own kUrgent flag, so this one is not ordered after
  // the message with serial 41.
  EXPECT_EQ(urgent->Predecessor(), channel.lastUrgentGuaranteed);

  EXPECT_TRUE(urgent->Send(true));
  EXPECT_TRUE(channel.lastUrgent);
  channel.accept = false;
  // Send passes on the channel's refusal, and a message that was given no channel fails in the
  // same way.
  EXPECT_FALSE(follower->Send(false));
  NetMessage orphan(24);
  EXPECT_FALSE(orphan.Send(false));
}

TEST(NetMessageTest, SetFromDatagramRefusesLengthsItCannotHold) {
  NetMessage message(64);
  uint8_t datagram[80] = {};
  // 30 bytes are 24 of header and 6 of body. The message holds 64 in all, so a length of 80 is too
  // long, and 10 is shorter than the header.
  WriteLe16(datagram, 30);
  WriteLe32(datagram + kSerialOffset, 9);
  EXPECT_TRUE(message.SetFromDatagram(datagram, 1234));
  EXPECT_EQ(message.GetSerial(), 9u);
  EXPECT_EQ(message.GetDataSize(), 6u);
  EXPECT_EQ(message.GetTime(), 1234u);
  EXPECT_EQ(message.QueueTime(), 1234u);
  WriteLe16(datagram, 80);
  EXPECT_FALSE(message.SetFromDatagram(datagram, 0));
  WriteLe16(datagram, 10);
  EXPECT_FALSE(message.SetFromDatagram(datagram, 0));
}

}  // namespace

namespace {

// Walks the heap's list of caches that can free memory on demand and compares their names by
// content; the result is null if none matches.
IMemoryFreeOnDemand* FindCache(const char* wanted) {
  MemHeap* const heap = DefaultMemHeap();
  for (IMemoryFreeOnDemand* cache = heap->GetFirstFreeOnDemand(); cache != nullptr;
       cache = heap->GetNextFreeOnDemand(cache)) {
    RString name;
    cache->GetName(name);
    if (std::string(name.CStr()) == wanted) return cache;
  }
  return nullptr;
}

TEST(GlobalNetMessagePoolTest, GivesIdleMessagesBackOnDemandAsNetMsg) {
  NetMessagePool& pool = GlobalNetMessagePool();
  IMemoryFreeOnDemand* const cache = FindCache("NetMsg");
  ASSERT_NE(cache, nullptr);
  EXPECT_FLOAT_EQ(cache->Priority(), 0.2f);
  // Other tests in the same process may have left idle messages in the global pool, so it is
  // emptied before the bytes are compared.
  pool.Trim();
  std::vector<Ref<NetMessage>> messages;
  // Sizes far enough apart to form separate chains, so that freeing the oldest one leaves
  // something behind.
  for (uint32_t size : {10u, 100u, 200u}) messages.push_back(pool.newMessage(size, nullptr));
  for (auto& message : messages) pool.Recycle(message);
  const size_t idle = pool.GetFreeBytes();
  EXPECT_EQ(cache->MemoryControlled(), idle);
  // One unit is the oldest chain; an amount frees chains until it is reached.
  const size_t first = cache->Free(1);
  // Even a request for 1 frees a whole chain, so the result can be larger than what was asked for.
  EXPECT_GT(first, 0u);
  EXPECT_EQ(cache->MemoryControlled(), idle - first);
  EXPECT_EQ(cache->Free(SIZE_MAX), idle - first);
  EXPECT_EQ(cache->MemoryControlled(), 0u);
}

}  // namespace

namespace {

// Any thread may take and return messages; the pool's lock and the counted
// references keep each message with one user at a time.
TEST(NetMessagePoolTest, ThreadsTakeAndReturnMessagesConcurrently) {
  const auto pool = Ref<NetMessagePool>(new NetMessagePool);
  constexpr int kThreads = 4;
  constexpr int kRounds = 3000;
  std::vector<std::thread> threads;
  std::atomic<int> clashes{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < kRounds; ++n) {
        // All threads go through the same body sizes, 16 to 79, so they compete for the same idle
        // messages.
        Ref<NetMessage> message = pool->newMessage(static_cast<uint32_t>(16 + n % 64), nullptr);
        const uint8_t mark = static_cast<uint8_t>(t + 1);
        std::vector<uint8_t> body(16, mark);
        message->setData(body.data(), 16);
        // Each thread writes its own mark. If two threads were given the same message, the first
        // or last byte could show the other's mark.
        if (message->GetData()[0] != mark || message->GetData()[15] != mark) ++clashes;
        if (n % 7 == 0) {
          message.Free();  // left for the collection
        } else {
          pool->Recycle(message);
        }
        // Collects while the other threads take and return messages, so messages in use must not
        // be taken from them.
        if (n % 500 == 0) pool->CollectUnused();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clashes.load(), 0);
  // All threads have been joined and hold no message any more, so Trim can take back even those
  // that were let go without Recycle.
  pool->Trim();
  EXPECT_TRUE(pool->GetUsedStats().empty());
  EXPECT_EQ(pool->GetFreeBytes(), 0u);
}

}  // namespace
