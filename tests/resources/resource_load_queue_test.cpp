// The load queue and its loader thread: the order requests load in, the
// per-frame finishing within its budget and memory, pausing, stopping and
// cancelling, with a loader thread that really runs.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "resources/resource_load_queue.h"
#include "resources/resource_manager.h"
#include "resources/resource_object.h"
#include "src/system/engine_events.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

// A target with a name and a memory size.
class NamedTarget final : public ResourceRef {
 public:
  // With the default of 0 a target counts as 40000 frames unused at FakeOwner's starting frame.
  // That is beyond the cap of the key, so such targets tie on age.
  explicit NamedTarget(const char* name, uint32_t lastUsed = 0) : name_(ResourceName::FromName(name)) {
    SetLastUsedFrame(lastUsed);
  }
  const ResourceName& GetResourceName() const override { return name_; }

 private:
  ResourceName name_;
};

// What the requests did, in order, from whichever thread.
class Journal {
 public:
  // Called from the loader thread and from the test's thread, also by the destructor of a request.
  // The journal must therefore outlive the requests that write to it.
  void Add(std::string entry) {
    const std::lock_guard<std::mutex> hold(lock_);
    entries_.push_back(std::move(entry));
    changed_.notify_all();
  }
  // Returns a copy made under the lock, so a test can compare it while the loader thread goes on
  // adding.
  std::vector<std::string> Entries() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return entries_;
  }
  // Waits until there are at least count entries.
  void WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(lock_);
    // The condition is checked before the first wait, so entries added earlier are not missed.
    // There is no timeout: a count that is never reached hangs the test.
    changed_.wait(hold, [&] { return entries_.size() >= count; });
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// A gate DoLoad may wait at until the test opens it.
class Gate {
 public:
  // Once open, the gate stays open. A Pass that comes after Open returns at once, so the order of
  // the two calls does not matter.
  void Open() {
    const std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Stands in for a real load and writes each step to the journal: "load", "finish" and "deleted".
// The journal and the gate are only referred to, and both must outlive the request.
class TestRequest final : public LoadResource {
 public:
  // The tests fill this with designated initializers, which must follow the order of declaration:
  // size before kind, for example.
  struct Options {
    bool succeeds = true;
    uint32_t size = 0;
    LoadRequestKind kind = LoadRequestKind::kObject;
    Gate* gate = nullptr;
  };
  TestRequest(ResourceRef& target, Journal& journal, Options options)
      : LoadResource(target), journal_(journal), options_(options) {}
  ~TestRequest() override { journal_.Add(std::string("deleted ") + Name()); }

  LoadRequestKind Kind() const override { return options_.kind; }
  bool DoLoad() override {
    journal_.Add(std::string("load ") + Name());
    // The entry is written before the wait. A test that sees "load" in the journal thus knows the
    // loader thread is inside DoLoad and stays there until the gate opens.
    if (options_.gate != nullptr) options_.gate->Pass();
    return options_.succeeds;
  }
  void Finish() override { journal_.Add(std::string("finish ") + Name()); }
  uint32_t DataSize() const override { return options_.size; }

 private:
  Journal& journal_;
  const Options options_;
};

// Plays the part of the manager: it records what the queue asks of it and lets a test set the
// answers.
class FakeOwner final : public LoadQueueOwner {
 public:
  // Keeps the number of bytes asked for, but reports freeOnFlush whatever that number was. With
  // its default of 0 a flush frees nothing.
  uint64_t FlushBytes(uint64_t bytes) override {
    flushed.push_back(bytes);
    return freeOnFlush;
  }
  void ReloadPendingTextures() override { ++reloads; }
  uint32_t FrameCounter() const override { return frame; }
  uint32_t AdvanceFrame() override { return ++frame; }
  void BeginDatabaseAccess() override { accesses.fetch_add(1); }
  void EndDatabaseAccess() override { accesses.fetch_sub(1); }

  std::vector<uint64_t> flushed;
  uint64_t freeOnFlush = 0;
  int reloads = 0;
  // High enough that a last use 100 frames ago is still a positive frame number, and that a target
  // never used is older than 32767 frames.
  uint32_t frame = 40000;
  // Goes up with each begin and down with each end, so 0 after the loading means that the two were
  // balanced. It is atomic so that both threads may change it.
  std::atomic<int> accesses{0};
};

// Replaces the engine's log sink while it lives and puts the previous one back at the end. The
// lines are static because the sink is a plain function with no object to write to.
class LockedLog {
 public:
  // The lines are cleared without taking the lock, so create this before a loader thread starts.
  // They outlive each instance, and the clear keeps an earlier test's lines out of the count.
  LockedLog() : previous_(SetEngineLogSink(&Capture)) { Lines().clear(); }
  ~LockedLog() { SetEngineLogSink(previous_); }
  LockedLog(const LockedLog&) = delete;
  LockedLog& operator=(const LockedLog&) = delete;
  static size_t Count(const std::string& text) {
    const std::lock_guard<std::mutex> hold(Lock());
    size_t count = 0;
    // The comparison gives a bool, which adds 1 for a line equal to the text and 0 for another.
    // The whole line has to match, not a part of it.
    for (const std::string& line : Lines()) count += line == text;
    return count;
  }

 private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Capture(uint32_t, uint32_t, const char* text) {
    const std::lock_guard<std::mutex> hold(Lock());
    Lines().push_back(text);
  }
  EngineLogSink previous_;
};

// 4 GiB, far above the 24 MiB below which the queue flushes. The 1 is widened first because
// shifting a 32-bit value by 32 is undefined.
constexpr uint64_t kPlentyOfMemory = uint64_t{1} << 32;

// The members are destroyed after the test body has ended, so a queue local to the body can refer
// to the owner, the journal and the memory value throughout its life.
class ResourceLoadQueueTest : public ::testing::Test {
 protected:
  ResourceLoadQueue::MemoryReader Memory() {
    // Reads the value anew at each call, so a test can change the available memory between two
    // updates. It captures the fixture, not the number.
    return [this](uint64_t& available) {
      available = available_.load();
      return true;
    };
  }
  void Queue(ResourceLoadQueue& queue, ResourceRef& target, TestRequest::Options options = {}) {
    queue.QueueLoad(std::make_unique<TestRequest>(target, journal_, options));
  }
  // Waits until the loader thread has moved count requests to the
  // finished queue.
  static void WaitFinished(const ResourceLoadQueue& queue, uint32_t count) {
    while (queue.FinishedQueueCount() < count) std::this_thread::yield();
  }

  FakeOwner owner_;
  Journal journal_;
  std::atomic<uint64_t> available_{kPlentyOfMemory};
};

TEST_F(ResourceLoadQueueTest, TheKeyRanksOlderUseThenHigherPriorityThenTheFileLocation) {
  const auto key = ResourceLoadQueue::QueueKey;
  // The arguments are the current frame, the frame of last use, the priority and the file's place;
  // the smallest key loads first. The ages here are 90 and 50 frames.
  EXPECT_LT(key(100, 10, 0, 0), key(100, 50, 0, 0)) << "the longer unused loads first";
  EXPECT_LT(key(100, 50, 7, 0), key(100, 50, 6, 0)) << "then the higher priority";
  EXPECT_LT(key(100, 50, 0, 3), key(100, 50, 0, 4)) << "then the archive order";
  EXPECT_EQ(key(100, 50, 5000, 9), key(100, 50, 1000, 9)) << "priorities are clamped";
  EXPECT_EQ(key(100, 50, -5000, 9), key(100, 50, -1000, 9));
  EXPECT_EQ(key(40000, 0, 0, 0), key(90000, 0, 0, 0)) << "ages are capped at 32767 frames";
  // The unsigned difference 3 - 0xFFFFFFF0 is 19, the same age as from 0 to 19. A signed or
  // widened subtraction would give another age once the counter has wrapped.
  EXPECT_EQ(key(3, 0xFFFFFFF0u, 0, 0), key(19, 0, 0, 0)) << "frames count across the wrap";
}

TEST_F(ResourceLoadQueueTest, QueuedRequestsLoadInKeyOrderAndFinishOnTheMainThread) {
  ResourceLoadQueue queue(owner_, Memory());
  // Five frames unused against 100 for the others, so it loads last although it is queued first.
  NamedTarget recent("a/recent.tst", owner_.frame - 5);
  NamedTarget firstInArchive("a/first.tst", owner_.frame - 100);
  NamedTarget urgent("a/urgent.tst", owner_.frame - 100);
  // Clamped to 1000, which still ranks above the priority of the two targets of the same age.
  urgent.SetLoadPriority(5000);
  NamedTarget secondInArchive("a/second.tst", owner_.frame - 100);
  // Without a running thread everything queues first.
  Queue(queue, recent);
  Queue(queue, firstInArchive);
  Queue(queue, secondInArchive);
  Queue(queue, urgent);
  EXPECT_EQ(queue.PendingObjectLoads(), 4u);
  EXPECT_EQ(urgent.PendingLoad() != nullptr, true) << "a request registers in its target";

  ASSERT_TRUE(queue.StartThread());
  // All four must be loaded before the update. Otherwise "finish" entries could mix with the
  // "load" entries of the loader thread and the order compared below would vary.
  WaitFinished(queue, 4);
  // The budget is large enough for one call to finish the whole queue.
  queue.Update(GetPerformanceTicks(), 1000.0);
  EXPECT_EQ(journal_.Entries(),
            (std::vector<std::string>{"load a/urgent.tst", "load a/second.tst", "load a/first.tst", "load a/recent.tst",
                                      "finish a/urgent.tst", "deleted a/urgent.tst", "finish a/second.tst",
                                      "deleted a/second.tst", "finish a/first.tst", "deleted a/first.tst",
                                      "finish a/recent.tst", "deleted a/recent.tst"}))
      << "a key equal to the head's goes before it: without file ids the later of two equal requests loads first";
  EXPECT_EQ(queue.PendingObjectLoads(), 0u);
  EXPECT_EQ(urgent.PendingLoad(), nullptr);
  // The update moves the owner's frame from 40000 to 40001, and the target carries the new number,
  // not the one it was queued in.
  EXPECT_EQ(urgent.LastUsedFrame(), owner_.frame) << "finishing stamps the new resource frame";
  EXPECT_EQ(owner_.accesses.load(), 0) << "every database access ended";
}

// One request is finished even when no time is allowed, so the queue keeps draining however tight
// the budget is.
TEST_F(ResourceLoadQueueTest, AZeroBudgetFinishesExactlyOneRequestAFrame) {
  ResourceLoadQueue queue(owner_, Memory());
  NamedTarget a("b/a.tst"), b("b/b.tst"), c("b/c.tst");
  for (NamedTarget* target : {&a, &b, &c}) Queue(queue, *target, {.size = 100});
  ASSERT_TRUE(queue.StartThread());
  WaitFinished(queue, 3);
  EXPECT_EQ(queue.FinishedBytes(), 300u);
  const uint32_t frame = owner_.frame;
  // Each call takes one request of 100 bytes: 200 bytes are left after the first, then 100, then
  // 0.
  for (uint32_t left : {2u, 1u, 0u}) {
    queue.Update(GetPerformanceTicks(), 0.0);
    EXPECT_EQ(queue.FinishedQueueCount(), left);
    EXPECT_EQ(queue.FinishedBytes(), left * 100u);
  }
  EXPECT_EQ(owner_.frame, frame + 3) << "one frame a call";
  EXPECT_EQ(owner_.reloads, 3);
  queue.Update(GetPerformanceTicks(), 0.0);
  EXPECT_EQ(owner_.frame, frame + 4) << "the frame advances with nothing to finish too";
}

TEST_F(ResourceLoadQueueTest, AFailedLoadIsReportedAndStillFinished) {
  // Declared before the queue, so the sink is still in place while the queue and its thread are
  // taken down.
  const LockedLog log;
  ResourceLoadQueue queue(owner_, Memory());
  NamedTarget broken("c/broken.tst");
  Queue(queue, broken, {.succeeds = false});
  ASSERT_TRUE(queue.StartThread());
  WaitFinished(queue, 1);
  queue.Update(GetPerformanceTicks(), 15.0);
  EXPECT_EQ(LockedLog::Count("Failed to load 'c/broken.tst'"), 1u);
  // Finish runs after a failed DoLoad too, so an implementation of Finish cannot assume that its
  // data was loaded.
  EXPECT_EQ(journal_.Entries(),
            (std::vector<std::string>{"load c/broken.tst", "finish c/broken.tst", "deleted c/broken.tst"}));
}

TEST_F(ResourceLoadQueueTest, LowMemoryFlushesTheDifferenceAndPostponesFinishing) {
  ResourceLoadQueue queue(owner_, Memory());
  NamedTarget target("d/a.tst");
  Queue(queue, target);
  ASSERT_TRUE(queue.StartThread());
  WaitFinished(queue, 1);

  // 10 MiB, below the 24 MiB the queue wants before it finishes anything. The shortfall of 14 MiB
  // is what it asks the owner to flush.
  available_ = 10u << 20;
  queue.Update(GetPerformanceTicks(), 15.0);
  EXPECT_EQ(owner_.flushed, (std::vector<uint64_t>{(24u << 20) - (10u << 20), (24u << 20) - (10u << 20)}))
      << "flushed before the queue and again where it stops";
  EXPECT_EQ(queue.FinishedQueueCount(), 1u) << "postponed";

  // Emptied so that the check below sees only the second update, which runs with the same 10 MiB
  // but a lower threshold.
  owner_.flushed.clear();
  queue.SetSmallMemoryBudget(true);
  queue.Update(GetPerformanceTicks(), 15.0);
  EXPECT_TRUE(owner_.flushed.empty()) << "10 MiB is enough under the small budget's 8 MiB threshold";
  EXPECT_EQ(queue.FinishedQueueCount(), 0u);
}

TEST_F(ResourceLoadQueueTest, WhatAFlushFreesCountsAsAvailable) {
  ResourceLoadQueue queue(owner_, Memory());
  NamedTarget target("d/b.tst");
  Queue(queue, target);
  ASSERT_TRUE(queue.StartThread());
  WaitFinished(queue, 1);
  available_ = 10u << 20;
  // 10 MiB available plus 20 MiB freed make 30 MiB, above the 24 MiB needed. The reader still
  // reports 10 MiB, so the queue has to add the flushed bytes itself; otherwise it would flush
  // again and postpone the request.
  owner_.freeOnFlush = 20u << 20;
  queue.Update(GetPerformanceTicks(), 15.0);
  EXPECT_EQ(owner_.flushed.size(), 1u);
  EXPECT_EQ(queue.FinishedQueueCount(), 0u);
}

TEST_F(ResourceLoadQueueTest, PausingTwiceAndResumingOnceKeepsTheThreadWaitingAndStoppingEndsIt) {
  NamedTarget target("e/a.tst");  // outlives the queue, which deletes its request
  ResourceLoadQueue queue(owner_, Memory());
  ASSERT_TRUE(queue.StartThread());
  // Pauses are counted: two pauses and one resume leave a count of 1, which still holds the thread
  // back.
  queue.PauseLoading();
  queue.PauseLoading();
  queue.ResumeLoading();
  Queue(queue, target);
  // The thread has woken (one count of the semaphore) and waits on the
  // pause: nothing loads however long the test watches.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_TRUE(journal_.Entries().empty());
  EXPECT_EQ(queue.PauseCount(), 1);

  // The thread is waiting on the pause at this point. The stop has to release it as well as tell
  // it to end, or waiting for the thread would never return.
  queue.StopThread();
  EXPECT_FALSE(queue.ThreadRunning());
  EXPECT_EQ(queue.PauseCount(), 0) << "stopping clears the pause so the thread can end";
  EXPECT_EQ(queue.PendingQueueCount(), 1u) << "the request stays, never loaded";
}

// No thread is ever started, so the request is still pending when the queue goes. The journal then
// holds only its deletion, with neither a load nor a finish.
TEST_F(ResourceLoadQueueTest, ARequestQueuedWhileStoppedIsDeletedWithTheQueue) {
  NamedTarget target("f/a.tst");
  {
    ResourceLoadQueue queue(owner_, Memory());
    Queue(queue, target);
    EXPECT_EQ(target.PendingLoad() != nullptr, true);
  }
  EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"deleted f/a.tst"}));
  // Deleting the request also unregisters it from the target, which lives on and would otherwise
  // keep a dangling pointer.
  EXPECT_EQ(target.PendingLoad(), nullptr);
}

// Brings three requests into three states: one loaded and waiting to be finished, one inside
// DoLoad and one still pending. Each is cancelled in turn.
TEST_F(ResourceLoadQueueTest, CancellingTakesARequestFromEitherQueueAndOneRunningWhenItReturns) {
  ResourceLoadQueue queue(owner_, Memory());
  Gate gate;
  NamedTarget running("g/running.tst"), waiting("g/waiting.tst"), done("g/done.tst", 1);
  // A texture request is counted by QueuedTextureRequests and not among the object loads, which is
  // why the two counts below are 1 and 2.
  Queue(queue, done, {.size = 7, .kind = LoadRequestKind::kTexture});
  ASSERT_TRUE(queue.StartThread());
  WaitFinished(queue, 1);
  Queue(queue, running, {.gate = &gate});
  journal_.WaitFor(2);  // "load g/running.tst": the thread is inside DoLoad
  // Stays in the pending queue because the only loader thread is held at the gate.
  Queue(queue, waiting);
  // The running request has left the pending queue but still counts as an object load until it is
  // cancelled or finished.
  EXPECT_EQ(queue.PendingObjectLoads(), 2u);
  EXPECT_EQ(queue.QueuedTextureRequests(), 1u);

  // This request and the waiting one are in no other thread's hands, so CancelLoad deletes them at
  // once; their "deleted" entries come before the gate opens.
  queue.CancelLoad(done);
  EXPECT_EQ(queue.FinishedQueueCount(), 0u);
  EXPECT_EQ(queue.FinishedBytes(), 0u);
  EXPECT_EQ(queue.QueuedTextureRequests(), 0u);
  queue.CancelLoad(waiting);
  EXPECT_EQ(queue.PendingQueueCount(), 0u);
  // DoLoad is still using this request, so it cannot be deleted yet. Only the target and the count
  // let go now, and the deletion follows when DoLoad returns.
  queue.CancelLoad(running);
  EXPECT_EQ(running.PendingLoad(), nullptr) << "the target lets go at once";
  EXPECT_EQ(queue.PendingObjectLoads(), 0u);
  gate.Open();
  // Two loads and three deletions make five entries. Waiting for the last one ensures that the
  // update below runs after the cancelled request is gone.
  journal_.WaitFor(5);
  queue.Update(GetPerformanceTicks(), 15.0);
  EXPECT_EQ(journal_.Entries(),
            (std::vector<std::string>{"load g/done.tst", "load g/running.tst", "deleted g/done.tst",
                                      "deleted g/waiting.tst", "deleted g/running.tst"}))
      << "nothing cancelled is finished";
  // A target without a request is accepted and nothing happens, so a caller need not check first.
  queue.CancelLoad(running);  // nothing left to cancel
}

TEST_F(ResourceLoadQueueTest, TheManagerStartsTheThreadAndTerminationStopsIt) {
  IResourceManager manager(nullptr, Memory());
  EXPECT_TRUE(manager.LoaderThreadRunning());
  // The event is passed to the manager directly, and the thread has ended by the time OnEvent
  // returns.
  manager.OnEvent(TerminationEvent());
  EXPECT_FALSE(manager.LoaderThreadRunning());
}

TEST_F(ResourceLoadQueueTest, TheManagersUpdateAdvancesTheResourceFrameOncePerCall) {
  IResourceManager manager(nullptr, Memory());
  // Comes before the first reading, so that both readings of the current resource frame are taken
  // from this manager.
  manager.MakeCurrent();
  const uint32_t before = CurrentResourceFrame();
  // No request was queued, so the frame advances by the calls alone, one for each.
  manager.Update(GetPerformanceTicks(), 15.0);
  manager.Update(GetPerformanceTicks(), 15.0);
  EXPECT_EQ(CurrentResourceFrame(), before + 2);
  EXPECT_EQ(manager.GetPendingLoadCount(), 0u);
}

}  // namespace
}  // namespace zrn
