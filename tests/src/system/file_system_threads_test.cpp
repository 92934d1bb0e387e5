/*
 * Stresses one shared file system by having reader threads open, read and close files while
 * another thread mounts and unmounts an overlapping directory. A latch releases them together,
 * mismatches and failed opens are tallied in atomics, and the totals are checked only after every
 * thread has joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "src/system/file_system_posix.h"
#include "tests/src/system/support/engine_files.h"

namespace zrn {
namespace {

class FileSystemThreadsTest : public test::EngineFilesTest {};

// Eight readers open, read and close while another thread keeps mounting
// and unmounting a directory that holds the same names first in order.
TEST_F(FileSystemThreadsTest, OpensAndReadsRaceMountingAndUnmountingSafely) {
  // Each file repeats a single distinct letter, so a buffer mixing bytes from both matches neither
  // string.
  std::string stable(9000, 's');
  std::string churn(9000, 'c');
  Write("stable/data.bin", stable);
  Write("churn/data.bin", churn);
  ASSERT_TRUE(fileSystem_.AddPath(Folder("stable").c_str(), 0, "stable", 10, 0));
  const std::string churnFolder = Folder("churn");

  constexpr int kReaders = 8;
  constexpr int kRounds = 150;
  // Counts the eight readers plus the mounting thread, nine in all; with a larger count nobody
  // would get past the wait.
  std::latch start(kReaders + 1);
  std::atomic<int> wrong{0};
  std::atomic<int> missing{0};
  std::vector<std::thread> threads;
  for (int reader = 0; reader < kReaders; ++reader) {
    threads.emplace_back([&, reader] {
      start.arrive_and_wait();
      std::string buffer(9000, '\0');
      for (int round = 0; round < kRounds; ++round) {
        // Even rounds use the bare name, which either directory may satisfy; odd rounds name the
        // mount that stays in place.
        const char* const path = round % 2 == 0 ? "data.bin" : "$stable:data.bin";
        VFile* const file = fileSystem_.OpenFile(path, kFileOpenRead);
        if (file == nullptr) {
          ++missing;
          continue;
        }
        const uint32_t read = file->Read(buffer.data(), 9000);
        // The buffer is reused across rounds, so the length check catches a short read that leaves
        // matching old bytes behind.
        if (read != 9000 || (buffer != stable && buffer != churn)) ++wrong;
        // Unrelated bytes in an odd round count twice, so only a zero total is meaningful.
        if (round % 2 == 1 && buffer != stable) ++wrong;
        file->Close();
        if (reader == 0 && !fileSystem_.FileExist("$stable:data.bin", 0, -1)) ++missing;
      }
    });
  }
  threads.emplace_back([&] {
    start.arrive_and_wait();
    for (int round = 0; round < kRounds; ++round) {
      fileSystem_.AddFileSystem(nullptr, churnFolder.c_str(), 0, "churn", 5, 0);
      // Pairing each add with a removal leaves just the stable mount for the final count of 1.
      fileSystem_.RemoveFileSystem("churn");
    }
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(missing.load(), 0);
  EXPECT_EQ(fileSystem_.GetFileSystemCount(), 1);
}

}  // namespace
}  // namespace zrn
