#include "voice/von_callback_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "platform/thread.h"
#include "tests/support/time_scale.h"

namespace von_callback_loop_test {

using namespace std::chrono_literals;

constexpr int64_t kFrequency = 10'000'000;
constexpr uint32_t kTicksPerMs = kFrequency / 1000;

// A clock that moves only when the test moves it, and counts its reads.
class SteppedTicks final : public VoNTickSource {
 public:
  uint32_t Now() const override {
    reads_.fetch_add(1);
    return now_.load();
  }
  int64_t Frequency() const override { return kFrequency; }
  void SetMs(uint32_t ms) { now_.store(base_ + ms * kTicksPerMs); }
  // Starts near the wrap, so that every test crosses it.
  void SetBase(uint32_t base) {
    base_ = base;
    now_.store(base);
  }
  uint32_t MsOf(uint32_t ticks) const { return (ticks - base_) / kTicksPerMs; }
  int Reads() const { return reads_.load(); }

 private:
  uint32_t base_ = 0;
  std::atomic<uint32_t> now_{0};
  mutable std::atomic<int> reads_{0};
};

// What a callback was called with, for the test thread to wait on.
struct Call {
  uint32_t dueMs = 0;
  uint32_t clockMs = 0;
};

class CallLog {
 public:
  void Add(Call call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    changed_.notify_all();
  }
  // Waits for a call whose clock reading is at least `clockMs`; the limit
  // only keeps a failing test from hanging.
  std::optional<Call> WaitForClock(uint32_t clockMs) {
    std::unique_lock lock(mutex_);
    std::optional<Call> found;
    changed_.wait_for(lock, vorn::test::Scaled(5000ms), [&] {
      for (const Call& call : calls_) {
        if (call.clockMs >= clockMs) found = call;
      }
      return found.has_value();
    });
    return found;
  }
  std::vector<Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Call> calls_;
};

VoNCallback Logging(int32_t periodMs, CallLog& log, const SteppedTicks& ticks) {
  VoNCallback record;
  record.periodMs = periodMs;
  record.callback = [&log, &ticks](uint32_t due) { log.Add({ticks.MsOf(due), ticks.MsOf(ticks.Now())}); };
  return record;
}

TEST(VoNCallbackLoop, SixtyFifthRegistrationIsIgnored) {
  VoNCallbackLoop loop;
  std::vector<VoNCallback> records(VoNCallbackLoop::kSlots + 1);
  for (uint32_t i = 0; i < VoNCallbackLoop::kSlots; ++i) {
    records[i].periodMs = 3'600'000;
    ASSERT_TRUE(loop.Add(records[i])) << i;
  }
  VoNCallback& extra = records.back();
  EXPECT_FALSE(loop.Add(extra));
  EXPECT_FALSE(loop.Holds(extra));
  // A freed slot takes it.
  loop.Remove(records[10]);
  EXPECT_FALSE(loop.Holds(records[10]));
  EXPECT_TRUE(loop.Add(extra));
  EXPECT_TRUE(loop.Holds(extra));
}

TEST(VoNCallbackLoop, CallsAfterEachPeriodMeasuredFromThePassThatCalled) {
  SteppedTicks ticks;
  ticks.SetBase(0xFFFFFFFFu - 30 * kTicksPerMs);
  CallLog calls;
  CallLog probe;
  VoNCallbackLoop loop(ticks);
  // The record takes slot 0; the probe, due every millisecond in slot 1,
  // shows when a pass at the clock's reading has gone past slot 0.
  VoNCallback record = Logging(20, calls, ticks);
  VoNCallback prober = Logging(1, probe, ticks);
  ASSERT_TRUE(loop.Start());
  ASSERT_TRUE(loop.Add(record));
  ASSERT_TRUE(loop.Add(prober));

  ticks.SetMs(19);
  ASSERT_TRUE(probe.WaitForClock(19));
  EXPECT_TRUE(calls.Calls().empty()) << "called before its first period";

  ticks.SetMs(20);
  const std::optional<Call> first = calls.WaitForClock(20);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->dueMs, 20u);

  // Late: called at 47 for 40, next due 20 ms after 47, not after 40.
  ticks.SetMs(47);
  const std::optional<Call> late = calls.WaitForClock(47);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->dueMs, 40u);
  ticks.SetMs(66);
  ASSERT_TRUE(probe.WaitForClock(66));
  EXPECT_EQ(calls.Calls().size(), 2u) << "a late call piled up another";
  ticks.SetMs(67);
  const std::optional<Call> third = calls.WaitForClock(67);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->dueMs, 67u);
  loop.Stop();
  EXPECT_EQ(calls.Calls().size(), 3u);
}

TEST(VoNCallbackLoop, RemoveWaitsForTheRunningCallback) {
  VoNCallbackLoop loop;
  ASSERT_TRUE(loop.Start());
  platform::Event entered(platform::EventReset::Manual);
  platform::Event release(platform::EventReset::Manual);
  std::atomic<bool> removed{false};
  std::atomic<bool> removedWhileInside{false};
  // The callback writes its owner's state after Remove was called: Remove
  // returning early would let the owner go while it is still in use.
  auto owner = std::make_unique<int>(0);
  VoNCallback record;
  record.periodMs = 1;
  record.callback = [&, state = owner.get()](uint32_t) {
    entered.Set();
    release.Wait();
    ++*state;
    if (removed.load()) removedWhileInside.store(true);
  };
  ASSERT_TRUE(loop.Add(record));
  ASSERT_TRUE(entered.Wait(static_cast<uint32_t>(vorn::test::Scaled(5000ms).count())));

  platform::Event removing(platform::EventReset::Manual);
  std::thread remover([&] {
    removing.Set();
    loop.Remove(record);
    removed.store(true);
    owner.reset();
  });
  removing.Wait();
  // Once the slot is clear Remove is inside its wait for the callback.
  while (loop.Holds(record)) platform::YieldThread();
  EXPECT_FALSE(removed.load());
  release.Set();
  remover.join();
  EXPECT_TRUE(removed.load());
  EXPECT_FALSE(removedWhileInside.load());
}

TEST(VoNCallbackLoop, WithoutRegistrationsTheThreadWaitsForAddOrStop) {
  SteppedTicks ticks;
  VoNCallbackLoop loop(ticks);
  ASSERT_TRUE(loop.Start());
  while (ticks.Reads() == 0) platform::YieldThread();
  EXPECT_TRUE(platform::FindThreadByName(VoNCallbackLoop::kThreadName).has_value());
  // One pass found nothing and parked: no timed wait reads the clock again.
  EXPECT_EQ(ticks.Reads(), 1);

  // Add wakes it: a record due at once is called on the clock that stands still.
  CallLog calls;
  VoNCallback record = Logging(0, calls, ticks);
  ASSERT_TRUE(loop.Add(record));
  ASSERT_TRUE(calls.WaitForClock(0));
  loop.Remove(record);

  // Stop wakes it too.
  loop.Stop();
  EXPECT_FALSE(loop.Running());
  EXPECT_FALSE(platform::FindThreadByName(VoNCallbackLoop::kThreadName).has_value());
}

}  // namespace von_callback_loop_test
