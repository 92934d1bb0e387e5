// The interpreter beside the equivalent C++ as its floor: an integer loop, a
// call-heavy recursion, starting and ending script threads against
// allocating a thread record, and one scheduler pass over 10,000 sleeping
// threads against a plain pass over their timers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace {

using namespace zrn;

// Assembles interpreter instructions by hand and times them beside plain C++ doing comparable
// work. Code gathers instruction bytes in a vector, and InstallIn copies them into a module's pool
// for a function record, so a Code object may go away before the function runs. Machine holds the
// context and module, and turns variables and call sites into the 16-bit numbers that instructions
// carry. A script benchmark creates its operands first, because the code embeds their numbers,
// then emits and installs the code, and passes Run the function's position in the module's list,
// counted from 1.
class Code {
 public:
  // length is the size in bytes of the whole instruction, its 4-byte head included. The caller
  // must append the other length - 4 bytes itself: a kOpCall of length 12 is followed by two Put32
  // calls.
  void Op(uint8_t opcode, uint32_t length, int16_t imm) {
    Put32(EncodeInstruction(opcode, length, imm));
  }
  // Emits 4 + 3 * 4 = 16 bytes, widening the operand numbers to 32 bits. Arithmetic uses name the
  // destination last; kOpCmpi tests its second operand against its first and leaves the third 0.
  void Triple(uint8_t opcode, uint16_t a, uint16_t b, uint16_t c) {
    Op(opcode, 16, 0);
    Put32(a);
    Put32(b);
    Put32(c);
  }
  void Put16(uint16_t value) { Put(&value, 2); }
  void Put32(uint32_t value) { Put(&value, 4); }
  uint32_t Here() const { return static_cast<uint32_t>(bytes_.size()); }
  // Branch distance in 4-byte words, counted from the start of the branch itself, so it must be
  // taken before the branch is emitted. In the integer loop the target is 16 and the branch sits
  // at 48, giving (16 - 48) / 4 = -8. The signed casts keep a backward distance from wrapping.
  int16_t Back(uint32_t target) const {
    return static_cast<int16_t>((static_cast<int32_t>(target) - static_cast<int32_t>(Here())) / 4);
  }
  // The function's code becomes a copy of these bytes in pool.
  void InstallIn(FunctionRecord& function, IStaticBuffer& pool) const {
    function.code = pool.AllocCopy(static_cast<uint32_t>(bytes_.size()), bytes_.data());
    function.codeBytes = static_cast<uint32_t>(bytes_.size());
  }

 private:
  // Appends the value's bytes in host order, without padding or alignment.
  void Put(const void* data, size_t size) {
    const auto* from = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
  }
  std::vector<uint8_t> bytes_;
};

// The context is declared before the module because the module's initializer uses it. The
// destructor body runs before members are destroyed, so the module reference is dropped while the
// context still exists.
struct Machine {
  ScriptContext context{CreateStaticBuffer(1 << 16, false)};
  ScriptModule* module = context.CreateModule("Bench", nullptr, 1 << 18);
  ~Machine() { module->ReleaseRef(); }

  // Stores value as an int, so a float global needs its value.f set afterwards. The variable goes
  // both into the module's globals and into the operand table, whose number is returned for use in
  // instructions.
  uint16_t Global(Variable*& out, VarType* type, int32_t value) {
    out = module->NewVariable(type, kVarModule, 1, true, "g");
    out->value.i = value;
    module->Globals().push_back(out);
    return module->Operands().AddDirect(*out);
  }
  // A function's number is its place in this list plus one, so the order of Function calls decides
  // what Site and Run must be given. The code stays unset until InstallIn.
  FunctionRecord* Function(std::vector<Variable*> locals, uint8_t params) {
    auto* function = new FunctionRecord();
    function->name = "f";
    function->module = module;
    function->flags = kFuncScript | kFuncNoLocalStorage;
    function->paramCount = params;
    function->locals = std::move(locals);
    module->Functions().push_back(function);
    return function;
  }
  uint16_t Site(uint16_t number) {
    CallSiteRecord site;
    site.module = module;
    site.function = number;
    return static_cast<uint16_t>(module->AddCallSite(site));
  }
  // Starts a new thread per call, so locals and thread setup are part of whatever the caller
  // times. Globals keep their values from one call to the next.
  void Run(uint32_t number) {
    ScriptThread* thread = context.NewThread(false, *module);
    module->RunFunction(*thread, number, nullptr, nullptr, nullptr);
    context.EndCurrentThread();
  }
};

// i = 0; do i = i + 1 while (i < n)
void BM_ScriptIntegerLoop(benchmark::State& state) {
  Machine machine;
  Variable* i = nullptr;
  Variable* n = nullptr;
  Variable* one = nullptr;
  Variable* zero = nullptr;
  const uint16_t iOp = machine.Global(i, machine.context.IntType(), 0);
  const uint16_t nOp =
      machine.Global(n, machine.context.IntType(), static_cast<int32_t>(state.range(0)));
  const uint16_t oneOp = machine.Global(one, machine.context.IntType(), 1);
  const uint16_t zeroOp = machine.Global(zero, machine.context.IntType(), 0);
  Code code;
  // i is a global that still holds n after the previous run, so the code itself has to reset it.
  code.Triple(kOpAddi, zeroOp, zeroOp, iOp);
  const uint32_t loop = code.Here();
  code.Triple(kOpAddi, iOp, oneOp, iOp);
  code.Triple(kOpCmpi, nOp, iOp, 0);
  code.Op(kOpBlt, 4, code.Back(loop));
  code.Op(kOpRts, 4, 0);
  code.InstallIn(*machine.Function({}, 0), machine.module->Pool());
  uint64_t instructions = 0;
  for (auto _ : state) {
    // The counter is 32 bits wide. Unsigned subtraction still gives the right difference if it
    // wraps once during a run, and the 64-bit sum collects the differences. With n = 100,000 a run
    // executes 1 + 3 * 100,000 + 1 = 300,002 instructions.
    const uint32_t before = machine.context.InstructionCount();
    machine.Run(1);
    instructions += machine.context.InstructionCount() - before;
  }
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptIntegerLoop)->Arg(100000);

void BM_CppIntegerLoop(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  uint64_t steps = 0;
  for (auto _ : state) {
    int32_t i = 0;
    do {
      // Without this the compiler could replace the whole loop by its final value.
      benchmark::DoNotOptimize(i += 1);
    } while (i < n);
    // Credits three instructions per pass, matching the script's add, compare and branch, so that
    // both rates share a unit.
    steps += 3u * static_cast<uint64_t>(n);
  }
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CppIntegerLoop)->Arg(100000);

// fib(n): r = n < 2 ? n : fib(n - 1) + fib(n - 2), results through a global.
void BM_ScriptRecursion(benchmark::State& state) {
  Machine machine;
  ScriptContext& context = machine.context;
  Variable* r = nullptr;
  Variable* one = nullptr;
  Variable* two = nullptr;
  Variable* arg = nullptr;
  Variable* zero = nullptr;
  const uint16_t zeroOp = machine.Global(zero, context.IntType(), 0);
  const uint16_t rOp = machine.Global(r, context.IntType(), 0);
  const uint16_t oneOp = machine.Global(one, context.IntType(), 1);
  const uint16_t twoOp = machine.Global(two, context.IntType(), 2);
  const uint16_t argOp =
      machine.Global(arg, context.IntType(), static_cast<int32_t>(state.range(0)));
  std::vector<Variable*> locals;
  for (int n = 0; n < 3; ++n)
    locals.push_back(machine.module->NewVariable(context.IntType(), kVarLocal, 1, true, "l"));
  // This must be the first function added, because the call site below refers to number 1. Local 0
  // is the parameter n, local 1 keeps the first result and local 2 holds the argument for the next
  // call.
  FunctionRecord* fib = machine.Function(locals, 1);
  OperandTable& table = machine.module->Operands();
  const uint16_t nOp = table.AddLocal(context.CurrentLocalsLocation(), 0, *locals[0]);
  const uint16_t aOp = table.AddLocal(context.CurrentLocalsLocation(), 1, *locals[1]);
  const uint16_t tOp = table.AddLocal(context.CurrentLocalsLocation(), 2, *locals[2]);
  const uint16_t self = machine.Site(1);
  Code code;
  code.Triple(kOpCmpi, twoOp, nOp, 0);
  // The branch starts at byte 16, and 16 + 6 * 4 = 40 is the kOpSubi that begins the recursive
  // case.
  code.Op(kOpBge, 4, 6);  // past the base case's three instructions
  code.Triple(kOpAddi, nOp, zeroOp, rOp);
  code.Op(kOpRts, 4, 0);
  code.Triple(kOpSubi, nOp, oneOp, tOp);
  code.Op(kOpCall, 12, static_cast<int16_t>(self));
  code.Put32(0);
  code.Put32(tOp);
  // The second call overwrites r, so fib(n - 1) is saved in a local first.
  code.Triple(kOpAddi, rOp, zeroOp, aOp);
  code.Triple(kOpSubi, nOp, twoOp, tOp);
  code.Op(kOpCall, 12, static_cast<int16_t>(self));
  code.Put32(0);
  code.Put32(tOp);
  code.Triple(kOpAddi, rOp, aOp, rOp);
  code.Op(kOpRts, 4, 0);
  code.InstallIn(*fib, machine.module->Pool());
  // Function 2 passes the global argument to fib, since Run itself supplies no arguments.
  Code entry;
  entry.Op(kOpCall, 12, static_cast<int16_t>(self));
  entry.Put32(0);
  entry.Put32(argOp);
  entry.Op(kOpRts, 4, 0);
  entry.InstallIn(*machine.Function({}, 0), machine.module->Pool());
  uint64_t instructions = 0;
  for (auto _ : state) {
    const uint32_t before = context.InstructionCount();
    machine.Run(2);
    instructions += context.InstructionCount() - before;
  }
  // 6765 is fib(20). For another argument the result goes unchecked.
  if (r->value.i != 6765 && state.range(0) == 20) state.SkipWithError("wrong result");
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptRecursion)->Arg(20);

int32_t Fib(int32_t n) {
  return n < 2 ? n : Fib(n - 1) + Fib(n - 2);
}

void BM_CppRecursion(benchmark::State& state) {
  for (auto _ : state) {
    int32_t n = static_cast<int32_t>(state.range(0));
    // Makes the compiler treat n as unknown, so the call can't be computed in advance. Fib(20)
    // makes 21,891 calls, itself included.
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(Fib(n));
  }
}
BENCHMARK(BM_CppRecursion)->Arg(20);

// A thread started, given an empty run and ended; records are recycled.
void BM_ScriptThreadStartEnd(benchmark::State& state) {
  Machine machine;
  Code code;
  code.Op(kOpRts, 4, 0);
  code.InstallIn(*machine.Function({}, 0), machine.module->Pool());
  // The warm-up run lets first-time allocations happen before the byte count is taken. The
  // comparison after the loop then reports any net growth.
  machine.Run(1);
  const int64_t bytes = machine.context.ScriptBytes();
  for (auto _ : state) machine.Run(1);
  if (machine.context.ScriptBytes() != bytes) state.SkipWithError("allocated after warm-up");
}
BENCHMARK(BM_ScriptThreadStartEnd);

void BM_ThreadRecordNewDelete(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<ScriptThread> record(new ScriptThread);
    benchmark::DoNotOptimize(record.get());
  }
}
BENCHMARK(BM_ThreadRecordNewDelete);

// One pass over 10,000 threads that keep sleeping.
void BM_ScriptProcessSleepingThreads(benchmark::State& state) {
  Machine machine;
  Variable* sleep = nullptr;
  const uint16_t sleepOp = machine.Global(sleep, machine.context.FloatType(), 0);
  // Floats near 1e30 lie far more than 16 apart, so subtracting 16 leaves such a value unchanged
  // and no number of passes brings it to zero.
  sleep->value.f = 1e30f;
  Code code;
  // The 8 bytes are the 4-byte head and two 16-bit fields.
  code.Op(kOpWait, 8, 0);
  code.Put16(sleepOp);
  code.Put16(0);
  code.Op(kOpRts, 4, 0);
  code.InstallIn(*machine.Function({}, 0), machine.module->Pool());
  // Threads are started before the timing loop, so their creation isn't measured.
  for (int n = 0; n < 10000; ++n) machine.Run(1);
  for (auto _ : state) machine.context.ProcessThreads(16, nullptr);
  state.SetItemsProcessed(state.iterations() * 10000);
  machine.context.Cleanup();
}
BENCHMARK(BM_ScriptProcessSleepingThreads);

void BM_PlainTimerPass(benchmark::State& state) {
  std::vector<float> timers(10000, 1e30f);
  for (auto _ : state) {
    // The timers stay at 1e30 for the same rounding reason, yet the subtraction and store are
    // still performed.
    for (float& timer : timers) timer -= 16;
    benchmark::DoNotOptimize(timers.data());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PlainTimerPass);

}  // namespace
