#pragma once
// An entity for the World's list tests: it records its steps and hooks and
// answers a fixed precision class.

#include <functional>
#include <vector>

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"

namespace vorn::test {

// The one plain type every test entity shares.
inline EntityType* TestEntityType() {
  static EntityType* const type = [] {
    auto* made = new EntityType(ParamEntryPtr(), 0);
    made->AddRef();
    return made;
  }();
  return type;
}

// An entity that records its steps and answers a fixed precision class.
class TestEntity : public Entity {
 public:
  explicit TestEntity(int64_t objectId = 0, bool ai = false)
      : Entity(nullptr, TestEntityType(), CreationRecord{}), ai_(ai) {
    if (objectId != 0) SetId(objectId - 1);
    // Stepped whenever a pass reaches it, with the whole time it has.
    SetSimulationPrecisions(0.0f, 0.0f);
  }
  ~TestEntity() override {
    if (onDestroy) onDestroy();
  }

  bool IsEntityAI() const override { return ai_; }
  int32_t GetPrecision(const Vector3* observers, int32_t count) override {
    return precision >= -100 ? precision : Entity::GetPrecision(observers, count);
  }
  void Simulate(float deltaT, int32_t) override {
    steps.push_back(deltaT);
    if (onStep) onStep(*this);
  }
  void OnRemovedFromWorld() override { ++removedFromWorld; }
  void OnMovedOut() override { ++movedOut; }
  void PreSimulate() override { ++preSimulated; }
  void OnAddedToList() override { ++addedToList; }
  int32_t References() const { return NetworkObject::RefCounter(); }
  // Leaves simulation for the World's out list at its list's next clean-up,
  // as an entity does that a parent takes.
  void RequestMoveOut() { AttachOrRelink(nullptr); }

  // Below -100: the distance rule.
  int precision = 0;
  std::vector<float> steps;
  std::function<void(TestEntity&)> onStep;
  std::function<void()> onDestroy;
  int removedFromWorld = 0;
  int movedOut = 0;
  int preSimulated = 0;
  int addedToList = 0;

 private:
  bool ai_;
};

}  // namespace vorn::test
