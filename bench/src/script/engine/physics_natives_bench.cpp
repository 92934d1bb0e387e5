// "dBodyApplyForce" (internal form) and "GetVelocity" (marshalled) called
// from a script loop on an entity whose controller only counts, beside a
// script loop calling an empty native of the same signature (the
// trampoline floor) and the controller called directly from C++. Each loop
// makes one million calls; the counters give ns per call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/src/script/bench_support.h"
#include "src/base_world/entity.h"
#include "src/base_world/physics_controller.h"
#include "src/script/engine/physics_natives.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "src/system/static_buffer.h"
#include "src/base_world/base_world_start_up.h"
#include "src/script/engine/engine_natives.h"

namespace {

using namespace zrn;

// Measures what a native call from script costs, using receivers that do little more than count.
// PhysicsBench compiles the declarations and three generated loops, creates one entity, gives it a
// CountingController and puts it in g_body. PhysicsScriptLoop resets the counters, runs one loop
// per iteration and lets CheckedPerCall compare the calls counted with the calls expected, so a
// loop that stopped early is not reported as a fast one. The setup works through process-wide
// slots for file systems, logging and native registration, so one PhysicsBench may live at a time.
constexpr int32_t kPhysicsCalls = 1'000'000;

using bench::PerCall;
using bench::Quiet;

// Counts the calls it receives and keeps the last force, as a recording
// fake would, without formatting anything.
class CountingController final : public PhysicsController {
 public:
  void ApplyForce(const Vector3& force) override {
    ++calls;
    last = force;
  }
  Vector3 GetVelocity() const override {
    ++calls;
    return {1, 2, 3};
  }
  // Mutable because GetVelocity is const and still has to count.
  mutable int64_t calls = 0;
  Vector3 last;
};

// Floor is a plain function without an object to count in, so its counter is global and is reset
// before each benchmark run.
int64_t gFloorCalls = 0;
void Floor(void* entity, const float* force) {
  // Counts only calls whose two arguments both arrived; a lost entity or vector leaves the total
  // short and fails the final check.
  gFloorCalls += entity != nullptr && force != nullptr ? 1 : 0;
}
// Installed as the registration function for the physics group, so it has to register the regular
// physics natives itself before adding BenchFloor.
void BindFloor(QuillonScriptContext& context) {
  RegisterPhysicsNatives(context);
  BindNative<&Floor>(context, "BenchFloor");
}

using bench::ReadSource;

// The engine's physics declarations and the loops, compiled from a
// temporary data folder with one entity with physics in g_body.
class PhysicsBench {
 public:
  PhysicsBench() {
    char pattern[] = "/tmp/vorn-physics-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    fileSystem_.AddPath(root_.c_str(), 0, "data", 1, 0);
    SetEngineFileSystem(&fileSystem_);
    SetFileSystem(&fileSystem_);
    SetEngineLogSink(&Quiet);
    std::filesystem::create_directories(root_ + "/physics");
    std::ofstream(root_ + "/physics/declarations.c")
        << ReadSource("data/sample/scripts/Core/physics_natives.c");
    // The lap count 1000000 is written out in the script text and must stay equal to
    // kPhysicsCalls. If only one of them changes, the counted and expected calls differ and the
    // benchmark reports an error.
    std::ofstream(root_ + "/physics/loops.c")
        << "IEntity g_body;\n"
           "proto native void BenchFloor(IEntity body, vector force);\n"
           "void Push()\n{\n\tvector f = \"0 1 0\";\n"
           "\tfor (int n = 0; n < 1000000; n++)\n\t\tdBodyApplyForce(g_body, f);\n}\n"
           "void Read()\n{\n\tvector v;\n"
           "\tfor (int n = 0; n < 1000000; n++)\n\t\tv = GetVelocity(g_body);\n}\n"
           "void FloorLoop()\n{\n\tvector f = \"0 1 0\";\n"
           "\tfor (int n = 0; n < 1000000; n++)\n\t\tBenchFloor(g_body, f);\n}\n";
    // The registration function, the entity types and the engine natives are all put in place
    // before the context is constructed and compiles.
    SetNativeRegistration(NativeRegistration::kPhysics, &BindFloor);
    InstallBaseWorld();
    InstallEngineNatives();
    context_ = std::make_unique<QuillonScriptContext>(CreateStaticBuffer(1u << 20, false));
    const char* const paths[] = {"physics"};
    ok_ = context_->Compile(paths, 1, false, nullptr);
    // The largest 32-bit limit, so the million-lap loops are not stopped for running long.
    context_->SetScriptTimeLimit(0xFFFFFFFFu);
    Instance* const instance =
        context_->CreateClassInstance(*context_->FindClass("IEntity", false), false);
    entity_ = instance != nullptr ? AsEntity(instance) : nullptr;
    // The controller stays the benchmark's; the entity holds it until the end.
    if (entity_ != nullptr)
      entity_->SetPhysicsController(std::unique_ptr<PhysicsController>(&controller_));
    // The script global holds a tracker of the entity and not the entity's own address, so its
    // value slot is filled through WeakPtrTracker.
    for (Variable* global : context_->Globals()) {
      if (std::string(global->name) == "g_body")
        WeakPtrTracker::Get(reinterpret_cast<WeakPtrTracker*&>(global->value.p), entity_);
    }
  }
  // Undoes the setup from the inside out: the global lets go of the entity, the entity gives back
  // the controller and is deleted, and only then does the context go. The slots that the context
  // relied on are cleared after it.
  ~PhysicsBench() {
    for (Variable* global : context_->Globals()) {
      if (std::string(global->name) == "g_body")
        WeakPtrTracker::Get(reinterpret_cast<WeakPtrTracker*&>(global->value.p), nullptr);
    }
    if (entity_ != nullptr) {
      // release() gives up ownership without deleting. The controller is a member of this object,
      // so letting the unique_ptr delete it would free memory that new never returned.
      static_cast<void>(entity_->TakePhysicsController().release());
      context_->DeleteInstance(entity_, false);
    }
    context_.reset();
    SetNativeRegistration(NativeRegistration::kPhysics, nullptr);
    SetEngineLogSink(nullptr);
    SetFileSystem(nullptr);
    ClearEngineFileSystem(&fileSystem_);
    std::filesystem::remove_all(root_);
  }

  bool Ok() const { return ok_ && entity_ != nullptr; }
  void Run(const char* name) {
    // The name must be one of the functions in loops.c. RunFunction takes the index plus one, and
    // a script error is not returned here but read later through Failed.
    const int32_t index = context_->FindFunctionIndex(name);
    ScriptThread* const thread = context_->NewThread(false, *context_);
    context_->RunFunction(*thread, static_cast<uint32_t>(index + 1), nullptr, nullptr, nullptr);
    context_->EndCurrentThread();
  }
  bool Failed() const { return context_->ErrorFlag(); }
  CountingController& Controller() { return controller_; }

 private:
  std::string root_;
  IFileSystemPosix fileSystem_{false};
  CountingController controller_;
  std::unique_ptr<QuillonScriptContext> context_;
  Entity* entity_ = nullptr;
  bool ok_ = false;
};

void CheckedPerCall(benchmark::State& state, int64_t calls, int64_t expected) {
  if (calls != expected) state.SkipWithError("the loop did not reach every call");
  PerCall(state, kPhysicsCalls);
}

void PhysicsScriptLoop(benchmark::State& state, const char* loop) {
  PhysicsBench bench;
  if (!bench.Ok()) {
    state.SkipWithError("the bench program did not compile");
    return;
  }
  // Discards any calls made during setup, so only those of the timed loops count.
  bench.Controller().calls = 0;
  gFloorCalls = 0;
  for (auto _ : state) bench.Run(loop);
  if (bench.Failed()) state.SkipWithError("the script stopped with an error");
  // FloorLoop never reaches the controller, so its calls are found in the global counter; the
  // other loops count in the controller.
  const int64_t calls = std::string(loop) == "FloorLoop" ? gFloorCalls : bench.Controller().calls;
  // The counters add up over all iterations: three passes must give 3,000,000. The cast makes the
  // product 64-bit, since 32 bits would overflow from 2,148 passes on.
  CheckedPerCall(state, calls, kPhysicsCalls * static_cast<int64_t>(state.iterations()));
}

void BM_ApplyForceFromScript(benchmark::State& state) {
  PhysicsScriptLoop(state, "Push");
}
BENCHMARK(BM_ApplyForceFromScript)->Unit(benchmark::kMillisecond);

void BM_GetVelocityFromScript(benchmark::State& state) {
  PhysicsScriptLoop(state, "Read");
}
BENCHMARK(BM_GetVelocityFromScript)->Unit(benchmark::kMillisecond);

void BM_TrampolineFloorFromScript(benchmark::State& state) {
  PhysicsScriptLoop(state, "FloorLoop");
}
BENCHMARK(BM_TrampolineFloorFromScript)->Unit(benchmark::kMillisecond);

void BM_ApplyForceDirect(benchmark::State& state) {
  CountingController controller;
  // A volatile pointer is read again on each lap, which keeps the compiler from using the known
  // final type to replace the virtual call with an inlined body.
  PhysicsController* volatile body = &controller;
  const Vector3 force{0, 1, 0};
  for (auto _ : state) {
    for (int32_t n = 0; n < kPhysicsCalls; ++n) body->ApplyForce(force);
  }
  CheckedPerCall(state, controller.calls, kPhysicsCalls * static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ApplyForceDirect)->Unit(benchmark::kMillisecond);

}  // namespace
