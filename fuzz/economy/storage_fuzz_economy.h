#pragma once
// An economy for the storage files' fuzz targets: the classes of the seeds
// (an apple of the dynamic kind, a sedan handed to the events, an infected
// character, a house), an infected event with its spawner, and a world
// whose entities live until the input is done. Its entity store reads the
// payload the seeds carry: a persistent id, a note, a cargo count and the
// cargo's records, nested into the parent being read. The linked economy
// is the same over the server's own store: the records' payloads are the
// economy links and archives of EntityAI objects of those classes.

#include <cstdarg>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/console.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "network/server/economy_settings.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/dynamic_events.h"
#include "economy/economy_class.h"
#include "economy/economy_entity_store.h"
#include "entities/economy_link.h"
#include "economy/economy_world.h"
#include "economy/name_hash.h"
#include "economy/storage_category.h"
#include "economy/storage_files.h"
#include "economy/storage_state.h"
#include "economy/stored_object_stream.h"
#include "economy/world_entity_store.h"
#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/vehicle_type_bank.h"

namespace storage_fuzz {

// The content of a storage file that passes the file's own checks for the
// category, as a stream, with the file offset where it ends; none for a file
// the storage would refuse.
struct CheckedContent {
  StoredObjectStream stream;
  size_t end = 0;
};
inline std::optional<CheckedContent> CheckContent(std::span<const uint8_t> bytes, const WRStorageCategory& category,
                                                  bool strict) {
  const StorageFrame frame = CheckStorageBytes(bytes, category, strict, false);
  if (frame.result != kStorageValid || frame.contentEnd > bytes.size() || frame.contentStart > frame.contentEnd) {
    return std::nullopt;
  }
  return CheckedContent{
      StoredObjectStream(bytes.subspan(frame.contentStart, frame.contentEnd - frame.contentStart), frame.contentStart),
      frame.contentEnd};
}

struct FuzzEntity {
  std::string name;
  EconomyLink link;
  bool hasLink = false;
  int64_t staticId = 0;
  int32_t state = 0;
};

inline FuzzEntity& Fake(Entity& entity) { return *reinterpret_cast<FuzzEntity*>(&entity); }
inline const FuzzEntity& Fake(const Entity& entity) {
  return *reinterpret_cast<const FuzzEntity*>(&entity);
}
inline Entity& AsEntity(FuzzEntity& entity) { return *reinterpret_cast<Entity*>(&entity); }

class FuzzWorld final : public IEconomyWorld {
 public:
  Entity* CreateVehicle(const EconomyCreation& creation) override {
    // A bound on what one input may make.
    if (made.size() >= 4096) return nullptr;
    FuzzEntity& entity = made.emplace_back();
    entity.name = std::string(creation.typeName);
    return &AsEntity(entity);
  }
  bool IsKindOf(const Entity&, EconomyEntityClass kind) const override {
    return kind != EconomyEntityClass::kBuilding;
  }
  std::string_view StatisticsTypeName(const Entity& entity) const override {
    return Fake(entity).name;
  }
  bool IsServer() const override { return true; }
  bool IsWater(float, float) const override { return false; }
  float GroundHeight(float, float) const override { return 0.0f; }
  void DeleteObject(Entity&) override {}
  std::deque<FuzzEntity> made;
  std::deque<FuzzEntity> buildings;
};

class FuzzStore final : public IEconomyEntityStore {
 public:
  explicit FuzzStore(FuzzWorld& world) : world_(world) {}
  EconomyLink* Link(Entity& entity) override {
    return Fake(entity).hasLink ? &Fake(entity).link : nullptr;
  }
  EconomyLink* EnsureLink(Entity& entity) override {
    Fake(entity).hasLink = true;
    return &Fake(entity).link;
  }
  void DeleteWithContents(Entity&) override {}
  void Place(Entity&, const EconomyItemPlacement&) override {}
  void Publish(Entity&, bool) override {}
  void InitialiseCharacter(Entity&, void*) override {}
  void SetTransform(Entity&, const EconomyTransform&) override {}
  bool ReadPayload(Entity& entity, StoredObjectStream& in) override {
    int32_t id = 0;
    int32_t note = 0;
    int32_t count = 0;
    if (!in.ReadInt32(id) || !in.ReadInt32(note) || !in.ReadInt32(count) || count < 0) return false;
    CentralEconomy* const economy = CentralEconomy::Get();
    for (int32_t i = 0; i < count && in.Remaining() > 0; ++i) {
      WRItem record;
      economy->RestoreStorage(record, in, &entity, true, 1 + i % 3, -1, -1, -1);
    }
    return true;
  }
  bool PersistentId(const Entity&, int32_t&) const override { return false; }
  void RaiseRestoreEvent(Entity&) override {}
  void CallScriptMethod(Entity&, const char*) override {}
  Entity* CreateItem(std::string_view className) override {
    return world_.CreateVehicle(EconomyCreation{className});
  }
  bool PlaceInParent(Entity&, Entity&, int32_t mode, int32_t, int32_t, int32_t) override {
    return mode != 3;
  }
  void AnnounceInventoryPlace(Entity&) override {}
  Entity* FindStaticObject(int64_t id) override {
    for (FuzzEntity& building : world_.buildings)
      if (building.staticId == id) return &AsEntity(building);
    return nullptr;
  }
  bool ReadHouseState(Entity& building, StoredObjectStream& in) override {
    return in.ReadInt32(Fake(building).state);
  }

 private:
  FuzzWorld& world_;
};

// The report log's lines are dropped: printing them would be most of a run.
class QuietLog final : public AppFrameFunctions {
 public:
  void LstF(const char*, va_list) override {}
  void ErrF(const char*, va_list) override {}
};

// The world of the linked economy: EntityAI objects of the seed classes,
// made by the restore and handed to the storage's walks (the seeds are
// saved from it).
class LinkedFuzzWorld final : public IEconomyWorld {
 public:
  LinkedFuzzWorld() {
    static constexpr char kConfig[] =
        "class Apple { scope = 2; simulation = \"inventoryitem\"; };\n"
        "class Sedan { scope = 2; simulation = \"car\"; };\n"
        "class ZmbM_Farmer { scope = 2; simulation = \"scripted\"; };\n";
    auto memory = std::make_unique<QIStrStream>(kConfig, static_cast<int32_t>(sizeof kConfig - 1));
    QIPreprocessedStream in(std::move(memory));
    if (config_.ParseStream(in) != LSOK) __builtin_trap();
    for (const char* name : {"Apple", "Sedan", "ZmbM_Farmer"}) types_.emplace_back(new EntityAIType(config_.FindEntry(name)));
  }
  ~LinkedFuzzWorld() override {
    made.clear();
    for (Ref<EntityAIType>& type : types_) type.Free();
    GVehicleTypeBank().ReleaseCache();
  }
  LinkedFuzzWorld(const LinkedFuzzWorld&) = delete;
  LinkedFuzzWorld& operator=(const LinkedFuzzWorld&) = delete;

  // A new entity of the named class at the origin; none for another name.
  EntityAI* Make(std::string_view typeName) {
    // A bound on what one input may make.
    if (made.size() >= 4096) return nullptr;
    for (const Ref<EntityAIType>& type : types_) {
      if (typeName != type->GetClassName().CStr()) continue;
      return made.emplace_back(new EntityAI(nullptr, type.Get(), CreationRecord{})).Get();
    }
    return nullptr;
  }
  Entity* CreateVehicle(const EconomyCreation& creation) override { return Make(creation.typeName); }
  bool IsKindOf(const Entity& entity, EconomyEntityClass kind) const override {
    return kind != EconomyEntityClass::kBuilding && entity.IsEntityAI();
  }
  std::string_view StatisticsTypeName(const Entity& entity) const override {
    const EntityType* const type = entity.GetEntityType();
    return type != nullptr ? std::string_view(type->GetClassName().CStr()) : std::string_view();
  }
  void VisitEntities(EconomyEntityVisitor& visitor) override {
    for (const Ref<EntityAI>& entity : made) visitor.Visit(*entity, entity->GetVisualState().Position());
  }
  bool IsServer() const override { return true; }
  bool IsWater(float, float) const override { return false; }
  float GroundHeight(float, float) const override { return 0.0f; }
  void DeleteObject(Entity&) override {}

  std::vector<Ref<EntityAI>> made;

 private:
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
};

// The economy of a run over the given world and store, made once; the
// report log's lines are dropped.
class FuzzEconomyCore {
 public:
  FuzzEconomyCore(IEconomyWorld& world, IEconomyEntityStore& store) {
    GetCentralEconomySettings() = CentralEconomySettings();
    TheEconomySettings().instanceId = 1;
    previousLog_ = InstallFrameFunctions(&log_);
    // The console's lines go nowhere either (a descriptor that takes none).
    previousConsole_ = SetConsoleOutput(-1);
    previousWorld_ = InstallEconomyWorld(&world);
    previousStore_ = InstallEconomyEntityStore(&store);
    CentralEconomy& economy = CentralEconomy::Create();
    economy.SetWorldSize(1200.0f);
    WRClass& root = economy.CreateRootClass();
    const auto add = [&](const char* name, int32_t kind, int32_t flags) -> WRClass& {
      auto record = std::make_unique<WRClass>();
      record->name = name;
      record->flags = WRClass::kPublic | flags;
      record->storageCategory = kind;
      record->parent = &root;
      record->level = WRClass::kTopLevel;
      WRClass& added = *record;
      root.children.push_back(&added);
      economy.AddClass(std::move(record));
      return added;
    };
    add("Apple", 1, 0);
    add("Sedan", 5, 0).statItem->flags |= WRStatItem::kTracked;
    add("ZmbM_Farmer", 4, WRClass::kCharacterRoot);
    add("Land_House", 10, WRClass::kHouse);
    DynamicEventType& event = economy.Events().FindOrAddType("InfectedVillage");
    DynamicEventChild child;
    child.maximum = 10;
    child.type = EconomyNameHash("ZmbM_Farmer");
    event.AddChild(child);
    static_cast<void>(economy.Events().ChainEvents());
  }
  ~FuzzEconomyCore() {
    CentralEconomy::Destroy();
    InstallEconomyEntityStore(previousStore_);
    InstallEconomyWorld(previousWorld_);
    SetConsoleOutput(previousConsole_);
    InstallFrameFunctions(previousLog_);
  }
  FuzzEconomyCore(const FuzzEconomyCore&) = delete;
  FuzzEconomyCore& operator=(const FuzzEconomyCore&) = delete;

  CentralEconomy& Economy() { return *CentralEconomy::Get(); }
  // The zones restored go; the economy stays.
  void DropZones() {
    for (WRSpawner* spawner : Economy().Events().Spawners()) {
      while (spawner->GetZoneCount() > 0) {
        InfectedZone* const zone = spawner->FindZone(Vector3(0.0f, 0.0f, 0.0f));
        if (zone == nullptr || !spawner->RemoveZone(*zone)) break;
      }
    }
  }

 private:
  QuietLog log_;
  AppFrameFunctions* previousLog_ = nullptr;
  int previousConsole_ = -1;
  IEconomyWorld* previousWorld_ = nullptr;
  IEconomyEntityStore* previousStore_ = nullptr;
};

// The economy over the seeds' own store; After() drops what one input made.
class FuzzEconomy {
 public:
  FuzzEconomy() {
    for (int64_t id : {-11, -12, -77}) world_.buildings.push_back({"Land_House", {}, false, id, 0});
  }
  CentralEconomy& Economy() { return core_.Economy(); }
  void After() {
    core_.DropZones();
    world_.made.clear();
  }

 private:
  FuzzWorld world_;
  FuzzStore store_{world_};
  FuzzEconomyCore core_{world_, store_};
};

// The economy over the server's own store and EntityAI objects.
class LinkedFuzzEconomy {
 public:
  CentralEconomy& Economy() { return core_.Economy(); }
  LinkedFuzzWorld& World() { return world_; }
  void After() {
    core_.DropZones();
    world_.made.clear();
  }

 private:
  LinkedFuzzWorld world_;
  WorldEconomyEntityStore store_;
  FuzzEconomyCore core_{world_, store_};
};

}  // namespace storage_fuzz
