#pragma once
// A World entity for tests: it records its steps and hooks and answers a
// fixed precision class.

#include <functional>
#include <vector>

#include "world/world_entity.h"

namespace vorn::test {

// An entity that records its steps and answers a fixed precision class.
class TestEntity : public WorldEntity {
 public:
  explicit TestEntity(int64_t objectId = 0, bool ai = false) : WorldEntity(nullptr, nullptr, CreationRecord{}), ai_(ai) {
    if (objectId != 0) SetId(objectId - 1);
  }
  ~TestEntity() override {
    if (onDestroy) onDestroy();
  }

  bool IsEntityAI() const override { return ai_; }
  int GetPrecision(const Vector3* observers, int count) const override {
    return precision >= -100 ? precision : WorldEntity::GetPrecision(observers, count);
  }
  void Simulate(float deltaT, int) override {
    steps.push_back(deltaT);
    if (onStep) onStep(*this);
  }
  void OnRemovedFromWorld() override { ++removedFromWorld; }
  void OnMovedOut() override { ++movedOut; }
  void PreSimulate() override { ++preSimulated; }
  int32_t References() const { return NetworkObject::RefCounter(); }

  // Below -100: the distance rule.
  int precision = 0;
  std::vector<float> steps;
  std::function<void(TestEntity&)> onStep;
  std::function<void()> onDestroy;
  int removedFromWorld = 0;
  int movedOut = 0;
  int preSimulated = 0;

 private:
  bool ai_;
};

}  // namespace vorn::test
