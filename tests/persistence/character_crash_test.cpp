// A server killed at a random point during a run of character saves: every
// batch the store acknowledged is there after the restart, no row is half
// written, and what is missing is at most what was queued since the last
// flush and the batch in flight.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "persistence/sqlite_character_store.h"
#include "core/value_pack.h"
#include "platform/child_process.h"
#include "platform/process.h"
#include "tests/persistence/crash_saver/character_crash_records.h"
#include "tests/support/temp_dir.h"

namespace {

using character_crash::kRecordsPerFlush;
using character_crash::kUids;
using character_crash::Payload;

// Runs, each with its own seed; scripts/test keeps the number small.
int CrashRuns() {
  const char* runs = std::getenv("VORN_CHARACTER_CRASH_RUNS");
  return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 3;
}

// The saving process is a program of its own, started afresh: a child
// forked from this process could not start its threads under the thread
// sanitizer.
std::string SaverPath() { return platform::ExecutableFolder() + "/vorn_character_crash_saver"; }

TEST(CharacterCrashTest, KilledDuringSavesKeepsEveryAcknowledgedBatch) {
  const int runs = CrashRuns();
  for (int run = 0; run < runs; ++run) {
    std::mt19937 random(static_cast<uint32_t>(1234 + run));
    vorn::test::TempDir dir;
    const std::string path = dir.File("characters.sqlite").string();
    int pipes[2];
    ASSERT_EQ(::pipe(pipes), 0);
    // Only the child keeps the write end open past the start.
    ASSERT_EQ(::fcntl(pipes[0], F_SETFD, FD_CLOEXEC), 0);
    int error = 0;
    std::optional<platform::ChildProcess> child =
        platform::ChildProcess::Start(SaverPath(), {path, std::to_string(pipes[1])}, &error);
    ::close(pipes[1]);
    ASSERT_TRUE(child) << SaverPath() << ": " << std::strerror(error);
    const int killAfter = std::uniform_int_distribution<int>(1, 40)(random);
    int64_t acknowledged = -1;
    for (int seen = 0; seen < killAfter; ++seen) {
      int64_t highest = 0;
      ASSERT_EQ(::read(pipes[0], &highest, sizeof highest), static_cast<ssize_t>(sizeof highest))
          << "the saving process ended early (run " << run << ")";
      acknowledged = highest;
    }
    ASSERT_TRUE(child->Kill());
    ASSERT_NE(child->Wait(), -1);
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
