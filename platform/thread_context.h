#pragma once
// A thread's registers as the 1,232-byte record that crash dumps carry (the
// 64-bit x86 register context layout that dump readers expect), filled from
// the kernel's signal context or from getcontext(3).

#include <cstddef>
#include <cstdint>

#include "platform/thread.h"

namespace platform {

struct RegisterContextRecord {
  static constexpr size_t kSize = 1232;
  // Offsets of the fields the crash report reads.
  static constexpr size_t kStackPointerOffset = 0x98;
  static constexpr size_t kInstructionPointerOffset = 0xF8;

  alignas(16) unsigned char bytes[kSize];

  uint64_t InstructionPointer() const;
  uint64_t StackPointer() const;
};

// Fills the record from a ucontext_t (the third argument of a SA_SIGINFO
// handler, or what getcontext filled). Safe inside a signal handler.
void FillRegisterContext(const void* ucontext, RegisterContextRecord& record);

// The calling thread's registers at the call.
void CaptureCurrentThreadContext(RegisterContextRecord& record);

// Interrupts another thread of this process with a signal of its own and
// copies that thread's registers at the interruption. False when the thread
// does not answer within the time (it is gone, or blocks the signal). One
// capture runs at a time.
bool CaptureThreadContext(ThreadId thread, RegisterContextRecord& record, uint32_t timeoutMs);

}  // namespace platform
