#include "platform/thread_context.h"

#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// Field offsets of the record.
constexpr size_t kContextFlags = 0x30;
constexpr size_t kMxCsr = 0x34;
constexpr size_t kSegCs = 0x38;
constexpr size_t kSegFs = 0x3E;
constexpr size_t kSegGs = 0x40;
constexpr size_t kSegSs = 0x42;
constexpr size_t kEFlags = 0x44;
constexpr size_t kRax = 0x78;
constexpr size_t kFloatingPointSave = 0x100;
constexpr size_t kFloatingPointSaveSize = 512;

// Which register groups the record holds: control, integer, segments and
// floating point, for the 64-bit x86 machine.
constexpr uint32_t kFilledGroups = 0x0010000F;

template <typename T>
void Put(RegisterContextRecord& record, size_t offset, T value) {
  std::memcpy(record.bytes + offset, &value, sizeof value);
}

uint64_t Get64(const RegisterContextRecord& record, size_t offset) {
  uint64_t value;
  std::memcpy(&value, record.bytes + offset, sizeof value);
  return value;
}

// The capture request between a requesting thread and the signal handler
// that runs on the captured thread.
struct CaptureSlot {
  std::mutex requestLock;
  std::atomic<RegisterContextRecord*> target{nullptr};
  sem_t done;
  int signal = 0;
};

void OnCaptureSignal(int, siginfo_t*, void* ucontext);

CaptureSlot& Slot() {
  static CaptureSlot* slot = [] {
    auto* made = new CaptureSlot;
    sem_init(&made->done, 0, 0);
    // A real-time signal that nothing else in the program uses.
    made->signal = SIGRTMIN + 3;
    struct sigaction action {};
    action.sa_sigaction = &OnCaptureSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(made->signal, &action, nullptr);
    return made;
  }();
  return *slot;
}

void OnCaptureSignal(int, siginfo_t*, void* ucontext) {
  const int savedErrno = errno;
  CaptureSlot& slot = Slot();
  if (RegisterContextRecord* record = slot.target.exchange(nullptr)) {
    FillRegisterContext(ucontext, *record);
    sem_post(&slot.done);
  }
  errno = savedErrno;
}

bool WaitForPost(sem_t& semaphore, uint32_t timeoutMs) {
  struct timespec deadline {};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1'000'000;
  if (deadline.tv_nsec >= 1'000'000'000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000;
  }
  for (;;) {
    if (sem_timedwait(&semaphore, &deadline) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

uint64_t RegisterContextRecord::InstructionPointer() const {
  return Get64(*this, kInstructionPointerOffset);
}

uint64_t RegisterContextRecord::StackPointer() const {
  return Get64(*this, kStackPointerOffset);
}

void FillRegisterContext(const void* ucontext, RegisterContextRecord& record) {
  std::memset(record.bytes, 0, sizeof record.bytes);
#if defined(__x86_64__)
  const auto& context = *static_cast<const ucontext_t*>(ucontext);
  const greg_t* registers = context.uc_mcontext.gregs;
  Put<uint32_t>(record, kContextFlags, kFilledGroups);
  // Segment selectors: cs, gs and fs in the low three 16-bit parts, ss (where
  // the kernel saves it) in the top one.
  const uint64_t segments = static_cast<uint64_t>(registers[REG_CSGSFS]);
  Put<uint16_t>(record, kSegCs, static_cast<uint16_t>(segments));
  Put<uint16_t>(record, kSegGs, static_cast<uint16_t>(segments >> 16));
  Put<uint16_t>(record, kSegFs, static_cast<uint16_t>(segments >> 32));
  Put<uint16_t>(record, kSegSs, static_cast<uint16_t>(segments >> 48));
  Put<uint32_t>(record, kEFlags, static_cast<uint32_t>(registers[REG_EFL]));
  // The integer registers in the record's order, from rax to r15, then rip.
  static constexpr int kIntegerOrder[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
                                          REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
                                          REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP};
  size_t offset = kRax;
  for (const int index : kIntegerOrder) {
    Put<uint64_t>(record, offset, static_cast<uint64_t>(registers[index]));
    offset += 8;
  }
  // The floating-point state has the same 512-byte layout on both sides.
  if (context.uc_mcontext.fpregs != nullptr) {
    static_assert(sizeof(*context.uc_mcontext.fpregs) == kFloatingPointSaveSize);
    std::memcpy(record.bytes + kFloatingPointSave, context.uc_mcontext.fpregs,
                kFloatingPointSaveSize);
    Put<uint32_t>(record, kMxCsr, context.uc_mcontext.fpregs->mxcsr);
  }
#else
  (void)ucontext;
#endif
}

void CaptureCurrentThreadContext(RegisterContextRecord& record) {
  ucontext_t context;
  if (getcontext(&context) != 0) {
    std::memset(record.bytes, 0, sizeof record.bytes);
    return;
  }
  FillRegisterContext(&context, record);
}

bool CaptureThreadContext(ThreadId thread, RegisterContextRecord& record, uint32_t timeoutMs) {
  CaptureSlot& slot = Slot();
  std::lock_guard lock(slot.requestLock);
  while (sem_trywait(&slot.done) == 0) {
  }
  slot.target.store(&record);
  if (::syscall(SYS_tgkill, ::getpid(), thread, slot.signal) != 0) {
    slot.target.store(nullptr);
    return false;
  }
  if (WaitForPost(slot.done, timeoutMs)) return true;
  // Too late: take the request back, unless the handler has taken it already
  // and is filling the record right now.
  if (slot.target.exchange(nullptr) != nullptr) return false;
  sem_wait(&slot.done);
  return true;
}

}  // namespace platform
