#include <atomic>

#include "core/diagnostics.h"
#include "entities/entity_events.h"
#include "entities/entity_network.h"
#include "entities/entity_world.h"
#include "entities/type_creation.h"

namespace {

void ReportOnce(std::atomic<bool>& reported, const char* text) {
  // The exchange returns the old value, so when several threads arrive together just one sees
  // false and logs; a separate load and store could log twice.
  if (!reported.exchange(true)) LstF("%s", text);
}

class StandInEntityWorld final : public EntityWorld {
 public:
  int32_t GetListType(const EntityList* list) const override { return list == nullptr ? 5 : 0; }
  void QueueMoveOutOrDelete(EntityList&, Entity&) override { Report(); }
  void QueueDisabled(Entity&) override { Report(); }
  void QueueReenable(Entity&) override { Report(); }
  void MoveSleepingItemOut(Entity&) override { Report(); }
  void AddFrameListener(EntityFrameListener&) override { Report(); }
  void RemoveFrameListener(EntityFrameListener&) override {}
  void AddAnimal(Entity&) override { Report(); }
  GridRect ObjectGridRange(float, float, float) const override { return {}; }
  int32_t GridSize() const override { return 0; }
  // Both area calls answer true at once, so a caller that waits for an area is not held up.
  bool IsAreaPrepared(const GridRect&, bool) const override { return true; }
  bool RequestArea(AreaRequest&) override { return true; }
  float GetObjectViewDistance() const override { return 900.0f; }
  Object* GetCameraObject() const override { return nullptr; }
  Time GetGameTime() const override { return Time(); }
  GameDataNamespace* GetMissionNamespace() const override { return nullptr; }

 private:
  void Report() { ReportOnce(reported_, "The World's entity lists: not present in this build"); }
  std::atomic<bool> reported_{false};
};

class StandInEntityNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId&) override { Report(); }
  void UpdateObjectInfo(const NetworkId&) override { Report(); }
  void SendStepState(Entity&, int32_t) override { Report(); }
  void SendPlayerStepState(Entity&, int32_t) override { Report(); }
  void FinishPlayerStep(Entity&) override {}

 private:
  void Report() { ReportOnce(reported_, "The network layer's entity messages: not present in this build"); }
  std::atomic<bool> reported_{false};
};

StandInEntityWorld& StandInWorld() {
  static StandInEntityWorld world;
  return world;
}
StandInEntityNetwork& StandInNetwork() {
  static StandInEntityNetwork network;
  return network;
}
std::atomic<EntityWorld*> gWorld{nullptr};
std::atomic<EntityNetwork*> gNetwork{nullptr};

}  // namespace

// The :: is needed: inside the class the bare name finds this one-argument member, which hides the
// global function.
Object* EntityWorld::NewVehicle(const char* className) { return ::NewVehicle(className, "", true); }

EntityWorld& CurrentEntityWorld() {
  // The acquire pairs with the release in InstallEntityWorld: a thread that sees the pointer also
  // sees what was written to the object before the install.
  EntityWorld* const world = gWorld.load(std::memory_order_acquire);
  return world != nullptr ? *world : StandInWorld();
}
void InstallEntityWorld(EntityWorld* world) { gWorld.store(world, std::memory_order_release); }
bool IsEntityWorldInstalled() { return gWorld.load(std::memory_order_acquire) != nullptr; }

EntityNetwork& CurrentEntityNetwork() {
  EntityNetwork* const network = gNetwork.load(std::memory_order_acquire);
  return network != nullptr ? *network : StandInNetwork();
}
void InstallEntityNetwork(EntityNetwork* network) { gNetwork.store(network, std::memory_order_release); }
