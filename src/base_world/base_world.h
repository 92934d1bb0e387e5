#pragma once
// The engine world: it registers entities and indexes them by id, by name
// and by state (the active entities, those that want NOTVISIBLE events),
// keeps the entities whose deletion waits for the next flush, runs the
// world clock and hands entity events to its listener, and owns the world's
// 32 cameras and its lights (light.h). The older layer's landscape derives
// from it; a process-wide current world selects the world that script
// natives address. Decals and the visibility query are the world's own
// (decals/, vis_entities.cpp); traces and sphere queries are the derived
// world's: here each answers "not present".

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/math/matrix4.h"
#include "core/zrn/base_item.h"
#include "src/base_world/bounds.h"
#include "src/base_world/camera.h"
#include "src/base_world/post_process.h"
#include "src/base_world/wind.h"
#include "src/base_world/entity.h"
#include "src/base_world/name_index.h"
#include "src/base_world/sorted_block_list.h"

namespace zrn {

struct ComponentLightList;
class Decal;
class DecalGroup;
struct DecalRenderView;
class DynamicLight;
class EntityTraceFilter;
class Fog;
class ILight;
class LightView;
class StaticLight;
class WorldLight;
class WorldLightQuery;
struct LightComponent;
class EventHandler;
class Material;
class PhysicsWorld;
class RenderTarget;
class QueryEntityIterator;
class ShapeCollection;
struct WorldShapeHooks;
struct MTrace;

// Handles the world hands out and owns; scripts hold them as references.
// A light's handle is not always the light: see ResolveLight.
class Light {
 public:
  virtual ~Light() = default;
};

// What a landmark decal (a track drawn point by point) tells of itself.
struct LandMarkState {
  bool finalized = false;
  const Entity* entity = nullptr;
  const Material* material = nullptr;
  float lastPoint[3] = {0, 0, 0};
};

// The entities of a world, one at a time; null at the end.
class EntityIterator {
 public:
  virtual ~EntityIterator() = default;
  virtual Entity* Next() = 0;
};

// A small world-link record an object keeps to be on its world's list:
// the owning world, a word of the object's own, and the links. The record
// unlinks itself through its own links.
struct LinkRecord {
  LinkRecord() = default;
  LinkRecord(const LinkRecord&) = delete;
  LinkRecord& operator=(const LinkRecord&) = delete;
  // A record that goes leaves the list whole.
  ~LinkRecord() { Unlink(); }

  void Unlink() {
    if (back != nullptr) *back = next;
    if (next != nullptr) next->back = back;
    next = nullptr;
    back = nullptr;
  }
  bool Linked() const { return back != nullptr; }

  class BaseWorld* owner = nullptr;
  uint64_t word = 0;
  LinkRecord* next = nullptr;
  // The link that points at this record.
  LinkRecord** back = nullptr;
};

// Hands entity events to the script context's entity event handler.
class ScriptEntityEventListener final : public EntityEventListener {
 public:
  int32_t OnEntityEvent(const EntityEvent& event) override;
};

struct EntityAddress {
  uintptr_t operator()(const Entity* entity) const { return reinterpret_cast<uintptr_t>(entity); }
};
// An entity beside its id, so that the id list is searched without reading
// the entities.
struct IdEntry {
  int64_t id = 0;
  Entity* entity = nullptr;
  bool operator==(const IdEntry&) const = default;
};
struct IdEntryKey {
  int64_t operator()(const IdEntry& entry) const { return entry.id; }
};
// Entity pointers sorted by address, without duplicates.
using SortedEntityList = SortedBlockList<Entity*, EntityAddress>;

class BaseWorld : public BaseItem {
 public:
  static const TypeInfo kTypeInfo;
  // The longest step the clock takes, in seconds.
  static constexpr double kLongestStep = 0.1;

  BaseWorld();
  ~BaseWorld() override;
  BaseWorld(const BaseWorld&) = delete;
  BaseWorld& operator=(const BaseWorld&) = delete;

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BaseWorld"; }

  // The world is a counted object: the last release deletes it.
  void AddRef() { references_.fetch_add(1, std::memory_order_relaxed); }
  void Release();

  // The world's debug shapes; null when no hooks made a collection.
  ShapeCollection* Shapes() const { return shapes_; }
  // Makes the collection the current one; nothing when the world has none.
  void MakeShapesCurrent() const;

  // --- registration ---
  virtual void AddEntity(Entity& entity, std::string_view name);
  virtual void RemoveEntity(Entity& entity);
  virtual Entity* FindEntityByName(const char* name) const;
  // The entity of that id, or null.
  Entity* FindEntityById(int64_t id) const;
  // The name the entity was added with; empty outside this world.
  std::string_view EntityName(const Entity& entity) const;
  // Releases and frees every entity the iterator yields, then the pending
  // ones; the lists and the count end empty.
  virtual void DeleteAllEntities();
  // Finishes the removal of the entities deleted since the last flush and
  // frees them.
  virtual void FlushPendingRemovals();
  // Empties the world for a world switch.
  virtual void Clear();
  // The derived world's entities.
  virtual std::unique_ptr<EntityIterator> CreateEntityIterator() = 0;

  int32_t EntityCount() const { return entityCount_; }
  // In address order.
  std::vector<Entity*> ActiveList() const { return active_.Values(); }
  std::vector<Entity*> NotVisibleList() const { return notVisible_.Values(); }
  const std::vector<Entity*>& PendingRemovals() const { return pendingRemoval_; }
  int32_t ActiveEntityCount() const { return static_cast<int32_t>(active_.Size()); }
  // 0 <= index < ActiveEntityCount().
  Entity* ActiveEntity(int32_t index) const { return active_.At(static_cast<size_t>(index)); }

  // --- what entities keep up to date ---
  void AddToActiveList(Entity& entity) { active_.Insert(&entity); }
  void RemoveFromActiveList(Entity& entity) { active_.Erase(&entity); }
  void AddToNotVisibleList(Entity& entity) { notVisible_.Insert(&entity); }
  void RemoveFromNotVisibleList(Entity& entity) { notVisible_.Erase(&entity); }
  // Takes a deleted entity off the active, NOTVISIBLE, id and name lists.
  void TakeOffLists(Entity& entity);
  void QueuePendingRemoval(Entity& entity) { pendingRemoval_.push_back(&entity); }
  // An entity going without being removed: nothing of the world keeps it.
  void ForgetEntity(Entity& entity);
  virtual void OnEntityChanged(Entity& /*entity*/, bool /*removing*/) {}
  virtual void OnEntityBounds(Entity& /*entity*/, const Bounds& /*bounds*/) {}
  // Where entity events go after their handler ran; the script context's
  // entity event handler unless the owner sets another.
  EntityEventListener* EventListener() const { return entityEventListener_; }
  void SetEventListener(EntityEventListener* listener) { entityEventListener_ = listener; }
  std::mutex& Lock() { return lock_; }

  // --- clock ---
  // The step clamped to kLongestStep, which the world time advances by.
  double Step(double step, double engineTime);
  // Seconds.
  float Time() const { return static_cast<float>(worldTime_); }
  double WorldTime() const { return worldTime_; }
  double EngineTime() const { return engineTime_; }
  double FrameStep() const { return frameStep_; }

  // --- wind ---
  // Stores the wind and returns its average over the last second of engine
  // time.
  virtual Vector3 SetWind(float strength, float extra, float angle);
  WindRecord GetWind() const { return wind_.Get(); }
  WorldWind& Wind() { return wind_; }
  const WorldWind& Wind() const { return wind_; }
  uint32_t WindSourcesInBox(const Bounds& box) const { return wind_.SourcesInBox(box); }
  void WindAt(float strengths[4], uint32_t mask, const Float4x3& points, const WindRecord& wind,
              float time, Float4x3& directions, uint32_t queryFlags) const {
    wind_.At(strengths, mask, points, wind, time, directions, queryFlags);
  }

  // --- loading progress ---
  // The longest a load goes without a progress event, in milliseconds.
  static constexpr double kLoadProgressInterval = 30;
  // Broadcasts a LoadWorldProgressEvent through the engine when forced or
  // when the interval passed since the last one; always true.
  bool ReportLoadProgress(float value, bool force);
  // Milliseconds of the performance counter; null restores it.
  void SetLoadProgressClock(double (*milliseconds)());

  // --- camera passes and post-process effects ---
  static constexpr int32_t kPostProcessSlots = 20;
  // Binds the effect with the material to the camera's slot; false (and a
  // report line) when either cannot be had.
  bool SetPostProcessEffect(int32_t camera, int32_t slot, const char* effectName,
                            const char* materialName);
  // 0 <= camera < 32, 0 <= slot < 20.
  const PostProcessSlot& PostProcess(int32_t camera, int32_t slot) const;
  // Renders the camera's scene and post-process chain into target; false
  // for a free camera or while another pass runs.
  virtual bool RenderCamera(RenderTarget* target, int32_t index);
  virtual void RenderScene(RenderTarget* /*target*/, int32_t /*index*/) {}
  // The frame a pass records as LastRenderedFrame; the renderer sets it.
  void SetFrameNumber(uint32_t frame) { frameNumber_ = frame; }
  uint32_t FrameNumber() const { return frameNumber_; }
  uint32_t LastRenderedFrame() const { return lastRenderedFrame_; }
  int32_t RenderNesting() const { return renderNesting_; }

  // --- events and attached objects ---
  // Links a record at the head of the attached list when flag is 0 and the
  // record is not linked yet; its owner becomes this world either way.
  virtual void AttachObject(int32_t flag, LinkRecord& record);
  const LinkRecord* Attached() const { return attached_; }
  virtual void PostWorldEvent(const Event& event);
  void SetWorldEventSink(EventHandler* sink) { worldEventSink_ = sink; }

  // Objects held for the world's owners: released when the entities go, or
  // when the world is cleared.
  void HoldWithEntities(std::shared_ptr<void> object) { heldWithEntities_.push_back(std::move(object)); }
  void HoldUntilClear(std::shared_ptr<void> object) { heldUntilClear_.push_back(std::move(object)); }

  uint32_t LightStamp() const { return lightStamp_; }
  uint32_t VisQueryCounter() const { return visQueryCounter_; }
  const Bounds& WorldBox() const { return worldBox_; }

  // --- particles ---
  virtual void* GetParticleCollisionContext(const Bounds& /*box*/, bool /*flag*/) { return nullptr; }
  // Whether the particle's path hits; trace.end is the hit point, or the
  // target when nothing is hit.
  virtual int32_t TraceParticle(void* context, MTrace& trace, const Vector3& from,
                                const Vector3& to);

  // --- what the derived world supplies; "not present" here ---
  // The world's physics; null for a world without one.
  virtual PhysicsWorld* Physics() const { return nullptr; }

  // Lights. Colours are four floats. A dynamic light's handle is its slot
  // plus one, a static light's the light itself.
  static constexpr uint32_t kDynamicLightSlots = 256;
  // Null when every slot is taken. The light holds its owner weakly.
  Light* AddDynamicLight(int32_t type, Entity* owner, uint32_t flags, float radius,
                         const float colour[4]);
  virtual Light* CreateDynamicLight(Entity& owner, int32_t type, int32_t flags, float radius,
                                    const float color[4]);
  // direction is null unless the light is a spot light.
  virtual Light* CreateStaticLight(int32_t type, int32_t flags, float radius, const float origin[3],
                                   const float* direction, const float color[4]);
  // The light of a handle; null for a handle of no light of this world.
  ILight* ResolveLight(const Light* handle) const;
  virtual bool OwnsLight(const Light* light) const;
  virtual void RemoveLight(Light* light);
  // The light's flags after the bits are set; 0 for no light.
  uint32_t SetLightFlags(Light* light, uint32_t bits);
  virtual void AddLightFlags(Light* light, int32_t flags);
  // Which of the bits were set.
  virtual int32_t ClearLightFlags(Light* light, int32_t flags);
  void SetLightColour(Light* light, const std::array<float, 4>& colour);
  void SetLightColour2(Light* light, const std::array<float, 4>& colour);
  virtual void SetLightColors(Light* light, const float first[4], const float second[4]);
  virtual void SetLightRadius(Light* light, float radius);
  void SetLightDirection(Light* light, const Vector3& direction);
  // The cone's half angle in degrees.
  void SetLightCone(Light* light, float degrees);
  virtual void SetLightConeAngle(Light* light, float degrees);
  // A static light was added, or filed again after a change.
  virtual void OnLightAdded(ILight& /*light*/) {}
  // A static light is about to change or go.
  virtual void OnLightChanging(ILight& /*light*/) {}
  // A component asked for its lights to be gathered again.
  virtual void OnLightRefresh(LightView& /*view*/) {}
  // The camera's exposure, from its measure or else the world light's.
  float GetCameraExposure(int32_t cameraIndex);
  // The world light's fixed exposure, or the camera's; stored in the light.
  float GetExposure(int32_t cameraIndex);
  // The exposure a camera without a measure has: the world light's, 1
  // without one.
  float DefaultExposure() const;
  // The camera's measure, null for none or a camera outside the table.
  ExposureMeasure* GetCameraApertureMeasure(int32_t cameraIndex);
  // Gives the camera the measure (the old one is deleted), writing the
  // starting value into it unless that is negative.
  void SetCameraApertureMeasure(int32_t cameraIndex, std::unique_ptr<ExposureMeasure> measure,
                                float value);
  // The lights of a drawn component the view takes, at most 64.
  void GatherComponentLights(LightView& view, LightComponent& component, ComponentLightList& list);
  WorldLight* SunLight() const { return sunLight_.get(); }
  // Creates the world light when absent and sets its colours (alpha 1.0),
  // quarter colours and direction: normalised, its vertical part clamped
  // to [-1, the vertical limit] unless the world light query says keep it.
  void CreateWorldLight(const float colour[4], const float colour2[4], const float colour3[4],
                        const Vector3& direction);
  void SetWorldLightQuery(const WorldLightQuery* query) { worldLightQuery_ = query; }
  void SetWorldLightVerticalLimit(float limit) { worldLightVerticalLimit_ = limit; }
  uint32_t DynamicLightCount() const { return dynamicLightCount_; }
  // The aerial fog; the landscape's construction sets and initialises it.
  Fog* GetFog() const { return fog_; }
  void SetFog(Fog* fog) { fog_ = fog; }

  // Cameras.
  static constexpr int32_t kCameraCount = 32;
  // Null outside 0..31.
  WorldCamera* Camera(int32_t index);
  const WorldCamera* Camera(int32_t index) const;
  // -1: the first free camera, made PERSPECTIVE; -1 when none is free. An
  // index: that camera, made PERSPECTIVE when free; -1 outside 0..31.
  int32_t AllocateCamera(int32_t index);
  void SetCameraEx(int32_t index, const Matrix4& transform);
  // The rotation from yaw, pitch and roll in degrees (all zero: the
  // identity) at the position; a free camera becomes PERSPECTIVE.
  void SetCamera(int32_t index, const Vector3& position, const Vector3& anglesDegrees);
  virtual bool HasCamera(int32_t index) const;
  virtual Matrix4 CameraTransform(int32_t index) const;
  // Allocates the camera when free.
  virtual void SetCameraTransform(int32_t index, const Matrix4& transform);
  virtual void SetCameraVerticalFov(int32_t index, float degrees);
  // 0 gives 0.1.
  virtual void SetCameraNearPlane(int32_t index, float distance);
  // 0 gives 2000.
  virtual void SetCameraFarPlane(int32_t index, float distance);
  virtual void SetCameraType(int32_t index, int32_t type);

  // Traces the line of the record and fills its results; filter (may be
  // null) is asked for every candidate entity. Nothing is hit here.
  virtual void TraceLine(MTrace& trace, EntityTraceFilter* filter);
  // The entities whose box centre lies within distance of origin and, for
  // an angle of 0 or more, whose box sphere meets the cone of that full
  // angle (degrees) around direction; only those with a non-zero id, not
  // deleted and holding every bit of flags. At most maximum of them, in the
  // order of the world's iteration, each once; the number written.
  virtual int32_t VisEntities(const Vector3& origin, const Vector3& direction, float angle,
                              float distance, Entity** output, int32_t maximum, uint32_t flags);
  // Offers the entities in the sphere to the iterator; none here.
  virtual void SphereQuery(const float centre[3], float radius, QueryEntityIterator& iterator);

  // --- decals (decals/) ---
  // The decal the visual objects of entity and its children lay for the
  // script natives: first holds the creation flags, second the depth in
  // world units (0 or less: the size). Null when nothing took it.
  virtual Decal* CreateDecal(Entity& entity, const float origin[3], const float direction[3],
                             float size, float angle, float lifetime, Material& material,
                             int32_t first, int32_t second);
  // The track starts at the entity; origin and normal are the first
  // point's, which the server does not draw.
  virtual Decal* CreateLandMarkDecal(Entity& entity, const float origin[3], const float normal[3],
                                     float width, float lifetime, Material& material,
                                     Decal* previous);
  // Whether the decal is in this world's lists: a script's handle is used
  // only then.
  virtual bool OwnsDecal(const Decal* decal) const;
  virtual void RemoveDecal(Decal* decal);
  // False when the decal is not a landmark.
  virtual bool LandMark(const Decal* decal, LandMarkState& state) const;
  // With close, ends the track at its last point; a track without points
  // is removed.
  virtual void FinalizeLandMark(Decal* decal, bool close);
  // The decals that stay until removed (kept, no lifetime), and all
  // others; each sorted by address.
  const std::vector<Decal*>& Decals() const { return decals_; }
  const std::vector<Decal*>& PermanentDecals() const { return permanentDecals_; }
  void AddWorldDecal(Decal& decal);
  void RemoveWorldDecal(Decal& decal);
  // Both lists, which end empty.
  std::vector<Decal*> TakeWorldDecals();
  // Releases the decals marked deleted and those whose lifetime ran out;
  // Step runs it once a frame.
  void SweepDecals();
  // Draws one decal list kept in the space that transform places.
  void RenderDecals(DecalRenderView& view, uint32_t pass, const DecalGroup& list,
                    const Matrix4& transform);
  // The decals lying on entity lose it and are marked deleted.
  void ForgetDecalOwner(const Entity& entity);

 protected:
  // The decals' part of Clear.
  virtual void RemoveDecals();

 private:
  struct NamedEntity {
    Entity* entity;
    std::unique_ptr<char[]> name;
  };

  // The named record of entity, or the end.
  std::vector<NamedEntity>::iterator FindNamed(const Entity& entity);
  std::vector<NamedEntity>::const_iterator FindNamed(const Entity& entity) const;
  void RemoveFromIdList(Entity& entity);
  // The id and name indexes.
  void TakeOffIndexes(Entity& entity);
  void FinishRemoval(Entity& entity);
  void ReleasePostProcess();
  void RunPostProcessChain(RenderTarget* target, int32_t camera);
  void ReleaseCameras();
  void RemoveAllLights();
  template <typename Change>
  void ChangeLightShape(Light* handle, Change change);

  std::atomic<int32_t> references_{1};
  int32_t renderNesting_ = 0;
  int32_t renderDepth_ = 0;
  float passValue_ = 0;
  // Only entities with a non-zero id, the first of each id.
  SortedBlockList<IdEntry, IdEntryKey> entitiesById_;
  std::vector<NamedEntity> entityNames_;
  EntityNameIndex nameIndex_;
  uint32_t lightStamp_ = 1;
  std::mutex lock_;
  std::array<WorldCamera, kCameraCount> cameras_;
  double engineTime_ = 0;
  double worldTime_ = 0;
  double frameStep_ = 0;
  std::array<std::array<PostProcessSlot, kPostProcessSlots>, kCameraCount> postProcess_;
  Bounds worldBox_{{-100000, -100000, -100000}, {100000, 100000, 100000}};
  std::unique_ptr<WorldLight> sunLight_;
  const WorldLightQuery* worldLightQuery_ = nullptr;
  // The highest vertical part of the world light's direction; the unit
  // range until the game sets a lower one.
  float worldLightVerticalLimit_ = 1.0f;
  Fog* fog_ = nullptr;
  std::vector<std::unique_ptr<StaticLight>> staticLights_;
  uint32_t dynamicLightCount_ = 0;
  std::array<std::unique_ptr<DynamicLight>, kDynamicLightSlots> dynamicLights_;
  SortedEntityList notVisible_;
  SortedEntityList active_;
  std::vector<std::shared_ptr<void>> heldWithEntities_;
  std::vector<std::shared_ptr<void>> heldUntilClear_;
  LinkRecord* attached_ = nullptr;
  ScriptEntityEventListener scriptListener_;
  EntityEventListener* entityEventListener_;
  EventHandler* worldEventSink_ = nullptr;
  WorldWind wind_;
  uint32_t visQueryCounter_ = 0;
  std::vector<Decal*> decals_;
  std::vector<Decal*> permanentDecals_;
  uint32_t lastRenderedFrame_ = 0;
  uint32_t frameNumber_ = 0;
  double (*loadProgressClock_)();
  double lastProgressReport_ = 0;
  std::vector<Entity*> pendingRemoval_;
  int32_t entityCount_ = 0;
  const WorldShapeHooks* shapeHooks_;
  ShapeCollection* shapes_;
};

// Makes world current (null: none); the world that was current. A world
// made current, or stored as the landscape, is known to the natives until
// it is forgotten.
BaseWorld* SetCurrentWorld(BaseWorld* world);
BaseWorld* CurrentWorld();
// Whether world is one the engine made current or stored as the landscape:
// a script can only hand back such a world.
bool IsKnownWorld(const BaseWorld* world);
// The world's owner calls this before the world goes; it stops being
// current, the landscape or known.
void ForgetWorld(const BaseWorld* world);

}  // namespace zrn
