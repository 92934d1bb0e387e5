// The Landscape's physics world: its layer table, the bodies of filed
// objects, the terrain body over the height grid, and the step that
// removes the bodies that came to rest.

#include <cctype>
#include <cstring>
#include <memory>
#include <strings.h>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "landscape/landscape.h"
#include "landscape/resting_entities.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "src/base_world/physics_controller.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_world.h"
#include "src/system/engine.h"

namespace {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr uint32_t kHouseLayer = 0x8;

struct LayerPair {
  uint32_t a;
  uint32_t b;
};

// Which layers meet, as enabled pairs after every layer was cut off from
// all: the base table, three pairs taken out again, and the last additions
// (layer 0x10000 meets every layer).
constexpr LayerPair kEnabled[] = {
    {0x4, 0x10000},      {0x10, 0x659B8},     {0x20, 0x648A8},    {0x40, 0x658E8},    {0x100, 0x60828},
    {0x200, 0x65938},    {0x400, 0x40},       {0x1000, 0x50A0},   {0x2000, 0x5020},   {0x8000, 0x1060},
    {0x10000, 0x5020},   {0x20000, 0x5020},   {0x40000, 0x51B0},  {0x80000, 0x50A0},  {0x100000, 0x1659E8},
    {0x200000, 0x658F8}, {0x400000, 0x618F8}, {0x800000, 0x4088}, {0x1000000, 0x10650F8},
};
constexpr LayerPair kDisabled[] = {{0x800, 0x800}, {0x100, 0x4088}, {0x20, 0x80}};
constexpr LayerPair kEnabledLast[] = {
    {0x8, 0x70}, {0x800, 0x1070}, {0x80, 0x41060}, {0x4000, 0x41070}, {0x10000, kAllLayers},
};

struct NamedLayer {
  const char* name;
  uint32_t layer;
};
constexpr NamedLayer kNamedLayers[] = {
    {"house", 0x8}, {"door", 0x800}, {"fence", 0x20000}, {"item_small", 0x800000}, {"item_large", 0x1000000},
};

bool KeepsBodyByClass(const EntityType& type) {
  const RString& simulation = type.GetSimulationName();
  // The length first: the step asks this of every body each frame.
  switch (simulation.GetLength()) {
    case 3:
      return strcasecmp(simulation.CStr(), "car") == 0;
    case 10:
      return strcasecmp(simulation.CStr(), "helicopter") == 0;
    default:
      return false;
  }
}

}  // namespace

void ApplyLandscapeLayerTable(zrn::PhysicsWorld& world) {
  for (int bit = 0; bit < 32; ++bit) world.SetLayerInteraction(false, 1u << bit, kAllLayers);
  for (const LayerPair& pair : kEnabled) world.SetLayerInteraction(true, pair.a, pair.b);
  for (const LayerPair& pair : kDisabled) world.SetLayerInteraction(false, pair.a, pair.b);
  for (const LayerPair& pair : kEnabledLast) world.SetLayerInteraction(true, pair.a, pair.b);
}

uint32_t PhysicsLayerOf(const LODShape& model) {
  const Shape* const geometry = model.LevelShape(model.geometryLevel);
  if (geometry == nullptr) return kHouseLayer;
  const RString& name = geometry->GetPropertyValue("physlayer");
  for (const NamedLayer& named : kNamedLayers) {
    if (std::strcmp(name.CStr(), named.name) == 0) return named.layer;
  }
  return kHouseLayer;
}

void Landscape::InitPhysicsWorld() {
  ReleasePhysicsWorld();
  if (!zrn::HasEngine()) return;
  zrn::PhysicsManager* const manager = zrn::GetPhysicsManager();
  if (manager == nullptr) return;
  InstallPhysicsWorld(manager->CreateWorld(""));
}

void Landscape::InstallPhysicsWorld(std::unique_ptr<zrn::PhysicsWorld> world) {
  ReleasePhysicsWorld();
  _physicsWorld = std::move(world);
  if (_physicsWorld == nullptr) return;
  _physicsWorld->SetOwner(this);
  ApplyLandscapeLayerTable(*_physicsWorld);
  ApplyBroadphaseBounds();
  AddTerrainBody();
}

void Landscape::ReleasePhysicsWorld() { _physicsWorld.reset(); }

void Landscape::ApplyBroadphaseBounds() {
  if (_physicsWorld == nullptr) return;
  const Scenery& scenery = *_scenery;
  const float side = static_cast<float>(scenery._terrainRange) * scenery._terrainGrid;
  _physicsWorld->SetBroadphaseBounds(Vector3(0.0f, scenery._minHeight, 0.0f), Vector3(side, scenery._maxHeight, side));
}

void Landscape::AddTerrainBody() {
  if (_physicsWorld == nullptr) return;
  _physicsWorld->RemoveTerrain();
  if (_physicsWorld->AddLandscape(_heightGrid, nullptr)) {
    _terrainBodyRefusalReported.clear();
    return;
  }
  // Without the body every character and loose object falls through the
  // ground; the world is loaded several times over, the line is written
  // once.
  const std::string refusal = _physicsWorld->TerrainBodyRefusal();
  if (refusal.empty() || refusal == _terrainBodyRefusalReported) return;
  _terrainBodyRefusalReported = refusal;
  const char* const world = _worldName.empty() ? "(no world file)" : _worldName.c_str();
  LstF("Error: Landscape %s has no terrain body, so nothing stands on its ground: %s", world, refusal.c_str());
}

void Landscape::GiveObjectBody(Object& object) {
  // A tracker that names another object would let links reach the wrong
  // body; the check reports it.
  if (!object.CheckLinkTracker()) return;
  if (_physicsWorld == nullptr || object.GetPhysicsController() != nullptr) return;
  const LODShape* const model = object.GetShape();
  if (model == nullptr) return;
  object.CreatePhysicsBody(static_cast<int32_t>(PhysicsLayerOf(*model)), kIdentityMatrix4);
}

void Landscape::RemoveObjectBody(zrn::Entity& entity) {
  if (_physicsWorld == nullptr || entity.GetPhysicsController() == nullptr) return;
  // The world takes this engine world's critical section for the removal
  // itself, and holds a removal asked for during its step until the step
  // ends.
  _physicsWorld->RemoveBody(&entity);
}

void Landscape::SimulatePhysics(float dt) {
  ProfilerScope scope("bulletSim", "Landscape::SimulatePhysics");
  if (_physicsWorld == nullptr) return;
  // The ragdoll set first, from the last entry: a removal takes the entity
  // out of the set, so the walk only ever meets entries not yet asked.
  for (int32_t i = _physicsWorld->GetNumRagdolls() - 1; i >= 0; --i) {
    auto* const entity = dynamic_cast<Entity*>(_physicsWorld->GetRagdoll(i));
    if (entity == nullptr || entity->GetEntityType() == nullptr) continue;
    zrn::PhysicsController* const controller = entity->GetPhysicsController();
    if (controller == nullptr || controller->ConsumeRestTime(dt) >= 0.0f) continue;
    RemoveObjectBody(*entity);
    entity->OnPhysicsBodyRemoved(true);
  }
  const int32_t count = _physicsWorld->GetNumDynamicBodies();
  ProfilerCounter(TheProfiler(), "dynamic phx objects", static_cast<float>(count), "count", false);
  for (int32_t i = count - 1; i >= 0; --i) {
    // A removal in the ragdoll walk or above may have shortened the list.
    if (i >= _physicsWorld->GetNumDynamicBodies()) continue;
    zrn::PhysicsController* const controller = _physicsWorld->GetDynamicController(i);
    if (controller == nullptr) continue;
    // A body still moving stays whatever its entity; the rest time is only
    // asked of bodies here, so a kept body's running out changes nothing.
    if (controller->ConsumeRestTime(dt) >= 0.0f) continue;
    auto* const entity = dynamic_cast<Entity*>(controller->Owner());
    if (entity == nullptr) continue;
    const EntityType* const type = entity->GetEntityType();
    if (type == nullptr || type->KeepsBody() || KeepsBodyByClass(*type)) continue;
    RemoveObjectBody(*entity);
    entity->OnPhysicsBodyRemoved(entity->BodyRemovalFlag());
    TheRestingEntityListener().EntityCameToRest(*entity);
  }
  _physicsWorld->Advance(dt);
}
