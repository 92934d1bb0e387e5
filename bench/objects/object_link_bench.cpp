// A link's life on a live dynamic target (copy, lock, unlock, destroy)
// beside a std::shared_ptr copy and destroy, and the World's postponed pass
// over 10,000 queued damage events beside a vector of std::function doing
// the same damage.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "objects/object_damage.h"
#include "objects/object_link.h"
#include "objects/object_variants.h"
#include "objects/object_world.h"

namespace {

constexpr int kEvents = 10000;

void ObjectLinkCopyLockUnlock(benchmark::State& state) {
  const Ref<Object> target(new ObjectPlain(nullptr, CreationRecord{1, 2}));
  const ObjectLink link(target.Get());
  for (auto _ : state) {
    ObjectLink copy(link);
    copy.Lock();
    benchmark::DoNotOptimize(copy.Get());
    copy.Unlock();
  }
}
BENCHMARK(ObjectLinkCopyLockUnlock);

void SharedPtrCopy(benchmark::State& state) {
  const auto target = std::make_shared<int>(3);
  for (auto _ : state) {
    std::shared_ptr<int> copy(target);
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(SharedPtrCopy);

// A World whose pass runs what was queued.
class QueueWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { events.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  std::vector<Ref<PostponedObjectEvent>> events;
};

void PostponedDamagePass(benchmark::State& state) {
  QueueWorld world;
  InstallObjectWorld(&world);
  const Ref<Object> target(new ObjectPlain(nullptr, CreationRecord{1, 2}));
  const DoDamageResult result{1e-5f, {}};
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) Object::ApplyDoDamageDelayed(*target, result, nullptr, nullptr, HitContext{});
    for (const Ref<PostponedObjectEvent>& event : world.events) event->Process();
    world.events.clear();
    state.PauseTiming();
    target->ResetDamage();
    state.ResumeTiming();
  }
  InstallObjectWorld(nullptr);
}
BENCHMARK(PostponedDamagePass);

void FunctionVectorDamagePass(benchmark::State& state) {
  const Ref<Object> target(new ObjectPlain(nullptr, CreationRecord{1, 2}));
  std::vector<std::function<void()>> events;
  Object* const object = target.Get();
  const std::shared_ptr<int> holder = std::make_shared<int>(0);
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) {
      events.emplace_back([object, holder, result = DoDamageResult{1e-5f, {}}] {
        object->SetDamageRaw(object->GetDamage() + result.damage);
      });
    }
    for (const std::function<void()>& event : events) event();
    events.clear();
    state.PauseTiming();
    target->ResetDamage();
    state.ResumeTiming();
  }
}
BENCHMARK(FunctionVectorDamagePass);

}  // namespace
