#pragma once
// A script thread: the call frames and the value stack of one cooperative
// strand of script execution. Records are recycled through the context's free
// list and never shrink, so starting a call allocates nothing after warm-up.

#include <cstdint>

namespace zrn {

class Instance;
class ScriptModule;
struct FunctionRecord;

struct CallFrame {
  const uint8_t* position = nullptr;
  FunctionRecord* function = nullptr;
  Instance* instance = nullptr;
  uint32_t registerMask = 0;
  uint32_t entryOffset = 0;
  char* locals = nullptr;
  uint32_t localsSize = 0;
  uint64_t startStamp = 0;
  // The interpreter's view of the decoded code the frame runs, taken when it
  // entered the frame: where the code starts and its entries. Valid while
  // viewEpoch equals DecodedCode::Epoch(); 0 for none.
  uintptr_t viewCodeStart = 0;
  uintptr_t viewEntries = 0;
  uint32_t viewEpoch = 0;
};

enum ThreadState : int32_t {
  kThreadMain = 1,  // main or synchronous: may not wait
  kThreadRunning = 2,
  kThreadSleeping = 3,
  kThreadWaiting = 4,
  kThreadEnded = 5,
};

struct ScriptThread {
  static constexpr int32_t kFrameCount = 128;  // frame 0 is never used
  static constexpr uint32_t kStackSize = 65536;

  void* owner = nullptr;
  void* reserved = nullptr;
  ScriptThread* listNext = nullptr;
  ScriptThread** listLink = nullptr;
  ScriptThread* previous = nullptr;
  ScriptThread* next = nullptr;
  int32_t baseDepth = 0;
  float timer = 0;
  int32_t state = 0;
  ScriptModule* module = nullptr;
  int32_t depth = 0;
  uint32_t stackOffset = 0;
  // Runs of the interpreter on this thread now in progress; a thread that is
  // also running further down the native stack must not wait.
  uint32_t activations = 0;
  // Set when an instance one of its frames runs on was destroyed while the
  // thread was suspended; its frames' instances are cleared.
  bool instanceLost = false;
  CallFrame frames[kFrameCount];
  alignas(16) char stack[kStackSize];

  CallFrame& Top() { return frames[depth]; }
  // Unlinks the thread from the external list it is linked into, if any.
  void Unlink();
};

}  // namespace zrn
