#include "banks/fileserver/file_server_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "banks/fileserver/file_request.h"
#include "banks/fileserver/file_server_io.h"
#include "platform/thread.h"

namespace {

// The order in which operations were performed.
class PerformLog {
 public:
  void Add(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.push_back(name);
  }
  std::vector<std::string> Names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
};

class TestOperation : public IOverlapped {
 public:
  TestOperation(std::string name, PerformLog& log, int32_t requestPriority = -1,
                const IOverlapped* dependsOn = nullptr)
      : name_(std::move(name)), log_(log), dependsOn_(dependsOn) {
    if (requestPriority >= 0) request_ = new FileRequest(requestPriority);
  }

  // Perform waits at the gate; entered is set when it gets there.
  void HoldAtGate() { gate_ = std::make_unique<platform::Event>(platform::EventReset::Manual); }
  void OpenGate() { gate_->Set(); }
  void WaitUntilEntered() { entered_.Wait(); }
  // Perform answers "cannot run now" this many times first.
  void StallTimes(int times) { stalls_ = times; }

  RString GetName() const override { return name_.c_str(); }
  RString GetDescription() const override { return name_.c_str(); }
  FileRequest* GetRequest() const override { return request_.Get(); }
  bool DependsOn(const IOverlapped* other) const override {
    return other == this || other == dependsOn_;
  }
  bool Perform(FileServerIo&, LastRead&) override {
    entered_.Set();
    if (gate_) gate_->Wait();
    ++performs_;
    performer_.store(platform::CurrentThreadId());
    if (stalls_.load() > 0) {
      --stalls_;
      return false;
    }
    log_.Add(name_);
    return true;
  }
  void OnStalled() override { ++stalledCalls_; }
  void OnDone() override { ++doneCalls_; }

  int Performs() const { return performs_.load(); }
  platform::ThreadId Performer() const { return performer_.load(); }
  int StalledCalls() const { return stalledCalls_; }
  int DoneCalls() const { return doneCalls_; }

 private:
  std::string name_;
  PerformLog& log_;
  const IOverlapped* dependsOn_;
  Ref<FileRequest> request_;
  std::unique_ptr<platform::Event> gate_;
  platform::Event entered_{platform::EventReset::Manual};
  std::atomic<int> performs_{0};
  std::atomic<int> stalls_{0};
  std::atomic<platform::ThreadId> performer_{0};
  int stalledCalls_ = 0;
  int doneCalls_ = 0;
};

class FileServerWorkerTest : public ::testing::Test {
 protected:
  FileServerWorkerTest() { worker_.StartWorkerThread(); }

  Ref<TestOperation> Add(const std::string& name, bool urgent, int32_t requestPriority = -1,
                         const IOverlapped* dependsOn = nullptr) {
    Ref<TestOperation> operation = new TestOperation(name, log_, requestPriority, dependsOn);
    worker_.AddOperation(operation, urgent);
    return operation;
  }
  // Holds the worker in an operation, so that the next ones wait in the list.
  Ref<TestOperation> Block() {
    Ref<TestOperation> blocker = new TestOperation("blocker", log_);
    blocker->HoldAtGate();
    worker_.AddOperation(blocker, false);
    blocker->WaitUntilEntered();
    return blocker;
  }

  PerformLog log_;
  FileServerWorkerThread worker_{SystemFileServerIo()};
};

TEST_F(FileServerWorkerTest, UrgentReadsRunAfterWaitingUrgentReadsAndAfterTheirOpen) {
  const Ref<TestOperation> blocker = Block();
  Add("background1", false, 5);
  Add("background2", false, 5);
  Add("urgentA", true, 0);
  Add("urgentB", true, 0);
  const Ref<TestOperation> open = Add("open", true);
  Add("readAfterOpen", true, 0, open.Get());
  const Ref<TestOperation> last = Add("background3", false, 5);

  blocker->OpenGate();
  ASSERT_TRUE(worker_.Wait(last, -1));
  EXPECT_EQ(log_.Names(),
            (std::vector<std::string>{"blocker", "urgentA", "urgentB", "open", "readAfterOpen",
                                      "background1", "background2", "background3"}));
  worker_.Maintain();
  EXPECT_EQ(last->DoneCalls(), 1);
  EXPECT_EQ(worker_.OperationCount(), 0);
}

TEST_F(FileServerWorkerTest, AReadNeverMovesAheadOfTheOpenItDependsOn) {
  const Ref<TestOperation> blocker = Block();
  const Ref<TestOperation> open = Add("open", false);
  Add("background", false, 5);
  const Ref<TestOperation> read = Add("read", true, 0, open.Get());
  blocker->OpenGate();
  ASSERT_TRUE(worker_.Wait(read, -1));
  ASSERT_TRUE(worker_.Wait(Add("end", false), -1));
  EXPECT_EQ(log_.Names(),
            (std::vector<std::string>{"blocker", "open", "read", "background", "end"}));
}

TEST_F(FileServerWorkerTest, PrioritizedRequestMovesAheadOfBackgroundWork) {
  const Ref<TestOperation> blocker = Block();
  Add("urgent", true, 0);
  Add("background1", false, 5);
  Add("background2", false, 5);
  const Ref<TestOperation> waited = Add("waited", false, 5);
  // What the owner does before it waits for the request.
  worker_.PrioritizeRequest(waited->GetRequest());
  blocker->OpenGate();
  ASSERT_TRUE(worker_.Wait(Add("end", false), -1));
  EXPECT_EQ(log_.Names(), (std::vector<std::string>{"blocker", "urgent", "waited", "background1",
                                                    "background2", "end"}));
}

// Operations added while the worker is between taking the next operation and
// starting it must neither push that operation back (performing it twice) nor
// take its slot (never performing the newcomer, whose waiter then hangs).
TEST(FileServerWorkerRaceTest, OperationsAddedWhileTheWorkerTakesOneAreAllPerformedOnce) {
  struct Case {
    const char* name;
    bool urgent;
    bool prioritize;
    int32_t requestPriority;
  };
  const Case cases[] = {{"urgent add", true, false, 0}, {"prioritized request", false, true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PerformLog log;
    FileServerWorkerThread worker(SystemFileServerIo());
    const Ref<TestOperation> first = new TestOperation("first", log);
    const Ref<TestOperation> newcomer = new TestOperation("newcomer", log, c.requestPriority);
    std::atomic<bool> added{false};
    worker.SetTakenHook([&] {
      if (added.exchange(true)) return;
      worker.AddOperation(newcomer, c.urgent);
      if (c.prioritize) worker.PrioritizeRequest(newcomer->GetRequest());
    });
    worker.StartWorkerThread();
    worker.AddOperation(first, false);
    const Ref<TestOperation> end = new TestOperation("end", log);
    // Added after the first is taken, so that it is listed after the newcomer.
    first->WaitUntilEntered();
    worker.AddOperation(end, false);
    ASSERT_TRUE(worker.Wait(end, -1));
    EXPECT_TRUE(newcomer->IsDone());
    EXPECT_EQ(log.Names(), (std::vector<std::string>{"first", "newcomer", "end"}));
    worker.Maintain();
    EXPECT_EQ(first->DoneCalls(), 1);
    EXPECT_EQ(newcomer->DoneCalls(), 1);
  }
}

TEST_F(FileServerWorkerTest, AQuietOperationWakesTheOwnerOnlyOnceToldTo) {
  platform::Event owner{platform::EventReset::Manual};
  worker_.SetDoneNotify(&owner);
  const Ref<TestOperation> quiet = new TestOperation("read ahead", log_);
  quiet->SetQuiet();
  worker_.AddOperation(quiet, false);
  ASSERT_TRUE(worker_.Wait(quiet, -1));
  // Whoever performed it told the owner, or not, under the worker's lock,
  // which this takes after it.
  worker_.OperationCount();
  EXPECT_FALSE(owner.Wait(0));
  // Told after it was performed: the owner is woken on the spot.
  worker_.TellOwnerOf(*quiet);
  EXPECT_TRUE(owner.Wait(0));
  owner.Reset();
  // An operation that tells the owner wakes it when performed.
  const Ref<TestOperation> told = Add("read", false);
  ASSERT_TRUE(worker_.Wait(told, -1));
  worker_.OperationCount();
  EXPECT_TRUE(owner.Wait(0));
  worker_.Maintain();
  EXPECT_EQ(quiet->DoneCalls(), 1);
  EXPECT_EQ(told->DoneCalls(), 1);
  worker_.SetDoneNotify(nullptr);
}

TEST_F(FileServerWorkerTest, StalledOperationIsRetriedOnlyAfterMaintenance) {
  const Ref<TestOperation> operation = new TestOperation("short of memory", log_);
  operation->StallTimes(1);
  worker_.AddOperation(operation, false);
  // The worker marks the stall before it wakes waiters, and then waits for
  // the maintenance that resumes it.
  ASSERT_TRUE(worker_.OperationDoneEvent().Wait(platform::kInfinite));
  EXPECT_EQ(operation->Performs(), 1);
  EXPECT_FALSE(operation->IsDone());

  ASSERT_TRUE(worker_.Wait(operation, -1));
  EXPECT_EQ(operation->Performs(), 2);
  EXPECT_EQ(operation->StalledCalls(), 1);
  worker_.Maintain();
  EXPECT_EQ(operation->DoneCalls(), 1);
}

TEST_F(FileServerWorkerTest, StoppingDoesNotHangOnAStalledOperation) {
  const Ref<TestOperation> operation = new TestOperation("never fits", log_);
  operation->StallTimes(1000000);
  worker_.AddOperation(operation, false);
  ASSERT_TRUE(worker_.OperationDoneEvent().Wait(5000));
  worker_.StopWorkerThread();
  EXPECT_FALSE(worker_.IsRunning());
  EXPECT_FALSE(operation->IsDone());
}

TEST_F(FileServerWorkerTest, WaitGivesUpAfterItsTimeOut) {
  const Ref<TestOperation> blocker = Block();
  EXPECT_FALSE(worker_.Wait(blocker, 20));
  blocker->OpenGate();
  EXPECT_TRUE(worker_.Wait(blocker, -1));
  worker_.Maintain();
  EXPECT_EQ(blocker->DoneCalls(), 1);
  EXPECT_TRUE(worker_.CheckLockOwners());
}

TEST(HandOffSpin, TakesAHandOffThatComesWhileItSpinsAndGivesUpOnOneThatDoesNot) {
  int asked = 0;
  EXPECT_TRUE(SpinForHandOff([&asked] { return ++asked == 3; }));
  EXPECT_EQ(asked, 3);
  // Never coming: the spin ends, and the caller goes to sleep instead.
  EXPECT_FALSE(SpinForHandOff([] { return false; }));
  // No time left to spin: asked once.
  asked = 0;
  EXPECT_FALSE(SpinForHandOff(
      [&asked] {
        ++asked;
        return false;
      },
      0));
  EXPECT_EQ(asked, 1);
}

// A waiting owner performs the next operation itself when the worker has not
// taken it; whoever performs it, every operation runs once, in list order,
// and completes once, also when the worker wakes meanwhile and finds its
// operation taken.
TEST(FileServerWorkerRaceTest, OperationsTakenByWaitingOwnersRunOnceAndInOrder) {
  PerformLog log;
  FileServerWorkerThread worker(SystemFileServerIo());
  worker.StartWorkerThread();
  std::vector<Ref<TestOperation>> operations;
  std::vector<std::string> expected;
  for (int round = 0; round < 300; ++round) {
    const std::string name = "op" + std::to_string(round);
    const std::string aheadName = name + "ahead";
    // Sometimes a background operation is listed in front of the waited one,
    // so that the owner's wait finds the worker busy or the list ahead.
    const bool ahead = round % 3 == 0;
    if (ahead) {
      operations.push_back(new TestOperation(aheadName, log));
      worker.AddOperation(operations.back(), false);
      expected.push_back(aheadName);
    }
    const Ref<TestOperation> waited = new TestOperation(name, log);
    if (round % 7 == 0) waited->StallTimes(1);
    operations.push_back(waited);
    // Sometimes the worker is inside the waited operation when the wait
    // starts: the owner must leave it to the worker.
    const bool held = !ahead && round % 5 == 1;
    if (held) waited->HoldAtGate();
    // An urgent one would move ahead of the background one.
    worker.AddOperation(waited, !ahead && round % 2 == 0);
    expected.push_back(name);
    if (held) {
      waited->WaitUntilEntered();
      platform::Thread opener("opener", [&] {
        platform::SleepMs(2);
        waited->OpenGate();
      });
      ASSERT_TRUE(worker.Wait(waited, -1));
      opener.Join();
    } else {
      ASSERT_TRUE(worker.Wait(waited, -1));
    }
  }
  worker.Maintain();
  EXPECT_EQ(log.Names(), expected);
  for (const Ref<TestOperation>& operation : operations) {
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->DoneCalls(), 1);
  }
  EXPECT_EQ(worker.OperationCount(), 0);
  // The worker still takes work that nobody waits for after owners took some.
  const Ref<TestOperation> last = new TestOperation("last", log);
  worker.AddOperation(last, false);
  for (int i = 0; i < 500 && !last->IsDone(); ++i) worker.OperationDoneEvent().Wait(10);
  EXPECT_TRUE(last->IsDone());
  EXPECT_NE(last->Performer(), platform::CurrentThreadId());
}

TEST(FileServerWorkerIdleTest, IdleStepsRunWhileNoOperationWaitsAndNeverHoldOneUp) {
  PerformLog log;
  FileServerWorkerThread worker(SystemFileServerIo());
  // Three steps, then one with nothing left; later steps find work for
  // ever until told otherwise, as a step that is always busy would.
  std::atomic<int> steps{0};
  std::atomic<bool> endless{false};
  platform::Event firstRunDone{platform::EventReset::Manual};
  std::atomic<platform::ThreadId> stepThread{0};
  worker.SetIdleWork([&] {
    stepThread.store(platform::CurrentThreadId());
    if (endless.load()) return true;
    if (++steps < 4) return true;
    firstRunDone.Set();
    return false;
  });
  worker.StartWorkerThread();
  firstRunDone.Wait();
  EXPECT_EQ(steps.load(), 4);
  // Only an operation starts them again; busy steps do not keep it waiting.
  endless = true;
  const Ref<TestOperation> read = new TestOperation("read", log);
  read->HoldAtGate();
  worker.AddOperation(read, false);
  // Taken by the worker: the wait below does not perform it itself.
  read->WaitUntilEntered();
  read->OpenGate();
  ASSERT_TRUE(worker.Wait(read, -1));
  EXPECT_NE(read->Performer(), platform::CurrentThreadId());
  EXPECT_EQ(read->Performer(), stepThread.load());
  endless = false;
  worker.StopWorkerThread();
  EXPECT_EQ(log.Names(), std::vector<std::string>{"read"});
}

}  // namespace
