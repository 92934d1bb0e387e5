// A server killed at a random point during a run of character saves: every
// batch the store acknowledged is there after the restart, no row is half
// written, and what is missing is at most what was queued since the last
// flush and the batch in flight.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "persistence/character_save_thread.h"
#include "persistence/sqlite_character_store.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kUids = 20;
constexpr int kRecordsPerFlush = 3;

// Runs, each with its own seed; scripts/test keeps the number small.
int CrashRuns() {
  const char* runs = std::getenv("VORN_CHARACTER_CRASH_RUNS");
  return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 3;
}

// A record's payload: the queue time slot holds its index, then a block
// whose every byte and length follow from it, so a torn row shows.
std::vector<uint8_t> Payload(int64_t index) {
  std::vector<uint8_t> payload(4 + 64 + static_cast<size_t>(index % 97) * 13);
  const auto value = static_cast<int32_t>(index);
  std::memcpy(payload.data(), &value, 4);
  for (size_t i = 4; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(index & 0xff);
  return payload;
}

// Tells the parent the highest record index of every acknowledged batch.
class AcknowledgingStore final : public ICharacterStore {
 public:
  AcknowledgingStore(ICharacterStore& store, int pipe) : store_(store), pipe_(pipe) {}
  CharacterLoadAnswer Load(const std::string& uid) override { return store_.Load(uid); }
  bool Commit(const CharacterBatch& batch, std::string& errorText) override {
    if (!store_.Commit(batch, errorText)) return false;
    int64_t highest = -1;
    for (const CharacterRecord& record : batch.records) {
      int32_t index = 0;
      std::memcpy(&index, record.payload.data(), 4);
      highest = std::max<int64_t>(highest, index);
    }
    if (::write(pipe_, &highest, sizeof highest) != sizeof highest) ::_exit(3);
    return true;
  }

 private:
  ICharacterStore& store_;
  const int pipe_;
};

[[noreturn]] void SaveUntilKilled(const std::string& path, int pipe) {
  SqliteCharacterStore sqlite(path);
  if (!sqlite.Valid()) ::_exit(2);
  AcknowledgingStore store(sqlite, pipe);
  CharacterSaveQueue queue;
  CharacterSaveThread thread(queue, store, {});
  if (!thread.Start()) ::_exit(2);
  for (int64_t index = 0; index < 1000000; ++index) {
    queue.Append(CharacterRecord{character_kind::kAlive, "uid-" + std::to_string(index % kUids),
                                 Payload(index)});
    if (index % kRecordsPerFlush != kRecordsPerFlush - 1) continue;
    queue.Flush();
    // Keeps a few batches ahead of the store, as a server's frames do.
    if (queue.UnacknowledgedBatches() > 4) (void)thread.WaitForAcknowledged(std::chrono::seconds(5));
  }
  ::_exit(4);
}

TEST(CharacterCrashTest, KilledDuringSavesKeepsEveryAcknowledgedBatch) {
  const int runs = CrashRuns();
  for (int run = 0; run < runs; ++run) {
    std::mt19937 random(static_cast<uint32_t>(1234 + run));
    vorn::test::TempDir dir;
    const std::string path = dir.File("characters.sqlite").string();
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipes[0]);
      SaveUntilKilled(path, pipes[1]);
    }
    ::close(pipes[1]);
    const int killAfter = std::uniform_int_distribution<int>(1, 40)(random);
    int64_t acknowledged = -1;
    for (int seen = 0; seen < killAfter; ++seen) {
      int64_t highest = 0;
      ASSERT_EQ(::read(pipes[0], &highest, sizeof highest), static_cast<ssize_t>(sizeof highest))
          << "the saving process ended early (run " << run << ")";
      acknowledged = highest;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Acknowledgements written before the kill still count.
    int64_t highest = 0;
    while (::read(pipes[0], &highest, sizeof highest) == static_cast<ssize_t>(sizeof highest)) {
      acknowledged = highest;
    }
    ::close(pipes[0]);

    SqliteCharacterStore store(path);
    ASSERT_TRUE(store.Valid()) << store.Error();
    for (int uid = 0; uid < kUids; ++uid) {
      // The uid's last record in an acknowledged batch.
      const int64_t lastAcknowledged = acknowledged - ((acknowledged - uid) % kUids + kUids) % kUids;
      const CharacterLoadAnswer answer = store.Load("uid-" + std::to_string(uid));
      ASSERT_EQ(answer.status, 200);
      ValuePackReader reader(answer.bytes.data(), answer.bytes.size());
      const bool exists = reader.ReadBool();
      if (lastAcknowledged < 0) continue;
      ASSERT_TRUE(exists) << "run " << run << " uid " << uid << " acknowledged " << acknowledged;
      int32_t stored = 0;
      ASSERT_TRUE(reader.ReadRawInt32(stored));
      EXPECT_GE(stored, lastAcknowledged) << "run " << run << " uid " << uid;
      // Newer than acknowledged only by the batch in flight.
      EXPECT_LE(stored, acknowledged + 2 * kRecordsPerFlush) << "run " << run << " uid " << uid;
      const std::vector<uint8_t> expected = Payload(stored);
      EXPECT_EQ(std::vector<uint8_t>(answer.bytes.begin() + 1, answer.bytes.end()), expected)
          << "torn row, run " << run << " uid " << uid;
    }
  }
}

}  // namespace
