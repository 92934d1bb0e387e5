/*
 * Parses a small class config, makes entities from it by class name, and installs the global
 * services that loading and saving them calls on. Creation by class name through the world ends in
 * the same Types cache that a target uses directly, so both get one shared type per name. The
 * hooks turn a stored class hash back into a name by hashing the known names. The first call of
 * TheFixture builds and installs everything, so it has to come before any entity is made or
 * loaded.
 */
#pragma once
// What the stored-record fuzz targets share: a survivor with back and hips
// slots, a backpack and a pouch with cargo, a hammer and beans with stored
// variables, made by a world that creates them by class name; the slot
// table of those slots; class hashes over those classes.

#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_store_record.h"
#include "entities/entity_world.h"
#include "entities/proxy_types.h"

namespace store_record_fuzz_fixture {

// ClassNameOfHash resolves only names listed here, so a class added to kConfig needs the same
// spelling in this list before its hash can be read back.
inline constexpr const char* kClasses[] = {"Survivor", "Backpack", "Pouch", "Hammer", "Beans"};

// Sizes and slots let containers nest: a 3 by 3 Backpack is smaller than the 4 by 4 cargo of
// another, and a Pouch has a Hips slot on both Survivor and Backpack. The slot is written once as
// an array and once as a plain string.
inline constexpr const char* kConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back", "Hips"};
    storeVariables[] = {"health"}; };
  class Backpack { scope = 2; simulation = "scripted"; model = ""; inventorySlot[] = {"Back"}; itemSize[] = {3, 3};
    itemsCargoSize[] = {4, 4}; attachments[] = {"Hips"}; storeVariables[] = {"owner"}; };
  class Pouch { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Hips"; itemSize[] = {1, 1};
    itemsCargoSize[] = {2, 2}; storeVariables[] = {}; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; storeVariables[] = {"wear"}; };
  class Beans { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1};
    storeVariables[] = {"quantity", "list"}; };
};)";

class Slots final : public InventorySlotTable {
 public:
  // Case is folded first, so the config's "Back" and the "back" from SlotName both give 1. A null
  // or unknown name gives -1.
  int32_t FindSlot(const char* name) const override {
    std::string lower(name != nullptr ? name : "");
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "back") return 1;
    if (lower == "hips") return 2;
    return -1;
  }
  const char* SlotName(int32_t id) const override { return id == 1 ? "back" : id == 2 ? "hips" : ""; }
};

class Hooks final : public EntityStoreHooks {
 public:
  bool IsStorableItemClass(const char* className) const override { return std::string(className) != "Survivor"; }
  // Leaves className untouched when no listed name has the hash.
  bool ClassNameOfHash(int32_t hash, std::string& className) const override {
    for (const char* name : kClasses) {
      if (StoredClassHash(name) == hash) {
        className = name;
        return true;
      }
    }
    return false;
  }
};

class Types {
 public:
  // The text must end in a null character and hold a CfgVehicles class, which Type looks inside
  // for each new name. Text that fails to parse traps at once.
  explicit Types(const char* config = kConfig) {
    auto memory = std::make_unique<QIStrStream>(config, static_cast<int32_t>(std::char_traits<char>::length(config)));
    QIPreprocessedStream in(std::move(memory));
    if (config_.ParseStream(in) != LSOK) __builtin_trap();
  }
  // Loads a type on first use and keeps it, so the returned pointer is borrowed. An unknown name
  // gives null and is looked up again next time.
  EntityAIType* Type(const std::string& className) {
    Ref<EntityAIType>& type = types_[className];
    if (!type) {
      const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className.c_str());
      if (!entry) return nullptr;
      type = Ref<EntityAIType>(new EntityAIType(entry));
      type->Load(entry, nullptr);
    }
    return type.Get();
  }
  // Returns a new entity that nothing holds yet, so the caller should put it in a Ref, or null for
  // an unknown class.
  EntityAI* New(const std::string& className) {
    EntityAIType* const type = Type(className);
    return type != nullptr ? new EntityAI(nullptr, type, CreationRecord{}) : nullptr;
  }

 private:
  ParamFile config_;
  std::map<std::string, Ref<EntityAIType>> types_;
};

// Makes the fixture's classes; lists and queues hold nothing.
class MakingWorld final : public EntityWorld {
 public:
  explicit MakingWorld(Types& types) : types_(types) {}
  int32_t GetListType(const EntityList* list) const override { return list == nullptr ? 5 : 0; }
  void QueueMoveOutOrDelete(EntityList&, Entity&) override {}
  void QueueDisabled(Entity&) override {}
  void QueueReenable(Entity&) override {}
  void MoveSleepingItemOut(Entity&) override {}
  void AddFrameListener(EntityFrameListener&) override {}
  void RemoveFrameListener(EntityFrameListener&) override {}
  void AddAnimal(Entity&) override {}
  GridRect ObjectGridRange(float, float, float) const override { return {}; }
  int32_t GridSize() const override { return 0; }
  bool IsAreaPrepared(const GridRect&, bool) const override { return true; }
  bool RequestArea(AreaRequest&) override { return true; }
  float GetObjectViewDistance() const override { return 900.0f; }
  Object* GetCameraObject() const override { return nullptr; }
  Time GetGameTime() const override { return Time(); }
  GameDataNamespace* GetMissionNamespace() const override { return nullptr; }
  Object* NewVehicle(const char* className) override { return types_.New(className); }

 private:
  Types& types_;
};

// Everything installed once for the process.
struct Fixture {
  Types types;
  // Has to stay below types, because members are built in declaration order and the world keeps a
  // reference to it.
  MakingWorld world{types};
  Slots slots;
  Hooks hooks;
  Fixture() {
    SetLogsSilenced(true);
    InstallEntityWorld(&world);
    InstallInventorySlots(&slots);
    InstallEntityStoreHooks(&hooks);
  }
};

// Never destroyed: the type bank outlives it and still holds its types.
inline Fixture& TheFixture() {
  static Fixture& fixture = *new Fixture;
  return fixture;
}

// The items of a tree, the root included.
inline int32_t CountTree(const EntityAI& entity) {
  int32_t count = 1;
  if (const Cargo* const cargo = entity.GetCargo()) {
    for (const CargoEntry& entry : cargo->Entries()) {
      if (entry.item != nullptr) count += CountTree(*entry.item);
    }
  }
  for (const EntityAttachment& attachment : entity.Attachments()) {
    if (attachment.item != nullptr) count += CountTree(*attachment.item);
  }
  return count;
}

}  // namespace store_record_fuzz_fixture
