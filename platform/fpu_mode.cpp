#include "platform/fpu_mode.h"

#include <xmmintrin.h>

namespace platform {

FpuMode ReadFpuMode() {
  FpuMode mode;
  mode.mxcsr = _mm_getcsr();
  __asm__ volatile("fnstcw %0" : "=m"(mode.x87Control));
  return mode;
}

void WriteFpuMode(const FpuMode& mode) {
  _mm_setcsr(mode.mxcsr);
  __asm__ volatile("fldcw %0" : : "m"(mode.x87Control));
}

void SetSimulationFpuMode() {
  FpuMode mode = ReadFpuMode();
  mode.mxcsr &= ~(kMxcsrExceptionFlags | kMxcsrRounding);
  mode.mxcsr |= kMxcsrExceptionMasks | kMxcsrFlushToZero;
  mode.x87Control &= static_cast<uint16_t>(~kX87Rounding);
  mode.x87Control |= kX87ExceptionMasks;
  // Pending x87 exception flags would trap on the next instruction once
  // unmasked elsewhere; clear them with the SSE ones.
  __asm__ volatile("fnclex");
  WriteFpuMode(mode);
}

}  // namespace platform
