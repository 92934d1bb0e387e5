// "GetOrigin" and "SetOrigin" of an entity called from a script loop, beside
// the same entity operations called directly from C++: the cost the binding
// adds to each call (argument addresses, the receiver's tracker, the result
// record). Each side runs ten million calls; ns_per_call is per call.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/src/script/bench_support.h"
#include "src/script/compiler/script_compiler.h"
#include "src/script/classes/managed_classes.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/world_natives.h"
#include "src/script/host/quillon_script_context.h"
#include "src/system/cparser.h"
#include "src/system/engine_log.h"
#include "src/system/static_buffer.h"
#include "src/base_world/base_world_start_up.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace {

using namespace zrn;

// Times two entity operations through compiled script loops and through plain C++ loops with the
// same call count. Each benchmark builds its own Host, which installs the entity types, compiles
// kScript, binds the methods and stores one entity in g_Entity. ScriptLoop then runs a whole
// script function as one benchmark iteration, while the direct benchmarks take the entity from the
// Host and loop over it themselves. A Host sets the global script context and the log sink and
// clears them when destroyed, so two must not be alive together.
constexpr int32_t kEntityCalls = 10'000'000;

constexpr char kScript[] = R"(
class IEntity
{
	proto vector GetOrigin();
	proto void SetOrigin(vector origin);
};

IEntity g_Entity;
int g_Laps;
vector g_Sum;

void EmptyLoop()
{
	for (int n = 0; n < g_Laps; n++)
	{
	}
}

void GetLoop()
{
	vector sum;
	for (int n = 0; n < g_Laps; n++)
		sum = g_Entity.GetOrigin();
	g_Sum = sum;
}

void SetLoop()
{
	vector at = "1 2 3";
	for (int n = 0; n < g_Laps; n++)
		g_Entity.SetOrigin(at);
}
)";

using bench::PerCall;
using bench::Quiet;

// A host context with the loops compiled and the entity methods bound.
class Host {
 public:
  Host() : installed_(Install()), context_(CreateStaticBuffer(1u << 20, false)) {
    SetEngineLogSink(&Quiet);
    QuillonScriptContext::SetGlobal(&context_);
    context_.RegisterEngineTypes();
    CParser parser;
    // sizeof counts the terminating zero of the literal, which is not part of the source.
    parser.AddSource("bench.c", kScript, sizeof kScript - 1);
    ScriptCompiler compiler;
    compiler.Init();
    ok_ = compiler.CompileModule(parser, context_, context_);
    // The script declares both methods as proto, without bodies, so the binding follows the
    // compile that produced those declarations.
    RegisterEntityMethods(context_);
    Class* const entityClass = context_.EntityClass();
    if (ok_ && entityClass != nullptr) {
      entity_ = context_.CreateClassInstance(*entityClass, false);
      Variable* const global = context_.FindGlobal("g_Entity");
      if (global != nullptr) StoreInstance(*global, &global->value.p, entity_);
    }
    // The largest 32-bit limit, so that a loop of ten million laps is not cut short.
    context_.SetScriptTimeLimit(0xFFFFFFFFu);
    // The lap count comes from here and not from the script text, so one constant governs the
    // script loops and the direct loops.
    if (Variable* const laps = context_.FindGlobal("g_Laps")) laps->value.i = kEntityCalls;
  }
  // g_Entity is emptied before its instance is deleted, so the global never refers to a dead
  // entity. The global context pointer is cleared here too, because context_ itself is destroyed
  // only after this body ends.
  ~Host() {
    if (Variable* const global = context_.FindGlobal("g_Entity"))
      StoreInstance(*global, &global->value.p, nullptr);
    if (entity_ != nullptr) context_.DeleteInstance(entity_, false);
    QuillonScriptContext::SetGlobal(nullptr);
    SetEngineLogSink(nullptr);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool Ready() const { return ok_ && entity_ != nullptr; }
  // Runs the global function on a thread of its own.
  bool Run(const char* function) {
    // A negative index means that no function has this name. RunFunction takes the index plus one,
    // so the function at index 4 is started as 5.
    const int32_t index = context_.FindFunctionIndex(function);
    if (index < 0) return false;
    ScriptThread* const thread = context_.NewThread(false, context_);
    if (thread == nullptr) return false;
    context_.RunFunction(*thread, static_cast<uint32_t>(index + 1), nullptr, nullptr, nullptr);
    context_.EndCurrentThread();
    return !context_.ErrorFlag();
  }
  Entity& TheEntity() { return *AsEntity(entity_); }
  const char* Error() const { return context_.ErrorFlag() ? context_.LastError() : nullptr; }

 private:
  // Entities that keep their transform, as world objects do; installed
  // before the context declares the entity class.
  static bool Install() {
    InstallBaseWorld();
    test::InstallPlacedEntities();
    return true;
  }
  // Must stay declared before context_: members are initialised in declaration order, and this one
  // exists so that Install runs before the context is constructed.
  bool installed_;
  QuillonScriptContext context_;
  Instance* entity_ = nullptr;
  bool ok_ = false;
};

template <size_t N>
void ScriptLoop(benchmark::State& state, const char (&function)[N]) {
  Host host;
  if (!host.Ready()) {
    state.SkipWithError("the loops did not compile or bind");
    return;
  }
  // Looking up the function and creating its thread happen once per iteration, so their cost is
  // spread over ten million laps.
  for (auto _ : state) {
    if (!host.Run(function)) state.SkipWithError("the loop did not run");
  }
  if (const char* const error = host.Error()) state.SkipWithError(error);
  PerCall(state, kEntityCalls);
}

void BM_ScriptEmptyLoop(benchmark::State& state) {
  // Gives the cost of the bare loop; subtracting it from the other two script figures leaves the
  // call and its assignment.
  ScriptLoop(state, "EmptyLoop");
}
BENCHMARK(BM_ScriptEmptyLoop)->Unit(benchmark::kMillisecond);

void BM_ScriptGetOrigin(benchmark::State& state) {
  ScriptLoop(state, "GetLoop");
}
BENCHMARK(BM_ScriptGetOrigin)->Unit(benchmark::kMillisecond);

void BM_ScriptSetOrigin(benchmark::State& state) {
  ScriptLoop(state, "SetLoop");
}
BENCHMARK(BM_ScriptSetOrigin)->Unit(benchmark::kMillisecond);

void BM_DirectGetOrigin(benchmark::State& state) {
  Host host;
  // The pointer itself is volatile, so it is read again on every lap and the compiler cannot
  // assume which object it names.
  Entity* volatile entity = &host.TheEntity();
  float sum[3] = {};
  for (auto _ : state) {
    for (int32_t n = 0; n < kEntityCalls; ++n) {
      const Matrix4 transform = entity->GetTransform();
      // Copies the three position floats out, so that the direct side also ends with a plain
      // vector, as the script assignment does.
      std::memcpy(sum, &transform.position, sizeof sum);
      benchmark::DoNotOptimize(sum);
    }
  }
  PerCall(state, kEntityCalls);
}
BENCHMARK(BM_DirectGetOrigin)->Unit(benchmark::kMillisecond);

void BM_DirectSetOrigin(benchmark::State& state) {
  Host host;
  Entity* volatile entity = &host.TheEntity();
  const Vector3 at{1, 2, 3};
  for (auto _ : state) {
    // Consuming the result keeps the call from being dropped. The vector is the same 1 2 3 that
    // SetLoop passes.
    for (int32_t n = 0; n < kEntityCalls; ++n) benchmark::DoNotOptimize(entity->SetOrigin(at));
  }
  PerCall(state, kEntityCalls);
}
BENCHMARK(BM_DirectSetOrigin)->Unit(benchmark::kMillisecond);

}  // namespace
