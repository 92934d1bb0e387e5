// Script threads: the free and suspended lists, ending threads, the
// per-frame scheduler and the runs of single functions.

#include "src/script/vm/script_thread.h"

#include <new>

#include "core/profiler/profiler.h"
#include "src/script/vm/script_context.h"

namespace zrn {
namespace {

constexpr char kProcessTag[] = "PROCESSTHREADS";
constexpr char kNullInstanceText[] = "NULL pointer to instance";
constexpr char kProcessScope[] = "zrn::ScriptContext::ProcessThreads";

void ProfilerScope(const char* tag, const char* description, bool begin, void*) {
  // While no profiler is on, an engine call's scope costs this one load.
  if (profiler_detail::gEnabledProfilers.load(std::memory_order_relaxed) == 0) return;
  if (begin) {
    ProfilerScopeBegin(TheProfiler(), tag, description, false);
  } else {
    ProfilerScopeEnd(TheProfiler());
  }
}

}  // namespace

// listLink holds the address of whichever pointer leads to this thread, the list's head or a
// neighbour's listNext, so the first entry needs no special case. A second call does nothing,
// because listLink is cleared.
void ScriptThread::Unlink() {
  if (listLink == nullptr) return;
  *listLink = listNext;
  if (listNext != nullptr) listNext->listLink = listLink;
  listNext = nullptr;
  listLink = nullptr;
}

// Makes the new thread current and remembers the one before it in previous, so starts nest and
// EndCurrentThread unwinds them one at a time. Returns null when the limit is reached or memory
// runs out, with currentThread_ unchanged.
ScriptThread* ScriptContext::NewThread(bool mainThread, ScriptModule& module) {
  ScriptThread* thread = freeThreads_;
  if (thread != nullptr) {
    freeThreads_ = thread->next;
  } else {
    // The limit counts records ever allocated here, not threads in use; a recycled record skips
    // this check.
    if (allocatedThreads_ >= kMaxThreads) return nullptr;
    void* memory = Alloc(sizeof(ScriptThread), nullptr, "src/script/zrn_scriptthread", 578);
    if (memory == nullptr) return nullptr;
    ++allocatedThreads_;
    // Default-initialised: the value stack is written before it is read, so
    // its pages stay untouched until a thread needs them.
    thread = new (memory) ScriptThread;
  }
  thread->owner = nullptr;
  thread->next = nullptr;
  thread->listNext = nullptr;
  thread->listLink = nullptr;
  thread->reserved = nullptr;
  thread->depth = 0;
  thread->stackOffset = 0;
  thread->activations = 0;
  thread->instanceLost = false;
  thread->module = &module;
  // The thread holds a reference to its module until FreeThread gives it back.
  module.AddRef();
  thread->state = mainThread ? kThreadMain : kThreadRunning;
  thread->previous = currentThread_;
  currentThread_ = thread;
  return thread;
}

// Pops the current thread. One that is sleeping or waiting keeps its frames and its record, to be
// resumed by ProcessThreads; one in another state is ended and recycled. The result is false in
// either case.
bool ScriptContext::EndCurrentThread() {
  ScriptThread* thread = currentThread_;
  if (thread == nullptr) return false;
  currentThread_ = thread->previous;
  if (thread->state != kThreadSleeping && thread->state != kThreadWaiting) {
    EndThread(*thread);
    FreeThread(*thread);
  }
  return false;
}

void ScriptContext::FreeThread(ScriptThread& thread) {
  thread.next = freeThreads_;
  freeThreads_ = &thread;
  ScriptModule* module = thread.module;
  // The record is on the free list and has let go of its module before the reference is dropped,
  // so nothing reads the thread or the module after ReleaseRef.
  thread.module = nullptr;
  thread.reserved = nullptr;
  if (module != nullptr) module->ReleaseRef();
}

// Only links the thread into the suspended list; it stays current until EndCurrentThread pops it.
// The next field also links the free and processing lists, so a thread may be on just one of the
// three at a time.
void ScriptContext::SuspendCurrentThread() {
  if (currentThread_ == nullptr) return;
  currentThread_->next = suspended_;
  suspended_ = currentThread_;
}

void ScriptContext::DropThreadsOf(ScriptModule& module) {
  // The module may be dropped while ProcessThreads is in a pass, when the threads not yet visited
  // are on processing_ instead of suspended_.
  for (ScriptThread** list : {&suspended_, &processing_}) {
    // link addresses the pointer that leads to the current thread, so unlinking works the same at
    // the head and in the middle.
    ScriptThread** link = list;
    while (*link != nullptr) {
      ScriptThread* thread = *link;
      if (thread->module != &module) {
        link = &thread->next;
        continue;
      }
      *link = thread->next;
      EndThread(*thread);
      // Unlike FreeThread, this clears the module without releasing a reference to it.
      thread->module = nullptr;
      thread->reserved = nullptr;
      thread->next = freeThreads_;
      freeThreads_ = thread;
    }
  }
}

// Does not end the threads at once: it clears the instance in the frames that run on it and marks
// the thread, and ProcessThreads reports the error when the thread is due. The thread being
// resumed at the moment is on neither list and is not touched.
void ScriptContext::EndSuspendedThreadsOf(const Instance& instance) {
  for (ScriptThread* list : {suspended_, processing_}) {
    for (ScriptThread* thread = list; thread != nullptr; thread = thread->next) {
      // Frame 0 is unused and depth is the index of the top frame, so the range is 1 to depth
      // inclusive.
      for (int32_t depth = 1; depth <= thread->depth; ++depth) {
        CallFrame& frame = thread->frames[depth];
        if (frame.instance != &instance) continue;
        frame.instance = nullptr;
        thread->instanceLost = true;
      }
    }
  }
}

void ScriptContext::FreeAllThreads() {
  while (freeThreads_ != nullptr) {
    ScriptThread* thread = freeThreads_;
    freeThreads_ = thread->next;
    thread->~ScriptThread();
    Free(thread);
  }
  for (ScriptThread** list : {&suspended_, &processing_}) {
    while (*list != nullptr) {
      // The head is read afresh on each turn, because releasing a module below can change the
      // lists.
      ScriptThread* thread = *list;
      *list = thread->next;
      EndThread(*thread);
      ScriptModule* module = thread->module;
      thread->module = nullptr;
      if (module != nullptr) module->ReleaseRef();
      thread->~ScriptThread();
      Free(thread);
    }
  }
  // Modules that died above may have returned threads to the free list.
  while (freeThreads_ != nullptr) {
    ScriptThread* thread = freeThreads_;
    freeThreads_ = thread->next;
    thread->~ScriptThread();
    Free(thread);
  }
  if (currentThread_ != nullptr) {
    EndThread(*currentThread_);
    currentThread_->~ScriptThread();
    Free(currentThread_);
    currentThread_ = nullptr;
  }
}

void ScriptContext::SetProfilerScopeHook(ScopeHook hook, void* user) {
  // A null hook brings back the built-in ProfilerScope, which ignores the user pointer.
  scopeHook_ = hook != nullptr ? hook : ProfilerScope;
  scopeUser_ = hook != nullptr ? user : nullptr;
  profilerHook_ = hook == nullptr;
}

void ScriptContext::ThreadEnded(Instance*, ScriptThread&) {}

// Gives each suspended thread of this owner one turn. The whole suspended list becomes the
// processing list first, so a thread that suspends itself again during the pass lands on the fresh
// suspended_ and waits for the next call. Threads put back are pushed at the front, so A, B, C
// with none due come out as C, B, A.
void ScriptContext::ProcessThreads(float elapsedMs, void* owner) {
  ContextLockGuard guard(lock_);
  ScriptThread* const kept = currentThread_;
  // A pass can start while another is under way; the outer pass's remaining threads are kept here
  // and put back at the end.
  ScriptThread* const previousPass = processing_;
  processing_ = suspended_;
  suspended_ = nullptr;
  processedThreads_ = 0;
  if (processing_ == nullptr) {
    processing_ = previousPass;
    return;
  }
  char* const savedLocals = currentLocals_;
  void* const savedThis = this_->value.p;
  OpenProfilerScope(kProcessTag, kProcessScope);
  while (processing_ != nullptr) {
    ScriptThread* thread = processing_;
    processing_ = thread->next;
    thread->next = nullptr;
    if (thread->owner != owner) {
      thread->next = suspended_;
      suspended_ = thread;
      continue;
    }
    // Counts the owner's threads visited, including those that go on sleeping.
    ++processedThreads_;
    bool resume = false;
    switch (thread->state) {
      case kThreadSleeping:
        thread->timer -= elapsedMs;
        // With a timer of 40 and 16 ms per pass the timer goes to 24, 8 and -8, so the thread
        // resumes on the third pass. Exactly 0 resumes too.
        if (thread->timer > 0) {
          thread->next = suspended_;
          suspended_ = thread;
        } else {
          resume = true;
        }
        break;
      case kThreadWaiting:
        // A waiting thread is resumed on the next pass, however little time has gone by.
        resume = true;
        break;
      case kThreadEnded:
        FreeThread(*thread);
        break;
      default:
        break;
    }
    if (!resume) continue;
    // Set before the thread runs: unless the script sleeps or waits again, EndCurrentThread below
    // finds it running and frees it.
    thread->state = kThreadRunning;
    // Lets EndCurrentThread put the caller's thread back as the current one.
    thread->previous = kept;
    currentThread_ = thread;
    if (thread->instanceLost) {
      this_->value.p = nullptr;
      VMError(kNullInstanceText);
    } else if (thread->depth > thread->baseDepth) {
      Execute(*thread, thread->Top(), thread->baseDepth);
    }
    EndCurrentThread();
  }
  processing_ = previousPass;
  currentThread_ = kept;
  // The resumed scripts changed the interpreter's locals and this; the code that called in needs
  // its own back.
  currentLocals_ = savedLocals;
  this_->value.p = savedThis;
  CloseProfilerScope(kProcessTag, kProcessScope);
}

void ScriptContext::RunFunctionRecord(ScriptThread& thread, FunctionRecord& function,
                                      Instance* instance, void* const* argumentAddresses,
                                      const Variable* const* argumentRecords) {
  if (function.code == nullptr) return;
  char* const savedLocals = currentLocals_;
  void* const savedThis = this_->value.p;
  // Taken before the push, so Execute returns once this frame is done and leaves the caller's
  // frames alone.
  const int32_t base = thread.depth;
  CallFrame* frame = PushFrame(thread, function, instance);
  if (frame != nullptr) {
    if (SetupFrame(*frame, thread, argumentAddresses, argumentRecords)) {
      Execute(thread, *frame, base);
    } else {
      // The arguments could not be set up, so the push is undone by hand: the value stack goes
      // back to where the frame began and the frame is given up.
      thread.stackOffset = frame->entryOffset;
      frame->function = nullptr;
      --thread.depth;
    }
  }
  currentLocals_ = savedLocals;
  this_->value.p = savedThis;
}

namespace {

// Argument records serve as argument addresses (their value words) too.
struct RecordArguments {
  std::vector<void*> addresses;
  std::vector<const Variable*> records;
  // Keeps pointers into the caller's records, which must outlive this list. The array must hold at
  // least count entries, none of them null; a null array gives an empty list, and both accessors
  // then answer null.
  RecordArguments(Variable* const* arguments, size_t count) {
    if (arguments == nullptr) return;
    for (size_t n = 0; n < count; ++n) {
      addresses.push_back(&arguments[n]->value);
      records.push_back(arguments[n]);
    }
  }
  void* const* Addresses() const { return addresses.empty() ? nullptr : addresses.data(); }
  const Variable* const* Records() const { return records.empty() ? nullptr : records.data(); }
};

}  // namespace

void ScriptContext::RunFunction(ScriptThread& thread, uint32_t number, Instance* instance,
                                Class* cls, Variable* const* arguments) {
  ContextLockGuard guard(lock_);
  SetCurrentContext(this);
  const std::vector<FunctionRecord*>& functions = cls != nullptr ? cls->Functions() : Functions();
  // Numbers start at 1, so number 3 is functions[2]. Zero, a number past the end and an empty slot
  // all do nothing.
  if (number == 0 || number > functions.size() || functions[number - 1] == nullptr) return;
  FunctionRecord& function = *functions[number - 1];
  const RecordArguments list(arguments, function.paramCount);
  RunFunctionRecord(thread, function, instance, list.Addresses(), list.Records());
}

void ScriptModule::RunFunction(ScriptThread& thread, uint32_t number,
                               Instance* const* instanceLocation, Class* cls,
                               Variable* const* arguments) {
  ScriptContext& context = *context_;
  ContextLockGuard guard(context.Lock());
  ScriptContext::SetCurrentContext(&context);
  char* const savedLocals = context.CurrentLocals();
  void* const savedThis = context.This()->value.p;
  const int32_t base = thread.depth;
  CallFrame* frame = context.PushCallFrame(*this, thread, instanceLocation, cls, number);
  if (frame != nullptr) {
    // The parameter count is known only once PushCallFrame has found the function, so the argument
    // list is built after the push.
    const RecordArguments list(arguments, frame->function->paramCount);
    if (context.SetupFrame(*frame, thread, list.Addresses(), list.Records())) {
      context.Execute(thread, *frame, base);
    } else {
      // The same undoing of the push as in RunFunctionRecord.
      thread.stackOffset = frame->entryOffset;
      frame->function = nullptr;
      --thread.depth;
    }
  }
  context.RestoreMachineState(savedLocals, savedThis);
}

}  // namespace zrn
