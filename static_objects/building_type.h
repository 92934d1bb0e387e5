#pragma once
// The configuration-loaded type of every house of the world: its ladders
// (pairs of memory points), the inside coefficients, whether it has
// lights or a wind sock, its house-number plate name and the replacement
// used once it is damaged. The "house", "breakablehouseanimated" and
// "fire" simulations make it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "entities/entity_type_classes.h"

class BuildingType : public EntityAIType {
 public:
  explicit BuildingType(const ParamEntryPtr& entry) : EntityAIType(entry) {}

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  // A house for "house" and "breakablehouseanimated" (the script class of
  // the type when one derives from "Building", else a native one); nothing
  // for other simulations.
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  Object* CreateEntity(bool flag) override { return CreateObject(flag, CreationRecord{-1, -1}); }
  bool IsGenericType() const override { return false; }
  // Only a house that animates or carries lights or a wind sock keeps its
  // object for the world's life; the others are found again by record.
  bool NeedsPermanentInstance() const override { return Animated() != 0 || hasLights_ || windSockExist_; }
  size_t GetMemorySize() const override { return sizeof(BuildingType); }

  // The memory-level point indices of each ladder: the second configured
  // point, then the first.
  const std::vector<std::pair<int32_t, int32_t>>& Ladders() const { return ladders_; }
  float CoefInside() const { return coefInside_; }
  float CoefInsideHeur() const { return coefInsideHeur_; }
  bool HasLights() const { return hasLights_; }
  bool WindSockExist() const { return windSockExist_; }
  const std::string& HouseNumberPlateName() const { return houseNumberPlate_; }
  const std::string& ReplaceDamaged() const { return replaceDamaged_; }
  float ReplaceDamagedLimit() const { return replaceDamagedLimit_; }
  const std::vector<std::string>& ReplaceDamagedHitpoints() const { return replaceDamagedHitpoints_; }

 private:
  void ReadLadders(LODShape& model);

  std::vector<std::pair<int32_t, int32_t>> ladders_;
  float coefInside_ = 0.0f;
  float coefInsideHeur_ = 0.0f;
  bool hasLights_ = false;
  bool windSockExist_ = false;
  std::string houseNumberPlate_;
  std::string replaceDamaged_;
  float replaceDamagedLimit_ = 0.0f;
  std::vector<std::string> replaceDamagedHitpoints_;
};

// Registers the house simulations in the CfgVehicles type classes.
void RegisterBuildingTypes();
