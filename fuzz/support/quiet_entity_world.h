#pragma once
// The entity world the message and inventory fuzz targets share: one grid
// cell, every area prepared, nothing queued or listed, a fixed game time.

#include "entities/entity_world.h"

namespace fuzz_support {

class QuietEntityWorld : public EntityWorld {
 public:
  int32_t GetListType(const EntityList* list) const override { return list == nullptr ? 5 : 0; }
  void QueueMoveOutOrDelete(EntityList&, Entity&) override {}
  void QueueDisabled(Entity&) override {}
  void QueueReenable(Entity&) override {}
  void MoveSleepingItemOut(Entity&) override {}
  void AddFrameListener(EntityFrameListener&) override {}
  void RemoveFrameListener(EntityFrameListener&) override {}
  void AddAnimal(Entity&) override {}
  GridRect ObjectGridRange(float, float, float) const override { return GridRect{0, 0, 1, 1}; }
  int32_t GridSize() const override { return 1; }
  bool IsAreaPrepared(const GridRect&, bool) const override { return true; }
  bool RequestArea(AreaRequest&) override { return true; }
  float GetObjectViewDistance() const override { return 900.0f; }
  Object* GetCameraObject() const override { return nullptr; }
  Time GetGameTime() const override { return Time(10000); }
  GameDataNamespace* GetMissionNamespace() const override { return nullptr; }
};

// The same world that also binds every fresh name.
class BindingEntityWorld final : public QuietEntityWorld {
 public:
  bool BindEntityVariable(const RString&, Entity&) override { return true; }
};

}  // namespace fuzz_support
