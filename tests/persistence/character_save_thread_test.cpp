#include "persistence/character_save_thread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "persistence/character_load_thread.h"
#include "persistence/pending_character_saves.h"
#include "persistence/sqlite_character_store.h"
#include "tests/persistence/faulty_sqlite_disk.h"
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
  void WaitForCommittedRecords(size_t records) {
    std::unique_lock hold(mutex_);
    changed_.wait(hold, [&] { return CommittedUidsLocked().size() >= records; });
  }
  // The uids of every record committed, in order.
  std::vector<std::string> CommittedUids() {
    const std::lock_guard hold(mutex_);
    return CommittedUidsLocked();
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
  std::vector<std::string> CommittedUidsLocked() const {
    std::vector<std::string> uids;
    for (const CharacterBatch& batch : committed_) {
      for (const std::string& uid : Uids(batch)) uids.push_back(uid);
    }
    return uids;
  }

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
  store_.WaitForCommittedRecords(2);
  thread.WaitForIdle();
  EXPECT_FALSE(thread.IsPendingRequest());
  EXPECT_EQ(store_.CommittedUids(), (std::vector<std::string>{"first", "second"}));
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
    // What was held goes as the batches it makes: one here.
    EXPECT_EQ(outbox.Count().batches, 1);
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
  store_.WaitForCommittedRecords(3);
  thread.WaitForIdle();
  EXPECT_EQ(store_.CommittedUids(), (std::vector<std::string>{"kept 1", "kept 2", "new"}));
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

// Past the limit what is held goes to the outbox; a batch closed while it
// waits there queues behind it, so every uid's records reach the store in
// order.
TEST_F(CharacterSaveThreadTest, HeldBytesAboveTheLimitGoToTheOutboxInOrder) {
  std::mutex mutex;
  std::condition_variable changed;
  bool paused = false;
  bool resume = false;
  CharacterOutbox outbox(Path());
  CharacterSaveThread::Options options;
  options.outbox = &outbox;
  options.maxHeldBytes = 64;
  options.retryWait = [&](std::chrono::milliseconds) {
    std::unique_lock hold(mutex);
    paused = true;
    changed.notify_all();
    changed.wait(hold, [&] { return resume; });
  };
  store_.SetDown(true);
  CharacterSaveThread thread(queue_, store_, options);
  for (const char* uid : {"a", "b"}) {
    queue_.Append(Alive(uid, 40));
    queue_.Flush();
  }
  ASSERT_TRUE(thread.Start());
  {
    std::unique_lock hold(mutex);
    changed.wait(hold, [&] { return paused; });
  }
  EXPECT_EQ(outbox.Count().batches, 1);
  EXPECT_EQ(thread.HeldCharacters(), 0u);
  queue_.Append(Alive("c", 40));
  queue_.Flush();
  store_.SetDown(false);
  {
    const std::lock_guard hold(mutex);
    resume = true;
  }
  changed.notify_all();
  store_.WaitForCommittedRecords(3);
  thread.WaitForIdle();
  EXPECT_EQ(store_.CommittedUids(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(outbox.Count().batches, 0);
}


TEST(PendingCharacterSavesTest, NewestRecordOfEachCharacterReplacesItsOlderOnesInPlace) {
  PendingCharacterSaves pending;
  CharacterBatch first;
  first.records = {Alive("a", 1), Alive("b", 1), CharacterRecord{character_kind::kTypes, "", {1}}};
  pending.Add(first);
  CharacterBatch second;
  second.records = {CharacterRecord{character_kind::kDead, "a", {2, 2}}, Alive("c", 3),
                    CharacterRecord{character_kind::kTypes, "", {4, 4, 4}}};
  pending.Add(second);
  EXPECT_EQ(pending.Characters(), 3u);
  EXPECT_EQ(pending.QueueBatches(), 2u);
  const CharacterBatch all = pending.Front(kCharacterSaveQueueCapacity);
  EXPECT_EQ(Uids(all), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(all.records[0].kind, character_kind::kDead);
  EXPECT_EQ(all.records[2].payload.size(), 3u);
  EXPECT_EQ(pending.StreamBytes() + 1, all.StreamBytes());
  // Sent in batches within the capacity, the queue's two batches
  // acknowledged once the last record went.
  EXPECT_EQ(Uids(pending.Front(all.StreamBytes() - 1)), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(pending.BatchCount(all.StreamBytes() - 1), 2u);
  EXPECT_EQ(pending.DropFront(3), 0u);
  EXPECT_EQ(pending.Characters(), 1u);
  EXPECT_EQ(pending.DropFront(1), 2u);
  EXPECT_TRUE(pending.Empty());
  EXPECT_EQ(pending.StreamBytes(), 0u);
}

// The store is the real characters' file on a disk that fills up and frees
// again; the retry pauses are steps the test gives.
class CharacterSaveOutageTest : public ::testing::Test {
 protected:
  CharacterSaveThread::Options Options() {
    CharacterSaveThread::Options options;
    options.alert = [this](const std::string& line) {
      const std::lock_guard hold(mutex_);
      alerts_.push_back(line);
    };
    options.retryWait = [this](std::chrono::milliseconds delay) {
      std::unique_lock hold(mutex_);
      delays_.push_back(delay.count());
      changed_.notify_all();
      changed_.wait(hold, [&] { return released_ >= delays_.size(); });
    };
    return options;
  }
  // Waits until the thread has asked for that many retry pauses.
  void WaitForPause(size_t pauses) {
    std::unique_lock hold(mutex_);
    changed_.wait(hold, [&] { return delays_.size() >= pauses; });
  }
  void ReleasePause() {
    {
      const std::lock_guard hold(mutex_);
      ++released_;
    }
    changed_.notify_all();
  }
  // Every retry pause returns at once.
  void NoPauses() {
    {
      const std::lock_guard hold(mutex_);
      released_ = SIZE_MAX;
    }
    changed_.notify_all();
  }
  std::vector<std::string> Alerts() {
    const std::lock_guard hold(mutex_);
    return alerts_;
  }
  void Save(const std::string& uid, uint8_t version) {
    queue_.Append(CharacterRecord{character_kind::kAlive, uid, {0, 0, 0, 0, version}});
    queue_.Flush();
  }
  // The version a character was last written with; 0 for none.
  uint8_t WrittenVersion(SqliteCharacterStore& store, const std::string& uid) {
    const CharacterLoadAnswer answer = store.Load(uid);
    if (answer.bytes.empty() || answer.bytes[0] == 0 || answer.bytes.size() < 6) return 0;
    return answer.bytes.back();
  }
  struct PausesEnd {
    CharacterSaveOutageTest& test;
    ~PausesEnd() { test.NoPauses(); }
  };
  std::string Path() const { return dir_.File("characters.sqlite").string(); }

  vorn::test::TempDir dir_;
  vorn::test::FaultySqliteDisk disk_;
  CharacterSaveQueue queue_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> alerts_;
  std::vector<long> delays_;
  size_t released_ = 0;
};

TEST_F(CharacterSaveOutageTest, AFullDiskKeepsTheNewestSaveOfEachCharacterAndLosesNothingOnceItFreesUp) {
  SqliteCharacterStore store(Path());
  ASSERT_TRUE(store.Valid()) << store.Error();
  disk_.FailWrites(true);
  CharacterSaveThread thread(queue_, store, Options());
  // Declared after the thread: a failed check ends the pauses first.
  const PausesEnd pausesEnd{*this};
  ASSERT_TRUE(thread.Start());
  Save("a", 1);
  WaitForPause(1);
  for (const auto& [uid, version] :
       std::vector<std::pair<std::string, uint8_t>>{{"b", 1}, {"a", 2}, {"c", 1}, {"a", 3}}) {
    Save(uid, version);
  }
  ReleasePause();
  WaitForPause(2);
  // Five saves of three characters: three records held.
  EXPECT_EQ(thread.HeldCharacters(), 3u);
  EXPECT_TRUE(thread.IsPendingRequest());
  std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("Character saves cannot be written to \"" + Path() + "\""),
            std::string::npos)
      << alerts[0];
  EXPECT_NE(alerts[0].find("database or disk is full"), std::string::npos) << alerts[0];

  disk_.FailWrites(false);
  ReleasePause();
  thread.WaitForIdle();
  EXPECT_FALSE(thread.IsPendingRequest());
  EXPECT_EQ(thread.HeldCharacters(), 0u);
  EXPECT_EQ(WrittenVersion(store, "a"), 3);
  EXPECT_EQ(WrittenVersion(store, "b"), 1);
  EXPECT_EQ(WrittenVersion(store, "c"), 1);
  alerts = Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_NE(alerts[1].find("written to \"" + Path() + "\" again"), std::string::npos) << alerts[1];
  EXPECT_NE(alerts[1].find("3 characters"), std::string::npos) << alerts[1];
  {
    const std::lock_guard hold(mutex_);
    EXPECT_EQ(delays_, (std::vector<long>{1000, 2000}));
  }
  queue_.Stop();
  EXPECT_TRUE(thread.WaitForEnd(kSaveThreadJoinLimit));
  // Nothing was left unwritten at the end: no line for it.
  EXPECT_EQ(Alerts().size(), 2u);
}

TEST_F(CharacterSaveOutageTest, TheEndCountsTheCharactersWhoseLastSaveIsNotWrittenWithTheStore) {
  // Saves that never get written, then the stop: the one try at the end is
  // refused too, and what is held goes to the outbox where it can.
  const auto endLine = [this](ICharacterStore& store, CharacterOutbox& outbox) {
    CharacterSaveQueue queue;
    CharacterSaveThread::Options options = Options();
    options.outbox = &outbox;
    CharacterSaveThread thread(queue, store, options);
    EXPECT_TRUE(thread.Start());
    for (const auto& [uid, version] :
         std::vector<std::pair<std::string, uint8_t>>{{"a", 1}, {"b", 1}, {"a", 2}}) {
      queue.Append(CharacterRecord{character_kind::kAlive, uid, {0, 0, 0, 0, version}});
      queue.Flush();
    }
    queue.Stop();
    EXPECT_TRUE(thread.WaitForEnd(kSaveThreadJoinLimit));
    const std::vector<std::string> alerts = Alerts();
    return alerts.empty() ? std::string() : alerts.back();
  };
  NoPauses();
  {
    // A full disk takes neither the characters' file nor its outbox.
    SqliteCharacterStore store(Path());
    CharacterOutbox outbox(Path());
    ASSERT_TRUE(store.Valid() && outbox.Valid());
    disk_.FailWrites(true);
    EXPECT_EQ(endLine(store, outbox), "Character saves: the last save of 2 characters was not "
                                      "written to \"" + Path() + "\"; none is kept for the next start");
    disk_.FailWrites(false);
  }
  // The back end refuses; the local outbox keeps both for the next start.
  RecordingStore backEnd;
  backEnd.SetDown(true);
  CharacterOutbox outbox(dir_.File("outbox.sqlite").string());
  EXPECT_EQ(endLine(backEnd, outbox), "Character saves: the last save of 2 characters was not "
                                      "written to the character store; all are kept for the next start");
  EXPECT_EQ(outbox.Count().batches, 1);
}

// SQLite opens a file it may not write for reading only, and such a
// connection stays so: the store opens the file again after a refusal.
TEST_F(CharacterSaveOutageTest, AStoreOpenedReadOnlyTakesTheSavesOnceItsFileIsWritableAgain) {
  { const SqliteCharacterStore created(Path()); }
  disk_.OpenReadOnly(true);
  SqliteCharacterStore store(Path());
  ASSERT_TRUE(store.Valid()) << store.Error();
  CharacterSaveThread thread(queue_, store, Options());
  const PausesEnd pausesEnd{*this};
  ASSERT_TRUE(thread.Start());
  Save("a", 1);
  WaitForPause(1);
  ReleasePause();
  WaitForPause(2);
  std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("readonly"), std::string::npos) << alerts[0];
  disk_.OpenReadOnly(false);
  ReleasePause();
  thread.WaitForIdle();
  EXPECT_EQ(WrittenVersion(store, "a"), 1);
  EXPECT_EQ(Alerts().size(), 2u);
  queue_.Stop();
  EXPECT_TRUE(thread.WaitForEnd(kSaveThreadJoinLimit));
}

}  // namespace
