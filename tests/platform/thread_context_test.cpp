#include "platform/thread_context.h"

#include <gtest/gtest.h>
#include <ucontext.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/sync.h"
#include "tests/support/time_scale.h"

namespace {

uint64_t Read64(const platform::RegisterContextRecord& record, size_t offset) {
  uint64_t value;
  std::memcpy(&value, record.bytes + offset, sizeof value);
  return value;
}

uint32_t Read32(const platform::RegisterContextRecord& record, size_t offset) {
  uint32_t value;
  std::memcpy(&value, record.bytes + offset, sizeof value);
  return value;
}

TEST(RegisterContext, SignalContextLandsAtTheRecordOffsets) {
  ucontext_t context;
  std::memset(&context, 0, sizeof context);
  greg_t* registers = context.uc_mcontext.gregs;
  // Every register gets a value that names it.
  for (int i = 0; i < NGREG; ++i) registers[i] = 0x1000 + i;
  registers[REG_CSGSFS] = static_cast<greg_t>(0x002B000000000033ull);
  struct _libc_fpstate floating;
  std::memset(&floating, 0, sizeof floating);
  floating.mxcsr = 0x1F80;
  floating.cwd = 0x037F;
  context.uc_mcontext.fpregs = &floating;

  platform::RegisterContextRecord record;
  std::memset(record.bytes, 0xEE, sizeof record.bytes);
  platform::FillRegisterContext(&context, record);

  EXPECT_EQ(Read32(record, 0x30), 0x0010000Fu);  // control, integer, segments, floating point
  EXPECT_EQ(Read32(record, 0x34), 0x1F80u);
  EXPECT_EQ(Read32(record, 0x38) & 0xFFFF, 0x33u);  // cs
  EXPECT_EQ(Read32(record, 0x42) & 0xFFFF, 0x2Bu);  // ss
  EXPECT_EQ(Read32(record, 0x44), 0x1000u + REG_EFL);
  struct Field {
    size_t offset;
    int reg;
  };
  const Field fields[] = {{0x78, REG_RAX}, {0x80, REG_RCX}, {0x88, REG_RDX}, {0x90, REG_RBX},
                          {0x98, REG_RSP}, {0xA0, REG_RBP}, {0xA8, REG_RSI}, {0xB0, REG_RDI},
                          {0xB8, REG_R8},  {0xC0, REG_R9},  {0xC8, REG_R10}, {0xD0, REG_R11},
                          {0xD8, REG_R12}, {0xE0, REG_R13}, {0xE8, REG_R14}, {0xF0, REG_R15},
                          {0xF8, REG_RIP}};
  for (const Field& field : fields) {
    EXPECT_EQ(Read64(record, field.offset), 0x1000u + field.reg) << std::hex << field.offset;
  }
  EXPECT_EQ(record.InstructionPointer(), 0x1000u + REG_RIP);
  EXPECT_EQ(record.StackPointer(), 0x1000u + REG_RSP);
  // The floating-point save area is the same 512 bytes; nothing is left of
  // what the record held before.
  EXPECT_EQ(std::memcmp(record.bytes + 0x100, &floating, 512), 0);
  EXPECT_EQ(Read64(record, 0x4C8), 0u);
  EXPECT_EQ(Read64(record, 0x48), 0u);
}

TEST(RegisterContext, TheCallersOwnContextPointsIntoItsStack) {
  platform::RegisterContextRecord record;
  platform::CaptureCurrentThreadContext(record);
  const auto frame = reinterpret_cast<uint64_t>(__builtin_frame_address(0));
  EXPECT_LT(record.StackPointer(), frame + 4096);
  EXPECT_GT(record.StackPointer(), frame - 64 * 1024);
  EXPECT_NE(record.InstructionPointer(), 0u);
}

TEST(RegisterContext, AnotherThreadIsInterruptedAndItsStackSeen) {
#if defined(__SANITIZE_THREAD__)
  // The thread checker takes the signal itself and hands it on when the
  // thread next passes through its interceptors; in some orders of the
  // tests it never does, and the capture times out on a healthy thread.
  GTEST_SKIP() << "the thread checker holds asynchronous signals back";
#endif
  platform::Event ready(platform::EventReset::Manual);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> workerFrame{0};
  platform::ThreadId worker = 0;
  platform::Thread thread("Context target", [&] {
    worker = platform::CurrentThreadId();
    workerFrame = reinterpret_cast<uint64_t>(__builtin_frame_address(0));
    ready.Set();
    while (!stop.load()) platform::SleepMs(1);
  });
  // The worker is stopped before any check: a failed one would leave it
  // looping and the test binary waiting for it.
  const auto limitMs =
      static_cast<uint32_t>(vorn::test::Scaled(std::chrono::milliseconds(5000)).count());
  const bool started = ready.Wait(limitMs);
  platform::RegisterContextRecord record;
  const bool captured = started && platform::CaptureThreadContext(worker, record, limitMs);
  stop = true;
  thread.Join();
  ASSERT_TRUE(started);
  ASSERT_TRUE(captured);
  // Deeper in the worker's stack than its body's frame, far from ours.
  EXPECT_LT(record.StackPointer(), workerFrame.load());
  EXPECT_GT(record.StackPointer(), workerFrame.load() - 256 * 1024);
  EXPECT_NE(record.InstructionPointer(), 0u);
}

TEST(RegisterContext, AThreadThatIsGoneIsNotWaitedFor) {
  platform::ThreadId gone = 0;
  platform::Thread("Short lived", [&] { gone = platform::CurrentThreadId(); }).Join();
  platform::RegisterContextRecord record;
  EXPECT_FALSE(platform::CaptureThreadContext(gone, record, 5000));
}

}  // namespace
