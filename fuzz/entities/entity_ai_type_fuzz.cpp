// Arbitrary configuration text through the real parser: its "CfgSlots" as
// the slot table, then the type of every class of the vehicle roots (an
// inventory entity type reads its keys, its cargo and its pilot's view),
// and each class read again as a cargo, a view, a camera shake, a flash
// light and an optics effect. What is read must keep within the limits a
// type promises, and the bank's counts must match its lists. Each entity
// made takes a few of the entities made before it into its cargos and
// gives them back: the grid must cover exactly its items' cells. The speed,
// armor and fuel values stay finite and not negative.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "entities/camera_shake.h"
#include "entities/cargo.h"
#include "entities/cargo_config.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/proxy_types.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "entities/view_pars.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_slots.h"
#include "models/shape_bank.h"

namespace entity_ai_type_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckCargo(const CargoConfig& cargo) {
  Require(cargo.width >= 0 && cargo.height >= 0 && cargo.width <= CargoConfig::kMaxSide &&
          cargo.height <= CargoConfig::kMaxSide &&
          static_cast<int64_t>(cargo.width) * cargo.height <= CargoConfig::kMaxCells);
}

void CheckType(const EntityType& made, const InventorySlots& slots) {
  const auto* const type = dynamic_cast<const EntityAIType*>(&made);
  if (type == nullptr) return;
  CheckCargo(type->Cargo());
  // The values the physics and the replication multiply by are finite and
  // none of them negative.
  const EntityAITypeValues& values = type->Values();
  for (const float value :
       {values.maxSpeed, values.armor, values.fuelCapacity, values.fuelConsumptionRate}) {
    Require(std::isfinite(value) && value >= 0.0f);
  }
  Require(std::isfinite(values.invArmor));
  Require(type->Inventory().attachments.size() <= EntityAIType::kMaxAttachmentSlots);
  Require(type->SynchronizedVariables().size() <= EntityAIType::kMaxSynchronizedVariables);
  Require(type->GetInventorySlotCount() >= 1);
  for (int32_t i = 0; i < type->GetInventorySlotCount(); ++i) {
    Require(type->GetInventorySlot(i) >= -1 && type->GetInventorySlot(i) < slots.SlotCount());
  }
  int32_t vision = 0;
  int32_t thermal = 0;
  type->ViewPilot().GetInitialVisionModes(vision, thermal);
  for (int step = 0; step < 4; ++step) type->ViewPilot().CycleVisionMode(vision, thermal);
  Require(vision >= 0 && vision <= 2);
  // The sound tables: the loudest volume is one the tables hold, and every
  // lookup answers a sound of the type or null.
  const EntitySoundTables& sounds = type->Sounds();
  Require(sounds.LoudestEnvironVolume() >= 0.0f || sounds.LoudestEnvironVolume() == sounds.Set(1).volume);
  for (const SoundEnvironEntry& entry : sounds.Environ()) {
    const char* const name = entry.name.CStr();
    (void)type->GetEnvironSound(name, name, name);
    (void)type->GetEnvironSound("", name, nullptr);
    for (const NamedSoundList& list : entry.named) (void)type->GetEnvironSound(name, list.name.CStr(), nullptr);
    for (const SoundEnvironEntry::Group& group : entry.groups) {
      for (const NamedSoundList& list : group.names) {
        (void)type->GetEnvironSound(name, group.name.CStr(), list.name.CStr());
        (void)type->GetEnvironSoundByHash(name, 0u, list.name.CStr());
      }
    }
  }
  for (const SoundGearTable* table : {&sounds.Gear(), &sounds.Equipment()}) {
    for (const SoundGearEntry& entry : *table) {
      for (const NamedSoundList& list : entry.names) {
        const SoundPars* const sound = EntityAIType::GetGearSound(*table, entry.name.CStr(), list.name.CStr());
        Require(list.sounds.empty() == (sound == nullptr));
      }
    }
  }
}

// The cells covered are exactly those of the entries, which never overlap.
void CheckGrid(const Cargo& cargo) {
  int64_t covered = 0;
  for (const CargoEntry& entry : cargo.Entries()) {
    Require(cargo.Grid2Index(entry.row, entry.column) >= 0);
    Require(entry.row + entry.height <= cargo.Height() && entry.column + entry.width <= cargo.Width());
    Require(cargo.FindEntry(entry.item.Get()) == &entry);
    covered += static_cast<int64_t>(entry.width) * entry.height;
  }
  int64_t marked = 0;
  for (int32_t r = 0; r < cargo.Height(); ++r) {
    for (int32_t c = 0; c < cargo.Width(); ++c) marked += cargo.IsCellCovered(r, c) ? 1 : 0;
  }
  Require(marked == covered);
}

// A few of the earlier entities into the cargo, at its first free place
// and at a cell the input picks, then out again.
void ExerciseCargo(EntityAI& owner, Cargo& cargo, const std::vector<Ref<EntityAI>>& items, uint32_t seed) {
  std::vector<EntityAI*> added;
  for (const Ref<EntityAI>& item : items) {
    const bool fits = cargo.CanAddEntity(*item);
    const bool put = (seed & 1) != 0 ? cargo.AddEntity(&owner, *item)
                                     : cargo.AddEntityAt(&owner, *item, static_cast<int32_t>(seed % 7),
                                                         static_cast<int32_t>((seed >> 3) % 9));
    if ((seed & 1) != 0) Require(put == fits);
    if (put) {
      Require(cargo.HasEntity(item.Get()));
      added.push_back(item.Get());
    }
    CheckGrid(cargo);
    seed = seed * 1103515245u + 12345u;
  }
  for (EntityAI* const item : added) {
    const CargoEntry* const entry = cargo.FindEntry(item);
    Require(entry != nullptr);
    Require(cargo.CanMoveEntityInCargoEx(*item, entry->row, entry->column));
    Require(cargo.RemoveEntity(&owner, *item));
    CheckGrid(cargo);
  }
  Require(cargo.Count() == 0);
}

void ExerciseInventory(EntityAI& owner, const std::vector<Ref<EntityAI>>& items, uint32_t seed) {
  if (Cargo* const cargo = owner.GetCargo()) ExerciseCargo(owner, *cargo, items, seed);
  for (int32_t proxy = 0; proxy < owner.ProxyCargoCount(); ++proxy) {
    ExerciseCargo(owner, *owner.GetProxyCargo(proxy), items, seed + static_cast<uint32_t>(proxy));
  }
}

// Every record reader over the class and its member classes.
void ReadRecords(const ParamEntryPtr& cls, int depth) {
  if (!cls->IsClass() || depth > 2) return;
  CargoConfig cargo;
  cargo.Load(cls);
  CheckCargo(cargo);
  ViewPars view;
  view.Load(cls);
  float yaw = 7.0f, pitch = -7.0f, fov = 3.0f;
  view.Clamp(0, yaw, pitch, fov);
  view.Clamp(2, yaw, pitch, fov);
  CameraShake shake;
  shake.Load(cls);
  const Ref<FlashLigthInfo> light(new FlashLigthInfo);
  light->Load(cls);
  OpticsEffect effect;
  effect.Load(cls);
  for (int i = 0; i < cls->GetEntryCount() && i < 16; ++i) ReadRecords(cls->GetEntryByIndex(i), depth + 1);
}

extern "C" int VORN_FUZZ_ENTRY(entity_ai_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  RegisterInventoryItemTypes();
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) return 0;
  InventorySlots slots;
  slots.Load(config);
  InstallInventorySlots(&slots);
  for (int32_t index = 0; index < 20; ++index) {
    const int32_t id = slots.GetMagazineSlotId(index);
    Require(id >= -1 && id < slots.SlotCount());
  }
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  // The entities made so far, as the items the next ones take in.
  std::vector<Ref<EntityAI>> items;
  uint32_t seed = size > 0 ? data[size - 1] : 0;
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles", "CfgNonAIVehicles"}),
      [&](const std::string& name) {
        if (EntityType* const type = bank.New(name.c_str())) CheckType(*type, slots);
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        if (auto* const entity = dynamic_cast<EntityAI*>(made.Get())) {
          ExerciseInventory(*entity, items, seed++);
          if (items.size() < 6) items.emplace_back(entity);
        }
        return made;
      },
      [](const std::string&) {});
  items.clear();
  for (const char* root : {"CfgVehicles", "CfgNonAIVehicles", "CfgOpticsEffect"}) {
    const ParamEntryPtr cls = config.FindEntryNoInheritance(root);
    if (!cls || !cls->IsClass()) continue;
    for (int i = 0; i < cls->GetEntryCount() && i < 64; ++i) ReadRecords(cls->GetEntryByIndex(i), 0);
  }
  bank.Clear();
  Check(bank);
  InstallInventorySlots(nullptr);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace entity_ai_type_fuzz
