/*
 * Runs numbered datagrams through a simulated link under a hand-driven clock and checks what
 * arrives, when and in which order. A shared helper connects two sockets, sends at a fixed
 * interval and records each arrival as a time and sequence pair. The tests then compare whole
 * traces, or measure loss, duplication, delay, reordering and pacing from them. Since time moves
 * only when the helper moves it, results depend on the settings and the seed, not on the speed of
 * the machine.
 */
#include "network/transport/link_simulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "network/transport/net_clock.h"

namespace {

// Time is the clock's value when the datagram was read, in microseconds. The defaulted comparison
// lets two whole traces be compared as vectors.
struct Delivery {
  uint64_t time;
  uint32_t sequence;
  bool operator==(const Delivery&) const = default;
};

struct Endpoints {
  std::unique_ptr<DatagramSocket> sender;
  std::unique_ptr<DatagramSocket> receiver;
};

// Uses EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
// returns a value. The receiver's port 2302 is the one RunTraffic sends to.
Endpoints Connect(LinkSimulator& link) {
  Endpoints endpoints{link.CreateSocket(), link.CreateSocket()};
  EXPECT_EQ(endpoints.sender->Open(), SocketStatus::kOk);
  EXPECT_EQ(endpoints.receiver->Open(), SocketStatus::kOk);
  EXPECT_EQ(endpoints.sender->Bind(NetAddress::Loopback(0)), SocketStatus::kOk);
  EXPECT_EQ(endpoints.receiver->Bind(NetAddress::Loopback(2302)), SocketStatus::kOk);
  return endpoints;
}

// Sends `count` numbered datagrams, one every `interval` microseconds, and
// collects what arrives until the link is empty.
std::vector<Delivery> RunTraffic(const LinkSettings& settings, uint32_t seed, uint32_t count,
                                 uint64_t interval, size_t size = 100) {
  // Starting at 1000 puts the sending of datagram n at 1000 + n * interval, which the delay and
  // bandwidth tests rely on.
  ManualNetClock clock(1000);
  LinkSimulator link(clock, settings, seed);
  auto endpoints = Connect(link);
  std::vector<Delivery> deliveries;
  std::vector<uint8_t> datagram(size);
  uint8_t buffer[2048];
  auto drain = [&] {
    ReceivedDatagram received;
    // A timeout of 0 makes this a poll: it takes what has arrived by the current clock time and
    // then stops.
    while (endpoints.receiver->ReceiveFrom(buffer, sizeof buffer, 0, received) ==
           SocketStatus::kOk) {
      EXPECT_EQ(received.from, endpoints.sender->LocalAddress());
      uint32_t sequence = 0;
      std::memcpy(&sequence, buffer, 4);
      deliveries.push_back({clock.NowMicroseconds(), sequence});
    }
  };
  for (uint32_t n = 0; n < count; ++n) {
    // The sequence number fills the first 4 bytes, so `size` must be at least 4.
    std::memcpy(datagram.data(), &n, 4);
    endpoints.sender->SendTo(datagram.data(), datagram.size(), NetAddress::Loopback(2302));
    clock.Advance(interval);
    drain();
  }
  // After the last send the clock jumps straight to each arrival, so these times are exact. While
  // sending, an arrival is only noticed at the next interval step.
  while (const auto next = link.NextDeliveryTime()) {
    clock.Set(*next);
    drain();
  }
  return deliveries;
}

TEST(LinkSimulatorTest, RepeatsItsTraceForASeed) {
  LinkSettings settings;
  settings.lossRate = 0.1;
  settings.duplicateRate = 0.05;
  settings.reorderRate = 0.05;
  settings.delay = 30000;
  settings.jitter = 5000;
  settings.bandwidth = 200000;
  const auto first = RunTraffic(settings, 99, 3000, 500);
  EXPECT_EQ(first, RunTraffic(settings, 99, 3000, 500));
  // Only the seed differs from the first run, so this shows that it really drives the random
  // choices.
  EXPECT_NE(first, RunTraffic(settings, 100, 3000, 500));
}

TEST(LinkSimulatorTest, LossDuplicationAndDelayMatchTheirSettings) {
  LinkSettings settings;
  settings.lossRate = 0.2;
  settings.duplicateRate = 0.05;
  settings.delay = 40000;
  settings.jitter = 10000;
  constexpr uint32_t kCount = 100000;
  constexpr uint64_t kInterval = 100;
  const auto deliveries = RunTraffic(settings, 5, kCount, kInterval);

  std::map<uint32_t, int> copies;
  for (const auto& d : deliveries) ++copies[d.sequence];
  const double arrivedShare = static_cast<double>(copies.size()) / kCount;
  size_t duplicated = 0;
  // Adds 1 for a sequence that arrived more than once, however many copies there were.
  for (const auto& [sequence, n] : copies) duplicated += n > 1;
  EXPECT_NEAR(arrivedShare, 0.8, 0.8 * 0.03);
  EXPECT_NEAR(static_cast<double>(duplicated) / copies.size(), 0.05, 0.05 * 0.1);

  // Delay: sent at 1000 + n * interval, seen by the first drain at or after
  // its arrival, so within one interval of delay + jitter.
  double delaySum = 0;
  uint64_t minimum = UINT64_MAX, maximum = 0;
  for (const auto& d : deliveries) {
    const uint64_t sent = 1000 + uint64_t{d.sequence} * kInterval;
    const uint64_t delay = d.time - sent;
    delaySum += static_cast<double>(delay);
    minimum = std::min(minimum, delay);
    maximum = std::max(maximum, delay);
  }
  EXPECT_GE(minimum, settings.delay);
  EXPECT_LE(maximum, settings.delay + settings.jitter + kInterval);
  const double meanDelay = delaySum / static_cast<double>(deliveries.size());
  // Jitter between 0 and 10000 averages 5000, giving 40000 + 5000 = 45000. Reading at 100
  // microsecond steps adds about 50 more; the tolerance is 900.
  EXPECT_NEAR(meanDelay, 45000 + kInterval / 2.0, 45000 * 0.02);
}

TEST(LinkSimulatorTest, ReorderingLetsLaterDatagramsOvertake) {
  LinkSettings settings;
  settings.reorderRate = 0.1;
  settings.reorderDelay = 5000;
  const auto deliveries = RunTraffic(settings, 3, 10000, 1000);
  ASSERT_EQ(deliveries.size(), 10000u);
  size_t outOfOrder = 0;
  for (size_t n = 1; n < deliveries.size(); ++n) {
    // Counts steps down between neighbouring arrivals. In 13, 14, 10, 15 only 14 to 10 counts, so
    // a datagram overtaken by several others still adds one, and the share stays close to the
    // reorder rate.
    outOfOrder += deliveries[n].sequence < deliveries[n - 1].sequence;
  }
  EXPECT_NEAR(static_cast<double>(outOfOrder) / 10000, 0.1, 0.02);
}

TEST(LinkSimulatorTest, TheBandwidthCapPacesAndItsQueueDropsTheTail) {
  LinkSettings settings;
  settings.bandwidth = 128000;  // bytes per second on the wire
  settings.queueLimit = 16 * 1024;
  // 1,000 datagrams of 100 bytes (128 on the wire) offered at once: the queue
  // takes 128 of them, the rest are dropped.
  const auto deliveries = RunTraffic(settings, 1, 1000, 0);
  ASSERT_EQ(deliveries.size(), 16u * 1024 / 128);
  for (size_t n = 0; n < deliveries.size(); ++n) {
    // Sequences 0 to 127 arriving in order show that the newest datagrams were dropped, not the
    // oldest. The first arrives at 2000, the last at 129000.
    EXPECT_EQ(deliveries[n].sequence, n);
    EXPECT_EQ(deliveries[n].time, 1000 + (n + 1) * 1000);  // 128 bytes take 1 ms
  }
}

TEST(LinkSimulatorTest, AddressingAndTruncation) {
  ManualNetClock clock;
  LinkSimulator link(clock, LinkSettings{}, 1);
  auto endpoints = Connect(link);
  auto clash = link.CreateSocket();
  clash->Open();
  EXPECT_EQ(clash->Bind(NetAddress::Loopback(2302)), SocketStatus::kError);
  EXPECT_EQ(
      endpoints.sender->SendTo(reinterpret_cast<const uint8_t*>("x"), 1, NetAddress::Loopback(9)),
      SocketStatus::kOk);
  // Nothing is bound to port 9, yet the send reports kOk, as with UDP; only this counter shows the
  // loss.
  EXPECT_EQ(link.Unroutable(), 1u);

  const std::vector<uint8_t> big(3000, 7);
  endpoints.sender->SendTo(big.data(), big.size(), NetAddress::Loopback(2302));
  uint8_t buffer[2048];
  ReceivedDatagram received;
  ASSERT_EQ(endpoints.receiver->ReceiveFrom(buffer, sizeof buffer, 0, received), SocketStatus::kOk);
  // The size is that of the datagram sent, not of the bytes stored, so it can exceed the 2048-byte
  // buffer; a caller must compare the two before reading.
  EXPECT_EQ(received.size, 3000u);
  // The part that did not fit is gone: the next call finds nothing rather than the remaining
  // bytes.
  EXPECT_EQ(endpoints.receiver->ReceiveFrom(buffer, sizeof buffer, 0, received),
            SocketStatus::kTimedOut);
  endpoints.receiver->Close();
  EXPECT_EQ(endpoints.receiver->ReceiveFrom(buffer, sizeof buffer, 0, received),
            SocketStatus::kClosed);
}

}  // namespace
