#pragma once
// A central economy over a fake world and a fake hive, with the process's
// settings restored afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <map>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_class.h"
#include "economy/economy_entity_store.h"
#include "economy/economy_hive.h"
#include "entities/economy_link.h"
#include "economy/economy_storage_writer.h"
#include "economy/economy_world.h"
#include "economy/storage_state.h"
#include "economy/stored_object_stream.h"
#include "economy/world_res_scheduler.h"
#include "core/value_pack.h"

// The report log's lines, and the error funnel's, while it is installed.
class ReportLogLines : public AppFrameFunctions {
 public:
  void LstF(const char* format, va_list args) override {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    lines.emplace_back(line);
  }
  void ErrF(const char* format, va_list args) override {
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    errors.emplace_back(line);
  }
  std::vector<std::string> lines;
  std::vector<std::string> errors;
};

// The report log's lines while it lives.
class CapturedReportLog : public ReportLogLines {
 public:
  CapturedReportLog() : previous_(InstallFrameFunctions(this)) {}
  ~CapturedReportLog() override { InstallFrameFunctions(previous_); }
  CapturedReportLog(const CapturedReportLog&) = delete;
  CapturedReportLog& operator=(const CapturedReportLog&) = delete;
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

 private:
  AppFrameFunctions* previous_;
  // The report log is silenced while tests run.
  ReportLinesWhileSilenced written_;
};

// Stands for an entity of the world: the economy only hands entity pointers
// back to the world, which here is the fake below.
struct FakeEntity {
  Vector3 position{0.0f, 0.0f, 0.0f};
  bool inventoryItem = true;
  std::string name = "item";
  bool dead = false;
  int32_t brainLifeState = 0;
  // The classes the object's class test accepts.
  std::vector<EconomyEntityClass> classes;
  // An entity with an inventory, whose type name is its name.
  bool entityAI = true;
  std::vector<FakeEntity*> cargo;
  std::vector<FakeEntity*> attached;

  // What the entity store keeps of it.
  bool hasLink = false;
  EconomyLink link;
  float damage = 0.0f;
  bool ruined = false;
  EconomyItemType itemType;
  bool scriptVariables = true;
  int32_t quantity = -1;
  int32_t ammo = -1;
  bool lootSetUp = false;
  bool simulationOff = false;
  bool published = false;
  bool stateSent = false;
  bool placed = false;
  EconomyItemPlacement placement;
  bool deleted = false;
  // Its vehicle creation, for what the world made.
  EconomyCreation creation;
  // Whether it takes attachments and has a cargo.
  bool takesAttachments = false;
  bool hasCargo = false;
  std::vector<FakeEntity*> crew;
  // The zone its infected behaviour was given.
  InfectedZone* behaviourZone = nullptr;

  // What the storage of world objects reads and writes of it.
  std::array<Vector3, 3> orientation{Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                                     Vector3(0.0f, 0.0f, 1.0f)};
  bool transformSet = false;
  FakeEntity* hierParent = nullptr;
  // The payload: a persistent id and a note, then the cargo's records.
  int32_t persistentId = 0;
  int32_t note = 0;
  // A building of the map: its id and its door state.
  int64_t staticId = 0;
  int32_t doorState = 0;
  // A building's own stored record (its damage and cargos) after its doors.
  float storedDamage = 0.0f;
  std::vector<std::string> scriptCalls;
  bool restoreEvent = false;
  int32_t placedMode = 0;
};

inline FakeEntity EntityAt(float x) {
  FakeEntity entity;
  entity.position = Vector3(x, 0.0f, 0.0f);
  return entity;
}
inline FakeEntity FakePersonEntity(std::string name) {
  FakeEntity person;
  person.inventoryItem = false;
  person.name = std::move(name);
  return person;
}

inline Entity& AsEntity(FakeEntity& fake) {
  return *reinterpret_cast<Entity*>(&fake);
}
inline FakeEntity& AsFake(const Entity& entity) {
  return *reinterpret_cast<FakeEntity*>(const_cast<Entity*>(&entity));
}

class FakeEconomyWorld final : public IEconomyWorld {
 public:
  // The world's creations: every type is made, as an entity with an
  // inventory and an item, unless it is listed otherwise below.
  Entity* CreateVehicle(const EconomyCreation& creation) override {
    const std::string name(creation.typeName);
    creations.push_back(name);
    if (std::find(unknownTypes.begin(), unknownTypes.end(), name) != unknownTypes.end())
      return nullptr;
    FakeEntity& entity = created.emplace_back();
    entity.name = name;
    entity.position = creation.position;
    entity.creation = creation;
    entity.creation.typeName = entity.name;
    const auto classes = typeClasses.find(name);
    entity.classes = classes != typeClasses.end()
                         ? classes->second
                         : std::vector<EconomyEntityClass>{EconomyEntityClass::kEntityAI,
                                                           EconomyEntityClass::kInventoryItem};
    entity.entityAI = std::find(entity.classes.begin(), entity.classes.end(),
                                EconomyEntityClass::kEntityAI) != entity.classes.end();
    const auto itemType = itemTypes.find(name);
    if (itemType != itemTypes.end()) entity.itemType = itemType->second;
    return &AsEntity(entity);
  }
  void DeleteObject(Entity& entity) override { AsFake(entity).deleted = true; }
  void VisitLandscapeObjects(EconomyEntityVisitor& visitor) override {
    for (FakeEntity& entity : landscapeObjects) {
      if (!entity.deleted) visitor.Visit(AsEntity(entity), entity.position);
    }
  }
  std::deque<FakeEntity> landscapeObjects;
  bool IsWater(float x, float z) const override { return water && water(x, z); }
  float GroundHeight(float, float) const override { return groundHeight; }
  bool ControlledCharacterPosition(int32_t id, Vector3& position) const override {
    const auto found = characters.find(id);
    if (found == characters.end()) return false;
    position = found->second;
    return true;
  }
  bool LocalCharacterPosition(Vector3& position) const override {
    if (!localCharacter) return false;
    position = *localCharacter;
    return true;
  }
  std::vector<Entity*> HumanCrew(Entity& vehicle) override {
    std::vector<Entity*> crew;
    for (FakeEntity* person : AsFake(vehicle).crew) crew.push_back(&AsEntity(*person));
    return crew;
  }
  // The entities alive in the world, made ones included.
  int LiveCount(const std::string& name) const {
    int count = 0;
    for (const FakeEntity& entity : created) count += entity.name == name && !entity.deleted ? 1 : 0;
    for (const FakeEntity& entity : entities) count += entity.name == name && !entity.deleted ? 1 : 0;
    return count;
  }
  std::vector<std::string> creations;
  std::deque<FakeEntity> created;
  std::vector<std::string> unknownTypes;
  int contentListings = 0;
  std::map<std::string, std::vector<EconomyEntityClass>> typeClasses;
  std::map<std::string, EconomyItemType> itemTypes;
  std::function<bool(float, float)> water;
  float groundHeight = 0.0f;
  std::map<int32_t, Vector3> characters;
  std::optional<Vector3> localCharacter;

  EconomyWorldDate WorldDate() const override { return date; }
  void RestoreWorldDate(const std::string& text) override { restoredDate = text; }
  EconomyWorldDate date;
  std::string restoredDate;
  float TerrainWorldSize() const override { return worldSize; }
  void VisitEntities(EconomyEntityVisitor& visitor) override {
    ++walks;
    for (FakeEntity& entity : entities) {
      if (!entity.deleted) visitor.Visit(AsEntity(entity), entity.position);
    }
    for (FakeEntity& entity : created) {
      if (!entity.deleted) visitor.Visit(AsEntity(entity), entity.position);
    }
  }
  // The World's economy walks over the same entities, handed on as the
  // World hands them: to the economy's scheduler, one entity at a time.
  void CleanupLifetimesInStrip(float lower, float upper) override {
    WalkStrip(lower, upper, [this](Entity& entity) { scheduler_.CleanupLifetimes(entity); });
  }
  void CensusInStrip(float value, float lower, float upper) override {
    WalkStrip(lower, upper, [this, value](Entity& entity) { scheduler_.CountType(entity, kCensusKind, value); });
  }
  void ForEachEconomyDebugEntity() override {
    WalkStrip(-kOpen, kOpen, [this](Entity& entity) { scheduler_.MarkDebugEntity(entity); });
  }
  void ApplyEconomyDebugCommand() override {
    WalkStrip(-kOpen, kOpen, [this](Entity& entity) { scheduler_.ApplyDebugCommand(entity); });
  }
  Vector3 Position(const Entity& entity) const override { return AsFake(entity).position; }
  EconomyEntityFacts Facts(const Entity& entity) const override {
    const FakeEntity& fake = AsFake(entity);
    return EconomyEntityFacts{fake.inventoryItem, fake.name, fake.position};
  }
  std::string_view StatisticsTypeName(const Entity& entity) const override {
    const FakeEntity& fake = AsFake(entity);
    return fake.entityAI ? std::string_view(fake.name) : std::string_view();
  }
  void VisitContents(Entity& entity, EconomyContentVisitor& visitor) override {
    for (FakeEntity* content : AsFake(entity).cargo) visitor.Visit(AsEntity(*content), false);
    for (FakeEntity* content : AsFake(entity).attached) visitor.Visit(AsEntity(*content), true);
  }
  bool IsKindOf(const Entity& entity, EconomyEntityClass kind) const override {
    const std::vector<EconomyEntityClass>& classes = AsFake(entity).classes;
    return std::find(classes.begin(), classes.end(), kind) != classes.end();
  }
  bool IsServer() const override { return server; }
  void ListContent() override { ++contentListings; }
  std::vector<EconomyNetworkPlayer> Players() const override {
    std::vector<EconomyNetworkPlayer> players;
    for (FakeEntity* person : playerPersons) {
      players.push_back(person == nullptr ? EconomyNetworkPlayer{}
                                          : EconomyNetworkPlayer{&AsEntity(*person), person->dead,
                                                          person->brainLifeState});
    }
    return players;
  }
  void SetPersonVariable(Entity& person, const char* name, bool value) override {
    variables.push_back(AsFake(person).name + ":" + name + "=" + (value ? "true" : "false"));
  }
  std::string MissionName() const override { return missionName; }
  std::string WorldName() const override { return worldName; }
  void AddEntityNotice(void* user, EntityNotice notice) override {
    notices.emplace_back(user, notice);
  }
  void RemoveEntityNotice(void* user) override { Forget(notices, user); }
  void AddEntityFlagNotice(void* user, EntityFlagNotice notice) override {
    flagNotices.emplace_back(user, notice);
  }
  void RemoveEntityFlagNotice(void* user) override { Forget(flagNotices, user); }
  // Calls the first list's listeners, and the second's with the flag.
  void Notify(Entity& entity) {
    for (auto [user, notice] : std::vector(notices)) notice(user, entity);
  }
  void NotifyWithFlag(Entity& entity, bool flag) {
    for (auto [user, notice] : std::vector(flagNotices)) notice(user, entity, flag);
  }
  std::vector<std::pair<void*, EntityNotice>> notices;
  std::vector<std::pair<void*, EntityFlagNotice>> flagNotices;

  float worldSize = 1200.0f;
  std::vector<FakeEntity> entities;
  int walks = 0;
  bool server = true;
  std::vector<FakeEntity*> playerPersons;
  std::vector<std::string> variables;
  std::string missionName = "mission";
  std::string worldName = "world";

 private:
  static constexpr int32_t kCensusKind = 1;
  static constexpr float kOpen = std::numeric_limits<float>::infinity();
  // Counted as a walk; what the walk makes is not walked.
  template <typename Hand>
  void WalkStrip(float lower, float upper, Hand hand) {
    ++walks;
    std::vector<FakeEntity*> inStrip;
    const auto take = [&](FakeEntity& entity) {
      if (!entity.deleted && entity.position.x >= lower && entity.position.x < upper) inStrip.push_back(&entity);
    };
    for (FakeEntity& entity : entities) take(entity);
    for (FakeEntity& entity : created) take(entity);
    for (FakeEntity* entity : inStrip) hand(AsEntity(*entity));
  }
  WorldResScheduler scheduler_;
  template <typename List>
  static void Forget(List& list, void* user) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [user](const auto& entry) { return entry.first == user; }),
               list.end());
  }
};

// Keeps an entity's economy facts in its fake record.
class FakeEconomyEntityStore final : public IEconomyEntityStore {
 public:
  explicit FakeEconomyEntityStore(FakeEconomyWorld& world) : world_(world) {}
  EconomyLink* Link(Entity& entity) override {
    FakeEntity& fake = AsFake(entity);
    return fake.hasLink ? &fake.link : nullptr;
  }
  EconomyLink* EnsureLink(Entity& entity) override {
    FakeEntity& fake = AsFake(entity);
    if (!fake.entityAI) return nullptr;
    fake.hasLink = true;
    return &fake.link;
  }
  EconomyItemType ItemType(const Entity& entity) const override { return AsFake(entity).itemType; }
  bool HasScriptVariables(const Entity& entity) const override {
    return AsFake(entity).scriptVariables;
  }
  void SetQuantity(Entity& entity, int32_t quantity) override { AsFake(entity).quantity = quantity; }
  float TotalDamage(const Entity& entity) const override { return AsFake(entity).damage; }
  bool IsRuined(const Entity& entity) const override { return AsFake(entity).ruined; }
  void SetDamage(Entity& entity, float damage) override { AsFake(entity).damage = damage; }
  void SetAmmoCount(Entity& entity, int32_t count) override { AsFake(entity).ammo = count; }
  void LoadTooltipResources(Entity&) override {}
  float GroundOffsetY(const Entity&) const override { return groundOffset; }
  void Place(Entity& entity, const EconomyItemPlacement& placement) override {
    FakeEntity& fake = AsFake(entity);
    fake.placed = true;
    fake.placement = placement;
    fake.position = placement.position + placement.offset;
  }
  void SetUpAsLoot(Entity& entity) override { AsFake(entity).lootSetUp = true; }
  void DisableSimulation(Entity& entity) override { AsFake(entity).simulationOff = true; }
  void Publish(Entity& entity, bool sendState) override {
    AsFake(entity).published = true;
    AsFake(entity).stateSent = sendState;
  }
  void AssignInfectedZone(Entity& entity, InfectedZone* zone) override {
    AsFake(entity).behaviourZone = zone;
  }
  void InitialiseCharacter(Entity& entity, void* group) override {
    initialised.push_back(AsFake(entity).name);
    groups.push_back(group);
  }
  Entity* Attach(Entity& entity, std::string_view className) override {
    FakeEntity& holder = AsFake(entity);
    if (!holder.takesAttachments) return nullptr;
    Entity* const item = world_.CreateVehicle(EconomyCreation{className});
    if (item != nullptr) holder.attached.push_back(&AsFake(*item));
    return item;
  }
  bool HasCargo(const Entity& entity) const override { return AsFake(entity).hasCargo; }
  Entity* CreateInCargo(Entity& entity, std::string_view className) override {
    Entity* const item = world_.CreateVehicle(EconomyCreation{className});
    if (item != nullptr) AsFake(entity).cargo.push_back(&AsFake(*item));
    return item;
  }
  void DeleteWithContents(Entity& entity) override {
    FakeEntity& fake = AsFake(entity);
    fake.deleted = true;
    for (FakeEntity* content : fake.cargo) content->deleted = true;
    for (FakeEntity* content : fake.attached) content->deleted = true;
  }

  EconomyTransform Transform(const Entity& entity) const override {
    const FakeEntity& fake = AsFake(entity);
    EconomyTransform transform;
    transform.position = fake.position;
    transform.orientation = fake.orientation;
    return transform;
  }
  void SetTransform(Entity& entity, const EconomyTransform& transform) override {
    FakeEntity& fake = AsFake(entity);
    fake.position = transform.position;
    fake.orientation = transform.orientation;
    fake.transformSet = true;
  }
  Entity* HierarchyParent(const Entity& entity) const override {
    FakeEntity* const parent = AsFake(entity).hierParent;
    return parent != nullptr ? &AsEntity(*parent) : nullptr;
  }
  // The payload: persistent id, note, the cargo's count and records.
  bool WritePayload(Entity& entity, ValuePackWriter& out) override {
    FakeEntity& fake = AsFake(entity);
    writtenTypes_[fake.persistentId] = fake.name;
    out.WriteRawInt32(fake.persistentId);
    out.WriteRawInt32(fake.note);
    out.WriteRawInt32(static_cast<int32_t>(fake.cargo.size()));
    for (FakeEntity* item : fake.cargo) {
      WRItem record;
      record.entity = &AsEntity(*item);
      WRItem::Save(record, out, &entity);
    }
    return true;
  }
  bool ReadPayload(Entity& entity, StoredObjectStream& in) override {
    FakeEntity& fake = AsFake(entity);
    int32_t count = 0;
    if (!in.ReadInt32(fake.persistentId) || !in.ReadInt32(fake.note) || !in.ReadInt32(count) ||
        count < 0) {
      return false;
    }
    CentralEconomy* const economy = CentralEconomy::Get();
    for (int32_t i = 0; i < count && economy != nullptr && in.Remaining() > 0; ++i) {
      WRItem record;
      economy->RestoreStorage(record, in, &entity, true, 1, -1, -1, -1);
    }
    return true;
  }
  bool PersistentId(const Entity& entity, int32_t& id) const override {
    id = AsFake(entity).persistentId;
    return id != 0;
  }
  // A payload this store wrote names the entity it wrote it of.
  bool PayloadIdentity(std::span<const uint8_t> payload, std::string& typeName,
                       int32_t& persistentId) const override {
    StoredObjectStream in(payload, 0);
    if (!in.ReadInt32(persistentId)) return false;
    const auto written = writtenTypes_.find(persistentId);
    if (written == writtenTypes_.end()) return false;
    typeName = written->second;
    return true;
  }
  void RaiseRestoreEvent(Entity& entity) override { AsFake(entity).restoreEvent = true; }
  void CallScriptMethod(Entity& entity, const char* name) override {
    AsFake(entity).scriptCalls.emplace_back(name);
  }
  bool AffectsNavMesh(const Entity& entity) const override {
    return std::find(navMeshShapers.begin(), navMeshShapers.end(), AsFake(entity).name) !=
           navMeshShapers.end();
  }
  void UpdateNavMesh(Entity& entity) override { navMeshUpdates.push_back(AsFake(entity).name); }
  Entity* CreateItem(std::string_view className) override {
    return world_.CreateVehicle(EconomyCreation{className});
  }
  bool PlaceInParent(Entity& parent, Entity& item, int32_t mode, int32_t, int32_t,
                     int32_t) override {
    FakeEntity& holder = AsFake(parent);
    if (refuseCargo) return false;
    holder.cargo.push_back(&AsFake(item));
    AsFake(item).hierParent = &holder;
    AsFake(item).placedMode = mode;
    return true;
  }
  void AnnounceInventoryPlace(Entity&) override {}
  int64_t StaticObjectId(const Entity& entity) const override { return AsFake(entity).staticId; }
  Entity* FindStaticObject(int64_t id) override {
    for (FakeEntity& object : world_.landscapeObjects) {
      if (object.staticId == id && !object.deleted) return &AsEntity(object);
    }
    return nullptr;
  }
  bool WriteHouseState(Entity& building, ValuePackWriter& out) override {
    out.WriteRawInt32(AsFake(building).doorState);
    return true;
  }
  bool ReadHouseState(Entity& building, StoredObjectStream& in) override {
    return in.ReadInt32(AsFake(building).doorState);
  }
  bool WriteBuildingStorage(Entity& building, ValuePackWriter& out) override {
    out.WriteRawFloat(AsFake(building).storedDamage);
    return true;
  }
  bool ReadBuildingStorage(Entity& building, StoredObjectStream& in) override {
    return in.ReadFloat(AsFake(building).storedDamage);
  }

  float groundOffset = 0.0f;
  bool refuseCargo = false;
  std::vector<std::string> navMeshShapers;
  std::vector<std::string> navMeshUpdates;
  std::vector<std::string> initialised;
  std::vector<void*> groups;

 private:
  FakeEconomyWorld& world_;
  std::map<int32_t, std::string> writtenTypes_;
};

class FakeEconomyHive final : public IEconomyHive {
 public:
  bool SeparateData() const override { return separateData; }
  bool IsReady() const override { return ready; }
  bool Sync() override {
    ++syncs;
    return true;
  }
  bool StoreCharacterAlive(Entity& person) override {
    stored.push_back(AsFake(person).name);
    return true;
  }
  void TickEvents(float step) override { eventSteps.push_back(step); }
  bool AddEvent(int32_t type, const std::string& text, float seconds) override {
    addedEvents.push_back(std::to_string(type) + " " + text + " " + std::to_string(seconds));
    return true;
  }
  bool ReadTypes() override {
    calls.push_back("read types");
    return true;
  }
  bool ExportTypes() override {
    calls.push_back("export types");
    return true;
  }

  bool separateData = false;
  bool ready = true;
  int syncs = 0;
  std::vector<std::string> stored;
  std::vector<float> eventSteps;
  std::vector<std::string> addedEvents;
  std::vector<std::string> calls;
};

// Records the files a save writes, in order.
class RecordingStorageWriter final : public EconomyStorageWriter {
 public:
  explicit RecordingStorageWriter(std::vector<std::string>& log) : log_(log) {}
  bool SaveCategories(int32_t flags) override {
    log_.push_back("categories:" + std::to_string(flags));
    return true;
  }
  bool SaveCoreFile() override { return Saved("core"); }
  bool SaveTypesFile() override { return Saved("types"); }
  bool SaveDynamicEventsFile() override { return Saved("events"); }
  bool SaveBaseFile() override { return Saved("base"); }

 private:
  bool Saved(const char* file) {
    log_.push_back(file);
    return true;
  }
  std::vector<std::string>& log_;
};

class EconomyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSettings_ = GetCentralEconomySettings();
    savedConfiguration_ = TheEconomySettings();
    // A storage instance, so that making the economy warns of nothing.
    TheEconomySettings().instanceId = 1;
    previousWorld_ = InstallEconomyWorld(&world_);
    previousStore_ = InstallEconomyEntityStore(&store_);
    previousHive_ = InstallEconomyHive(&hive_);
  }
  void TearDown() override {
    CentralEconomy::Destroy();
    InstallEconomyHive(previousHive_);
    InstallEconomyEntityStore(previousStore_);
    InstallEconomyWorld(previousWorld_);
    GetCentralEconomySettings() = savedSettings_;
    TheEconomySettings() = savedConfiguration_;
  }
  CentralEconomy& Economy() {
    CentralEconomy& economy = CentralEconomy::Create();
    if (!writerSet_) {
      economy.SetStorageWriter(std::make_unique<RecordingStorageWriter>(saves_));
      writerSet_ = true;
    }
    return economy;
  }
  // A public class of that name below the root (made when missing), with
  // its type record.
  WRClass& AddPublicClass(const std::string& name, int32_t kind = 1) {
    CentralEconomy& economy = Economy();
    WRClass* root = economy.RootClass();
    if (root == nullptr) root = &economy.CreateRootClass();
    auto record = std::make_unique<WRClass>();
    record->name = name;
    record->flags = WRClass::kPublic;
    record->storageCategory = kind;
    record->parent = root;
    record->level = WRClass::kTopLevel;
    WRClass& added = *record;
    root->children.push_back(&added);
    economy.AddClass(std::move(record));
    return added;
  }
  // The next economy made gets a recording writer again.
  void ResetWriter() { writerSet_ = false; }

  FakeEconomyWorld world_;
  FakeEconomyEntityStore store_{world_};
  FakeEconomyHive hive_;
  std::vector<std::string> saves_;

 private:
  CentralEconomySettings savedSettings_;
  EconomySettings savedConfiguration_;
  IEconomyWorld* previousWorld_ = nullptr;
  IEconomyEntityStore* previousStore_ = nullptr;
  IEconomyHive* previousHive_ = nullptr;
  bool writerSet_ = false;
};
