#pragma once
// The entity world of the benchmarks: every area prepared, nothing queued,
// listed or listened to, and the game time the benchmark sets.

#include <cstdint>

#include "entities/entity_world.h"

namespace vorn::test {

class StillEntityWorld final : public EntityWorld {
 public:
  int32_t GetListType(const EntityList*) const override { return 0; }
  void QueueMoveOutOrDelete(EntityList&, Entity&) override {}
  void QueueDisabled(Entity&) override {}
  void QueueReenable(Entity&) override {}
  void MoveSleepingItemOut(Entity&) override {}
  void AddFrameListener(EntityFrameListener&) override {}
  void RemoveFrameListener(EntityFrameListener&) override {}
  void AddAnimal(Entity&) override {}
  GridRect ObjectGridRange(float, float, float) const override { return GridRect{}; }
  int32_t GridSize() const override { return 64; }
  bool IsAreaPrepared(const GridRect&, bool) const override { return true; }
  bool RequestArea(AreaRequest&) override { return true; }
  float GetObjectViewDistance() const override { return 900.0f; }
  Object* GetCameraObject() const override { return camera; }
  Time GetGameTime() const override { return now; }
  GameDataNamespace* GetMissionNamespace() const override { return nullptr; }
  Time now{100000};
  // No camera, as on the server, unless a test puts it on an object.
  Object* camera = nullptr;
};

}  // namespace vorn::test
