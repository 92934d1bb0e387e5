#include "platform/fpu_mode.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

using namespace platform;

// Puts back the mode the test found.
class FpuModeTest : public ::testing::Test {
 protected:
  FpuModeTest() : saved_(ReadFpuMode()) {}
  ~FpuModeTest() override { WriteFpuMode(saved_); }

  FpuMode saved_;
};

TEST_F(FpuModeTest, MasksExceptionsRoundsToNearestAndFlushesToZero) {
  FpuMode start = ReadFpuMode();
  start.mxcsr = (start.mxcsr & ~(kMxcsrExceptionMasks | kMxcsrFlushToZero)) | 0x4000 | 0x0001;
  start.x87Control = static_cast<uint16_t>((start.x87Control & ~kX87ExceptionMasks) | 0x0400);
  // Unmasked exceptions with a pending flag would trap at once on the x87
  // side, so only the vector unit starts unmasked.
  start.x87Control |= kX87ExceptionMasks;
  WriteFpuMode(start);

  SetSimulationFpuMode();
  const FpuMode mode = ReadFpuMode();
  EXPECT_EQ(mode.mxcsr & kMxcsrExceptionMasks, kMxcsrExceptionMasks);
  EXPECT_EQ(mode.mxcsr & kMxcsrRounding, 0u);
  EXPECT_EQ(mode.mxcsr & kMxcsrFlushToZero, kMxcsrFlushToZero);
  EXPECT_EQ(mode.mxcsr & kMxcsrExceptionFlags, 0u);
  EXPECT_EQ(mode.x87Control & kX87ExceptionMasks, kX87ExceptionMasks);
  EXPECT_EQ(mode.x87Control & kX87Rounding, 0u);
}

TEST_F(FpuModeTest, DenormalResultsBecomeZeroAndDivisionByZeroDoesNotTrap) {
  SetSimulationFpuMode();
  volatile float smallest = std::numeric_limits<float>::min();
  volatile float half = 0.5f;
  EXPECT_EQ(smallest * half, 0.0f);
  volatile float zero = 0.0f;
  EXPECT_TRUE(std::isinf(1.0f / zero));
}

}  // namespace
