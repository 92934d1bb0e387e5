/*
 * Resolves fixed tables of class names into entity types through the type bank, and on request
 * builds the preload list from the configuration. Init fills the categories first, then the
 * internal types, then the list, calling the progress function on the way. The getters only read
 * what Init stored, so they answer null before it has run.
 */
#include "world/vehicle_categories.h"

#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"
#include "entities/vehicle_type_bank.h"

namespace {

// Indexed by Category, so the order has to match the enum: kHelipad is 14 and finds "HeliH". A
// name left out would shift the later ones and leave a null at the end.
constexpr const char* kCategoryClasses[VehicleCategories::kCategoryCount] = {
    "Static", "Building", "Strategic", "NonStrategic", "Target", "AllVehicles",
    "Air", "Plane", "Ship", "BigShip", "APC", "Tank", "Car", "Man", "HeliH",
    "PaperCar", "FireSectorTarget", "VX_LightAI"};
constexpr const char* kInternalTypeClasses[VehicleCategories::kInternalTypeCount] = {
    "#mark", "#smoke", "#animator", "StaticObject"};

// The progress is refreshed after these categories (counted from 1).
bool RefreshesAfter(int count) { return count == 4 || count == 10 || count == 13 || count == 17 || count == 18; }

}  // namespace

EntityType* GetEntityAIType(VehicleTypeBank& bank, const char* className) {
  EntityType* const type = bank.New(className);
  if (type == nullptr) return nullptr;
  if (!type->IsAIType()) {
    ErrF("Type %s is not EntityAIType", type->GetClassName().CStr());
    return nullptr;
  }
  return type;
}

const char* VehicleCategories::CategoryClass(Category category) { return kCategoryClasses[category]; }

const char* VehicleCategories::InternalTypeClass(InternalType type) { return kInternalTypeClasses[type]; }

void VehicleCategories::Init(VehicleTypeBank& bank, const std::function<void()>& progress, bool preload) {
  const auto refresh = [&progress] {
    // Calling an empty std::function throws, so a caller without progress is handled here.
    if (progress) progress();
  };
  bank.CacheConfigClasses();
  for (int i = 0; i < kCategoryCount; ++i) {
    categories_[static_cast<size_t>(i)] = GetEntityAIType(bank, kCategoryClasses[i]);
    if (RefreshesAfter(i + 1)) refresh();
  }
  for (int i = 0; i < kInternalTypeCount; ++i) {
    internalTypes_[static_cast<size_t>(i)] = bank.New(kInternalTypeClasses[i]);
  }
  refresh();
  if (!preload) return;
  // Cleared only with preload set; a call without it leaves an earlier list as it was.
  preload_.clear();
  const ParamEntryPtr list = bank.Config().FindEntry("PreloadVehicles");
  if (!list || !list->IsClass()) return;
  preload_.reserve(static_cast<size_t>(list->GetEntryCount()));
  for (int i = 0; i < list->GetEntryCount(); ++i) {
    const ParamEntryPtr member = list->GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    refresh();
    EntityType* const type = GetEntityAIType(bank, member->GetName().CStr());
    if (type == nullptr) continue;
    PreloadVehicle entry;
    entry.type = type;
    const ParamEntryPtr loadStyle = member->FindEntry("loadStyle");
    entry.loadStyle = loadStyle ? loadStyle->GetInt() : 0;
    // A type with a missing or zero style is still listed, but no shape use is added for it.
    if (entry.loadStyle > 0) type->AddShapeUse();
    preload_.push_back(std::move(entry));
  }
  preload_.shrink_to_fit();
}
