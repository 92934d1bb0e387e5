#pragma once
// The economy's view of the World as far as the missions and the loaded
// landscape can answer it: the current mission's and world's names, which
// name the folder of the economy's offline files and storage
// ("<mission>.<world>\"), the world's size from the landscape's terrain
// grid, the census's walk of the landscape's object grid, the type bank's
// entity types, the classes of objects the network kinds tell apart, and
// the World's vehicle creation, through which the economy's spawns make
// their entities, the network server's players with their persons and
// where they stand, the ground and water under a position, the World's
// date, and an entity's attached contents.

#include <vector>

#include "economy/economy_world.h"
#include "landscape/object_list_ref.h"

namespace missions {
class VehicleCreationWorld;
}

class MissionEconomyWorld : public IEconomyWorld {
 public:
  // Creates through the running World's creation.
  MissionEconomyWorld();
  explicit MissionEconomyWorld(missions::VehicleCreationWorld& creation);

  std::string MissionName() const override;
  std::string WorldName() const override;
  // The edge of the process's landscape; 0 while none is loaded.
  float TerrainWorldSize() const override;
  // Announced to the clients, at the position as given (the economy has
  // already found its ground height).
  Entity* CreateVehicle(const EconomyCreation& creation) override;
  // The entity leaves the World at its next clean-up.
  void DeleteObject(Entity& entity) override;

  // The running World's vehicles, animals, slow vehicles and both sleeping
  // sets, each entity once; nothing without a World.
  void VisitEntities(EconomyEntityVisitor& visitor) override;
  // The running World's own economy walks; nothing without a World.
  void CleanupLifetimesInStrip(float lower, float upper) override;
  void CensusInStrip(float value, float lower, float upper) override;
  void ForEachEconomyDebugEntity() override;
  void ApplyEconomyDebugCommand() override;
  Vector3 Position(const Entity& entity) const override;
  // The entities among the objects of the landscape's loaded cells (no
  // cell is loaded for it).
  void VisitLandscapeObjects(EconomyEntityVisitor& visitor) override;
  // The cells of the process's landscape covering the circle; none without
  // a landscape.
  EconomyCellRange CellsCovering(const Vector3& centre, float radius) const override;
  // The cell's list is loaded for the walk and held until the release;
  // only the objects that are entities are handed on.
  void VisitCellObjects(int32_t x, int32_t z, EconomyEntityVisitor& visitor) override;
  void ReleaseCellObjects() override;
  bool HasEntityType(std::string_view name) const override;
  // The class name of an entity with an inventory.
  std::string_view StatisticsTypeName(const Entity& entity) const override;
  EconomyEntityFacts Facts(const Entity& entity) const override;
  // The classes with a network kind of their own; the others (soldiers,
  // cars, human characters) are not told apart yet and answer false.
  bool IsKindOf(const Entity& entity, EconomyEntityClass kind) const override;
  // The running World's listing; nothing without a World.
  void ListContent() override;
  // Whether the process's network manager runs the server.
  bool IsServer() const override;
  // The network server's players, each with its person when the network
  // manager knows it as an entity (dead once destroyed); their brains are
  // not there yet, so none is unconscious. None away from the server.
  std::vector<EconomyNetworkPlayer> Players() const override;

  // Sea below the terrain, or a water face of an object (a pond) above it.
  bool IsWater(float x, float z) const override;
  // The greater of the terrain and the highest walkable surface; 0 without
  // a landscape.
  float GroundHeight(float x, float z) const override;
  // The network server's player's person, where it stands.
  bool ControlledCharacterPosition(int32_t networkId, Vector3& position) const override;
  // The dedicated server has no local player.
  bool LocalCharacterPosition(Vector3& position) const override;
  // The World's date clock, and the base file's date handed to the mission
  // cycle, which sets the World's clocks from it when the server keeps its
  // time ("serverTimePersistent").
  EconomyWorldDate WorldDate() const override;
  void RestoreWorldDate(const std::string& date) override;
  // The occupants of the entity's attachment points; cargo comes with the
  // inventory.
  void VisitContents(Entity& entity, EconomyContentVisitor& visitor) override;
  // Vehicles carry no crew yet, and persons keep no script variables the
  // economy sets: neither is a missing step of the economy.
  std::vector<Entity*> HumanCrew(Entity& vehicle) override;
  void SetPersonVariable(Entity& person, const char* name, bool value) override;
  // The running World's two entity notification lists; nothing without a
  // World.
  void AddEntityNotice(void* user, EntityNotice notice) override;
  void RemoveEntityNotice(void* user) override;
  void AddEntityFlagNotice(void* user, EntityFlagNotice notice) override;
  void RemoveEntityFlagNotice(void* user) override;

 private:
  missions::VehicleCreationWorld& creation_;
  std::vector<ObjectListRef> heldCells_;
};

// Installs the process's one for the rest of its life.
void InstallMissionEconomyWorld();
