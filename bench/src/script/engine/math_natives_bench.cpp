// The math natives called from a script loop, ns per call, beside the same
// operation in a C++ loop: Math3D "MatrixMultiply4" and vector "Normalize".
// Both script loops run a fixed count and check their result, so the
// figures compare equal work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/src/script/bench_support.h"
#include "src/script/engine/math_natives.h"
#include "src/script/host/quillon_script_context.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "src/system/static_buffer.h"

namespace {

using namespace zrn;

// Runs vector normalizing and matrix multiplication a fixed number of times per iteration, once
// from script and once in C++, and checks the outcome of each. MathScripts writes the sample
// scripts and kProgram to a temporary folder, mounts it, compiles it and then calls its functions
// by name through Run. The inputs give whole-number results that a float holds exactly, so the
// checks can use plain equality. MathScripts sets the process-wide file systems and log sink, so
// only one may exist at a time.
constexpr int32_t kCalls = 100'000;

using bench::PerCall;
using bench::Quiet;

// NormalizeLoop refills v on every lap because Normalize changes it in place; (3, 0, 4) has length
// 5, so 100,000 laps total 500,000. MultiplyLoop feeds the resulting position back into b, which
// makes each lap depend on the one before. The third axis is not rotated and a[3] adds 3 to it, so
// z goes 3, 6, 9 and ends at 300,000.
constexpr char kProgram[] = R"(
float NormalizeLoop(int count)
{
	vector v;
	float total = 0;
	for (int i = 0; i < count; i++)
	{
		v[0] = 3;
		v[1] = 0;
		v[2] = 4;
		total += v.Normalize();
	}
	return total;
}

float MultiplyLoop(int count)
{
	vector a[4];
	vector b[4];
	vector r[4];
	a[0] = Vector(0, 1, 0);
	a[1] = Vector(-1, 0, 0);
	a[2] = Vector(0, 0, 1);
	a[3] = Vector(1, 2, 3);
	b[0] = Vector(1, 0, 0);
	b[1] = Vector(0, 1, 0);
	b[2] = Vector(0, 0, 1);
	b[3] = Vector(0, 0, 0);
	for (int i = 0; i < count; i++)
	{
		Math3D.MatrixMultiply4(a, b, r);
		b[3] = r[3];
	}
	return r[3][2];
}
)";

using bench::ReadSource;

// A root context compiled from the sample Engine project and the program, with the engine file
// system on a temporary folder.
class MathScripts {
 public:
  MathScripts() {
    // A writable array is needed, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/vorn-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ + "/scripts");
    for (const char* file :
         {"core.c", "engine.c", "engine_natives.c", "physics_natives.c", "world_natives.c"}) {
      std::ofstream(root_ + "/scripts/engine_" + file, std::ios::binary)
          << ReadSource(std::string("data/sample/scripts/Core/") + file);
    }
    std::ofstream(root_ + "/scripts/b_program.c", std::ios::binary) << kProgram;
    // The folder is mounted and both file system slots are set before compiling, because "scripts"
    // is a relative path that is looked up in the mounted root.
    fileSystem_.AddPath(root_.c_str(), 0, "data", 1, 0);
    SetEngineFileSystem(&fileSystem_);
    SetFileSystem(&fileSystem_);
    SetEngineLogSink(&Quiet);
    context_ = std::make_unique<QuillonScriptContext>(CreateStaticBuffer(1u << 20, false));
    const char* const paths[] = {"scripts"};
    ok_ = context_->Compile(paths, 1, false, nullptr);
  }
  ~MathScripts() {
    // The context goes first, while the file system and log sink it was built with are still in
    // place. The slots are cleared next, before fileSystem_ is destroyed as a member, and the
    // folder is removed last.
    context_.reset();
    SetEngineLogSink(nullptr);
    SetFileSystem(nullptr);
    ClearEngineFileSystem(&fileSystem_);
    std::filesystem::remove_all(root_);
  }
  bool Ok() const { return ok_; }
  float Run(const char* name, int32_t count) {
    const Variable* const result = context_->CallFunction(name, {count});
    // A missing result becomes -1, which matches neither expected value, so a failed call shows up
    // as a wrong result.
    return result != nullptr ? result->value.f : -1.0f;
  }

 private:
  std::string root_;
  IFileSystemPosix fileSystem_{false};
  std::unique_ptr<QuillonScriptContext> context_;
  bool ok_ = false;
};

void BM_ScriptNormalize(benchmark::State& state) {
  MathScripts scripts;
  if (!scripts.Ok()) state.SkipWithError("the program did not compile");
  float total = 0;
  for (auto _ : state) total = scripts.Run("NormalizeLoop", kCalls);
  // Each run starts its total from zero, so this checks the last run alone, whatever the number of
  // iterations.
  if (total != 5.0f * kCalls) state.SkipWithError("wrong total");
  PerCall(state, kCalls);
}
BENCHMARK(BM_ScriptNormalize)->Unit(benchmark::kMillisecond);

void BM_CppNormalize(benchmark::State& state) {
  float total = 0;
  for (auto _ : state) {
    total = 0;
    for (int32_t i = 0; i < kCalls; ++i) {
      Vector3 v{3, 0, 4};
      // Hides the constant components from the compiler, which could otherwise work out the length
      // ahead of time. The vector is rebuilt on each lap because Normalize alters it.
      benchmark::DoNotOptimize(v);
      total += math_natives::Normalize(v);
    }
    benchmark::DoNotOptimize(total);
  }
  if (total != 5.0f * kCalls) state.SkipWithError("wrong total");
  PerCall(state, kCalls);
}
BENCHMARK(BM_CppNormalize)->Unit(benchmark::kMillisecond);

void BM_ScriptMatrixMultiply4(benchmark::State& state) {
  MathScripts scripts;
  if (!scripts.Ok()) state.SkipWithError("the program did not compile");
  float z = 0;
  for (auto _ : state) z = scripts.Run("MultiplyLoop", kCalls);
  if (z != 3.0f * kCalls) state.SkipWithError("wrong product");
  PerCall(state, kCalls);
}
BENCHMARK(BM_ScriptMatrixMultiply4)->Unit(benchmark::kMillisecond);

void BM_CppMatrixMultiply4(benchmark::State& state) {
  // The same rotation and position as a[0] to a[3] in MultiplyLoop.
  const Matrix4 a{Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}}, {1, 2, 3}};
  Matrix4 b;
  b.SetIdentity();
  for (auto _ : state) {
    // Starting every pass from zero keeps the final z at 300,000 regardless of how many passes
    // ran.
    b.position = {0, 0, 0};
    for (int32_t i = 0; i < kCalls; ++i) {
      benchmark::DoNotOptimize(b);
      // Only the position is fed back, as in the script, so the rotation of b stays the identity.
      b.position = Matrix34Multiply(a, b).position;
    }
    benchmark::DoNotOptimize(b);
  }
  if (b.position.z != 3.0f * kCalls) state.SkipWithError("wrong product");
  PerCall(state, kCalls);
}
BENCHMARK(BM_CppMatrixMultiply4)->Unit(benchmark::kMillisecond);

}  // namespace
