#include "src/base_world/particles/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "src/base_world/base_world.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_effect_instance.h"
#include "src/system/thread_manager.h"
#include "tests/src/base_world/particles/particle_fixtures.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace zrn {
namespace particle_system_test {

using particle_test::ReadText;
using particle_test::TiledMaterials;

std::shared_ptr<ParticleEffect> Effect(ParticleSystem& system, const std::string& text) {
  auto effect = std::make_shared<ParticleEffect>(system, "fx.ptc");
  const ContainerPtr container = ReadText(system, text);
  EXPECT_NE(container, nullptr);
  effect->Build(*container);
  return effect;
}

// A renderer that makes a buffer for every creation and records it.
class RecordingRenderer final : public ParticleRenderer {
 public:
  class Buffer final : public ParticleInstanceBuffer {
   public:
    void Rewind() override { ++rewinds; }
    int rewinds = 0;
  };
  std::shared_ptr<ParticleInstanceBuffer> CreateBuffer(int32_t kind, uint32_t first, uint32_t second,
                                                       const char* name) override {
    created.push_back(std::to_string(kind) + " " + name + " " + std::to_string(first) + " " +
                      std::to_string(second));
    return std::make_shared<Buffer>();
  }
  uint32_t MaterialStamp() const override { return stamp; }
  std::vector<std::string> created;
  uint32_t stamp = 1;
};

// Job threads for the particle system's updates.
class JobThreads {
 public:
  JobThreads(int count, uint32_t queueSize, const char* name) {
    for (int i = 0; i < count; ++i) {
      owned_.push_back(std::make_unique<CThreadManager>(0, queueSize, CThreadManager::kEngineStackSize));
      created_ = owned_.back()->Create(1, name, CThreadManager::kEngineStackSize, 2) && created_;
      all_.push_back(owned_.back().get());
    }
  }
  bool Created() const { return created_; }
  const std::vector<CThreadManager*>& All() const { return all_; }
  CThreadManager& operator[](size_t i) const { return *owned_[i]; }
  void Stop() {
    for (auto& manager : owned_) manager->Stop();
  }

 private:
  std::vector<std::unique_ptr<CThreadManager>> owned_;
  std::vector<CThreadManager*> all_;
  bool created_ = true;
};

// Entities without a visual object, numbered from 1, each with an instance
// of the effect held only here.
struct PlainInstances {
  PlainInstances(const std::shared_ptr<ParticleEffect>& effect, int count) {
    for (int i = 0; i < count; ++i) {
      entities.push_back(std::make_unique<test::PlacedEntity>());
      entities.back()->SetId(i + 1);
      instances.push_back(CreateParticleEffectInstance(effect, *entities.back()));
    }
  }
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
  std::vector<std::shared_ptr<ParticleEffectInstance>> instances;
};

// Keeps its job thread busy until released.
class BlockingJob final : public CThreadJob {
 public:
  BlockingJob(platform::Event& release, std::atomic<bool>& running) : release_(release), running_(running) {}
  int32_t Run(int32_t) override {
    running_ = true;
    // Bounded, so that a flush that waits for this thread fails the test
    // instead of hanging it.
    EXPECT_TRUE(release_.Wait(10000)) << "the busy thread was never released";
    running_ = false;
    return 0;
  }

 private:
  platform::Event& release_;
  std::atomic<bool>& running_;
};

// An entity with an effect of its own, updated through the particle system.
struct EffectEntity {
  EffectEntity(std::shared_ptr<ParticleEffect> effect, Vector3 at = {}, int64_t id = 0) {
    entity.SetId(id);
    Matrix4 place = kIdentityMatrix4;
    place.position = at;
    entity.SetWorldTransform(place);
    auto visual = std::make_unique<ParticleEffectVisual>(CreateParticleEffectInstance(std::move(effect), entity));
    instance = visual->InstancePtr();
    resource.next = std::move(visual);
  }
  // The entity's visual object, handed over on the first call.
  class OneVisual final : public VisualResource {
   public:
    std::unique_ptr<VisualObject> CreateVisualObject(Entity&, const char*) override { return std::move(next); }
    std::unique_ptr<VisualObject> next;
  };
  void Attach() { entity.SetVisualObject(&resource, nullptr); }

  test::PlacedEntity entity;
  OneVisual resource;
  std::shared_ptr<ParticleEffectInstance> instance;
};

// ---- frames and buffers ---------------------------------------------------------------

TEST(ParticleSystemFrames, TheFirstFrameKeepsIndexZeroAndTheNextOnesCycle) {
  ParticleSystem system;
  RecordingRenderer renderer;
  system.SetRenderer(&renderer);
  system.CreateBuffers();
  ASSERT_EQ(renderer.created.size(), 9u);
  EXPECT_EQ(renderer.created[0], "10 PointSpritesInstances 8193 20");
  EXPECT_EQ(renderer.created[1], "10 SpritesInstances 240024 1");
  EXPECT_EQ(renderer.created[2], "10 StreaksInstances 256032 1");
  const uint32_t expected[] = {0, 1, 2, 0, 1};
  for (uint32_t index : expected) {
    system.BeginFrame();
    EXPECT_EQ(system.FrameIndex(), index);
  }
  auto* const buffer = static_cast<RecordingRenderer::Buffer*>(system.Buffer(1, 2));
  EXPECT_EQ(buffer->rewinds, 2) << "frame 1 began twice";
  EXPECT_EQ(static_cast<RecordingRenderer::Buffer*>(system.Buffer(2, 0))->rewinds, 1);
}

TEST(ParticleSystemFrames, TheSystemRegistersItsClassesAndBecomesCurrent) {
  {
    ParticleSystem system;
    EXPECT_EQ(system.FindClass("EffectDef"), &system.EffectClass());
    EXPECT_EQ(system.FindClass("EmitorDef"), &system.EmitorClass());
    system.MakeCurrent();
    EXPECT_EQ(CurrentParticleSystem(), &system);
    EXPECT_STREQ(system.GetClassName(), "ParticleSystem");
  }
  EXPECT_EQ(CurrentParticleSystem(), nullptr);
}

// ---- updates -------------------------------------------------------------------------

TEST(ParticleSystemUpdates, ADtOfZeroSimulatesNothing) {
  ParticleSystem system;
  EffectEntity e(Effect(system, "EmitorDef \"a\"\nBirthRate \"8\"\n"));
  ParticleEffect& effect = *e.instance->EffectPtr();
  EXPECT_FALSE(effect.UpdateAnim(e.entity, *e.instance, 0, 0));
  EXPECT_EQ(e.instance->State(0).time, 0);
  EXPECT_FALSE(system.UpdatesStarted());
}

TEST(ParticleSystemUpdates, OneJobAtATimeUntilTheFlushMarksTheEntityDirty) {
  ParticleSystem system;
  EffectEntity e(Effect(system, "EmitorDef \"a\"\nBirthRate \"8\"\n"));
  ParticleEffect& effect = *e.instance->EffectPtr();
  e.entity.ForceFlags(0);
  effect.UpdateAnim(e.entity, *e.instance, 0.5f, 0);
  ASSERT_TRUE(system.UpdatesStarted());
  EXPECT_EQ(e.instance->GetJobState(), ParticleEffectInstance::kJobQueued);
  // Without job threads the job ran at once; a second update before the
  // flush neither queues nor simulates.
  EXPECT_EQ(e.instance->State(0).time, 0.5f);
  effect.UpdateAnim(e.entity, *e.instance, 0.5f, 0);
  EXPECT_EQ(system.Pending().size(), 1u);
  EXPECT_EQ(e.instance->State(0).time, 0.5f);
  EXPECT_EQ(e.entity.Flags() & EntityFlags::kDirty, 0u);

  system.SetRenderContext(&system);
  system.FlushUpdates();
  EXPECT_FALSE(system.UpdatesStarted());
  EXPECT_EQ(e.instance->GetJobState(), ParticleEffectInstance::kIdle);
  EXPECT_NE(e.entity.Flags() & EntityFlags::kDirty, 0u);
  EXPECT_EQ(system.RenderContext(), nullptr);
  effect.UpdateAnim(e.entity, *e.instance, 0.5f, 0);
  EXPECT_EQ(e.instance->State(0).time, 1.0f) << "the next frame queues again";
  system.FlushUpdates();
}

// With a job thread the flush ends the instances of the jobs that have run
// before it waits for the others; an instance released while queued goes
// then, and every other one is idle again, wherever its job was.
TEST(ParticleSystemUpdates, AJobThreadsInstancesReleasedWhileQueuedGoAtTheFlush) {
  ParticleSystem system;
  CThreadManager manager(0, 16, CThreadManager::kEngineStackSize);
  ASSERT_TRUE(manager.Create(1, "Particle flush jobs", CThreadManager::kEngineStackSize, 2));
  system.Jobs().SetManagers({&manager});
  const std::shared_ptr<ParticleEffect> effect = Effect(system, "EmitorDef \"a\"\nBirthRate \"8\"\n");
  // Two full jobs and a short one; the released instances are in the first
  // and the last.
  std::vector<std::unique_ptr<EffectEntity>> entities;
  for (int i = 0; i < 40; ++i) entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{}, i + 1));
  for (auto& e : entities) e->Attach();
  std::vector<std::weak_ptr<ParticleEffectInstance>> watched;
  for (auto& e : entities) {
    watched.push_back(e->instance);
    e->instance.reset();
    ASSERT_EQ(e->entity.GetVisualObject()->Animate(0.25f, 0, nullptr), 0);
  }
  for (int released : {3, 38}) entities[released]->entity.SetVisualObject(nullptr, nullptr);
  system.FlushUpdates();
  for (int i = 0; i < 40; ++i) {
    if (i == 3 || i == 38) {
      EXPECT_TRUE(watched[i].expired()) << i;
      continue;
    }
    ASSERT_FALSE(watched[i].expired()) << i;
    EXPECT_EQ(watched[i].lock()->GetJobState(), ParticleEffectInstance::kIdle) << i;
    EXPECT_EQ(watched[i].lock()->State(0).time, 0.25f) << i;
  }
  system.Jobs().SetManagers({});
  manager.Stop();
}

TEST(ParticleSystemUpdates, AnInstanceReleasedWhileQueuedLivesUntilTheFlush) {
  ParticleSystem system;
  EffectEntity e(Effect(system, "EmitorDef \"a\"\n"));
  e.Attach();
  const std::weak_ptr<ParticleEffectInstance> watched = e.instance;
  e.instance.reset();
  VisualObject* const visual = e.entity.GetVisualObject();
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(visual->Animate(0.25f, 0, nullptr), 0);
  ASSERT_TRUE(system.UpdatesStarted());
  e.entity.SetVisualObject(nullptr, nullptr);
  ASSERT_FALSE(watched.expired()) << "the queued job's instance stays";
  EXPECT_EQ(watched.lock()->GetJobState(), ParticleEffectInstance::kReleasedWhileQueued);
  system.FlushUpdates();
  EXPECT_TRUE(watched.expired());
}

TEST(ParticleSystemUpdates, CollidingEffectsAndTheCallingThreadFlagUpdateAtOnce) {
  ParticleSystem system;
  struct Case {
    const char* text;
    uint32_t flags;
  };
  const Case cases[] = {{"EmitorDef \"a\"\nRestitution \"0.5\"\n", 0}, {"EmitorDef \"a\"\n", ParticleUpdate::kOnCallingThread}};
  for (const Case& c : cases) {
    EffectEntity e(Effect(system, c.text));
    e.entity.ForceFlags(0);
    e.instance->EffectPtr()->UpdateAnim(e.entity, *e.instance, 0.5f, c.flags);
    EXPECT_FALSE(system.UpdatesStarted()) << c.text;
    EXPECT_EQ(e.instance->State(0).time, 0.5f);
    EXPECT_NE(e.entity.Flags() & EntityFlags::kDirty, 0u);
  }
}

TEST(ParticleSystemUpdates, TheBoxHoldsTheParticlesAroundTheEntityOrStaysAnEighth) {
  ParticleSystem system;
  EffectEntity e(Effect(system, "EmitorDef \"a\"\nBirthRate \"0\"\n"), {5, 6, 7});
  ParticleEffect& effect = *e.instance->EffectPtr();
  const Matrix4 at = e.entity.GetTransform();
  effect.UpdateInstance(nullptr, nullptr, e.entity, *e.instance, 0.5f, 0, at, {}, {});
  EXPECT_EQ(e.instance->box.mins[0], -0.125f);
  EXPECT_EQ(e.instance->box.maxs[2], 0.125f);

  e.instance->SetParameter(0, kEpBirthRate, [] {
    ParticleParameter p;
    p.number = 4;
    return p;
  }());
  e.instance->SetParameter(0, kEpVelocity, [] {
    ParticleParameter p;
    p.number = 10;
    return p;
  }());
  for (int i = 0; i < 3; ++i) effect.UpdateInstance(nullptr, nullptr, e.entity, *e.instance, 0.5f, 0, at, {}, {});
  ASSERT_GT(e.instance->GetParticleCount(), 0u);
  EXPECT_GT(e.instance->box.maxs[1], 1.0f) << "particles rise above the entity";
  EXPECT_EQ(e.instance->previousPosition.x, 5);
}

// Steps many entities for 100 frames; the live counts of each.
std::vector<uint32_t> RunFrames(ParticleSystem& system, std::vector<std::unique_ptr<EffectEntity>>& entities) {
  for (int frame = 0; frame < 100; ++frame) {
    for (auto& e : entities) e->instance->EffectPtr()->UpdateAnim(e->entity, *e->instance, 0.05f, 0);
    system.FlushUpdates();
  }
  std::vector<uint32_t> counts;
  for (auto& e : entities) counts.push_back(e->instance->GetParticleCount());
  return counts;
}

TEST(ParticleSystemUpdates, TwoJobThreadsCountAsOneThreadDoes) {
  constexpr char kSample[] =
      "EmitorDef \"smoke\"\nShapeType \"1\"\nShapeSize \"2 2 2\"\nVelocity \"3\"\nVelocityRND \"2\"\n"
      "AirResistance \"0.5\"\nRotMultiplier \"20\"\nMaxNum \"40\"\nBirthRate \"8\"\nBirthRateRND \"4\"\n"
      "LifeTime \"2\"\nLifeTimeRND \"1.5\"\n"
      "EmitorDef \"sparks\"\nRepeat \"0\"\nEffectTime \"3\"\nVelocity \"6\"\nBirthRate \"20\"\n"
      "LifeTime \"0.5\"\nLifeTimeRND \"1\"\n";
  std::vector<uint32_t> results[2];
  for (int threads : {0, 2}) {
    ParticleSystem system;
    JobThreads managers(threads, 256, "Particle test jobs");
    ASSERT_TRUE(managers.Created());
    system.Jobs().SetManagers(managers.All());
    const std::shared_ptr<ParticleEffect> effect = Effect(system, kSample);
    std::vector<std::unique_ptr<EffectEntity>> entities;
    for (int i = 0; i < 40; ++i) {
      // Each entity's generators start from its own id.
      entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{static_cast<float>(i), 0, 0}, i + 1));
    }
    results[threads == 0 ? 0 : 1] = RunFrames(system, entities);
    system.Jobs().SetManagers({});
    managers.Stop();
  }
  EXPECT_EQ(results[0], results[1]);
  uint32_t total = 0;
  for (uint32_t count : results[0]) total += count;
  EXPECT_GT(total, 0u);
}

// An instance whose last owner lets go while its update is queued, without
// a release first, waits for the frame's batches (the one being filled is
// handed over) and leaves the pending list; the frame goes on and flushes
// the others. A frame left queued when everything goes is safe too.
TEST(ParticleSystemUpdates, AnInstanceGoingWhileQueuedWithoutAReleaseIsForgotten) {
  ParticleSystem system;
  CThreadManager manager(0, 16, CThreadManager::kEngineStackSize);
  ASSERT_TRUE(manager.Create(1, "Particle forget jobs", CThreadManager::kEngineStackSize, 2));
  system.Jobs().SetManagers({&manager});
  {
    const std::shared_ptr<ParticleEffect> effect = Effect(system, "EmitorDef \"a\"\nBirthRate \"8\"\n");
    PlainInstances made(effect, 40);
    auto& [entities, instances] = made;
    for (int frame = 1; frame <= 2; ++frame) {
      for (size_t i = 0; i < instances.size(); ++i)
        if (instances[i] != nullptr) effect->UpdateAnim(*entities[i], *instances[i], 0.25f, 0);
      // 5 is in a batch handed over, 37 in the one being filled.
      if (frame == 1) {
        for (size_t gone : {5u, 37u}) instances[gone].reset();
      }
      system.FlushUpdates();
      EXPECT_FALSE(system.UpdatesStarted());
      for (size_t i = 0; i < instances.size(); ++i) {
        if (instances[i] == nullptr) continue;
        EXPECT_EQ(instances[i]->GetJobState(), ParticleEffectInstance::kIdle) << i;
        EXPECT_EQ(instances[i]->State(0).time, 0.25f * frame) << "frame " << frame << ", instance " << i;
      }
    }
    for (size_t i = 0; i < instances.size(); ++i)
      if (instances[i] != nullptr) effect->UpdateAnim(*entities[i], *instances[i], 0.25f, 0);
    ASSERT_TRUE(system.UpdatesStarted());
  }
  EXPECT_EQ(system.Pending().size(), 38u);
  system.FlushUpdates();
  system.Jobs().SetManagers({});
  manager.Stop();
}

// Released by hand while queued (not through its visual, which keeps it
// for the flush) and then let go: it is forgotten as an unreleased one is,
// and the flush touches nothing of it.
TEST(ParticleSystemUpdates, AnInstanceReleasedByHandWhileQueuedAndThenLetGoIsForgotten) {
  ParticleSystem system;
  CThreadManager manager(0, 16, CThreadManager::kEngineStackSize);
  ASSERT_TRUE(manager.Create(1, "Particle release jobs", CThreadManager::kEngineStackSize, 2));
  system.Jobs().SetManagers({&manager});
  const std::shared_ptr<ParticleEffect> effect = Effect(system, "EmitorDef \"a\"\nBirthRate \"8\"\n");
  PlainInstances made(effect, 20);
  auto& [entities, instances] = made;
  for (size_t i = 0; i < instances.size(); ++i) effect->UpdateAnim(*entities[i], *instances[i], 0.25f, 0);
  // 3 is in a batch handed over, 18 in the one being filled.
  for (size_t gone : {3u, 18u}) {
    EXPECT_FALSE(instances[gone]->Release());
    EXPECT_EQ(instances[gone]->GetJobState(), ParticleEffectInstance::kReleasedWhileQueued);
    instances[gone].reset();
  }
  system.FlushUpdates();
  for (size_t i = 0; i < instances.size(); ++i) {
    if (instances[i] == nullptr) continue;
    EXPECT_EQ(instances[i]->GetJobState(), ParticleEffectInstance::kIdle) << i;
    EXPECT_EQ(instances[i]->State(0).time, 0.25f) << i;
  }
  system.Jobs().SetManagers({});
  manager.Stop();
}

// A queued update's result (every emitter finished) becomes the
// instance's at the flush, with job threads or without: until then the
// instance answers the result it had, whether or not the update ran.
TEST(ParticleSystemUpdates, AQueuedUpdatesResultIsTheInstancesFromTheFlush) {
  for (int threads : {0, 1}) {
    ParticleSystem system;
    CThreadManager manager(0, 16, CThreadManager::kEngineStackSize);
    ASSERT_TRUE(manager.Create(1, "Particle result jobs", CThreadManager::kEngineStackSize, 2));
    if (threads == 1) system.Jobs().SetManagers({&manager});
    EffectEntity e(Effect(system, "EmitorDef \"a\"\nRepeat \"0\"\nEffectTime \"0.5\"\nBirthRate \"0\"\n"));
    ParticleEffect& effect = *e.instance->EffectPtr();
    EXPECT_FALSE(effect.UpdateAnim(e.entity, *e.instance, 1.0f, 0)) << threads;
    ASSERT_TRUE(system.UpdatesStarted());
    EXPECT_FALSE(effect.UpdateAnim(e.entity, *e.instance, 1.0f, 0)) << "queued: " << threads;
    system.FlushUpdates();
    EXPECT_EQ(e.instance->result, 1u) << threads;
    EXPECT_TRUE(effect.UpdateAnim(e.entity, *e.instance, 1.0f, 0)) << threads;
    system.FlushUpdates();
    system.Jobs().SetManagers({});
    manager.Stop();
  }
}

// A job thread taken up by other work does not hold up the flush: the
// other takes the whole frame, and the busy thread's late job, run after
// the frame ended or during the next, neither steps an instance twice nor
// reads a frame's batches while they are filled again.
TEST(ParticleSystemUpdates, AThreadBusyElsewhereLeavesItsShareToTheOther) {
  ParticleSystem system;
  JobThreads managers(2, 16, "Particle busy jobs");
  ASSERT_TRUE(managers.Created());
  platform::Event release(platform::EventReset::Manual);
  std::atomic<bool> blocked{false};
  managers[1].Enqueue(std::make_unique<BlockingJob>(release, blocked));
  while (!blocked) std::this_thread::yield();
  system.Jobs().SetManagers(managers.All());
  const std::shared_ptr<ParticleEffect> effect = Effect(system, "EmitorDef \"a\"\nBirthRate \"8\"\n");
  std::vector<std::unique_ptr<EffectEntity>> entities;
  for (int i = 0; i < 40; ++i) entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{}, i + 1));
  for (int frame = 1; frame <= 4; ++frame) {
    if (frame == 3) {
      release.Set();
      while (blocked) std::this_thread::yield();
    }
    for (auto& e : entities) e->instance->EffectPtr()->UpdateAnim(e->entity, *e->instance, 0.25f, 0);
    system.FlushUpdates();
    if (frame < 3) {
      EXPECT_TRUE(blocked) << "frame " << frame << " waited for the busy thread";
    }
    for (size_t i = 0; i < entities.size(); ++i) {
      EXPECT_EQ(entities[i]->instance->GetJobState(), ParticleEffectInstance::kIdle) << i;
      EXPECT_EQ(entities[i]->instance->State(0).time, 0.25f * frame) << "frame " << frame << ", instance " << i;
    }
  }
  release.Set();
  system.Jobs().SetManagers({});
  managers.Stop();
}

// A batch is offered first to the thread that ran it last frame, so that a
// thread that took over another's batches keeps their particles in its
// caches instead of handing them back; a thread that owns none takes the
// others' from the back.
TEST(ParticleSystemUpdates, ABatchStaysWithTheThreadThatRanItLast) {
  ParticleSystem system;
  JobThreads managers(2, 16, "Particle owner jobs");
  ASSERT_TRUE(managers.Created());
  platform::Event releases[2] = {platform::Event(platform::EventReset::Manual),
                                 platform::Event(platform::EventReset::Manual)};
  std::atomic<bool> busy[2] = {false, false};
  const auto block = [&](int thread) {
    releases[thread].Reset();
    managers[thread].Enqueue(std::make_unique<BlockingJob>(releases[thread], busy[thread]));
    while (!busy[thread]) std::this_thread::yield();
  };
  const auto release = [&](int thread) {
    releases[thread].Set();
    while (busy[thread]) std::this_thread::yield();
  };
  system.Jobs().SetManagers(managers.All());
  const std::shared_ptr<ParticleEffect> effect = Effect(system, "EmitorDef \"a\"\nBirthRate \"8\"\n");
  constexpr size_t kBatches = 8;
  std::vector<std::unique_ptr<EffectEntity>> entities;
  for (size_t i = 0; i < kBatches * ParticleUpdateBatch::kCapacity; ++i)
    entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{}, static_cast<int64_t>(i + 1)));
  const auto queueAll = [&] {
    for (auto& e : entities) e->instance->EffectPtr()->UpdateAnim(e->entity, *e->instance, 0.25f, 0);
  };

  // Thread 1 is busy elsewhere for a whole frame: thread 0 runs every batch.
  block(1);
  queueAll();
  system.FlushUpdates();
  release(1);
  for (size_t k = 0; k < kBatches; ++k) EXPECT_EQ(system.UpdateFeed().LastRunner(k), 0u) << "batch " << k;

  // Both busy while the next frame is queued, then thread 1 alone runs:
  // it owns none, so it takes the batches from the back.
  block(0);
  block(1);
  queueAll();
  release(1);
  std::vector<uint32_t> runners;
  for (;;) {
    runners.clear();
    for (size_t k = 0; k < kBatches; ++k) runners.push_back(system.UpdateFeed().LastRunner(k));
    if (std::find(runners.begin(), runners.end(), 1u) != runners.end()) break;
    std::this_thread::yield();
  }
  const size_t first = static_cast<size_t>(std::find(runners.begin(), runners.end(), 1u) - runners.begin());
  // Seen as soon as thread 1 ran one (or, on a slow machine, more): never
  // one of the front ones while a later one is still thread 0's.
  for (size_t k = first; k < kBatches; ++k) EXPECT_EQ(runners[k], 1u) << "batch " << k << " of a suffix";
  release(0);
  system.FlushUpdates();
  for (size_t i = 0; i < entities.size(); ++i) EXPECT_EQ(entities[i]->instance->State(0).time, 0.5f) << i;
  system.Jobs().SetManagers({});
  managers.Stop();
}

// Past the first 64 batches a frame's batches live in further chunks; each
// instance is still stepped once a frame, by one thread or the other.
TEST(ParticleSystemUpdates, AFrameOfManyBatchesStepsEachInstanceOnce) {
  ParticleSystem system;
  JobThreads managers(2, 16, "Particle many jobs");
  ASSERT_TRUE(managers.Created());
  system.Jobs().SetManagers(managers.All());
  const std::shared_ptr<ParticleEffect> effect = Effect(system, "EmitorDef \"a\"\nBirthRate \"0\"\n");
  // 200 batches: the first chunk of 64 and 136 of the second's 128 and the
  // third's.
  std::vector<std::unique_ptr<EffectEntity>> entities;
  for (int i = 0; i < 3200; ++i) entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{}, i + 1));
  for (int frame = 1; frame <= 2; ++frame) {
    for (auto& e : entities) e->instance->EffectPtr()->UpdateAnim(e->entity, *e->instance, 0.25f, 0);
    system.FlushUpdates();
    size_t wrong = 0;
    for (auto& e : entities) wrong += e->instance->State(0).time != 0.25f * frame ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "frame " << frame;
  }
  system.Jobs().SetManagers({});
  managers.Stop();
}

// A job that found nothing to take for a while gives its thread back; the
// next batch of the same frame queues a new one.
TEST(ParticleSystemUpdates, BatchesAfterAPauseInTheFrameStillRun) {
  ParticleSystem system;
  CThreadManager manager(0, 16, CThreadManager::kEngineStackSize);
  ASSERT_TRUE(manager.Create(1, "Particle pause jobs", CThreadManager::kEngineStackSize, 2));
  system.Jobs().SetManagers({&manager});
  const std::shared_ptr<ParticleEffect> effect = Effect(system, "EmitorDef \"a\"\nBirthRate \"8\"\n");
  std::vector<std::unique_ptr<EffectEntity>> entities;
  for (int i = 0; i < 60; ++i) entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{}, i + 1));
  for (int frame = 1; frame <= 2; ++frame) {
    for (size_t i = 0; i < entities.size(); ++i) {
      // Pauses after the first full batch and within the third, until the
      // job that found nothing more has given its thread back.
      if (i == 16 || i == 40) {
        while (system.UpdateFeed().ThreadHasJob(0)) std::this_thread::yield();
      }
      entities[i]->instance->EffectPtr()->UpdateAnim(entities[i]->entity, *entities[i]->instance, 0.25f, 0);
    }
    system.FlushUpdates();
    for (size_t i = 0; i < entities.size(); ++i)
      EXPECT_EQ(entities[i]->instance->State(0).time, 0.25f * frame) << "frame " << frame << ", instance " << i;
  }
  system.Jobs().SetManagers({});
  manager.Stop();
}

// The job queue hands jobs to its managers in turn, and from the first
// again after a restart (each flush), so that every frame's jobs, and the
// particles they step, go to the same threads as the frame before.
TEST(ParticleSystemUpdates, EachFramesJobsGoToTheSameThreadsInTurn) {
  class Recording final : public CThreadJob {
   public:
    explicit Recording(std::thread::id* ran) : ran_(ran) {}
    int32_t Run(int32_t) override {
      *ran_ = std::this_thread::get_id();
      return 0;
    }

   private:
    std::thread::id* ran_;
  };
  JobThreads managers(2, 16, "Particle queue jobs");
  ASSERT_TRUE(managers.Created());
  ParticleJobQueue queue;
  queue.SetManagers(managers.All());
  // Three jobs a frame: without the restart the second frame's would start
  // on the other thread.
  std::thread::id ran[2][3];
  for (auto& frame : ran) {
    for (std::thread::id& job : frame) queue.Enqueue(std::make_unique<Recording>(&job));
    queue.WaitIdle();
    queue.Restart();
  }
  EXPECT_NE(ran[0][0], ran[0][1]);
  EXPECT_EQ(ran[0][0], ran[0][2]);
  for (int job = 0; job < 3; ++job) EXPECT_EQ(ran[0][job], ran[1][job]) << "job " << job;
  managers.Stop();
}

// A world whose wind the main thread turns while the frame's jobs run.
class WindyWorld final : public BaseWorld {
 public:
  WindyWorld() { previous_ = SetCurrentWorld(this); }
  ~WindyWorld() override {
    SetCurrentWorld(previous_);
    ForgetWorld(this);
  }
  WindyWorld(const WindyWorld&) = delete;
  WindyWorld& operator=(const WindyWorld&) = delete;
  std::unique_ptr<EntityIterator> CreateEntityIterator() override { return nullptr; }

  // A new strength, direction and radial source, as weather and scripts
  // may set them in the middle of a frame.
  void Turn(int step) {
    SetWind(static_cast<float>(20 + step % 7 * 15), 0, static_cast<float>(step % 5));
    Wind().ClearSources();
    WindSource source;
    source.position[0] = static_cast<float>(step % 9);
    source.radiusSq = 400;
    source.invRadiusSq = 1.0f / 400;
    source.invRadius = 1.0f / 20;
    source.strength3D = static_cast<float>(step % 3 * 40);
    Wind().AddSource(source);
  }

 private:
  BaseWorld* previous_ = nullptr;
};

// An effect the wind moves.
constexpr char kWindy[] =
    "EmitorDef \"smoke\"\nWind \"1\"\nVelocity \"1\"\nMaxNum \"40\"\nBirthRate \"8\"\nLifeTime \"2\"\n";

// Every particle slot's position of each entity's first emitter, in order.
std::vector<float> FirstEmitterPositions(const std::vector<std::unique_ptr<EffectEntity>>& entities) {
  std::vector<float> positions;
  for (const auto& e : entities) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(e->instance->State(0).Capacity()); ++i) {
      const Particle p = e->instance->State(0).GetParticle(i);
      positions.insert(positions.end(), {p.position[0], p.position[1], p.position[2]});
    }
  }
  return positions;
}

TEST(ParticleSystemWind, TheJobsOfAFrameReadTheWindAsItWasWhenTheFirstWasQueued) {
  // The particle positions of every entity after frames in which the wind
  // turns after each update.
  auto run = [&](int threads) {
    WindyWorld world;
    world.Turn(0);
    ParticleSystem system;
    JobThreads managers(threads, 256, "Particle wind jobs");
    EXPECT_TRUE(managers.Created());
    system.Jobs().SetManagers(managers.All());
    const std::shared_ptr<ParticleEffect> effect = Effect(system, kWindy);
    std::vector<std::unique_ptr<EffectEntity>> entities;
    for (int i = 0; i < 16; ++i)
      entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{static_cast<float>(i), 0, 0}, i + 1));
    int step = 0;
    for (int frame = 0; frame < 30; ++frame) {
      for (auto& e : entities) {
        e->instance->EffectPtr()->UpdateAnim(e->entity, *e->instance, 0.05f, 0);
        world.Turn(++step);
      }
      system.FlushUpdates();
    }
    // After the flush the next frame copies the wind again.
    world.SetWind(3, 0, 0);
    EXPECT_EQ(system.JobWind(world).global.strength, 3);
    system.Jobs().SetManagers({});
    managers.Stop();
    return FirstEmitterPositions(entities);
  };
  const std::vector<float> atOnce = run(0);
  ASSERT_FALSE(atOnce.empty());
  EXPECT_EQ(atOnce, run(2));
}

TEST(ParticleSystemWind, UpdatesQueuedWithoutTheWorldStepWithoutItsWind) {
  // A batch's orders share one world and wind: the current world goes away
  // in the middle of a batch, and the updates queued after step without it.
  auto run = [&](int threads, size_t worldless) {
    WindyWorld world;
    world.SetWind(60, 0, 0);
    ParticleSystem system;
    JobThreads managers(threads, 256, "Particle world jobs");
    EXPECT_TRUE(managers.Created());
    system.Jobs().SetManagers(managers.All());
    const std::shared_ptr<ParticleEffect> effect = Effect(system, kWindy);
    std::vector<std::unique_ptr<EffectEntity>> entities;
    for (int i = 0; i < 24; ++i)
      entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{static_cast<float>(i), 0, 0}, i + 1));
    for (int frame = 0; frame < 20; ++frame) {
      for (size_t i = 0; i < entities.size(); ++i) {
        if (i == worldless) SetCurrentWorld(nullptr);
        entities[i]->instance->EffectPtr()->UpdateAnim(entities[i]->entity, *entities[i]->instance, 0.05f, 0);
      }
      SetCurrentWorld(&world);
      system.FlushUpdates();
    }
    system.Jobs().SetManagers({});
    managers.Stop();
    return FirstEmitterPositions(entities);
  };
  const std::vector<float> mixed = run(0, 5);
  ASSERT_FALSE(mixed.empty());
  ASSERT_NE(mixed, run(0, 99)) << "the wind moves the particles";
  EXPECT_EQ(mixed, run(2, 5));
  EXPECT_EQ(mixed, run(1, 5));
}

TEST(ParticleSystemWind, SourcesAroundTheEntityBlowTheSameInJobsAsAtOnce) {
  // A radial source inside each entity's box: a queued update reads the
  // box the entity had when it was queued.
  auto run = [&](int threads, uint32_t flags, bool boxed) {
    WindyWorld world;
    world.Turn(1);
    // Far from the origin, which an empty box would hold.
    WindSource source = world.Wind().Source(0);
    source.position[0] = 100;
    world.Wind().ClearSources();
    world.Wind().AddSource(source);
    ParticleSystem system;
    JobThreads managers(threads, 256, "Particle source jobs");
    EXPECT_TRUE(managers.Created());
    system.Jobs().SetManagers(managers.All());
    const std::shared_ptr<ParticleEffect> effect = Effect(system, kWindy);
    std::vector<std::unique_ptr<EffectEntity>> entities;
    for (int i = 0; i < 20; ++i) {
      entities.push_back(std::make_unique<EffectEntity>(effect, Vector3{100.0f + static_cast<float>(i % 3), 0, 0}, i + 1));
      entities.back()->entity.hasBounds = boxed;
      entities.back()->entity.bounds = {{98, -2, -2}, {104, 2, 2}};
    }
    for (int frame = 0; frame < 20; ++frame) {
      for (auto& e : entities) e->instance->EffectPtr()->UpdateAnim(e->entity, *e->instance, 0.05f, flags);
      system.FlushUpdates();
    }
    system.Jobs().SetManagers({});
    managers.Stop();
    return FirstEmitterPositions(entities);
  };
  const std::vector<float> atOnce = run(0, ParticleUpdate::kOnCallingThread, true);
  ASSERT_FALSE(atOnce.empty());
  ASSERT_NE(atOnce, run(0, ParticleUpdate::kOnCallingThread, false)) << "the sources blow";
  EXPECT_EQ(atOnce, run(2, 0, true));
  EXPECT_EQ(atOnce, run(0, 0, true));
}

TEST(ParticleSystemWind, ACopyKeepsTheWindItTookWhileTheWorldsChanges) {
  WindyWorld world;
  world.Turn(4);
  ParticleWindCopy copy;
  const ParticleWind& taken = copy.Take(world);
  const WindSource first = world.Wind().Source(0);
  world.Turn(5);
  world.Wind().AddSource(WindSource{});
  EXPECT_EQ(taken.global.strength, 20 + 4 * 15);
  EXPECT_EQ(taken.time, world.Time());
  ASSERT_EQ(taken.sources.size(), 1u);
  EXPECT_EQ(taken.sources[0].position[0], first.position[0]);
  EXPECT_EQ(taken.sources[0].strength3D, first.strength3D);
  EXPECT_NE(taken.sources.data(), world.Wind().Sources().data());
}

// ---- draw lists ------------------------------------------------------------------------

TEST(ParticleSystemDrawing, LevelsOfDetailEndAtTheirDepth) {
  ParticleSystem system;
  TiledMaterials materials(1, 1);
  system.SetMaterialSource(&materials);
  RecordingRenderer renderer;
  system.SetRenderer(&renderer);
  const std::shared_ptr<ParticleEffect> effect =
      Effect(system, "EmitorDef \"near\"\nShader \"m\"\nLOD \"2\"\nEmitorDef \"far\"\nShader \"m\"\n");
  ASSERT_NE(effect->Emitor(0).material, nullptr);
  ParticleView view;
  view.viewDirection = {0, 0, 1};
  struct Case {
    float z;
    int32_t depth;
    bool nearListed;
  };
  // The box reaches 0.05 towards the eye; the depth counts cells of 3 m.
  const Case cases[] = {{385, 128, true}, {388, 129, false}};
  for (const Case& c : cases) {
    EffectEntity e(effect, {0, 0, c.z});
    e.Attach();
    for (uint32_t i = 0; i < 2; ++i) {
      ParticleStepInput input;
      input.dt = 0.5f;
      Bounds box{};
      e.instance->State(i).Simulate(effect->Emitor(i), input, box);
    }
    system.ClearDrawLists();
    system.AddToRenderList(1, view, e.entity);
    const auto& list = system.DrawList(1);
    ASSERT_EQ(list.size(), c.nearListed ? 2u : 1u) << c.z;
    const ParticleSystem::DrawEntry& far = list.back();
    EXPECT_EQ(far.emitor, 1u);
    EXPECT_EQ(far.entity, &e.entity);
    EXPECT_EQ(far.key, (effect->Emitor(1).paramsSlot | 14u << 15) | static_cast<uint32_t>(2047 - c.depth) << 19);
  }
  EXPECT_TRUE(system.DrawList(0).empty());
}

TEST(ParticleSystemDrawing, EmittersWithoutMaterialOrParticlesAreNotListed) {
  ParticleSystem system;
  const std::shared_ptr<ParticleEffect> effect = Effect(system, "EmitorDef \"a\"\n");
  EffectEntity e(effect);
  e.Attach();
  ParticleStepInput input;
  input.dt = 1;
  Bounds box{};
  e.instance->State(0).Simulate(effect->Emitor(0), input, box);
  ASSERT_GT(e.instance->GetParticleCount(), 0u);
  system.AddToRenderList(0, ParticleView{}, e.entity);
  EXPECT_TRUE(system.DrawList(0).empty());
}

}  // namespace particle_system_test
}  // namespace zrn
