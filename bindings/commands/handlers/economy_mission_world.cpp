/*
 * Gives the economy its access to the running mission: it creates and deletes entities, walks
 * them, reads facts about them and passes requests on to the World, the landscape and the network
 * server. Those three are looked up at each call, and a call that finds its one missing does
 * nothing or answers with an empty, zero or false value. Walks over the whole world or landscape
 * first gather references and then visit. The walk by cell runs from CellsCovering through
 * VisitCellObjects to ReleaseCellObjects, and the cell lists stay held until that last call.
 */
#include "bindings/commands/handlers/economy_mission_world.h"

#include <algorithm>
#include <string>

#include "core/math/grid_rect.h"
#include "core/memory/free_on_demand.h"
#include "entities/cargo.h"
#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "missions/mission_location.h"
#include "missions/vehicle_creation.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/server_records.h"
#include "network/server/mission_cycle.h"
#include "network/server/server_mission_cycle.h"
#include "src/base_world/landscape.h"
#include "world/world.h"

namespace {

Landscape* ProcessLandscape() { return dynamic_cast<Landscape*>(zrn::GetLandscape()); }

// Built at first use and shared by the default-constructed objects, which keep a reference to it;
// being static, it outlives the ordinary ones.
missions::VehicleCreationWorld& RunningWorldCreation() {
  static missions::WorldVehicleCreation creation;
  return creation;
}

}  // namespace

MissionEconomyWorld::MissionEconomyWorld() : creation_(RunningWorldCreation()) {}

// Keeps a reference and no copy, so the creation passed in has to outlive this object.
MissionEconomyWorld::MissionEconomyWorld(missions::VehicleCreationWorld& creation)
    : creation_(creation) {}

std::string MissionEconomyWorld::MissionName() const {
  return CurrentMissionLocation().missionName;
}

std::string MissionEconomyWorld::WorldName() const {
  return CurrentMissionLocation().worldName;
}

// Number of terrain cells along a side times the size of one: 2048 cells of 7.5 give 15360.
float MissionEconomyWorld::TerrainWorldSize() const {
  const Landscape* const landscape = ProcessLandscape();
  if (landscape == nullptr) return 0.0f;
  const Scenery& scenery = landscape->GetScenery();
  return static_cast<float>(scenery._terrainRange) * scenery._terrainGrid;
}

Entity* MissionEconomyWorld::CreateVehicle(const EconomyCreation& creation) {
  const std::string typeName(creation.typeName);
  // The made object may be null; the dynamic_cast below passes that on, so the caller has to test
  // the answer.
  Object* const made = missions::CreateVehicle(
      creation_, creation.position, typeName.c_str(), false, creation.initialise,
      static_cast<missions::PlacementSpecial>(creation.placement), creation.refuseAIBrain, false,
      creation.direction, creation.up, false, creation.placeOnSurface, creation.updateNavMesh);
  return dynamic_cast<Entity*>(made);
}

void MissionEconomyWorld::DeleteObject(Entity& entity) {
  entity.SetDelete();
}

void MissionEconomyWorld::VisitEntities(EconomyEntityVisitor& visitor) {
  const World* const world = GetWorld();
  if (world == nullptr) return;
  constexpr uint32_t kEconomyContainers = World::kVehicles | World::kAnimals | World::kSlowVehicles |
                                          World::kSleepingVehicles | World::kSleepingItems;
  // The visitor may delete what it is handed: each is held for its visit.
  std::vector<Ref<Entity>> entities;
  // Gathering before visiting also keeps the visitor out of the World's own walk: what it creates
  // meanwhile is not visited, and the containers do not change under ForEachEntity.
  world->ForEachEntity(kEconomyContainers, [&entities](Entity& entity) { entities.emplace_back(&entity); });
  for (const Ref<Entity>& entity : entities) visitor.Visit(*entity, entity->GetVisualState().Position());
}

void MissionEconomyWorld::CleanupLifetimesInStrip(float lower, float upper) {
  if (const World* const world = GetWorld()) world->CleanupLifetimesInStrip(lower, upper);
}

void MissionEconomyWorld::CensusInStrip(float value, float lower, float upper) {
  if (const World* const world = GetWorld()) world->CensusInStrip(value, lower, upper);
}

void MissionEconomyWorld::ForEachEconomyDebugEntity() {
  if (const World* const world = GetWorld()) world->ForEachEconomyDebugEntity();
}

void MissionEconomyWorld::ApplyEconomyDebugCommand() {
  if (const World* const world = GetWorld()) world->ApplyEconomyDebugCommand();
}

Vector3 MissionEconomyWorld::Position(const Entity& entity) const { return entity.GetVisualState().Position(); }

void MissionEconomyWorld::VisitLandscapeObjects(EconomyEntityVisitor& visitor) {
  Landscape* const landscape = ProcessLandscape();
  if (landscape == nullptr) return;
  const Scenery& scenery = landscape->GetScenery();
  // References and not plain pointers: each cell's list is let go at the end of its loop step,
  // while the entities are visited after all cells have been read.
  std::vector<Ref<Entity>> entities;
  // The grid is square, so the one range bounds both axes.
  for (int z = 0; z < scenery._landRange; ++z) {
    for (int x = 0; x < scenery._landRange; ++x) {
      const ObjectListRef cell = landscape->UseObjects(x, z, 2);
      if (cell.IsNull()) continue;
      for (const Ref<Object>& object : cell->Objects()) {
        if (Entity* const entity = dynamic_cast<Entity*>(object.Get())) entities.emplace_back(entity);
      }
    }
  }
  for (const Ref<Entity>& entity : entities) visitor.Visit(*entity, entity->GetVisualState().Position());
}

EconomyCellRange MissionEconomyWorld::CellsCovering(const Vector3& centre, float radius) const {
  const Landscape* const landscape = ProcessLandscape();
  if (landscape == nullptr) return {};
  const GridRect cells = landscape->ObjectGridRangeAround(centre, radius);
  // The grid's range excludes its end and the economy's includes it: xBeg 3 and xEnd 6 become 3 to
  // 5.
  return {cells.xBeg, cells.xEnd - 1, cells.zBeg, cells.zEnd - 1};
}

void MissionEconomyWorld::VisitCellObjects(int32_t x, int32_t z, EconomyEntityVisitor& visitor) {
  Landscape* const landscape = ProcessLandscape();
  if (landscape == nullptr) return;
  ObjectListRef cell = landscape->UseObjects(x, z, 0);
  if (cell.IsNull()) return;
  // Refers to the list itself and not to the reference, so it stays valid when that is moved away
  // on the next line.
  const ObjectListFull& list = *cell.Get();
  // Holds the cell's list beyond this call, until ReleaseCellObjects; without this it could go as
  // soon as the walk returns. Visiting a cell twice holds it twice, which the release clears
  // together.
  heldCells_.push_back(std::move(cell));
  // The visitor may add objects to the cell: the walk covers those listed
  // when it began, each read again by index.
  const size_t count = list.Size();
  // Two limits, since the list can change in either direction. With 5 objects at the start, 2
  // added by the visitor are not walked; if the list shrinks to 3, the walk ends there and does
  // not read past the end.
  for (size_t index = 0; index < count && index < list.Size(); ++index) {
    // A reference of its own keeps the object alive during the visit, even if the visitor takes it
    // out of the list.
    Ref<Object> object(list.At(index));
    if (Entity* const entity = dynamic_cast<Entity*>(object.Get())) {
      visitor.Visit(*entity, entity->GetVisualState().Position());
    }
  }
}

void MissionEconomyWorld::ReleaseCellObjects() {
  // The references go first, so that the collection that follows no longer finds the lists held by
  // this object.
  heldCells_.clear();
  FreeOnDemandGarbageCollectMain();
}

bool MissionEconomyWorld::HasEntityType(std::string_view name) const {
  // A string_view need not end in a zero, which the C string passed to the bank must.
  const std::string className(name);
  return GVehicleTypeBank().New(className.c_str()) != nullptr;
}

// Empty for an entity that is no EntityAI or has no type, which keeps it out of statistics by
// name. The answer is a view and not a copy, so a caller that keeps the name has to copy it.
std::string_view MissionEconomyWorld::StatisticsTypeName(const Entity& entity) const {
  if (!entity.IsKindOf(NetworkObjectKind::EntityAI)) return {};
  const EntityType* const type = entity.GetEntityType();
  if (type == nullptr) return {};
  return type->GetClassName().CStr();
}

EconomyEntityFacts MissionEconomyWorld::Facts(const Entity& entity) const {
  EconomyEntityFacts facts;
  facts.inventoryItem = entity.IsKindOf(NetworkObjectKind::InventoryItem);
  facts.debugName = entity.GetDebugName();
  facts.position = entity.GetVisualState().Position();
  return facts;
}

// Spelled out kind by kind, so the economy's enumeration and the network's need not share numbers.
// A kind added to the economy's answers false until it gets a case here.
bool MissionEconomyWorld::IsKindOf(const Entity& entity, EconomyEntityClass kind) const {
  switch (kind) {
    case EconomyEntityClass::kEntityAI:
      return entity.IsKindOf(NetworkObjectKind::EntityAI);
    case EconomyEntityClass::kBuilding:
      return entity.IsKindOf(NetworkObjectKind::Building);
    case EconomyEntityClass::kInventoryItem:
      return entity.IsKindOf(NetworkObjectKind::InventoryItem);
    case EconomyEntityClass::kMagazine:
      return entity.IsKindOf(NetworkObjectKind::Magazine);
    case EconomyEntityClass::kZombie:
      return entity.IsKindOf(NetworkObjectKind::Zombie);
    case EconomyEntityClass::kAnimal:
      return entity.IsKindOf(NetworkObjectKind::Animal);
    case EconomyEntityClass::kLightAI:
      return entity.IsKindOf(NetworkObjectKind::LightAI);
    default:
      return false;
  }
}

// The user pointer identifies the registration, and RemoveEntityNotice needs the same one. Without
// a World the notice is dropped, not kept for a later World.
void MissionEconomyWorld::AddEntityNotice(void* user, EntityNotice notice) {
  if (World* const world = GetWorld()) world->Notices().AddNotice(user, notice);
}

void MissionEconomyWorld::RemoveEntityNotice(void* user) {
  if (World* const world = GetWorld()) world->Notices().RemoveNotice(user);
}

void MissionEconomyWorld::AddEntityFlagNotice(void* user, EntityFlagNotice notice) {
  if (World* const world = GetWorld()) world->Notices().AddFlagNotice(user, notice);
}

void MissionEconomyWorld::RemoveEntityFlagNotice(void* user) {
  if (World* const world = GetWorld()) world->Notices().RemoveFlagNotice(user);
}

void InstallMissionEconomyWorld() {
  // Not const like the installed models and surface, because walking cells changes the held lists.
  // It is one object for the process, so its users share those lists.
  static MissionEconomyWorld world;
  InstallEconomyWorld(&world);
}

bool MissionEconomyWorld::IsServer() const {
  return GetNetworkManager().IsServer();
}

std::vector<EconomyNetworkPlayer> MissionEconomyWorld::Players() const {
  const NetworkManager& manager = GetNetworkManager();
  // Null also when the manager's server is of another type, and then the list is empty.
  auto* const server = dynamic_cast<const NetworkServer*>(manager.Server());
  if (server == nullptr) return {};
  std::vector<EconomyNetworkPlayer> players;
  players.reserve(server->Players().size());
  for (const Ref<NetworkPlayerInfo>& record : server->Players()) {
    EconomyNetworkPlayer player;
    // A player without a person is still listed, with no entity, so the answer has as many entries
    // as the server has records.
    if (!record->person.IsNull()) {
      player.person = dynamic_cast<Entity*>(manager.GetObject(record->person));
      // The id may no longer lead to an Entity; such a player is then reported as not dead, with a
      // null person.
      player.dead = player.person != nullptr && player.person->IsDestroyed();
    }
    players.push_back(player);
  }
  return players;
}

void MissionEconomyWorld::ListContent() {
  if (const World* const world = GetWorld()) world->ListContent();
}

// Compares the water's height with the terrain below the point: ground at -2 under water at 0 is
// water, ground at 5 is not, and equal heights are not. Roads and other walkable surfaces play no
// part.
bool MissionEconomyWorld::IsWater(float x, float z) const {
  Landscape* const landscape = ProcessLandscape();
  if (landscape == nullptr) return false;
  const float ground = landscape->SurfaceY(x, z);
  return landscape->WaterSurfaceY(Vector3(x, ground, z)) > ground;
}

float MissionEconomyWorld::GroundHeight(float x, float z) const {
  Landscape* const landscape = ProcessLandscape();
  if (landscape == nullptr) return 0.0f;
  const float terrain = landscape->SurfaceY(x, z);
  const float walkable = landscape->RoadSurfaceY(x, z, nullptr, nullptr, nullptr, 0, nullptr);
  // The higher of the two wins: terrain at 12 under a walkable surface at 15.5 gives 15.5, and a
  // walkable surface below the terrain is ignored.
  return std::max(terrain, walkable);
}

// The position is written just before the one true answer; on false it keeps what the caller had
// in it, so the result has to be tested first.
bool MissionEconomyWorld::ControlledCharacterPosition(int32_t networkId, Vector3& position) const {
  const NetworkManager& manager = GetNetworkManager();
  auto* const server = dynamic_cast<const NetworkServer*>(manager.Server());
  if (server == nullptr) return false;
  const NetworkPlayerInfo* const player = server->FindPlayerInfo(networkId);
  if (player == nullptr || player->person.IsNull()) return false;
  const auto* const person = dynamic_cast<const Entity*>(manager.GetObject(player->person));
  if (person == nullptr) return false;
  position = person->GetWorldPosition(person->GetVisualState());
  return true;
}

// Leaves the position untouched, as a failed ControlledCharacterPosition does.
bool MissionEconomyWorld::LocalCharacterPosition(Vector3&) const { return false; }

EconomyWorldDate MissionEconomyWorld::WorldDate() const {
  EconomyWorldDate date;
  GetGameDateTime(date.year, date.month, date.day, date.hour, date.minute);
  return date;
}

void MissionEconomyWorld::RestoreWorldDate(const std::string& date) {
  auto* const server = dynamic_cast<NetworkServer*>(GetNetworkManager().Server());
  // Both the server and its mission cycle have to exist; otherwise the saved date is dropped and
  // the world keeps its own.
  if (server == nullptr || server->MissionCycle() == nullptr) return;
  server->MissionCycle()->Cycle().LoadWorldDate(date);
}

// Tells the visitor how each content is carried: true for attached, false for lying in a cargo.
// Attachments come before cargo.
void MissionEconomyWorld::VisitContents(Entity& entity, EconomyContentVisitor& visitor) {
  // GetAttachment needs somewhere to write a transform; the value is not used here.
  Matrix4 transform;
  for (int32_t i = 0; i < entity.GetAttachmentCount(); ++i) {
    if (Entity* const content = entity.GetAttachment(i, 0.0f, transform)) visitor.Visit(*content, true);
  }
  // Guards the static_cast below, which does not check the type itself; other entities end with
  // the attachments above.
  if (!entity.IsEntityAI()) return;
  // An inventory entity's own attachments, then its cargo and proxy cargos.
  const auto& owner = static_cast<const EntityAI&>(entity);
  for (const EntityAttachment& attachment : owner.Attachments()) {
    if (attachment.item) visitor.Visit(*attachment.item, true);
  }
  const auto visitCargo = [&visitor](const Cargo* cargo) {
    // An owner may have no cargo, so the null test here serves both the main cargo and the proxy
    // ones.
    if (cargo == nullptr) return;
    cargo->AnyItem([&visitor](EntityAI& item) {
      visitor.Visit(item, false);
      // The answer tells AnyItem that the search is not over; true would end the walk at the first
      // item.
      return false;
    });
  };
  visitCargo(owner.GetCargo());
  for (int32_t proxy = 0; proxy < owner.ProxyCargoCount(); ++proxy) visitCargo(owner.GetProxyCargo(proxy));
}

std::vector<Entity*> MissionEconomyWorld::HumanCrew(Entity&) { return {}; }

void MissionEconomyWorld::SetPersonVariable(Entity&, const char*, bool) {}
