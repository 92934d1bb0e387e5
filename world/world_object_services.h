#pragma once
// What the layers below the World reach of it while it is the process's
// World: objects their postponed events and the search by id, the
// Landscape its view distances, world name and game time, and the client
// its entity lists.

#include "landscape/landscape_world.h"
#include "network/manager/world_entity_lists.h"
#include "objects/object_world.h"

class World;

class WorldObjectServices final : public ObjectWorld, public LandscapeWorld, public IWorldEntityLists {
 public:
  explicit WorldObjectServices(World& world) : world_(world) {}

  // ObjectWorld
  void PostponeEvent(Ref<PostponedObjectEvent> event) override;
  ObjectLink FindObjectById(int64_t objectId) override;

  // LandscapeWorld
  bool Exists() const override { return true; }
  float ViewDistance() const override;
  float TerrainViewDistance() const override;
  std::string WorldName() const override;
  // Game seconds.
  double GameTime() const override;

  // IWorldEntityLists: the listed entities and the out list; none carries
  // turrets yet.
  void VisitEntities(const std::function<void(NetworkObject& entity)>& visit) override;
  void VisitTurrets(NetworkObject& entity, const std::function<void(NetworkObject& turret)>& visit) override {}

  // Installs these in place of the stand-ins, and puts the stand-ins back.
  void Install();
  void Uninstall();

 private:
  World& world_;
  LandscapeWorld* previousLandscapeWorld_ = nullptr;
};
