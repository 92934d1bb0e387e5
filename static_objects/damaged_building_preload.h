#pragma once
// The wait of a damaged house for its replacement: the replacement class's
// configuration is requested, its type made and its model preloaded; only
// then does the house swap itself for the damaged model. The house holds
// the wait and steps it with its own step, so the swap happens on the
// main thread between the house's frames, never while a model loads.

#include <cstdint>
#include <string>

#include "core/ref_count.h"
#include "entities/entity_type.h"

class VehicleTypeBank;

class DamagedBuildingPreload {
 public:
  // Priority of the replacement's model among the model bank's loads.
  static constexpr int32_t kModelPriority = 1000;
  enum class State : uint8_t { kWaiting, kReady, kFailed };

  explicit DamagedBuildingPreload(std::string className) : className_(std::move(className)) {}
  ~DamagedBuildingPreload();
  DamagedBuildingPreload(const DamagedBuildingPreload&) = delete;
  DamagedBuildingPreload& operator=(const DamagedBuildingPreload&) = delete;

  // One step: ready once the type's model is in memory; a class the bank
  // cannot make fails with one report line.
  State Step(VehicleTypeBank& bank);
  const std::string& ClassName() const { return className_; }
  State Current() const { return state_; }

 private:
  std::string className_;
  Ref<EntityType> type_;
  State state_ = State::kWaiting;
};
