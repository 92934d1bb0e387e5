#include "persistence/character_save_thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "persistence/character_load_thread.h"
#include "tests/support/temp_dir.h"

namespace {

CharacterRecord Alive(const std::string& uid, size_t payloadBytes = 4) {
  return CharacterRecord{character_kind::kAlive, uid, std::vector<uint8_t>(payloadBytes, 1)};
}

std::vector<std::string> Uids(const CharacterBatch& batch) {
  std::vector<std::string> uids;
  for (const CharacterRecord& record : batch.records) uids.push_back(record.uid);
  return uids;
}

// Keeps what it acknowledged; refuses while down; can hold a commit until
// released.
class RecordingStore final : public ICharacterStore {
 public:
  CharacterLoadAnswer Load(const std::string&) override {
    const std::lock_guard hold(mutex_);
    committedAtLoads_.push_back(committed_.size());
    return {200, "", {}};
  }
  bool Commit(const CharacterBatch& batch, std::string& errorText) override {
    std::unique_lock hold(mutex_);
    ++attempts_;
    entered_ = true;
    changed_.notify_all();
    changed_.wait(hold, [this] { return !gated_; });
    if (down_) {
      errorText = "down";
      return false;
    }
    committed_.push_back(batch);
    changed_.notify_all();
    return true;
  }
  bool Ready() override {
    const std::lock_guard hold(mutex_);
    return ready_;
  }
  void SetDown(bool down) {
    const std::lock_guard hold(mutex_);
    down_ = down;
  }
  void SetReady(bool ready) {
    const std::lock_guard hold(mutex_);
    ready_ = ready;
  }
  void Gate(bool gated) {
    {
      const std::lock_guard hold(mutex_);
      gated_ = gated;
    }
    changed_.notify_all();
  }
  void WaitForEntered() {
    std::unique_lock hold(mutex_);
    changed_.wait(hold, [this] { return entered_; });
  }
  void WaitForCommitted(size_t batches) {
    std::unique_lock hold(mutex_);
    changed_.wait(hold, [&] { return committed_.size() >= batches; });
  }
  std::vector<CharacterBatch> Committed() {
    const std::lock_guard hold(mutex_);
    return committed_;
  }
  // For each load, how many batches were committed when it asked.
  std::vector<size_t> CommittedAtLoads() {
    const std::lock_guard hold(mutex_);
    return committedAtLoads_;
  }
  int Attempts() {
    const std::lock_guard hold(mutex_);
    return attempts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool down_ = false;
  bool ready_ = true;
  bool gated_ = false;
  bool entered_ = false;
  int attempts_ = 0;
  std::vector<CharacterBatch> committed_;
  std::vector<size_t> committedAtLoads_;
};

TEST(CharacterSaveQueueTest, EveryEighthFrameClosesWhatWasQueued) {
  CharacterSaveQueue queue;
  for (int frame = 1; frame <= 16; ++frame) {
    queue.Lock().lock();
    if (frame == 3 || frame == 5) queue.Append(Alive("f" + std::to_string(frame)));
    queue.FrameFlush();
    EXPECT_EQ(queue.HandedOverBatches(), frame < 8 ? 0u : 1u) << frame;
  }
  // Frame 16 had nothing queued: still the one batch of frames 3 and 5.
  CharacterSaveQueue::Work work = queue.TakeWork();
  ASSERT_EQ(work.batches.size(), 1u);
  EXPECT_EQ(Uids(work.batches[0]), (std::vector<std::string>{"f3", "f5"}));
  EXPECT_FALSE(work.stop);
}

TEST(CharacterSaveQueueTest, FullQueueHandsItsBatchOverEarly) {
  CharacterSaveQueue queue(32);
  // 11 bytes each in the stream: two fit with the end kind, a third not.
  queue.Append(Alive("a", 10));
  queue.Append(Alive("b", 10));
  EXPECT_EQ(queue.HandedOverBatches(), 0u);
  queue.Append(Alive("c", 10));
  EXPECT_EQ(queue.HandedOverBatches(), 1u);
  // Larger than the whole capacity: the open batch goes, the record stands
  // alone.
  queue.Append(Alive("huge", 100));
  queue.Flush();
  CharacterSaveQueue::Work work = queue.TakeWork();
  ASSERT_EQ(work.batches.size(), 3u);
  EXPECT_EQ(Uids(work.batches[0]), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Uids(work.batches[1]), (std::vector<std::string>{"c"}));
  EXPECT_EQ(Uids(work.batches[2]), (std::vector<std::string>{"huge"}));
  for (size_t i = 0; i < 2; ++i) EXPECT_LE(work.batches[i].StreamBytes(), 32u);
}

TEST(CharacterSaveQueueTest, StopIsALastKindNotARecord) {
  CharacterSaveQueue queue;
  queue.Append(Alive("a"));
  EXPECT_EQ(queue.LastKind(), character_kind::kAlive);
  queue.Stop();
  EXPECT_EQ(queue.LastKind(), character_kind::kStop);
  CharacterSaveQueue::Work work = queue.TakeWork();
  EXPECT_TRUE(work.stop);
  ASSERT_EQ(work.batches.size(), 1u);
  EXPECT_EQ(work.batches[0].records.size(), 1u);
}

class CharacterSaveThreadTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("characters.sqlite").string(); }
  vorn::test::TempDir dir_;
  CharacterSaveQueue queue_;
  RecordingStore store_;
};

TEST_F(CharacterSaveThreadTest, StoreInsideTheFrameSpanIsCommittedAfterTheFrame) {
  CharacterSaveThread thread(queue_, store_, {});
  ASSERT_TRUE(thread.Start());
  for (int frame = 1; frame <= 8; ++frame) {
    queue_.Lock().lock();
    // A store from inside the span takes the lock again.
    {
      const std::lock_guard again(queue_.Lock());
      queue_.Append(Alive("u" + std::to_string(frame)));
    }
    queue_.FrameFlush();
  }
  store_.WaitForCommitted(1);
  thread.WaitForIdle();
  EXPECT_FALSE(thread.IsPendingRequest());
  const std::vector<CharacterBatch> committed = store_.Committed();
  ASSERT_EQ(committed.size(), 1u);
  EXPECT_EQ(committed[0].records.size(), 8u);
  queue_.Stop();
  EXPECT_TRUE(thread.WaitForEnd(kSaveThreadJoinLimit));
}

TEST_F(CharacterSaveThreadTest, LoadWaitsForTheBatchInFlight) {
  CharacterSaveThread thread(queue_, store_, {});
  ASSERT_TRUE(thread.Start());
  store_.Gate(true);
  queue_.Append(Alive("in flight"));
  queue_.Flush();
  store_.WaitForEntered();
  EXPECT_FALSE(thread.IsIdle());
  EXPECT_TRUE(thread.IsPendingRequest());
  store_.Gate(false);
  thread.WaitForIdle();
  // Idle only once the batch was acknowledged.
  EXPECT_EQ(store_.Committed().size(), 1u);
  EXPECT_FALSE(thread.IsPendingRequest());
}

TEST_F(CharacterSaveThreadTest, LoadWaitsForABatchClosedButNotYetTaken) {
  CharacterSaveThread thread(queue_, store_, {});
  // A dead character's record handed over before the player joins again:
  // the thread is still idle, the batch not taken.
  queue_.Append(Alive("dead"));
  queue_.Flush();
  CharacterLoadThread load(store_, &thread, "dead", "Player dead");
  ASSERT_TRUE(load.Start());
  ASSERT_TRUE(thread.Start());
  load.Join();
  ASSERT_TRUE(load.Done());
  EXPECT_EQ(store_.CommittedAtLoads(), (std::vector<size_t>{1}));
}

TEST_F(CharacterSaveThreadTest, OutageRetriesWithBackoffAndLosesNothing) {
  std::mutex mutex;
  std::vector<long> delays;
  CharacterSaveThread::Options options;
  options.retryWait = [&](std::chrono::milliseconds delay) {
    const std::lock_guard hold(mutex);
    delays.push_back(static_cast<long>(delay.count()));
    // The back end returns after nine refused tries.
    if (delays.size() == 9) store_.SetDown(false);
  };
  store_.SetDown(true);
  CharacterSaveThread thread(queue_, store_, options);
  queue_.Append(Alive("first"));
  queue_.Flush();
  ASSERT_TRUE(thread.Start());
  store_.WaitForEntered();
  queue_.Append(Alive("second"));
  queue_.Flush();
  store_.WaitForCommitted(2);
  thread.WaitForIdle();
  EXPECT_FALSE(thread.IsPendingRequest());
  const std::vector<CharacterBatch> committed = store_.Committed();
  ASSERT_EQ(committed.size(), 2u);
  EXPECT_EQ(Uids(committed[0]), (std::vector<std::string>{"first"}));
  EXPECT_EQ(Uids(committed[1]), (std::vector<std::string>{"second"}));
  const std::lock_guard hold(mutex);
  EXPECT_EQ(delays, (std::vector<long>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000,
                                       60000}));
}

TEST_F(CharacterSaveThreadTest, UnacknowledgedAtTheEndAreSentFirstAtTheNextStart) {
  store_.SetDown(true);
  {
    CharacterOutbox outbox(Path());
    CharacterSaveThread::Options options;
    options.outbox = &outbox;
    options.retryWait = [](std::chrono::milliseconds) {};
    CharacterSaveThread thread(queue_, store_, options);
    ASSERT_TRUE(thread.Start());
    queue_.Append(Alive("kept 1"));
    queue_.Flush();
    queue_.Append(Alive("kept 2"));
    queue_.Stop();
    ASSERT_TRUE(thread.WaitForEnd(kSaveThreadJoinLimit));
    EXPECT_EQ(outbox.Count().batches, 2);
  }
  store_.SetDown(false);
  CharacterSaveQueue nextRun;
  CharacterOutbox outbox(Path());
  CharacterSaveThread::Options options;
  options.outbox = &outbox;
  CharacterSaveThread thread(nextRun, store_, options);
  // Held at the store, so the replay cannot finish before the check.
  store_.Gate(true);
  ASSERT_TRUE(thread.Start());
  // Kept batches block joining players until they are acknowledged.
  EXPECT_TRUE(thread.IsPendingRequest());
  store_.Gate(false);
  nextRun.Append(Alive("new"));
  nextRun.Flush();
  store_.WaitForCommitted(3);
  thread.WaitForIdle();
  const std::vector<CharacterBatch> committed = store_.Committed();
  ASSERT_EQ(committed.size(), 3u);
  EXPECT_EQ(Uids(committed[0]), (std::vector<std::string>{"kept 1"}));
  EXPECT_EQ(Uids(committed[1]), (std::vector<std::string>{"kept 2"}));
  EXPECT_EQ(Uids(committed[2]), (std::vector<std::string>{"new"}));
  EXPECT_EQ(outbox.Count().batches, 0);
  EXPECT_FALSE(thread.IsPendingRequest());
}

// Kept batches hold every joining player back, so they must go out without
// waiting for a later save; and not before the run knows its store (an
// online run's back end connects after the save thread starts).
TEST_F(CharacterSaveThreadTest, KeptBatchesGoOutOnceTheStoreIsKnownWithoutALaterSave) {
  {
    CharacterOutbox outbox(Path());
    CharacterBatch kept;
    kept.records.push_back(Alive("kept"));
    std::string errorText;
    ASSERT_TRUE(outbox.Put(kept, errorText)) << errorText;
  }
  store_.SetReady(false);
  CharacterOutbox outbox(Path());
  CharacterSaveThread::Options options;
  options.outbox = &outbox;
  std::vector<std::chrono::milliseconds> waits;
  options.retryWait = [&](std::chrono::milliseconds delay) {
    waits.push_back(delay);
    if (waits.size() == 3) store_.SetReady(true);
  };
  CharacterSaveThread thread(queue_, store_, options);
  ASSERT_TRUE(thread.Start());
  store_.WaitForCommitted(1);
  thread.WaitForIdle();
  EXPECT_EQ(Uids(store_.Committed()[0]), (std::vector<std::string>{"kept"}));
  // Asked again each second while unknown, nothing tried meanwhile.
  EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(3, kFirstSaveRetry));
  EXPECT_EQ(store_.Attempts(), 1);
  EXPECT_FALSE(thread.IsPendingRequest());
  queue_.Stop();
  ASSERT_TRUE(thread.WaitForEnd(kSaveThreadJoinLimit));
}

TEST_F(CharacterSaveThreadTest, HeldBytesAboveTheLimitGoToTheOutboxInOrder) {
  std::mutex mutex;
  std::condition_variable spilled;
  int waits = 0;
  CharacterOutbox outbox(Path());
  CharacterSaveThread::Options options;
  options.outbox = &outbox;
  options.maxHeldBytes = 64;
  options.retryWait = [&](std::chrono::milliseconds) {
    std::unique_lock hold(mutex);
    ++waits;
    spilled.wait(hold, [&] { return waits > 1 || outbox.Count().batches >= 2; });
  };
  store_.SetDown(true);
  CharacterSaveThread thread(queue_, store_, options);
  for (const char* uid : {"a", "b", "c"}) {
    queue_.Append(Alive(uid, 40));
    queue_.Flush();
  }
  ASSERT_TRUE(thread.Start());
  store_.WaitForEntered();
  // The first is held in memory, the two past the limit are in the outbox.
  EXPECT_EQ(outbox.Count().batches, 2);
  store_.SetDown(false);
  {
    const std::lock_guard hold(mutex);
    ++waits;
  }
  spilled.notify_all();
  store_.WaitForCommitted(3);
  const std::vector<CharacterBatch> committed = store_.Committed();
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Uids(committed[i]).at(0), std::string(1, 'a' + i));
}

}  // namespace
