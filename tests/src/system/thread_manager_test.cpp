/*
 * Puts jobs through a ring served by a worker thread and checks what comes back through their
 * tickets, then goes beneath it to the thread object, the registry of thread names and a stack of
 * nested timers. A queue test creates a manager, enqueues jobs and then waits on the tickets or
 * stops the manager; gates hold the worker at a known point where the timing matters. The log sink
 * and the stopwatch's tick source are shared state, so a test that sets one of them itself puts it
 * back before it ends.
 */
#include "src/system/thread_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "src/system/engine_log.h"
#include "src/system/engine_thread.h"
#include "src/system/stopwatch.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

// Returns its value once its gate is open (an open gate by default).
class GatedJob final : public CThreadJob {
 public:
  // Both pointers are borrowed and may be null. What they point to must outlive the run, which
  // takes place on the worker thread.
  GatedJob(int32_t value, platform::Event* gate, std::atomic<int>* finished)
      : value_(value), gate_(gate), finished_(finished) {}
  int32_t Run(int32_t argument) override {
    // The count rises after the gate opens and before the result is returned, so whoever holds the
    // result also sees the job counted.
    if (gate_ != nullptr) gate_->Wait();
    if (finished_ != nullptr) finished_->fetch_add(1);
    return value_ + argument;
  }

 private:
  const int32_t value_;
  platform::Event* gate_;
  std::atomic<int>* finished_;
};

std::unique_ptr<CThreadJob> Job(int32_t value, platform::Event* gate = nullptr,
                                std::atomic<int>* finished = nullptr) {
  return std::make_unique<GatedJob>(value, gate, finished);
}

class ThreadManagerFixture : public ::testing::Test {
 protected:
  void Start(CThreadManager& manager, const char* name = "Test JobManager") {
    ASSERT_TRUE(manager.Create(1, name, CThreadManager::kEngineStackSize, 2));
  }
};

TEST_F(ThreadManagerFixture, ResultsComeBackWithTheJobArgumentAndAReadTicketAnswersZero) {
  // The worker passes the first argument, 100, to Run: Job(5) gives 5 + 100 = 105.
  CThreadManager manager(100, 8, CThreadManager::kEngineStackSize);
  Start(manager);
  JobTicket ticket = manager.Enqueue(Job(5));
  EXPECT_EQ(manager.WaitFor(ticket), 105);
  // Reading a result uses the ticket up: its sequence turns to -1, and a second wait answers 0
  // instead of 105 again.
  EXPECT_EQ(ticket.sequence, -1);
  EXPECT_EQ(manager.WaitFor(ticket), 0);
  JobTicket other = manager.Enqueue(Job(1));
  EXPECT_EQ(other.Wait(), 101);
  EXPECT_EQ(other.manager, nullptr);
}

TEST_F(ThreadManagerFixture, EnqueueOnAFullRingWaitsUntilTheWorkerFinishesAJob) {
  // Capacity 4: at most two jobs wait in the ring.
  CThreadManager manager(0, 4, CThreadManager::kEngineStackSize);
  Start(manager);
  // With a manual reset the gate stays open after Set, so a single Set lets both gated jobs
  // through.
  platform::Event gate(platform::EventReset::Manual);
  std::atomic<int> finished{0};
  JobTicket first = manager.Enqueue(Job(1, &gate, &finished));
  JobTicket second = manager.Enqueue(Job(2, &gate, &finished));
  // -1 means that the third Enqueue has not returned yet; the job counter itself starts at 0 and
  // cannot be taken for it.
  std::atomic<int> finishedWhenEnqueued{-1};
  std::thread producer([&] {
    JobTicket third = manager.Enqueue(Job(3, nullptr, &finished));
    finishedWhenEnqueued = finished.load();
    EXPECT_EQ(third.Wait(), 3);
  });
  EXPECT_EQ(finishedWhenEnqueued.load(), -1);
  gate.Set();
  producer.join();
  // The producer reads the count some time after its Enqueue returns. By then one, two or all
  // three jobs may have finished, so only the lower bound is certain.
  EXPECT_GE(finishedWhenEnqueued.load(), 1);
  // The gate and the counter are declared after the manager and are destroyed before it. Waiting
  // for both tickets makes sure that no job still uses them then.
  EXPECT_EQ(first.Wait(), 1);
  EXPECT_EQ(second.Wait(), 2);
}

TEST_F(ThreadManagerFixture, WaitForASlotTakenByALaterJobAnswersMinusOneAndWarns) {
  // Declared before the manager, so that the capture is still in place while the manager is
  // destroyed.
  test::EngineLogCapture log;
  CThreadManager manager(0, 4, CThreadManager::kEngineStackSize);
  Start(manager, "Lossy JobManager");
  JobTicket early = manager.Enqueue(Job(7));
  manager.WaitForIdle();
  // Four more jobs go once round a ring of 4, enough for one of them to take the early job's slot.
  // Waiting for idle after each keeps Enqueue from having to wait on a full ring.
  for (int i = 0; i < 4; ++i) {
    manager.Enqueue(Job(i));
    manager.WaitForIdle();
  }
  EXPECT_EQ(manager.WaitFor(early), -1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, kLogWarning);
  EXPECT_NE(log.Lines()[0].text.find("Lossy JobManager"), std::string::npos) << log.Lines()[0].text;
}

TEST_F(ThreadManagerFixture, StoppingRunsTheQueuedJobsFirst) {
  // The counter stands outside the block because queued jobs write to it until the manager has
  // stopped.
  std::atomic<int> finished{0};
  {
    CThreadManager manager(0, 16, CThreadManager::kEngineStackSize);
    Start(manager);
    for (int i = 0; i < 10; ++i) manager.Enqueue(Job(i, nullptr, &finished));
    manager.Stop();
    EXPECT_EQ(finished.load(), 10);
    EXPECT_TRUE(manager.HasThreadEnded());
  }
  // A manager that never started stops at once.
  CThreadManager idle(0, 4, CThreadManager::kEngineStackSize);
  idle.Stop();
}

// Swallows the warnings that a lost slot (-1) logs, which could otherwise be many.
void DiscardLine(uint32_t, uint32_t, const char*) {}

TEST_F(ThreadManagerFixture, ManyProducersNeverGetAnotherJobsResult) {
  // A producer held up long enough may find its slot taken (-1), but never
  // another job's result.
  const EngineLogSink previous = SetEngineLogSink(&DiscardLine);
  CThreadManager manager(0, 64, CThreadManager::kEngineStackSize);
  Start(manager);
  std::vector<std::thread> producers;
  std::atomic<int> wrong{0};
  for (int p = 0; p < 4; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < 300; ++i) {
        // Each value names its producer and its turn: producer 2 at turn 5 expects 2005. As i
        // stays below 300 no two jobs share a value, so a mixed-up result shows.
        JobTicket ticket = manager.Enqueue(Job(p * 1000 + i));
        const int32_t result = manager.WaitFor(ticket);
        if (result != p * 1000 + i && result != -1) ++wrong;
      }
    });
  }
  for (std::thread& producer : producers) producer.join();
  EXPECT_EQ(wrong.load(), 0);
  SetEngineLogSink(previous);
}

// ------------------------------------------------------------- threads --

TEST(EngineThread, CreateRunsTheBodyUnderItsNameAndJoinEndsIt) {
  struct Seen {
    std::string name;
    bool mainThread = true;
    platform::Event* gate = nullptr;
  };
  platform::Event gate(platform::EventReset::Manual);
  // mainThread starts as true, so the false expected at the end can only come from the body.
  Seen seen{"", true, &gate};
  CThread thread;
  thread.SetBody(
      [](void* argument) {
        auto* const seen = static_cast<Seen*>(argument);
        uint32_t id = 0;
        GetThreadIdOut(id);
        seen->name = GetThreadName(id);
        seen->mainThread = IsMainThread();
        // The gate keeps the body running while the main thread checks that it has not ended and
        // looks up its name.
        seen->gate->Wait();
      },
      &seen);
  ASSERT_TRUE(thread.Create(3, "Worker", 65536, 2));
  EXPECT_FALSE(thread.HasThreadEnded());
  EXPECT_EQ(GetThreadName(thread.ThreadId()), "Worker (3)");
  gate.Set();
  // The body writes to seen without a lock, so its fields are read only after Join.
  thread.Join();
  EXPECT_TRUE(thread.HasThreadEnded());
  EXPECT_EQ(seen.name, "Worker (3)");
  EXPECT_FALSE(seen.mainThread);
  EXPECT_TRUE(IsMainThread());
}

// The stack asked for is what the thread gets (and not the system's
// default of several megabytes); jobs deep in recursion rely on it.
TEST(EngineThread, TheStackSizeAskedForIsApplied) {
  struct Case {
    uint32_t asked;
    size_t atLeast;
    size_t below;
  };
  // 2u << 20 is 2 MiB. The engine's size must give a stack below that and the default one of at
  // least that, so a request that is ignored fails the first case.
  const Case cases[] = {
      {CThreadManager::kEngineStackSize, CThreadManager::kEngineStackSize, 2u << 20},
      {0, 2u << 20, SIZE_MAX},  // the system's default
  };
  for (const Case& c : cases) {
    size_t stack = 0;
    CThread thread;
    thread.SetBody(
        [](void* out) { *static_cast<size_t*>(out) = platform::CurrentThreadStackSize(); }, &stack);
    ASSERT_TRUE(thread.Create(-1, "Stack", c.asked, 2));
    thread.Join();
    EXPECT_GE(stack, c.atLeast) << c.asked;
    EXPECT_LT(stack, c.below) << c.asked;
  }
}

TEST(EngineThread, TheBodyGetsACopyOfItsInlineData) {
  int32_t copied = 0;
  struct Data {
    int32_t value;
    int32_t* out;
  } data{42, &copied};
  CThread thread;
  ASSERT_TRUE(thread.SetBodyWithData(
      [](void* argument) {
        // The copy is shallow: its out pointer still leads to the test's own variable, which
        // therefore has to outlive the thread.
        const auto* const data = static_cast<Data*>(argument);
        *data->out = data->value;
      },
      &data, sizeof data));
  data.value = 0;  // the thread runs on its own copy
  ASSERT_TRUE(thread.Create(-1, "Copier", 0, 2));
  thread.Join();
  EXPECT_EQ(copied, 42);
  // One byte more than the inline space holds is refused, not cut short.
  char tooLarge[CThread::kInlineDataSize + 1] = {};
  EXPECT_FALSE(thread.SetBodyWithData([](void*) {}, tooLarge, sizeof tooLarge));
}

TEST(ThreadNames, RegistrationFormsAndReplacesNames) {
  const uint32_t self = [] {
    uint32_t id = 0;
    GetThreadIdOut(id);
    return id;
  }();
  // Id 0 stands for the calling thread, and an empty name is replaced by one formed from the id.
  RegisterThreadName(0, -1, "");
  EXPECT_EQ(GetThreadName(self), "ID " + std::to_string(self));
  RegisterThreadName(self, -1, "Replaced");
  EXPECT_EQ(GetThreadName(self), "Replaced");
  const std::string longName(80, 'n');
  // The 80 characters are cut to kThreadNameLength, which leaves no room for the number 12.
  RegisterThreadName(self, 12, longName.c_str());
  EXPECT_EQ(GetThreadName(self), std::string(kThreadNameLength, 'n'));
  EXPECT_EQ(GetThreadName(0xFFFFFFF0u), "UnknownThread");
}

// ---------------------------------------------------------- stopwatches --

int64_t fakeTicks = 0;
// The tick source is a plain function without an argument, so the time it reports has to be a
// global.
int64_t FakeTicks() {
  return fakeTicks;
}

TEST(Stopwatch, NestedTimersCanLeaveTheInnerMeasurementOutOfTheOuter) {
  SetStopwatchTickSource(&FakeTicks);
  fakeTicks = 100;
  PushTimer();
  fakeTicks = 110;
  PushTimer();
  fakeTicks = 140;
  // Passing true has these 140 - 110 = 30 ticks left out of the timer around it.
  EXPECT_EQ(PopTimerTicks(true), 30);
  fakeTicks = 150;
  EXPECT_EQ(PopTimerTicks(false), 20);  // 50 less the inner 30
  // With no timer left, a pop answers 0.
  EXPECT_EQ(PopTimerTicks(false), 0);
  SetStopwatchTickSource(nullptr);
}

TEST(Stopwatch, Only32TimersNest) {
  SetStopwatchTickSource(&FakeTicks);
  fakeTicks = 0;
  // The push beyond the limit is dropped: the depth stays at kStopwatchDepth.
  for (int i = 0; i < kStopwatchDepth + 1; ++i) PushTimer();
  EXPECT_EQ(StopwatchDepth(), kStopwatchDepth);
  fakeTicks = 10'000'000;
  // Ten million ticks make one second, and the factor 1000 turns it into 1000.0. The loop after it
  // empties the stack, which later tests would otherwise find filled.
  EXPECT_DOUBLE_EQ(PopTimerSeconds(1000.0, false), 1000.0);
  while (StopwatchDepth() > 0) PopTimerTicks(false);
  SetStopwatchTickSource(nullptr);
}

}  // namespace
}  // namespace zrn
