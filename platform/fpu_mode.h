#pragma once
// The floating-point mode the simulation runs in: every floating-point
// exception masked (so a division by zero gives infinity instead of a trap),
// rounding to nearest, denormal results flushed to zero (denormals are slow
// and never wanted in the simulation), and no exception flags pending.

#include <cstdint>

namespace platform {

// The vector unit's control and status register and the x87 control word.
struct FpuMode {
  uint32_t mxcsr = 0;
  uint16_t x87Control = 0;
};

FpuMode ReadFpuMode();
void WriteFpuMode(const FpuMode& mode);
// Sets the mode described above on the calling thread.
void SetSimulationFpuMode();

// MXCSR bits.
inline constexpr uint32_t kMxcsrExceptionFlags = 0x003F;
inline constexpr uint32_t kMxcsrExceptionMasks = 0x1F80;
inline constexpr uint32_t kMxcsrRounding = 0x6000;
inline constexpr uint32_t kMxcsrFlushToZero = 0x8000;
// x87 control word: exception masks and rounding control.
inline constexpr uint16_t kX87ExceptionMasks = 0x003F;
inline constexpr uint16_t kX87Rounding = 0x0C00;

}  // namespace platform
