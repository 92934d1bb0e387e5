/*
 * Answers the lower layers' calls through one object that implements five interfaces and forwards
 * to the World, its Landscape, the scene, the progress and the game globals.
 * InstallWorldObjectServices makes that object and registers it as the current implementation of
 * each interface; its deleter unregisters it before freeing it. The object's own state is the
 * bridges around entity frame listeners, the bridges taken out but not yet destroyed, and the
 * landscape world installed before it. Removed bridges pile up until DropRemovedListeners runs,
 * which has to happen while no listener is running. Without a Landscape the queries here answer
 * with an empty, zero, null or ready result.
 */
#include "world/world_object_services.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/object_id.h"
#include "core/time.h"
#include "entities/entity.h"
#include "landscape/landscape.h"
#include "landscape/scenery.h"
#include "landscape/static_entity_index.h"
#include "models/lod_shape.h"
#include "world/camera_objects.h"
#include "world/entity_lists_clutter.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_progress.h"
#include "world/world_save.h"
#include "world/world_scene.h"
#include "world/world_sounds.h"

namespace {

// An object's event run at the World's postponed-event pass.
class PostponedForObject final : public PostponedEvent {
 public:
  explicit PostponedForObject(Ref<PostponedObjectEvent> event) : event_(std::move(event)) {}
  void Run() override { event_->Process(); }
  std::string Describe() const override { return event_->Describe(); }

 private:
  // Keeps the object's event referenced for as long as the World holds this wrapper, so whoever
  // posted it may let go of it at once.
  Ref<PostponedObjectEvent> event_;
};


}  // namespace

// An entity's frame listener among the World's.
class WorldObjectServices::ListenerBridge final : public FrameListener {
 public:
  explicit ListenerBridge(EntityFrameListener& listener) : listener_(listener) {}
  void OnFrame() override { listener_.OnFrame(); }
  // RemoveFrameListener finds a bridge by the address of this reference, so two listeners that
  // compare equal are still told apart.
  EntityFrameListener& Listener() const { return listener_; }

 private:
  // Not owned: the entity's listener has to be removed before it dies, or the World's next frame
  // calls into a dead object.
  EntityFrameListener& listener_;
};

WorldObjectServices::WorldObjectServices(World& world) : world_(world) {}

WorldObjectServices::~WorldObjectServices() {
  // The World holds plain pointers to the bridges, so they are taken out before the vector frees
  // them, and the World must still be alive here. Bridges in removedListeners_ left the World when
  // they were removed.
  for (const auto& bridge : listeners_) world_.RemoveFrameListener(bridge.get());
}

int32_t WorldObjectServices::GetListType(const EntityList* list) const {
  // Lists are recognised by their address, not by their contents, so an empty list still gets its
  // code.
  if (list == nullptr) return 5;
  if (list == &world_.FastVehicles()) return 4;
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    if (list == &world_.Animals()[precision]) return 1;
    if (list == &world_.SlowVehicles()[precision]) return 6;
  }
  // The very slow list shares the slow lists' code. A list matched by no comparison, such as the
  // ordinary vehicles', ends as 0.
  return list == &world_.VerySlowVehicles() ? 6 : 0;
}

void WorldObjectServices::QueueMoveOutOrDelete(EntityList& list, Entity& entity) { list.QueueMoveOutOrDelete(entity); }

void WorldObjectServices::QueueDisabled(Entity& entity) { world_.QueueDisabled(entity); }

void WorldObjectServices::QueueReenable(Entity& entity) { world_.QueueReenable(entity); }

void WorldObjectServices::AddFrameListener(EntityFrameListener& listener) {
  // The bridge is owned here and the World gets its plain pointer; the unique_ptr keeps that
  // address fixed when the vector grows. A listener added twice gets two bridges and needs two
  // removals.
  listeners_.push_back(std::make_unique<ListenerBridge>(listener));
  world_.AddFrameListener(listeners_.back().get());
}

void WorldObjectServices::RemoveFrameListener(EntityFrameListener& listener) {
  const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                  [&listener](const auto& bridge) { return &bridge->Listener() == &listener; });
  // A listener that was not added, or is already removed, changes nothing.
  if (found == listeners_.end()) return;
  world_.RemoveFrameListener(found->get());
  // The bridge may be the one running: it goes once no listener runs.
  removedListeners_.push_back(std::move(*found));
  // The move left a null pointer in this slot. It is erased at once because the search above
  // dereferences each bridge it passes.
  listeners_.erase(found);
}

// Calling this from inside a listener's OnFrame could destroy the very bridge that is running.
void WorldObjectServices::DropRemovedListeners() { removedListeners_.clear(); }

void WorldObjectServices::AddAnimal(Entity& entity) { world_.AddAnimal(entity); }

void WorldObjectServices::AddNetworkEntity(Entity& entity, EntityWorldList list) {
  switch (list) {
    case EntityWorldList::Vehicles: world_.AddVehicle(entity); return;
    case EntityWorldList::Animals: world_.AddAnimal(entity); return;
    case EntityWorldList::Cloudlets: world_.AddCloudlet(entity); return;
    case EntityWorldList::FastVehicles: world_.AddFastVehicle(entity); return;
    case EntityWorldList::OutVehicles: world_.AddOutVehicle(entity); return;
    case EntityWorldList::Static:
      // A static entity goes to the Landscape as well as to the World's own list; without a
      // Landscape only the World's list receives it.
      if (Landscape* const landscape = world_.ObjectLandscape()) landscape->AddObject(entity, nullptr, nullptr, false);
      world_.AddStaticObject(entity);
      return;
    case EntityWorldList::SlowVehicles: world_.AddSlowVehicle(entity); return;
    // The array stepped beside the particle sources, also in the object grid.
    case EntityWorldList::Secondary: world_.AddParticleSource(entity); return;
  }
}

void WorldObjectServices::MoveSleepingItemOut(Entity& entity) { world_.MoveSleepingItemOut(entity); }

void WorldObjectServices::ReturnCarriedEntity(Entity& entity) { world_.ReturnCarriedEntity(entity); }

const Entity* WorldObjectServices::GetRealPlayer() const { return world_.GetRealPlayer(); }

void WorldObjectServices::RecordPlayerPerson(int32_t player, Entity& person) {
  // The person is kept among the World's camera objects, where the player's position and reach
  // queries look for him and from which his departure removes him.
  world_.CameraObjects().SetPlayerCameraObject(player, &person);
}

CameraSwitch WorldObjectServices::GetCameraSwitch() const {
  return CameraSwitch{static_cast<int32_t>(world_.PreviousCameraType()), static_cast<int32_t>(world_.CurrentCameraType()),
                      world_.CameraTypeBlend()};
}

Object* WorldObjectServices::NewVehicle(const char* className) { return world_.NewVehicle(className, "", true); }

float WorldObjectServices::GetObjectViewDistance() const {
  // Only the first of the object distances is given out, the same entry that limits the radius in
  // PreloadView.
  return TheGameGlobals().visibility.objectViewDistances[0];
}

void WorldObjectServices::OnCameraCut() {
  TheWorldScene().OnCameraSwitched();
  world_.CutEyeAccom();
}

void WorldObjectServices::ClearSceneDrawObjects() {
  TheWorldScene().ClearDrawLists();
}

bool WorldObjectServices::PreloadView(const Vector3& position, const Vector3& direction,
                                      float fov) {
  Landscape* const landscape = world_.ObjectLandscape();
  // With nothing to load the view counts as ready, so a caller repeating the call until it returns
  // true does not wait forever.
  if (landscape == nullptr) return true;
  const VisibilitySettings& visibility = TheGameGlobals().visibility;
  // The smallest of the three wins: with an object distance of 1000 and a current view distance of
  // 600 the radius is 600, and with 1000 and 2000 it is 700.
  const float radius =
      std::min({700.0f, visibility.objectViewDistances[0], visibility.currentViewDistance});
  return landscape->PreloadDataAt(position, radius, 0.008f, false, 0.5f, false, 15.0f, false,
                                  &direction, fov);
}

GridRect WorldObjectServices::ObjectGridRange(float x, float z, float radius) const {
  const Landscape* const landscape = world_.ObjectLandscape();
  if (landscape == nullptr) return {};
  const Vector3 centre{x, 0.0f, z};
  // Both corners of the box are the same point, so the radius alone gives the range its size.
  return landscape->ObjectGridRange(centre, centre, radius);
}

int32_t WorldObjectServices::GridSize() const {
  const Landscape* const landscape = world_.ObjectLandscape();
  return landscape != nullptr ? landscape->GetScenery()._landRange : 0;
}

bool WorldObjectServices::IsAreaPrepared(const GridRect& rect, bool strict) const {
  // An empty rectangle has no cell to wait for. It must be caught here, since the inclusive bounds
  // made below would come out reversed.
  if (rect.Empty()) return true;
  // The rectangle's ends are exclusive and the World takes inclusive ones: xBeg 3 and xEnd 5 ask
  // for the columns 3 to 4. The last argument is the lenient mode, hence the negated strict.
  return world_.IsAreaReady(rect.xBeg, rect.xEnd - 1, rect.zBeg, rect.zEnd - 1, !strict);
}

bool WorldObjectServices::RequestArea(AreaRequest& request) { return world_.RequestEntityArea(request); }

Time WorldObjectServices::GetGameTime() const { return GlobalGameTime; }

GameDataNamespace* WorldObjectServices::GetMissionNamespace() const { return world_.MissionNamespace(); }

AmbientController* WorldObjectServices::RestoreAmbientController(ParamArchive& stored) {
  return LoadAmbLifeAreaRef(stored);
}

TargetMinimal* WorldObjectServices::GetMinimalTarget(int64_t objectId) {
  // The sign of the id picks the lookup: positive ids are searched among the World's listed
  // entities, zero has no target, and negative ids go to the Landscape.
  if (objectId > 0) {
    Entity* const entity = world_.FindListedEntity(objectId);
    return entity != nullptr ? &MinimalTargetOf(*entity) : nullptr;
  }
  Landscape* const landscape = world_.ObjectLandscape();
  if (objectId == 0 || landscape == nullptr) return nullptr;
  // The record is tried first, so an object that has one is answered without resolving a link to
  // it.
  if (StaticEntityRecord* const record = landscape->FindStaticTarget(objectId)) return GetStaticTargetMinimal(*record);
  // A map object without a record of an AI type: an entity placed on the
  // map still has its target; anything else has none.
  const ObjectLink link(objectId);
  Object* const object = link.Get();
  // The cast of a null object gives null, so a link that resolves to nothing falls through to the
  // null return without a log line.
  if (auto* const entity = dynamic_cast<Entity*>(object)) return &MinimalTargetOf(*entity);
  if (object != nullptr) {
    // The cell is read from the id itself, so the log can tell where the object stands even when
    // it has no shape.
    const ObjectId id(static_cast<uint64_t>(objectId));
    const LODShape* const shape = object->GetShape();
    LstF("No AI type for object %s: %d,%d, property class='%s'", shape != nullptr ? shape->name.CStr() : "",
         static_cast<int>(id.GridX()), static_cast<int>(id.GridZ()),
         shape != nullptr ? shape->GeometryProperty("class").CStr() : "");
  }
  return nullptr;
}

void WorldObjectServices::PostponeEvent(Ref<PostponedObjectEvent> event) {
  // A null event is dropped here because the wrapper calls through its reference unchecked, both
  // when run and when described.
  if (event == nullptr) return;
  world_.AddPostponedEvent(Ref<PostponedEvent>(new PostponedForObject(std::move(event))));
}

ObjectLink WorldObjectServices::FindObjectById(int64_t objectId) { return world_.FindObjectById(objectId); }

float WorldObjectServices::ViewDistance() const { return TheGameGlobals().visibility.currentViewDistance; }

// The same value as ViewDistance: terrain has no distance of its own here.
float WorldObjectServices::TerrainViewDistance() const { return TheGameGlobals().visibility.currentViewDistance; }

std::string WorldObjectServices::WorldName() const { return TheGameGlobals().worldName.CStr(); }

// Widened to double before scaling, which keeps the milliseconds exact in a long game: 2500 ms
// gives 2.5.
double WorldObjectServices::GameTime() const { return static_cast<double>(GlobalGameTime.Milliseconds()) * 0.001; }

float WorldObjectServices::YearFraction() const { return TheGameGlobals().dateClock.TimeInYear(); }

float WorldObjectServices::DayFraction() const { return TheGameGlobals().dateClock.TimeOfDay(); }

void WorldObjectServices::SunMoonHeights(float& sun, float& moon) const {
  Vector3 sunDirection;
  Vector3 moonDirection;
  float sunOrMoon = 0;
  // Without a sun and moon state both outputs are still written, as zero, so the caller never
  // reads unset heights.
  if (!TheWorldScene().SunMoonState(sunDirection, moonDirection, sunOrMoon)) {
    sun = moon = 0;
    return;
  }
  // A height is the vertical part of the direction vector, not a distance or an angle.
  sun = sunDirection.y;
  moon = moonDirection.y;
}

float WorldObjectServices::BaseVisibility() const { return TheWorldScene().ViewSettings().defaultVisibility; }

void WorldObjectServices::SetSceneFog(float distance, float visibility) const {
  TheWorldScene().SetWeatherFog(distance, visibility);
}

void WorldObjectServices::TerrainShadowDepths(int x0, int z0, int x1, int z1, const Vector3* points,
                                              float* depths, int count) const {
  TheWorldScene().TerrainShadowDepths(x0, z0, x1, z1, points, depths, count);
}

void WorldObjectServices::ForEachGridEntity(const std::function<void(Object&)>& visit) const {
  world_.ForEachEntity(World::kFastVehicles | World::kVehicles, [&visit](Entity& entity) { visit(entity); });
}

void WorldObjectServices::ForEachPreloadEntity(bool animals, const std::function<void(Object&)>& visit) const {
  world_.ForEachEntity(animals ? World::kAnimals : World::kVehicles, [&visit](Entity& entity) { visit(entity); });
}

const Object* WorldObjectServices::CameraEntity() const { return world_.GetCameraOn(); }

int WorldObjectServices::CameraMode() const { return static_cast<int>(world_.CurrentCameraType()); }

void WorldObjectServices::RefreshProgress() const { TheWorldProgress().Refresh(); }

void WorldObjectServices::StartLoadProgress(uint64_t totalBytes) const { TheWorldProgress().AddToTotal(totalBytes); }

void WorldObjectServices::SetLoadProgress(uint64_t /*position*/) const { TheWorldProgress().Refresh(); }

void WorldObjectServices::BendClutter(GroundClutterCache& cache, Landscape& landscape, const Vector3& camera,
                                      float radius, float cellSize, float now) const {
  ApplyClutterInfluence(world_.Vehicles(), ClutterInfluenceQuery{&cache, &landscape, camera, radius, cellSize, now});
}

void WorldObjectServices::AddEffect(Entity& effect) const { world_.AddEffect(effect); }

void WorldObjectServices::AddWorldSoundSource(const std::string& simulation, const Vector3& position) const {
  const Ref<Entity> source = TheWorldSounds().MakeSoundSource(simulation, position);
  if (source) world_.AddSlowVehicle(*source);
}

void WorldObjectServices::VisitEntities(const std::function<void(NetworkObject& entity)>& visit) {
  world_.ForEachEntity(World::kListedEntities | World::kOutVehicles, [&visit](Entity& entity) { visit(entity); });
}

void WorldObjectServices::AddSlowVehicle(Object& object) {
  // The entity is added through the World's AddStaticEntity, not through its AddSlowVehicle as the
  // name suggests. Objects that are not entities are ignored.
  if (auto* const entity = dynamic_cast<Entity*>(&object)) world_.AddStaticEntity(*entity);
}

void WorldObjectServices::Install() {
  InstallStaticEntityLists(this);
  InstallObjectWorld(this);
  InstallEntityWorld(this);
  // Only the landscape interface has its former implementation remembered, because Uninstall puts
  // that one back; the other four are reset with null.
  previousLandscapeWorld_ = InstallLandscapeWorld(this);
  InstallWorldEntityLists(this);
}

void WorldObjectServices::Uninstall() {
  // Each interface is given up only while this object is still the current one, so a successor
  // installed in the meantime stays in place.
  if (&CurrentObjectWorld() == this) InstallObjectWorld(nullptr);
  if (&CurrentEntityWorld() == this) InstallEntityWorld(nullptr);
  if (&TheLandscapeWorld() == this) InstallLandscapeWorld(previousLandscapeWorld_);
  if (&CurrentWorldEntityLists() == this) InstallWorldEntityLists(nullptr);
  if (&CurrentStaticEntityLists() == this) InstallStaticEntityLists(nullptr);
}

std::unique_ptr<WorldObjectServices, WorldObjectServicesRelease> InstallWorldObjectServices(World& world) {
  // The custom deleter is part of the pointer's type, so resetting or dropping the pointer also
  // goes through Uninstall.
  std::unique_ptr<WorldObjectServices, WorldObjectServicesRelease> services(new WorldObjectServices(world));
  services->Install();
  return services;
}

void DropRemovedEntityListeners(WorldObjectServices& services) { services.DropRemovedListeners(); }

void ClearTargetCategories(WorldObjectServices& services) { services.GetTargetCategories().Clear(); }

const LandscapeWorld* World::LandscapeView() const { return objectServices_.get(); }

void WorldObjectServicesRelease::operator()(WorldObjectServices* services) const {
  // Unregistering comes first: the destructor does not do it, and the interfaces would otherwise
  // keep pointing at freed memory.
  services->Uninstall();
  delete services;
}
