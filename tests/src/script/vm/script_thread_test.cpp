/*
 * Runs small assembled scripts through waits, sleeps, errors, module unloading and shutdown, and
 * checks what becomes of their threads. A script that reaches `wait` leaves its thread in the
 * context's suspended list; ProcessThreads then takes the elapsed time and an owner tag and
 * resumes the threads that are due. A thread that has ended shows up in the free list. Scripts
 * report back through bound variables such as `r` and `seq`, which the tests read next to the two
 * lists and the error text. The time limit tests install a clock that counts its own reads, so
 * they do not depend on real time.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/src/script/vm/vm_fixture.h"

namespace zrn {
namespace {

TEST_F(VmFixture, ContextStartsWithOneCurrentMainThreadThatDoesNotHoldIt) {
  ScriptThread* main = context.CurrentThread();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->state, kThreadMain);
  EXPECT_EQ(main->previous, nullptr);
  EXPECT_EQ(context.SuspendedThreads(), nullptr);
  EXPECT_EQ(context.FreeThreads(), nullptr);
  // A reference held by the main thread would show up here as a 3.
  EXPECT_EQ(context.RefCount(), 2) << "the creator and the test module";
}

TEST_F(VmFixture, SleepResumesInTheFirstPassThatReachesItsTime) {
  as.Float("t", 500);
  Variable& r = as.Int("r", 0);
  FunctionRecord& f = as.Function("f", {}, {}, "wait t\n imove 1 r\n rts");
  EXPECT_EQ(Run(f), "");
  ASSERT_NE(context.SuspendedThreads(), nullptr);
  EXPECT_EQ(context.SuspendedThreads()->state, kThreadSleeping);
  // 200 + 200 + 99.5 = 499.5 is still short of 500, and the final 0.5 makes it exactly 500. So a
  // sleep ends when its time is reached, not only once it is passed. All these values are exact in
  // binary floating point, so rounding cannot shift the boundary.
  const float passes[] = {200, 200, 99.5f};
  for (const float elapsed : passes) {
    context.ProcessThreads(elapsed, nullptr);
    EXPECT_EQ(r.value.i, 0);
  }
  context.ProcessThreads(0.5f, nullptr);
  EXPECT_EQ(r.value.i, 1);
  EXPECT_EQ(context.SuspendedThreads(), nullptr);
  EXPECT_NE(context.FreeThreads(), nullptr) << "the ended thread is kept for reuse";
}

TEST_F(VmFixture, ThreadsWaitingInOnePassResumeInReverseOrder) {
  Variable& seq = as.Int("seq", 0);
  Variable& first = as.Int("first", 0);
  Variable& second = as.Int("second", 0);
  // Each function takes a number from `seq` and keeps it. Thread b was started last and resumes
  // first, so it stores 1 in `second`; a then raises `seq` to 2 and stores that in `first`.
  FunctionRecord& a = as.Function("a", {}, {}, "wait\n inc seq\n move seq first\n rts");
  FunctionRecord& b = as.Function("b", {}, {}, "wait\n inc seq\n move seq second\n rts");
  Run(a);
  Run(b);
  context.ProcessThreads(16, nullptr);
  EXPECT_EQ(second.value.i, 1);
  EXPECT_EQ(first.value.i, 2);
  EXPECT_EQ(seq.value.i, 2);
  EXPECT_EQ(context.ProcessedThreads(), 2u);
}

// Counts the two kinds of hook call. The hook is a plain function pointer, so the counter travels
// through the `user` argument.
struct ScopeCounter {
  int begins = 0;
  int ends = 0;
  static void Hook(const char*, const char*, bool begin, void* user) {
    auto* counter = static_cast<ScopeCounter*>(user);
    ++(begin ? counter->begins : counter->ends);
  }
};

TEST_F(VmFixture, OnlyPassesWithSuspendedThreadsOpenTheProfilerScope) {
  ScopeCounter counter;
  context.SetProfilerScopeHook(&ScopeCounter::Hook, &counter);
  // Nothing is suspended yet, so this pass must not call the hook at all.
  context.ProcessThreads(16, nullptr);
  EXPECT_EQ(counter.begins, 0);
  FunctionRecord& f = as.Function("f", {}, {}, "wait\n rts");
  Run(f);
  context.ProcessThreads(16, nullptr);
  EXPECT_EQ(counter.begins, 1);
  EXPECT_EQ(counter.ends, 1);
}

TEST_F(VmFixture, ProcessedCountCoversOnlyThreadsOfTheGivenOwner) {
  // Only the addresses of the tags matter, as identities of two owners; their values are never
  // read.
  int tagA = 0;
  int tagB = 0;
  Variable& runs = as.Int("runs", 0);
  FunctionRecord& f = as.Function("f", {}, {}, "wait\n inc runs\n rts");
  Run(f, nullptr, nullptr, nullptr, &tagA);
  Run(f, nullptr, nullptr, nullptr, &tagA);
  Run(f, nullptr, nullptr, nullptr, &tagB);
  context.ProcessThreads(16, &tagA);
  EXPECT_EQ(context.ProcessedThreads(), 2u);
  EXPECT_EQ(runs.value.i, 2);
  ASSERT_NE(context.SuspendedThreads(), nullptr);
  EXPECT_EQ(context.SuspendedThreads()->owner, &tagB);
  // A null owner is not a wildcard: it selects threads started without an owner, so tagB's thread
  // stays asleep and the processed count drops from 2 to 0.
  context.ProcessThreads(16, nullptr);
  EXPECT_EQ(context.ProcessedThreads(), 0u);
  context.ProcessThreads(16, &tagB);
  EXPECT_EQ(runs.value.i, 3);
}

TEST_F(VmFixture, ThreadOfADyingModuleIsFreedAndNeverResumed) {
  ScriptModule* doomed = context.CreateModule("Doomed", nullptr, 1 << 16);
  test::Assembler local(context, *doomed);
  Variable& r = as.Int("r", 0);
  // `r` is created through the fixture's assembler and only bound by name here, so it can still be
  // read after the doomed module is gone.
  local.Bind("r", r);
  // Puts a string in the register so that the call with `regs=s1` has something to save, and
  // freeing the thread has to deal with a saved string as well.
  context.AssignString("saved", &context.Register('s', 0).value.text, true);
  local.Function("sleeper", {}, {}, "wait\n imove 1 r\n rts");
  FunctionRecord& f = local.Function("f", {}, {}, "call sleeper regs=s1\n rts");
  ScriptThread* thread = context.NewThread(false, *doomed);
  doomed->RunFunction(*thread, local.Number(f), nullptr, nullptr, nullptr);
  // Closes the run begun with NewThread. The thread stopped at its `wait` instead of returning, so
  // it is found in the suspended list afterwards and not in the free one.
  context.EndCurrentThread();
  ASSERT_EQ(context.SuspendedThreads(), thread);
  EXPECT_EQ(doomed->RefCount(), 2);
  // The host unloads the module while its thread sleeps.
  const size_t modules = context.ModuleCount();
  // Two references were counted above, so the second release is the last one. A sleeping thread
  // does not keep its module alive; it moves to the free list instead.
  doomed->ReleaseRef();
  doomed->ReleaseRef();
  EXPECT_EQ(context.ModuleCount(), modules - 1);
  EXPECT_EQ(context.SuspendedThreads(), nullptr);
  EXPECT_EQ(context.FreeThreads(), thread);
  context.ProcessThreads(16, nullptr);
  EXPECT_EQ(r.value.i, 0);
}

// A thread asleep in a method of an instance another script deletes would
// wake with its `this` gone: it is ended instead, and its resume reports
// the error of a null instance. A thread of another instance goes on.
TEST_F(VmFixture, SleepingThreadOfADeletedInstanceReportsANullInstanceAndNeverRuns) {
  struct Case {
    const char* entry;  // the method the thread starts in
    // Final `m_Count` of the untouched instance. Nap stores 5; when Outer is the entry, Nap
    // returns to it and 6 overwrites the 5, which proves that the calling frame resumed too.
    int32_t survivorCount;
  };
  const Case cases[] = {
      {"Nap", 5},    // asleep in the method itself
      {"Outer", 6},  // asleep in a method the first one called
  };
  Class& cls = NewClass("Napper");
  Member(cls, context.IntType(), 0, 1, "m_Count");
  Variable& doomed = Ref("doomed", cls);
  Variable& r = as.Int("r", 0);
  as.Function("Nap", {}, {}, "wait\n imove 5 this.m_Count\n inc r\n rts", &cls);
  as.Function("Outer", {}, {}, "call this:Nap\n imove 6 this.m_Count\n rts", &cls);
  FunctionRecord& remove = as.Function("remove", {}, {}, "delete doomed\n rts");
  for (const Case& each : cases) {
    SCOPED_TRACE(each.entry);
    Instance* victim = context.CreateClassInstance(cls, false);
    Instance* survivor = context.CreateClassInstance(cls, false);
    // Set again for each case, because the script's `delete` leaves the variable null.
    doomed.value.p = victim;
    r.value.i = 0;
    FunctionRecord& entry = *cls.Functions()[cls.LocalFunctionIndex(each.entry)];
    // Suspended threads resume newest first: the survivor's, then the victim's.
    EXPECT_EQ(Run(entry, victim, &cls), "");
    EXPECT_EQ(Run(entry, survivor, &cls), "");
    EXPECT_EQ(Run(remove), "");
    EXPECT_EQ(doomed.value.p, nullptr);
    context.ProcessThreads(16, nullptr);
    // The victim's thread comes last in the pass, so its error is the one left to read, after the
    // survivor has already run to its end.
    EXPECT_EQ(ErrorText(), "NULL pointer to instance");
    EXPECT_EQ(*static_cast<int32_t*>(survivor->FindVarPtr("m_Count")), each.survivorCount);
    EXPECT_EQ(r.value.i, 1) << "only the survivor's thread ran on";
    EXPECT_EQ(context.SuspendedThreads(), nullptr);
    EXPECT_NE(context.FreeThreads(), nullptr) << "the ended thread is kept for reuse";
    context.DeleteInstance(survivor, false);
  }
}

// RunMain executes on the main thread itself, where `wait` is an error instead of a suspension.
// The function stops there, so `r` keeps its 0 and nothing enters the suspended list.
TEST_F(VmFixture, WaitOnTheMainThreadIsRefused) {
  Variable& r = as.Int("r", 0);
  FunctionRecord& f = as.Function("f", {}, {}, "wait\n imove 1 r\n rts");
  EXPECT_EQ(RunMain(f), "Cannot stop main thread");
  EXPECT_EQ(r.value.i, 0);
  EXPECT_EQ(context.SuspendedThreads(), nullptr);
  EXPECT_EQ(context.CurrentThread()->depth, 1)
      << "the stopped frame stays until the caller ends it";
}

TEST_F(VmFixture, ThreadCallOfAWaitingFunctionReturnsAtOnce) {
  Variable& r = as.Int("r", 0);
  Variable& rest = as.Int("rest", 0);
  // The argument 7 reaches `rest` only in the later pass, when `f` has long returned, so it has to
  // live with the waiting thread and not with the caller.
  as.Function("worker", {{"n", context.IntType()}}, {}, "wait\n move n rest\n rts");
  FunctionRecord& f = as.Function("f", {}, {}, "tcall worker 7\n imove 1 r\n rts");
  EXPECT_EQ(RunMain(f), "");
  EXPECT_EQ(r.value.i, 1);
  EXPECT_EQ(rest.value.i, 0);
  EXPECT_EQ(context.CurrentThread()->state, kThreadMain);
  context.ProcessThreads(16, nullptr);
  EXPECT_EQ(rest.value.i, 7);
}

// A clock that moves by one on each read, before returning: the first read of a default one gives
// 1001. A time limit thus becomes a number of reads, and an endless loop is stopped at a
// repeatable point.
struct FakeClock {
  uint64_t now = 1000;
  static uint64_t Read(void* user) { return ++static_cast<FakeClock*>(user)->now; }
};

TEST_F(VmFixture, RunawayResumedThreadStopsAtTheTimeLimitAndOthersGoOn) {
  FakeClock clock;
  context.SetClock(&FakeClock::Read, &clock);
  context.SetScriptTimeLimit(3);
  Variable& r = as.Int("r", 0);
  FunctionRecord& loop = as.Function("loop", {}, {}, "wait\n again: jump again");
  FunctionRecord& patient = as.Function("patient", {}, {}, "wait\n wait\n imove 1 r\n rts");
  // Started first, so it resumes after the runaway thread. Its turn comes when the limit error has
  // already been raised, and it must still get to its second `wait`.
  Run(patient);
  Run(loop);
  context.ProcessThreads(16, nullptr);
  EXPECT_STREQ(context.LastError(), "Script time limit exceeded");
  ASSERT_NE(context.SuspendedThreads(), nullptr);
  EXPECT_EQ(context.SuspendedThreads()->next, nullptr) << "only the patient thread waits again";
  context.ProcessThreads(16, nullptr);
  // The error of the previous pass does not carry over into this one, which takes the patient
  // thread past its second `wait`.
  EXPECT_FALSE(context.ErrorFlag());
  EXPECT_EQ(r.value.i, 1);
}

// A native that calls back into the scripts: the nested run shares the
// clock of the entry that called the native.
ScriptModule* gCallbackModule = nullptr;
// The native's signature has no user pointer, so the test passes the function to call through
// these globals. They must be set before the outer script runs.
uint32_t gCallbackNumber = 0;
void CallBack(void**, Variable*) {
  ScriptContext& context = *ScriptContext::Current();
  gCallbackModule->RunFunction(*context.CurrentThread(), gCallbackNumber, nullptr, nullptr,
                               nullptr);
}

TEST_F(VmFixture, NestedEntriesShareTheOutermostEntrysClock) {
  FakeClock clock{0};
  context.SetClock(&FakeClock::Read, &clock);
  context.SetScriptTimeLimit(3);
  // The branch back is taken for n = 1 to 196608, that is 3 * 65536 times, and not at 196609. With
  // one look at the clock per 65536 jumps back, the outer loop uses up three looks. The callback's
  // first look is then the fourth on the shared clock and exceeds the limit; with a clock of its
  // own, `spins` would go past 65536.
  as.Int("laps", 3 * 65536 + 1);
  Variable& n = as.Int("n", 0);
  Variable& spins = as.Int("spins", 0);
  FunctionRecord& spin = as.Function("spin", {}, {}, "again: inc spins\n jump again");
  FunctionRecord& native = as.Declare("native", {}, {}, nullptr, kFuncInternal);
  native.code = reinterpret_cast<void*>(&CallBack);
  gCallbackModule = module;
  gCallbackNumber = as.Number(spin);
  FunctionRecord& outer = as.Function("outer", {}, {}, R"(
  loop:
      inc n
      cmpi laps n
      blt loop
      icall.f native
      rts)");
  EXPECT_EQ(Run(outer), "Script time limit exceeded");
  EXPECT_EQ(n.value.i, 3 * 65536 + 1) << "three looks at the clock stayed within the limit";
  EXPECT_EQ(spins.value.i, 65536) << "the callback stopped at its first look";
}

TEST_F(VmFixture, RecursionThroughThreadCallsIsStoppedBeforeTheNativeStackRunsOut) {
  // Declared before it is defined, so that the name exists when the body that calls it is
  // assembled.
  FunctionRecord& f = as.Declare("spawn", {});
  as.Define(f, "tcall spawn\n rts");
  EXPECT_EQ(Run(f), "Stack overflow");
  // Every nested thread has been left again on the way out, not just the innermost one.
  EXPECT_EQ(context.CurrentThread()->state, kThreadMain);
}

// A script starting waiting threads without end is stopped once the
// context holds its most threads, long before the clock is read: a thread
// takes tens of kilobytes, and the threads waiting stay.
TEST_F(VmFixture, StartingThreadsWithoutEndStopsAtTheThreadCap) {
  as.Function("sleeper", {}, {}, "wait\n rts");
  FunctionRecord& f = as.Function("f", {}, {}, "again: tcall sleeper\n jump again");
  EXPECT_EQ(Run(f), "Too many script threads");
  uint32_t waiting = 0;
  for (ScriptThread* thread = context.SuspendedThreads(); thread != nullptr; thread = thread->next)
    ++waiting;
  EXPECT_GT(waiting, 0u);
  // Strictly below the cap, because threads that are not waiting, such as the one running `f`,
  // count as well.
  EXPECT_LT(waiting, ScriptContext::kMaxThreads);
  // Once they ran out, threads start again.
  context.ProcessThreads(16, nullptr);
  EXPECT_EQ(context.SuspendedThreads(), nullptr);
  // The cap limits the threads held at one time, not the number ever started: after the pass
  // above, a new one can start.
  FunctionRecord& g = as.Function("g", {}, {}, "tcall sleeper\n rts");
  EXPECT_EQ(Run(g), "");
  EXPECT_NE(context.SuspendedThreads(), nullptr);
}

TEST_F(VmFixture, SleepingThreadsAtShutdownGiveBackTheirSavedCopies) {
  // The call below saves this string while the sleeper waits. The thread never resumes to restore
  // it, so the cleanup has to free the copy.
  context.AssignString("kept while asleep", &context.Register('s', 0).value.text, true);
  as.Function("sleeper", {}, {}, "wait\n rts");
  FunctionRecord& f = as.Function("f", {}, {}, "call sleeper regs=s1\n rts");
  Run(f);
  ASSERT_NE(context.SuspendedThreads(), nullptr);
  // The context's cleanup ends the thread; the leak checker sees the rest.
  context.Cleanup();
  EXPECT_EQ(context.SuspendedThreads(), nullptr);
  EXPECT_EQ(context.CurrentThread(), nullptr);
}

}  // namespace
}  // namespace zrn
