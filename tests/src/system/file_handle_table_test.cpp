/*
 * Checks the table that hands out counted int32_t ids for open files. An id joins an entry's index
 * with the generation the entry had when it was handed out, so once the count reaches zero the old
 * id stays dead even after the entry is given out again. The later tests fill the table to its
 * limit, because the last index is where an id could collide with the value meaning no handle.
 */
#include "src/system/file_handle_table.h"

#include <gtest/gtest.h>

#include <set>

namespace zrn {
namespace {

TEST(FileHandleTable, IdsCarryIndexAndGeneration) {
  FileHandleTable table;
  const int32_t first = table.Create(nullptr, "a.txt", 0);
  const int32_t second = table.Create(nullptr, "b.txt", 7);
  EXPECT_EQ(FileHandleTable::IndexOf(first), 0u);
  EXPECT_EQ(FileHandleTable::IndexOf(second), 1u);
  EXPECT_EQ(FileHandleTable::GenerationOf(first), 1u);
  ASSERT_NE(table.Find(second), nullptr);
  EXPECT_EQ(table.Find(second)->path, "b.txt");
  EXPECT_EQ(table.Find(second)->entryIndex, 7);
}

TEST(FileHandleTable, ReleasedEntryIsReusedUnderANewGenerationAndTheOldIdIsDead) {
  FileHandleTable table;
  const int32_t old = table.Create(nullptr, "old.txt", 0);
  // Create leaves a count of 1, so this AddRef answers 2 and the second Release below reaches 0
  // and frees the entry.
  EXPECT_EQ(table.AddRef(old), 2);
  EXPECT_EQ(table.Release(old), 1);
  EXPECT_EQ(table.Release(old), 0);
  EXPECT_EQ(table.Find(old), nullptr) << "a freed entry answers no id";
  EXPECT_EQ(table.Release(old), -1) << "releasing twice changes nothing";

  const int32_t reused = table.Create(nullptr, "new.txt", 0);
  EXPECT_EQ(FileHandleTable::IndexOf(reused), FileHandleTable::IndexOf(old))
      << "the freed entry comes first";
  EXPECT_EQ(FileHandleTable::GenerationOf(reused), FileHandleTable::GenerationOf(old) + 1);
  // The stale id must not reach the file that now uses its entry.
  EXPECT_EQ(table.Find(old), nullptr);
  EXPECT_EQ(table.AddRef(old), -1);
  EXPECT_EQ(table.Release(old), -1);
  ASSERT_NE(table.Find(reused), nullptr);
  EXPECT_EQ(table.Find(reused)->path, "new.txt");
  EXPECT_EQ(table.Find(FileHandleTable::kNoHandle), nullptr);
}

TEST(FileHandleTable, GrowsBy256UpToTheIndexRangeThenRefuses) {
  FileHandleTable table;
  EXPECT_EQ(table.Capacity(), 256u);
  std::set<int32_t> ids;
  for (uint32_t i = 0; i < FileHandleTable::kMaxEntries; ++i) {
    const int32_t id = table.Create(nullptr, {}, 0);
    ASSERT_NE(id, FileHandleTable::kNoHandle) << i;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), FileHandleTable::kMaxEntries);
  EXPECT_EQ(table.Capacity(), FileHandleTable::kMaxEntries);
  EXPECT_EQ(table.Create(nullptr, {}, 0), FileHandleTable::kNoHandle)
      << "the 65,537th open fails cleanly";

  // Once one closes, the next open works again.
  ASSERT_EQ(table.Release(*ids.begin()), 0);
  EXPECT_NE(table.Create(nullptr, {}, 0), FileHandleTable::kNoHandle);
}

TEST(FileHandleTable, TheLastEntryNeverSpellsTheIdOfNoHandle) {
  FileHandleTable table;
  int32_t last = FileHandleTable::kNoHandle;
  for (uint32_t i = 0; i < FileHandleTable::kMaxEntries; ++i) last = table.Create(nullptr, {}, 0);
  ASSERT_EQ(FileHandleTable::IndexOf(last), 0xFFFFu);
  // Cycle the last entry through every generation.
  for (int round = 0; round < 0x10000; ++round) {
    // The other 65,535 entries stay in use, so the next Create has just this one to give back.
    // With index 0xFFFF, a generation of 0xFFFF would make the id 0xFFFFFFFF, which is -1 as an
    // int32_t; 0x10000 rounds are enough to step a 16-bit generation through its whole range.
    ASSERT_EQ(table.Release(last), 0);
    last = table.Create(nullptr, {}, 0);
    ASSERT_NE(last, FileHandleTable::kNoHandle) << round;
    ASSERT_NE(table.Find(last), nullptr);
  }
}

}  // namespace
}  // namespace zrn
