// ActionManager::ProcessActions for a person beside a car and a house, with
// 20 offered actions (8 of the person's own, 12 of the car under the
// cursor, which the reach and the cone filter), beside collecting the same
// 20 entries and a Gear entry into a vector and sorting it by priority:
// what the gathering's queries, filter and change test cost over the bare
// collect and sort. Target: at most three times the plain form.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "entities/person_brain.h"
#include "ui/ingame/action_manager.h"
#include "unitai/ai_agent.h"
#include "unitai/unit_crew_brains.h"

namespace {

constexpr int kOwn = 8;
constexpr int kOfTheCar = 12;

Matrix4 At(const Vector3& position) {
  Matrix4 frame = kIdentityMatrix4;
  frame.position = position;
  return frame;
}

UIAction Offer(int32_t type, Object* target, float priority) {
  UIAction entry(Ref<Action>(new ActionBasic(type, target, {type})));
  entry.priority = priority;
  entry.radius = 2.0f;
  return entry;
}

// An object offering its list of actions.
class Offering final : public EntityAI {
 public:
  Offering() : EntityAI(nullptr, nullptr, CreationRecord{}) {}
  void GetActions(const ActionCollector& collect, EntityAI*) override {
    for (const UIAction& entry : offers) collect(entry);
  }
  std::vector<UIAction> offers;
};

class OfferingPerson final : public Person {
 public:
  OfferingPerson() : Person(nullptr, nullptr, CreationRecord{}) {}
  void GetActions(const ActionCollector& collect, EntityAI*) override {
    for (const UIAction& entry : offers) collect(entry);
  }
  std::vector<UIAction> offers;
};

struct Scene {
  Scene() : previousBrains(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    person->Move(At(Vector3(0.0f, 0.0f, 0.0f)));
    car->Move(At(Vector3(0.5f, 0.0f, 1.5f)));
    house->Move(At(Vector3(-6.0f, 0.0f, 2.0f)));
    for (int i = 0; i < kOwn; ++i)
      person->offers.push_back(Offer(20 + i, person.Get(), static_cast<float>(i % 5)));
    for (int i = 0; i < kOfTheCar; ++i)
      car->offers.push_back(Offer(i % 2 == 0 ? 1 : 40 + i, car.Get(), static_cast<float>(i % 4)));
    manager.SetCursorTarget(car.Get(), car.Get(), -1, Vector3(0.5f, 1.0f, 1.5f), RString());
  }
  ~Scene() { InstallPersonBrainFactory(previousBrains); }

  PersonBrainFactory previousBrains;
  Ref<OfferingPerson> person{new OfferingPerson()};
  Ref<Offering> car{new Offering()};
  Ref<Offering> house{new Offering()};
  ActionManager manager;
};

void BM_ActionManagerProcessActions(benchmark::State& state) {
  Scene scene;
  AIBrain* const unit = UnitOfPerson(*scene.person);
  if (unit == nullptr) {
    state.SkipWithError("no unit");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.manager.ProcessActions(unit));
    benchmark::DoNotOptimize(scene.manager.MenuActions().data());
  }
  state.counters["menu"] = static_cast<double>(scene.manager.MenuActions().size());
}
BENCHMARK(BM_ActionManagerProcessActions);

void BM_CollectAndSortByPriority(benchmark::State& state) {
  Scene scene;
  std::vector<UIAction> menu;
  const ActionCollector collect = [&](const UIAction& entry) { menu.push_back(entry); };
  for (auto _ : state) {
    menu.clear();
    scene.person->GetActions(collect, scene.person.Get());
    scene.car->GetActions(collect, scene.person.Get());
    UIAction gear(Ref<Action>(new ActionBasic(action_type::kGear, nullptr)));
    gear.show = false;
    menu.push_back(std::move(gear));
    std::sort(menu.begin(), menu.end(),
              [](const UIAction& a, const UIAction& b) { return a.priority > b.priority; });
    benchmark::DoNotOptimize(menu.data());
  }
  state.counters["menu"] = static_cast<double>(menu.size());
}
BENCHMARK(BM_CollectAndSortByPriority);

}  // namespace
