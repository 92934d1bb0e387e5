/*
 * Checks how a draw pass record shares out one fixed block of scratch memory among its lists, and
 * what happens when the block runs out. The record asks the scratch for each list's first storage
 * and falls back to the heap. The last test drives the scratch alone, byte by byte.
 */
#include <gtest/gtest.h>

#include "world/frame_draw_pass.h"

namespace frame_draw_pass_test {
namespace {

bool Inside(const FrameScratch& scratch, const void* pointer) {
  const auto* const at = static_cast<const std::byte*>(pointer);
  return at >= scratch.Begin() && at < scratch.Begin() + scratch.Size();
}

TEST(FrameDrawPassRecord, ListsTakeTheScratchWhileItHasRoomAndTheHeapAfter) {
  // Room for the first two lists (16,384 bytes), not the third; the tenth's
  // 64 bytes still fit after them.
  FrameScratch scratch(16384 + 100);
  FrameDrawPassRecord record(&scratch);
  for (size_t index = 0; index < FrameDrawPassRecord::kFirstCapacities.size(); ++index) {
    const DrawPassList& list = record.List(index);
    const bool expected = index < 2 || index == 9;
    EXPECT_EQ(list.InScratch(), expected) << index;
    EXPECT_EQ(Inside(scratch, list.Items().data()), expected) << index;
    EXPECT_GE(list.Items().capacity(), FrameDrawPassRecord::kFirstCapacities[index]) << index;
  }
  // A refused list takes nothing: of the 100 bytes left after the first two, the tenth still gets
  // its 64, and 36 stay unused.
  EXPECT_EQ(scratch.Used(), 16384u + 64u);
  for (const DrawPassTriple& triple : record.Triples()) {
    EXPECT_EQ(triple.first, -1);
    EXPECT_EQ(triple.second, -1);
    EXPECT_EQ(triple.step, 1);
  }
}

TEST(FrameDrawPassRecord, AListGrowsOnTheHeapPastItsScratchAndClearingKeepsItsStorage) {
  FrameScratch scratch(1 << 20);
  FrameDrawPassRecord record(&scratch);
  std::pmr::vector<std::byte>& tiny = record.List(9).Items();  // 64 bytes
  // One byte past the first capacity forces a move, which goes to the heap although the scratch is
  // a megabyte.
  tiny.resize(65);
  EXPECT_FALSE(Inside(scratch, tiny.data()));
  const size_t grown = tiny.capacity();
  record.Clear();
  EXPECT_TRUE(tiny.empty());
  EXPECT_EQ(tiny.capacity(), grown);
}

TEST(FrameScratch, TakesOnAFourByteBoundaryAndRefusesWhatDoesNotFit) {
  FrameScratch scratch(16);
  const void* const first = scratch.Take(3);
  const void* const second = scratch.Take(4);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<const std::byte*>(second) - static_cast<const std::byte*>(first), 4);
  // The first two takes end at byte 8, so 9 do not fit. The refusal leaves the position alone, and
  // the next 8 fill the block exactly.
  EXPECT_EQ(scratch.Take(9), nullptr);
  EXPECT_NE(scratch.Take(8), nullptr);
  EXPECT_EQ(scratch.Take(1), nullptr);
  FrameDrawPassRecord heapOnly(nullptr);
  EXPECT_FALSE(heapOnly.List(0).InScratch());
}

}  // namespace
}  // namespace frame_draw_pass_test
