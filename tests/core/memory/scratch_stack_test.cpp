// The program's scratch area: blocks taken at the top, aligned, given back
// by their scopes, the allocator when the area is full, and the guard
// against blocks given back out of order.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "core/memory/scratch_stack.h"

namespace {

uintptr_t Address(const ScratchStack::Block& block) { return reinterpret_cast<uintptr_t>(block.Data()); }

TEST(ScratchStackTest, NestedScopesStackUpAlignedAndGiveTheirRoomBack) {
  ScratchStack stack(4096);
  {
    const ScratchStack::Block first = stack.Take(10);
    ASSERT_TRUE(first.InScratch());
    EXPECT_EQ(stack.Top(), 10u);
    {
      const ScratchStack::Block second = stack.Take(20, 16);
      ASSERT_TRUE(second.InScratch());
      EXPECT_EQ(Address(second) % 16, 0u);
      EXPECT_EQ(Address(second), Address(first) + 16);
      EXPECT_EQ(stack.Top(), 36u);
      const ScratchStack::Block third = stack.Take(1, 4);
      EXPECT_EQ(Address(third), Address(second) + 20);
    }
    EXPECT_EQ(stack.Top(), 10u);
    // The room of the blocks that went is handed out again.
    const ScratchStack::Block again = stack.Take(20, 16);
    EXPECT_EQ(Address(again), Address(first) + 16);
  }
  EXPECT_EQ(stack.Top(), 0u);
  EXPECT_EQ(stack.OutstandingBlocks(), 0);
}

TEST(ScratchStackTest, ABlockTheAreaCannotHoldComesFromTheAllocatorAndLeavesTheTop) {
  ScratchStack stack(256);
  const ScratchStack::Block inside = stack.Take(200);
  {
    ScratchStack::Block outside = stack.Take(100);
    EXPECT_FALSE(outside.InScratch());
    ASSERT_NE(outside.Data(), nullptr);
    EXPECT_EQ(Address(outside) % 16, 0u);
    std::memset(outside.Data(), 0x5a, outside.Size());
    EXPECT_EQ(stack.Top(), 200u);
    // An exact fit still comes from the area.
    const ScratchStack::Block exact = stack.Take(48);
    EXPECT_TRUE(exact.InScratch());
    EXPECT_EQ(stack.Top(), 256u);
  }
  EXPECT_EQ(stack.Top(), 200u);
  EXPECT_EQ(stack.Take(0).Data(), nullptr);
}

TEST(ScratchStackTest, AMovedBlockIsGivenBackOnceByItsNewScope) {
  ScratchStack stack(1024);
  ScratchStack::Block outer;
  {
    ScratchStack::Block taken = stack.Take(64);
    outer = std::move(taken);
    EXPECT_EQ(taken.Data(), nullptr);
  }
  EXPECT_EQ(stack.Top(), 64u);
  outer.Release();
  EXPECT_EQ(stack.Top(), 0u);
  outer.Release();
  EXPECT_EQ(stack.OutstandingBlocks(), 0);
}

#ifndef NDEBUG
TEST(ScratchStackDeathTest, ScopesGivenBackOutOfOrderStopADebugBuild) {
  EXPECT_DEATH(
      {
        ScratchStack stack(1024);
        ScratchStack::Block first = stack.Take(32);
        ScratchStack::Block second = stack.Take(32);
        first.Release();
      },
      "out of order");
}
#endif

}  // namespace
