// The emitter step beside a scalar loop of the same formulas (ageing,
// gravity, movement, air, bounds and spin of one particle at a time), at
// 1,000 emitters of 50 live particles; and 2,000 instances updated as
// jobs on two job threads beside one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "src/base_world/entity.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_effect_instance.h"
#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"
#include "src/system/thread_manager.h"

namespace emitor_state_bench {
namespace {

// One iteration of either step benchmark covers 1,000 * 50 = 50,000 particles, the count used for
// items per second.
constexpr int kEmitors = 1000;
constexpr int kParticles = 50;
constexpr float kDt = 0.016f;

std::unique_ptr<zrn::ParticleEmitor> StepEmitor() {
  auto e = std::make_unique<zrn::ParticleEmitor>();
  e->maxNum = 64;
  // Matches the particles' 1e-9 age rate: a life of 1e9 advances age by 1e-9 per unit of time.
  e->lifeTime = 1e9f;
  e->effectTime = 10;
  e->size = 0.5f;
  e->flags = zrn::kEmitorRepeat | zrn::kEmitorNoSpinCurve;
  return e;
}

// States of 50 live particles each, which never die in the run.
std::vector<std::unique_ptr<zrn::ParticleEmitorState>> States(zrn::ParticleEmitor& emitor) {
  std::vector<std::unique_ptr<zrn::ParticleEmitorState>> states;
  for (int s = 0; s < kEmitors; ++s) {
    auto state = emitor.AcquireState(true);
    for (int i = 0; i < kParticles; ++i) {
      // The starting values equal the scalar peer's; x is the slot and z the emitter, so the two
      // runs begin from the same particles.
      state->SetParticle(i, {{float(i), 0, float(s)}, 1e-9f, {1, 2, 0.5f}, 0, 1, 0.5f, 1, 0});
      state->Ages()[i] = 0;
    }
    // Both counts match slots 0 to 49 filled above, leaving room below the emitter's maximum of
    // 64.
    state->head = kParticles;
    state->alive = kParticles;
    states.push_back(std::move(state));
  }
  return states;
}

void BM_EmitorStep(benchmark::State& run) {
  const auto emitor = StepEmitor();
  // Declared after the emitter they were acquired from, so the states are destroyed first.
  auto states = States(*emitor);
  zrn::ParticleStepInput input;
  input.dt = kDt;
  for (auto _ : run) {
    zrn::Bounds box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    // One box is passed through all the states, as the scalar loop grows one box over all its
    // particles.
    for (auto& state : states) state->Simulate(*emitor, input, box);
    benchmark::DoNotOptimize(box);
  }
  run.SetItemsProcessed(run.iterations() * kEmitors * kParticles);
}
BENCHMARK(BM_EmitorStep);

// The peer: the same formulas, one particle at a time.
void BM_EmitorScalarLoop(benchmark::State& run) {
  struct Plain {
    zrn::Particle p;
    float age;
  };
  std::vector<Plain> particles(static_cast<size_t>(kEmitors) * kParticles);
  // Flattens emitter and slot into one index: i = 120 is slot 20 of emitter 2, at position (20, 0,
  // 2).
  for (size_t i = 0; i < particles.size(); ++i)
    particles[i] = {{{float(i % kParticles), 0, float(i / kParticles)}, 1e-9f, {1, 2, 0.5f}, 0, 1, 0.5f, 1, 0}, 0};
  for (auto _ : run) {
    // The box starts inside out, so the first particle replaces both ends on every axis.
    zrn::Bounds box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
    for (int s = 0; s < kEmitors; ++s) {
      for (int i = 0; i < kParticles; ++i) {
        Plain& q = particles[static_cast<size_t>(s) * kParticles + i];
        const float aged = q.age + kDt * q.p.ageRate;
        // Written as a negated comparison so a NaN age is skipped too. A skipped particle keeps
        // its old age and doesn't grow the box.
        if (!(aged <= 1)) continue;
        q.age = aged;
        // The order matters: movement uses the velocity after gravity but before damping. With
        // gravity 1 and a vertical speed of 2, the speed becomes about 1.843 and the particle
        // rises about 0.0295.
        q.p.velocity[1] += q.p.gravity * (-9.81f * kDt);
        for (int a = 0; a < 3; ++a) q.p.position[a] += q.p.velocity[a] * kDt;
        // For non-negative resistance this factor stays above 0 and at most 1, so air slows a
        // particle without reversing it. A resistance of 0.5 gives 1 / 1.008, about 0.992.
        const float damping = 1 / (1 + q.p.airResistance * kDt);
        for (int a = 0; a < 3; ++a) q.p.velocity[a] *= damping;
        for (int a = 0; a < 3; ++a) {
          // The margin of 0.25 is half the size of 0.5 set in StepEmitor.
          box.mins[a] = std::min(box.mins[a], q.p.position[a] - 0.25f);
          box.maxs[a] = std::max(box.maxs[a], q.p.position[a] + 0.25f);
        }
        q.p.angle += kDt * q.p.spin;
      }
    }
    benchmark::DoNotOptimize(box);
  }
  run.SetItemsProcessed(run.iterations() * kEmitors * kParticles);
}
BENCHMARK(BM_EmitorScalarLoop);

constexpr char kSample[] =
    "EmitorDef \"smoke\"\nShapeType \"1\"\nShapeSize \"2 2 2\"\nVelocity \"3\"\nVelocityRND \"2\"\n"
    "AirResistance \"0.5\"\nRotMultiplier \"20\"\nMaxNum \"40\"\nBirthRate \"8\"\nLifeTime \"4\"\n";

// 2,000 entities with the sample effect, stepped as jobs and joined each frame.
void Instances(benchmark::State& run, int threads) {
  zrn::ParticleSystem system;
  std::vector<std::unique_ptr<zrn::CThreadManager>> managers;
  std::vector<zrn::CThreadManager*> raw;
  for (int i = 0; i < threads; ++i) {
    managers.push_back(std::make_unique<zrn::CThreadManager>(0, 4096, zrn::CThreadManager::kEngineStackSize));
    // Aborts if a thread can't be created, so a run is never reported with fewer job threads than
    // its name says.
    if (!managers.back()->Create(1, "Particle bench jobs", zrn::CThreadManager::kEngineStackSize, 2)) std::abort();
    raw.push_back(managers.back().get());
  }
  system.Jobs().SetManagers(raw);
  // The length leaves out the string literal's terminating null.
  zrn::CBufferInputStream text(kSample, sizeof kSample - 1);
  auto effect = std::make_shared<zrn::ParticleEffect>(system, "bench.ptc");
  effect->Build(*zrn::ReadParticleEffectFile(system, text, "bench.ptc"));
  std::vector<std::unique_ptr<zrn::Entity>> entities;
  std::vector<std::shared_ptr<zrn::ParticleEffectInstance>> instances;
  for (int i = 0; i < 2000; ++i) {
    // Each entity is allocated on its own, so its address stays fixed while the vector grows.
    // entities[i] and instances[i] belong together in the update loops.
    entities.push_back(std::make_unique<zrn::Entity>());
    entities.back()->SetId(i + 1);
    instances.push_back(zrn::CreateParticleEffectInstance(effect, *entities.back()));
  }
  // Warm: the rings fill.
  for (int frame = 0; frame < 200; ++frame) {
    for (size_t i = 0; i < instances.size(); ++i) effect->UpdateAnim(*entities[i], *instances[i], 0.05f, 0);
    // After 200 frames of 0.05 the effects have run for 10, past the sample's LifeTime of 4, so
    // timing starts after the initial build-up.
    system.FlushUpdates();
  }
  for (auto _ : run) {
    for (size_t i = 0; i < instances.size(); ++i) effect->UpdateAnim(*entities[i], *instances[i], 0.05f, 0);
    // Joining inside the timed loop charges each frame for its finished jobs, not just for handing
    // them out.
    system.FlushUpdates();
  }
  run.SetItemsProcessed(run.iterations() * 2000);
  // The system is declared before the managers and so outlives them. It must give up its raw
  // pointers before the threads stop and the managers are destroyed.
  system.Jobs().SetManagers({});
  for (auto& manager : managers) manager->Stop();
}

void BM_InstancesOneJobThread(benchmark::State& run) { Instances(run, 1); }
// Wall-clock time is needed because the work runs on job threads, which the calling thread's CPU
// time would leave out.
BENCHMARK(BM_InstancesOneJobThread)->UseRealTime();

void BM_InstancesTwoJobThreads(benchmark::State& run) { Instances(run, 2); }
BENCHMARK(BM_InstancesTwoJobThreads)->UseRealTime();

}  // namespace
}  // namespace emitor_state_bench
