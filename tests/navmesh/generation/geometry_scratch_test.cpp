/*
 * Stacks whole sets of scratch buffers on a one-mebibyte stack until some buffers no longer fit,
 * then releases them last made first and checks that the top returns step by step.
 */
#include "navmesh/generation/geometry_scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

TEST(GeometryScratchTest, SixNestedSetsFitAMebibyteAndTheSeventhSpillsBuffersOneAndTwo) {
  ScratchStack stack(size_t{1} << 20);
  std::vector<std::unique_ptr<zrn::GeometryScratch>> sets;
  for (int k = 0; k < 6; ++k) {
    sets.push_back(std::make_unique<zrn::GeometryScratch>(stack));
    EXPECT_EQ(stack.Top(), 162800u * static_cast<size_t>(k + 1));
    for (size_t b = 0; b < 6; ++b) EXPECT_TRUE(sets.back()->OnStack(b)) << "set " << k << " buffer " << b;
  }
  const size_t topBefore = stack.Top();
  {
    zrn::GeometryScratch seventh(stack);
    // Six sets take 976800 of 1048576 bytes, leaving 71776. Buffer 0 takes 42000, and the
    // remaining 29776 hold neither buffer 1 nor 2 but do hold the last three, 22800 together.
    const bool onStack[6] = {true, false, false, true, true, true};
    for (size_t b = 0; b < 6; ++b) {
      EXPECT_EQ(seventh.OnStack(b), onStack[b]) << "buffer " << b;
      EXPECT_EQ(seventh.BufferBytes(b), zrn::kGeometryScratchBuffers[b].bytes);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(seventh.Buffer(b)) % zrn::kGeometryScratchBuffers[b].alignment, 0u);
    }
    EXPECT_EQ(stack.Top(), topBefore + 42000 + 4000 + 17600 + 1200);
  }
  // Given back, the top returns to where each set found it.
  EXPECT_EQ(stack.Top(), topBefore);
  while (!sets.empty()) {
    sets.pop_back();
    EXPECT_EQ(stack.Top(), 162800u * sets.size());
  }
  EXPECT_EQ(stack.OutstandingBlocks(), 0);
}

}  // namespace
