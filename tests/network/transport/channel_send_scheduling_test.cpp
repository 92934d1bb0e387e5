// Which queue a channel sends from when the listener asks it, given the
// queue figures of every channel of the peer, how long it has been passed
// over, and its pacing bucket.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/transport/channel_pair_harness.h"
#include "network/transport/net_channel_basic.h"
#include "network/transport/net_message_pool.h"
#include "network/transport/net_transport_config.h"

namespace send_scheduling_test {

constexpr uint64_t kStart = 100000000;

// Selects a bandwidth algorithm for the lifetime of the object. The destructor sets 1 rather than
// the value found before, so a scope nested inside another would leave the outer one running with
// algorithm 1.
class BandwidthAlgorithmScope {
 public:
  explicit BandwidthAlgorithmScope(int algorithm) { SetBandwidthAlgorithm(algorithm); }
  ~BandwidthAlgorithmScope() { SetBandwidthAlgorithm(1); }
};

// One open channel on a peer whose datagrams go nowhere.
class SchedulingProbe {
 public:
  SchedulingProbe() { channel_->Open(peer_.Get(), NetAddress::Loopback(9)); }
  // The channel closes while its peer is still open.
  ~SchedulingProbe() {
    channel_->Close();
    peer_->Close();
  }

  // Queues one message and returns a reference, so a test can later compare the message in flight
  // by address. The default body of one byte keeps the pacing bucket far from its limit, which
  // leaves the queue figures to decide. A refused message is reported with EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  Ref<NetMessage> Queue(uint16_t flags, uint32_t bodySize = 1) {
    Ref<NetMessage> message = GlobalNetMessagePool().newMessage(bodySize, channel_.Get());
    const std::vector<uint8_t> body(bodySize, 0x5A);
    message->setData(body.data(), bodySize);
    message->SetFlags(0, flags);
    EXPECT_TRUE(channel_->Enqueue(*message, false));
    return message;
  }

  NetChannelBasic& Channel() { return *channel_; }
  LinkedPeer& Peer() { return *peer_; }
  ManualNetClock& Clock() { return clock_; }

 private:
  // The declaration order matters: the link and the peer are built from the clock, and the peer
  // takes its socket from the link.
  ManualNetClock clock_{kStart};
  LinkSimulator link_{clock_, LinkSettings{}, 1};
  Ref<LinkedPeer> peer_{new LinkedPeer(link_.CreateSocket(), clock_)};
  Ref<NetChannelBasic> channel_{new NetChannelBasic(false, clock_)};
};

struct SchedulingCase {
  const char* name;
  int algorithm;
  int passesBeforeQueuing;  // asks while the channel has nothing
  bool urgent, guaranteed, normal;
  // Written straight into the record; the probe's own messages are not added to them.
  uint32_t urgentElsewhere;
  uint32_t guaranteedElsewhere;
  int takenAtAsk;  // 0: never within 40 asks
  char takenFrom;  // 'u', 'g' or 'n'
};

TEST(SendSchedulingTest, QueueChoiceFollowsThePeersFiguresAndTheStarvationCount) {
  // The expected asks fit a limit that doubles with each pass, from 64 urgent for the guaranteed
  // queue and 24 guaranteed for the normal one. With 1,000 urgent, 64 × 2^4 = 1,024 is enough
  // after four passes, hence ask 5. With 0xFFFFFFFF, 64 × 2^26 gives ask 27 and 24 × 2^28 gives
  // ask 29.
  const SchedulingCase cases[] = {
      {"urgent goes whatever waits elsewhere", 1, 0, true, true, true, 1000000, 1000000, 1, 'u'},
      {"guaranteed with 64 urgent elsewhere", 1, 0, false, true, false, 64, 0, 1, 'g'},
      {"guaranteed waits one ask behind 65 urgent", 1, 0, false, true, false, 65, 0, 2, 'g'},
      {"guaranteed waits five asks behind 1,000 urgent", 1, 0, false, true, false, 1000, 0, 5, 'g'},
      {"normal with 24 guaranteed elsewhere", 1, 0, false, false, true, 0, 24, 1, 'n'},
      {"normal waits one ask behind 25 guaranteed", 1, 0, false, false, true, 0, 25, 2, 'n'},
      {"normal goes while guaranteed is held back", 1, 0, false, true, true, 65, 0, 1, 'n'},
      {"any number of guaranteed elsewhere waits at most 29 asks", 1, 0, false, false, true, 0,
       0xFFFFFFFF, 29, 'n'},
      {"idle asks stop counting at 32", 1, 40, false, true, false, 0xFFFFFFFF, 0, 1, 'g'},
      {"idle asks count with algorithm 1", 1, 5, false, true, false, 65, 0, 1, 'g'},
      {"idle asks do not count with algorithm 2", 2, 5, false, true, false, 65, 0, 2, 'g'},
      {"algorithm 2 counts the asks with something queued", 2, 0, false, true, false, 0xFFFFFFFF, 0,
       27, 'g'},
  };
  for (const SchedulingCase& c : cases) {
    const BandwidthAlgorithmScope algorithm(c.algorithm);
    // A new channel for each row, so no starvation count carries over from the row before.
    SchedulingProbe probe;
    QueueStatsRecord record;
    // These asks come before anything is queued, so they must fail; whether they still count as
    // passes depends on the algorithm.
    for (int n = 0; n < c.passesBeforeQueuing; ++n) {
      ASSERT_FALSE(probe.Channel().PrepareNextSend(&record)) << c.name;
    }
    const Ref<NetMessage> urgent = c.urgent ? probe.Queue(net_flags::kUrgent) : Ref<NetMessage>();
    const Ref<NetMessage> guaranteed =
        c.guaranteed ? probe.Queue(net_flags::kGuaranteed) : Ref<NetMessage>();
    const Ref<NetMessage> normal = c.normal ? probe.Queue(0) : Ref<NetMessage>();
    record.urgentMessages = c.urgentElsewhere;
    record.guaranteedMessages = c.guaranteedElsewhere;
    int takenAt = 0;
    // Stops at the first success, so a message taken at ask n was passed over n - 1 times since it
    // was queued.
    for (int ask = 1; ask <= 40 && takenAt == 0; ++ask) {
      if (probe.Channel().PrepareNextSend(&record)) takenAt = ask;
    }
    EXPECT_EQ(takenAt, c.takenAtAsk) << c.name;
    const Ref<NetMessage> inFlight = probe.Channel().GetMessageInFlight();
    const NetMessage* expected = c.takenFrom == 'u'   ? urgent.Get()
                                 : c.takenFrom == 'g' ? guaranteed.Get()
                                                      : normal.Get();
    EXPECT_EQ(inFlight.Get(), expected) << c.name;
  }
}

TEST(SendSchedulingTest, TakingAMessageResetsTheStarvationCount) {
  SchedulingProbe probe;
  QueueStatsRecord record;
  // One above the limit of 64, so each guaranteed message needs exactly one pass. If the count
  // survived the first send, the third ask would succeed at once.
  record.urgentMessages = 65;
  probe.Queue(net_flags::kGuaranteed);
  probe.Queue(net_flags::kGuaranteed);
  EXPECT_FALSE(probe.Channel().PrepareNextSend(&record));
  EXPECT_TRUE(probe.Channel().PrepareNextSend(&record));
  EXPECT_FALSE(probe.Channel().PrepareNextSend(&record)) << "passed over once more first";
  EXPECT_TRUE(probe.Channel().PrepareNextSend(&record));
}

TEST(SendSchedulingTest, WithoutAUsableRecordEveryQueueGoesInOrder) {
  for (const bool shortRecord : {false, true}) {
    SchedulingProbe probe;
    QueueStatsRecord record;
    // The short record misses its last four bytes; in the other round a null pointer is passed
    // instead.
    record.size = shortRecord ? sizeof(QueueStatsRecord) - 4 : 0;
    // Figures this high would hold back both queues at the first ask if they were read.
    record.urgentMessages = record.guaranteedMessages = 1000000;
    // Queued before the guaranteed message, so the order of sending shows the rank of the queues
    // and not the order of arrival.
    const Ref<NetMessage> normal = probe.Queue(0);
    const Ref<NetMessage> guaranteed = probe.Queue(net_flags::kGuaranteed);
    const QueueStatsRecord* asked = shortRecord ? &record : nullptr;
    ASSERT_TRUE(probe.Channel().PrepareNextSend(asked));
    EXPECT_EQ(probe.Channel().GetMessageInFlight().Get(), guaranteed.Get());
    ASSERT_TRUE(probe.Channel().PrepareNextSend(asked));
    EXPECT_EQ(probe.Channel().GetMessageInFlight().Get(), normal.Get());
  }
}

TEST(SendSchedulingTest, CountQueuedAddsEachNonEmptyQueue) {
  SchedulingProbe probe;
  probe.Queue(net_flags::kUrgent);
  // A message with both flags counts as urgent only, which makes two urgent and one guaranteed
  // below.
  probe.Queue(net_flags::kGuaranteed | net_flags::kUrgent);
  probe.Queue(net_flags::kGuaranteed);
  QueueStatsRecord record;
  // Starts at 3 to show that the channel adds to the figures of others instead of overwriting
  // them.
  record.channels = 3;
  probe.Channel().CountQueued(record);
  EXPECT_EQ(record.channels, 4u);
  EXPECT_EQ(record.channelsWithUrgent, 1u);
  EXPECT_EQ(record.urgentMessages, 2u);
  EXPECT_EQ(record.channelsWithGuaranteed, 1u);
  EXPECT_EQ(record.guaranteedMessages, 1u);
  EXPECT_EQ(record.channelsWithNormal, 0u);

  QueueStatsRecord small;
  small.size = 8;
  probe.Channel().CountQueued(small);
  EXPECT_EQ(small.channels, 0u) << "a record too small for the figures is left alone";
}

TEST(SendSchedulingTest, PacingHoldsFullDatagramsToTheBandwidth) {
  SchedulingProbe probe;
  const uint32_t body = probe.Channel().GetMaxDataSize();  // 1,400 bytes on the link
  // Datagrams leave at bucket levels 0, 1,400 and 2,800; the third brings it to 4,200 and stops
  // the rest.
  for (int n = 0; n < 6; ++n) probe.Queue(0, body);
  // 32,000 B/s allows sending while the bucket holds under 3,200 bytes.
  EXPECT_EQ(probe.Peer().SendPhase(6), 3);
  // The clock has not moved, so nothing has drained.
  EXPECT_EQ(probe.Peer().SendPhase(6), 0);
  // 4,200 bytes drain below 3,200 after 31.25 ms.
  probe.Clock().Advance(31000);
  // 31 ms drain 992 bytes and leave 3,208, still too many.
  EXPECT_EQ(probe.Peer().SendPhase(6), 0);
  probe.Clock().Advance(500);
  // After 31.5 ms in all, 1,008 bytes are gone and 3,192 remain. One datagram fits, and its 1,400
  // bytes close the bucket again.
  EXPECT_EQ(probe.Peer().SendPhase(6), 1);
}

}  // namespace send_scheduling_test
