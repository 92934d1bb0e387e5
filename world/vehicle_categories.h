#pragma once
// The entity types the World resolves once at start-up: the vehicle
// categories its users compare types against, the internal types, and the
// list of types whose models are loaded before the first frame.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/ref_count.h"
#include "entities/entity_type.h"

class VehicleTypeBank;

// The type of a class when it is a vehicle type; otherwise null ("Type %s
// is not EntityAIType" through the error funnel for a type of another
// kind; silently for a class no root has).
EntityType* GetEntityAIType(VehicleTypeBank& bank, const char* className);

struct PreloadVehicle {
  Ref<EntityType> type;
  int32_t loadStyle = 0;
};

class VehicleCategories {
 public:
  // The vehicle categories, in this order.
  enum Category {
    kStatic, kBuilding, kStrategic, kNonStrategic, kTarget, kAllVehicles, kAir, kPlane, kShip,
    kBigShip, kAPC, kTank, kCar, kMan, kHelipad, kPaperCar, kFireSectorTarget, kLightAI,
    kCategoryCount
  };
  // The internal types, resolved without a kind check.
  enum InternalType { kMark, kSmoke, kAnimator, kStaticObject, kInternalTypeCount };

  static const char* CategoryClass(Category category);
  static const char* InternalTypeClass(InternalType type);

  // Resolves the categories and the internal types, and with `preload` the
  // list of "PreloadVehicles": every member class naming a vehicle type,
  // whose model is loaded at once when its "loadStyle" is above 0. The
  // progress is refreshed on the way when one is given.
  void Init(VehicleTypeBank& bank, const std::function<void()>& progress, bool preload);

  // Null when the class is missing or of the wrong kind.
  EntityType* Get(Category category) const { return categories_[category].Get(); }
  EntityType* Get(InternalType type) const { return internalTypes_[type].Get(); }
  const std::vector<PreloadVehicle>& PreloadList() const { return preload_; }

 private:
  std::array<Ref<EntityType>, kCategoryCount> categories_;
  std::array<Ref<EntityType>, kInternalTypeCount> internalTypes_;
  std::vector<PreloadVehicle> preload_;
};
