// The two rate histories against a plain model written from their
// description: every pair ever made kept in a list, the ring being the last
// few of them.

#include "network/transport/rate_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace rate_history_test {

constexpr uint64_t kStart = 500000000;
constexpr uint64_t kWindow = 3000000;

struct Pair {
  uint64_t time;
  uint64_t bytes;
};

uint32_t Truncate(double rate) {
  if (rate <= 0) return 0;
  return rate >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(rate);
}

// The outgoing history: a pair per window / 248, the rate taken from the
// oldest pair still within the window, never the very oldest of the ring.
class OutgoingModel {
 public:
  explicit OutgoingModel(uint64_t now) : pairs_(128, Pair{now, 0}) {}

  void Record(uint64_t bytes, uint64_t time) {
    if (time <= pairs_.back().time || time - pairs_.back().time < kWindow / 248) {
      pairs_.back().bytes += bytes;
    } else {
      pairs_.push_back({time, pairs_.back().bytes + bytes});
    }
  }

  uint32_t Rate(uint64_t window, uint64_t now) const {
    const std::vector<Pair> ring(pairs_.end() - 128, pairs_.end());
    const Pair& current = ring[127];
    size_t from = 1;
    while (from < 127 && current.time - ring[from].time > window) ++from;
    if (from == 127) from = 126;
    if (now <= ring[from].time) return 0;
    return Truncate(double(current.bytes - ring[from].bytes) * 1e6 / double(now - ring[from].time));
  }

 private:
  std::vector<Pair> pairs_;
};

// The acknowledged history: a pair per 100 ms, and the rate over a window
// ending at the newest pair, with the pair that straddles the window's
// start counted in proportion.
class AcknowledgedModel {
 public:
  AcknowledgedModel(uint64_t now, uint64_t initialRate) : pairs_(31, Pair{now - kWindow, 0}) {
    pairs_.push_back({now, initialRate * kWindow / 1000000});
  }

  void Add(uint64_t bytes, uint64_t time) {
    if (static_cast<uint32_t>(time - pairs_.back().time) < 100000) {
      pairs_.back().bytes += bytes;
    } else {
      pairs_.push_back({time, pairs_.back().bytes + bytes});
    }
  }

  uint32_t Rate(uint64_t window) const {
    const std::vector<Pair> ring(pairs_.end() - 32, pairs_.end());
    const Pair& current = ring[31];
    const double start = double(current.time) - double(window);
    if (double(ring[0].time) > start) {
      return Truncate(double(current.bytes - ring[0].bytes) * 1e6 /
                      double(current.time - ring[0].time));
    }
    size_t inside = 1;
    while (double(ring[inside].time) <= start) ++inside;
    const Pair& a = ring[inside - 1];
    const Pair& b = ring[inside];
    const double part =
        double(b.bytes - a.bytes) * (double(b.time) - start) / double(b.time - a.time);
    return Truncate((part + double(current.bytes - b.bytes)) * 1e6 / double(window));
  }

 private:
  std::vector<Pair> pairs_;
};

TEST(RateHistoryTest, FreshAcknowledgedHistoryReportsTheInitialRateExactly) {
  for (const uint64_t rate : {32000u, 8000u, 1999999u}) {
    AcknowledgedHistory history;
    history.Reset(kStart, rate, kWindow);
    EXPECT_EQ(history.Rate(kWindow), rate);
  }
}

// Bursts and pauses: some steps stay inside a pair, some open new pairs,
// some jump past the whole window.
uint64_t RandomStep(std::mt19937_64& random) {
  switch (random() % 4) {
    case 0:
      return random() % 12000;
    case 1:
      return random() % 150000;
    case 2:
      return random() % 600000;
    default:
      return random() % 4000000;
  }
}

TEST(RateHistoryTest, OutgoingRateAgreesWithTheModelOnRandomSequences) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937_64 random(seed);
    OutgoingHistory history;
    history.Reset(kStart);
    OutgoingModel model(kStart);
    uint64_t now = kStart;
    for (int step = 0; step < 2000; ++step) {
      now += RandomStep(random);
      const uint64_t bytes = random() % 1500;
      history.Record(bytes, now, kWindow);
      model.Record(bytes, now);
      const uint64_t asked = now + random() % 50000;
      for (const uint64_t window : {kWindow, uint64_t{500000}, uint64_t{10000000}}) {
        ASSERT_EQ(history.Rate(window, asked), model.Rate(window, asked))
            << "seed " << seed << " step " << step << " window " << window;
      }
    }
  }
}

TEST(RateHistoryTest, AcknowledgedRateAgreesWithTheModelOnRandomSequences) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937_64 random(seed);
    AcknowledgedHistory history;
    history.Reset(kStart, 32000, kWindow);
    AcknowledgedModel model(kStart, 32000);
    uint64_t now = kStart;
    for (int step = 0; step < 2000; ++step) {
      now += RandomStep(random);
      const uint64_t bytes = random() % 3000;
      history.Add(bytes, now);
      model.Add(bytes, now);
      for (const uint64_t window : {kWindow, uint64_t{250000}, uint64_t{8000000}}) {
        ASSERT_EQ(history.Rate(window), model.Rate(window))
            << "seed " << seed << " step " << step << " window " << window;
      }
    }
  }
}

TEST(RateHistoryTest, SteadyTrafficGivesItsRate) {
  OutgoingHistory outgoing;
  outgoing.Reset(kStart);
  AcknowledgedHistory acknowledged;
  acknowledged.Reset(kStart, 32000, kWindow);
  // 1,000 bytes every 10 ms: 100,000 bytes per second, for 10 s.
  uint64_t now = kStart;
  for (int n = 0; n < 1000; ++n) {
    now += 10000;
    outgoing.Record(1000, now, kWindow);
    acknowledged.Add(1000, now);
  }
  EXPECT_NEAR(outgoing.Rate(kWindow, now), 100000, 1000);
  EXPECT_NEAR(acknowledged.Rate(kWindow), 100000, 4000);
  // Idle afterwards: the outgoing rate falls as time passes.
  EXPECT_LT(outgoing.Rate(kWindow, now + 3000000), 60000u);
}

}  // namespace rate_history_test
