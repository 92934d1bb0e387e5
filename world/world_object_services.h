#pragma once
// What the layers below the World reach of it while it is the process's
// World: objects their postponed events and the search by id, entities the
// lists' codes and queues, the frame listeners, the game time and the
// mission namespace, the Landscape its view distances, world name and game
// time and the slow lists for its simulated map objects, and the client its
// entity lists.

#include <memory>
#include <vector>

#include "entities/entity_world.h"
#include "landscape/landscape_world.h"
#include "landscape/static_entity_lists.h"
#include "network/manager/world_entity_lists.h"
#include "objects/object_world.h"

class World;

class WorldObjectServices final : public ObjectWorld,
                                  public EntityWorld,
                                  public LandscapeWorld,
                                  public IWorldEntityLists,
                                  public StaticEntityLists {
 public:
  explicit WorldObjectServices(World& world);
  ~WorldObjectServices() override;

  // ObjectWorld
  void PostponeEvent(Ref<PostponedObjectEvent> event) override;
  ObjectLink FindObjectById(int64_t objectId) override;

  // EntityWorld: the codes 5 (no list), 1 (the characters' lists), 4 (the
  // fast list), 6 (the slow lists) and 0. An area is prepared when the
  // World's cell window covers it (strict: or all its cells are ready);
  // without a Landscape every area is.
  int32_t GetListType(const EntityList* list) const override;
  void QueueMoveOutOrDelete(EntityList& list, Entity& entity) override;
  void QueueDisabled(Entity& entity) override;
  void QueueReenable(Entity& entity) override;
  void MoveSleepingItemOut(Entity& entity) override;
  void AddFrameListener(EntityFrameListener& listener) override;
  void RemoveFrameListener(EntityFrameListener& listener) override;
  void AddAnimal(Entity& entity) override;
  GridRect ObjectGridRange(float x, float z, float radius) const override;
  int32_t GridSize() const override;
  bool IsAreaPrepared(const GridRect& rect, bool strict) const override;
  bool RequestArea(AreaRequest& request) override;
  float GetObjectViewDistance() const override;
  // A script camera's cut drops the Scene's per-camera lists and cuts the
  // eye's adaptation, as a time jump does; its preload steps the
  // Landscape's preload around the view (ready without a Landscape).
  void OnCameraCut() override;
  void ClearSceneDrawObjects() override;
  bool PreloadView(const Vector3& position, const Vector3& direction, float fov) override;
  Object* GetCameraObject() const override { return nullptr; }
  // The shown camera type's switch from the previous one.
  CameraSwitch GetCameraSwitch() const override;
  // Made by the World, with its next object id.
  Object* NewVehicle(const char* className) override;
  void AddNetworkEntity(Entity& entity, EntityWorldList list) override;
  void ReturnCarriedEntity(Entity& entity) override;
  const Entity* GetRealPlayer() const override;
  void RecordPlayerPerson(int32_t player, Entity& person) override;
  Time GetGameTime() const override;
  GameDataNamespace* GetMissionNamespace() const override;
  // The ambient-life manager's area of the stored "name".
  AmbientController* RestoreAmbientController(ParamArchive& stored) override;
  // A negative id's from the Landscape's record of the static entity, a
  // positive one's from the listed entity's bookkeeping.
  TargetMinimal* GetMinimalTarget(int64_t objectId) override;
  // The bridges of removed entity listeners, dropped where no listener runs.
  void DropRemovedListeners();

  // LandscapeWorld
  bool Exists() const override { return true; }
  float ViewDistance() const override;
  float TerrainViewDistance() const override;
  std::string WorldName() const override;
  // Game seconds.
  double GameTime() const override;
  // The date clock's.
  float YearFraction() const override;
  float DayFraction() const override;
  // The scene's sun and moon, its default visibility and its fog.
  void SunMoonHeights(float& sun, float& moon) const override;
  float BaseVisibility() const override;
  void SetSceneFog(float distance, float visibility) const override;
  void TerrainShadowDepths(int x0, int z0, int x1, int z1, const Vector3* points, float* depths,
                           int count) const override;
  // The fast list and the four vehicle lists.
  void ForEachGridEntity(const std::function<void(Object&)>& visit) const override;
  // The vehicle or the animal container, for the preload.
  void ForEachPreloadEntity(bool animals, const std::function<void(Object&)>& visit) const override;
  // The vehicles' walk of the clutter influence.
  void BendClutter(GroundClutterCache& cache, Landscape& landscape, const Vector3& camera, float radius,
                   float cellSize, float now) const override;
  const Object* CameraEntity() const override;
  int CameraMode() const override;
  // The sound engine's source (none: nothing is added) to the slow lists.
  void AddWorldSoundSource(const std::string& simulation, const Vector3& position) const override;
  void AddEffect(Entity& effect) const override;
  void RefreshProgress() const override;
  // A world file's size joins the progress's total; each position read
  // keeps it alive. The World releases its progress itself.
  void StartLoadProgress(uint64_t totalBytes) const override;
  void SetLoadProgress(uint64_t position) const override;

  // IWorldEntityLists: the listed entities and the out list; none carries
  // turrets yet.
  void VisitEntities(const std::function<void(NetworkObject& entity)>& visit) override;
  void VisitTurrets(NetworkObject& entity, const std::function<void(NetworkObject& turret)>& visit) override {}

  // StaticEntityLists: an entity goes to the World's lists; any other
  // object of the grid is not simulated by the World.
  void AddSlowVehicle(Object& object) override;

  // Installs these in place of the stand-ins, and puts the stand-ins back.
  void Install();
  void Uninstall();

 private:
  class ListenerBridge;

  World& world_;
  LandscapeWorld* previousLandscapeWorld_ = nullptr;
  std::vector<std::unique_ptr<ListenerBridge>> listeners_;
  std::vector<std::unique_ptr<ListenerBridge>> removedListeners_;
};
