#pragma once
// A recording World and network layer for entity tests, a type whose
// per-type counts a test sets, and an entity that counts its steps and
// dirty marks.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "entities/entity.h"
#include "entities/entity_network.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "objects/object_world.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/shape_caches_cleared.h"

namespace entities_test {

// The class a save archive wrote into.
inline ParamClass& SavedRoot(const ParamArchive& archive) {
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(archive.GetCurrentClass());
  return *entry->GetEntry()->GetClassInterface();
}

// Loads both passes from the saved tree.
inline LSError LoadBack(ParamClass& root, Entity& into) {
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  if (const LSError error = into.Serialize(load); error != LSOK) return error;
  load.SetPass(2);
  return into.Serialize(load);
}

// A list is known to entities only by its address.
struct FakeList {
  int32_t code = 0;
  EntityList* Get() { return reinterpret_cast<EntityList*>(this); }
};

class RecordingEntityWorld final : public EntityWorld {
 public:
  int32_t GetListType(const EntityList* list) const override {
    if (list == nullptr) return 5;
    return reinterpret_cast<const FakeList*>(list)->code;
  }
  void QueueMoveOutOrDelete(EntityList&, Entity& entity) override {
    if (std::find(moveOut.begin(), moveOut.end(), &entity) == moveOut.end()) moveOut.push_back(&entity);
  }
  void QueueDisabled(Entity& entity) override { disabled.push_back(&entity); }
  void QueueReenable(Entity& entity) override { reenable.push_back(&entity); }
  void MoveSleepingItemOut(Entity& entity) override { sleepingOut.push_back(&entity); }
  void AddFrameListener(EntityFrameListener& listener) override { listeners.push_back(&listener); }
  void RemoveFrameListener(EntityFrameListener& listener) override { std::erase(listeners, &listener); }
  void AddAnimal(Entity& entity) override { animals.push_back(&entity); }
  GridRect ObjectGridRange(float x, float z, float radius) const override {
    return GridRect{static_cast<int32_t>((x - radius) / 10.0f), static_cast<int32_t>((z - radius) / 10.0f),
                    static_cast<int32_t>((x + radius) / 10.0f) + 1, static_cast<int32_t>((z + radius) / 10.0f) + 1};
  }
  int32_t GridSize() const override { return 64; }
  bool IsAreaPrepared(const GridRect&, bool) const override { return prepared; }
  bool RequestArea(AreaRequest& request) override {
    requests.push_back(request.rect);
    requesters.push_back(&request);
    return loaded;
  }
  float GetObjectViewDistance() const override { return viewDistance; }
  Object* GetCameraObject() const override { return camera; }
  CameraSwitch GetCameraSwitch() const override { return cameraSwitch; }
  const Entity* GetRealPlayer() const override { return realPlayer; }
  void RecordPlayerPerson(int32_t player, Entity& person) override { playerPersons.emplace_back(player, &person); }
  Time GetGameTime() const override { return gameTime; }
  GameDataNamespace* GetMissionNamespace() const override { return nullptr; }
  void AddNetworkEntity(Entity& entity, EntityWorldList list) override {
    added.push_back(list);
    if (list == EntityWorldList::Cloudlets) cloudlets.emplace_back(&entity);
  }
  Object* NewVehicle(const char* className) override {
    vehicleNames.emplace_back(className);
    if (makeVehicle) return makeVehicle(className);
    Object* const made = nextVehicle;
    nextVehicle = nullptr;
    return made;
  }
  bool BindEntityVariable(const RString& name, Entity&) override {
    if (!bindable) return false;
    bound.emplace_back(name.CStr());
    return true;
  }
  bool GetLandscapeSize(float& sizeX, float& sizeZ) const override {
    sizeX = sizeZ = landscapeSize;
    return landscapeSize > 0.0f;
  }
  // The area saved under "name", when its name is the known one.
  AmbientController* RestoreAmbientController(ParamArchive& stored) override {
    const ClassEntry* const saved = stored.GetCurrentClass();
    const std::unique_ptr<ClassEntry> name = saved != nullptr ? saved->FindEntry("name") : nullptr;
    return name != nullptr && std::string(name->GetValueString().CStr()) == ambientName ? ambientArea : nullptr;
  }

  void OnCameraCut() override { ++cameraCuts; }
  void ClearSceneDrawObjects() override { ++drawClears; }
  bool PreloadView(const Vector3& position, const Vector3&, float) override {
    preloads.push_back(position);
    return preloadReady;
  }

  // The script cameras' cuts, draw-list clears and preload steps.
  int cameraCuts = 0;
  int drawClears = 0;
  std::vector<Vector3> preloads;
  bool preloadReady = false;
  float landscapeSize = 0.0f;
  // The scene camera; none, as on the dedicated server, unless a test sets one.
  Object* camera = nullptr;
  // The game time the entities read; a test moves it on.
  Time gameTime{10000};
  CameraSwitch cameraSwitch;
  // What NewVehicle hands out next (once), and the names it was asked.
  Object* nextVehicle = nullptr;
  // When set, makes every vehicle asked for instead.
  std::function<Object*(const char*)> makeVehicle;
  std::vector<std::string> vehicleNames;
  std::string ambientName;
  AmbientController* ambientArea = nullptr;
  bool bindable = false;
  std::vector<EntityWorldList> added;
  // The cloudlets added, held so that a test can look at them.
  std::vector<Ref<Entity>> cloudlets;
  std::vector<std::string> bound;
  bool prepared = true;
  const Entity* realPlayer = nullptr;
  std::vector<std::pair<int32_t, Entity*>> playerPersons;
  bool loaded = false;
  float viewDistance = 900.0f;
  std::vector<Entity*> moveOut;
  std::vector<Entity*> disabled;
  std::vector<Entity*> reenable;
  std::vector<Entity*> sleepingOut;
  std::vector<Entity*> animals;
  std::vector<EntityFrameListener*> listeners;
  std::vector<GridRect> requests;
  // The request each ask handed over: the World keeps that address.
  std::vector<const AreaRequest*> requesters;
};

class RecordingEntityNetwork final : public EntityNetwork {
 public:
  void ObjectDeleted(const NetworkId& id) override { deleted.push_back(id); }
  void UpdateObjectInfo(const NetworkId& root) override { refiled.push_back(root); }
  void SendStepState(Entity&, int32_t player) override { stepStates.push_back(player); }
  void SendPlayerStepState(Entity&, int32_t step) override { playerSteps.push_back(step); }
  void FinishPlayerStep(Entity&) override { ++finished; }
  bool IsClientInGame() const override { return inGame; }
  void AnnounceCreatedOnGround(Entity& entity) override { onGround.push_back(&entity); }

  std::vector<Entity*> onGround;
  std::vector<NetworkId> deleted;
  std::vector<NetworkId> refiled;
  std::vector<int32_t> stepStates;
  std::vector<int32_t> playerSteps;
  int finished = 0;
  bool inGame = false;
};

// Installs both for a test's span and records the report lines.
class EntityTest : public testing::Test {
 protected:
  EntityTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    // Each test hears its own throttled lines, whatever ran before it.
    ResetLstFThrottle();
    InstallEntityWorld(&world_);
    InstallEntityNetwork(&network_);
    SetInterpolationMode(2);
  }
  ~EntityTest() override {
    InstallEntityWorld(nullptr);
    InstallEntityNetwork(nullptr);
    SetInterpolationMode(-1);
    SetLogsSilenced(silenced_);
  }
  bool Logged(const std::string& fragment) const { return recorder_.Contains(vorn::test::Slot::LstF, fragment); }
  int LoggedCount(const std::string& fragment) const {
    int count = 0;
    for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF)) count += text.find(fragment) != std::string::npos;
    return count;
  }
  // The next frame of the active-area cache.
  static void NextFrame() { FreeOnDemandFrame(); }

  // First, so that the models the entities held leave the caches last.
  vorn::test::ShapeCachesCleared cachesCleared_;
  bool silenced_;
  vorn::test::RecordingFrameFunctions recorder_;
  RecordingEntityWorld world_;
  RecordingEntityNetwork network_;
};

class CountedType final : public EntityType {
 public:
  CountedType(int32_t hitPoints = 0, int32_t textures = 0, float rate = 0.0f, int32_t animations = 0)
      : EntityType(ParamEntryPtr(), 0), hitPoints_(hitPoints), textures_(textures), rate_(rate),
        animations_(animations) {}
  int32_t GetHitPointCount() const override { return hitPoints_; }
  int32_t GetAnimatedTextureCount() const override { return textures_; }
  float GetAnimatedTextureRate(int32_t) const override { return rate_; }
  int32_t GetAnimationStateCount() const override { return animations_; }

 private:
  int32_t hitPoints_;
  int32_t textures_;
  float rate_;
  int32_t animations_;
};

// Counts its steps, its AI steps and its dirty marks; an optional seat.
class ProbeEntity : public Entity {
 public:
  explicit ProbeEntity(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}
  void Simulate(float deltaT, int32_t listIndex) override {
    steps.push_back(deltaT);
    Entity::Simulate(deltaT, listIndex);
    if (deleteInStep) SetDelete();
  }
  void SimulateAI(float deltaT, int32_t listIndex) override {
    aiSteps.push_back(deltaT);
    Entity::SimulateAI(deltaT, listIndex);
  }
  void MarkNetworkDirty(int32_t updateClass) override { dirty.push_back(updateClass); }
  void OnDelete() override {
    ++onDeletes;
    Entity::OnDelete();
  }
  int32_t GetAttachmentCount() const override { return seated != nullptr ? 1 : 0; }
  Entity* GetAttachment(int32_t, float, Matrix4& transform) const override {
    transform = seat;
    return seated;
  }

  std::vector<float> steps;
  std::vector<float> aiSteps;
  std::vector<int32_t> dirty;
  int onDeletes = 0;
  bool deleteInStep = false;
  Entity* seated = nullptr;
  Matrix4 seat = kIdentityMatrix4;
};

// An object world that knows one object by its id; events run at once.
class OneObjectWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t id) override {
    return ObjectLink(known != nullptr && known->GetObjectIdValue() == id ? known : nullptr);
  }
  Object* known = nullptr;
};

inline Ref<ProbeEntity> MakeProbe(EntityType* type = nullptr) {
  static CountedType* const plain = [] {
    auto* type = new CountedType;
    type->AddRef();
    return type;
  }();
  return Ref<ProbeEntity>(new ProbeEntity(type != nullptr ? type : plain));
}

}  // namespace entities_test
