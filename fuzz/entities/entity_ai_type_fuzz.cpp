// Arbitrary configuration text through the real parser: its "CfgSlots" as
// the slot table, then the type of every class of the vehicle roots (an
// inventory entity type reads its keys, its cargo and its pilot's view),
// and each class read again as a cargo, a view, a camera shake, a flash
// light and an optics effect. What is read must keep within the limits a
// type promises, and the bank's counts must match its lists.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "entities/camera_shake.h"
#include "entities/cargo_config.h"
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
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles", "CfgNonAIVehicles"}),
      [&](const std::string& name) {
        if (EntityType* const type = bank.New(name.c_str())) CheckType(*type, slots);
        return Ref<Object>(NewVehicle(name.c_str(), "", false, &bank));
      },
      [](const std::string&) {});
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
