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

#include "config/readers/sound_pars.h"
#include "entities/entity_type_classes.h"
#include "entities/lights/plate_infos.h"
#include "static_objects/house_doors.h"

class BuildingType : public EntityAIType {
 public:
  explicit BuildingType(const ParamEntryPtr& entry) : EntityAIType(entry) {}

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void DeinitShape() override;
  // Each level gets, and loses, its house-number plate faces.
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  // A door's source for the name of one of the doors, else the entity
  // type's choice.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  // A house for "house" and "breakablehouseanimated" (the script class of
  // the type when one derives from "Building", else a native one); nothing
  // for other simulations.
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  Object* CreateEntity(bool flag) override { return CreateObject(flag, CreationRecord{-1, -1}); }
  bool IsGenericType() const override { return false; }
  // The door animator steps a house's sources while a door moves; the
  // house's own step would move them a second time.
  bool SkipsAnimationControllers() const override { return true; }
  // The doors, in one pass when their slots follow one another.
  bool AnimateSourceBlocks(Entity& entity, float deltaT) const override;
  const DoorPhaseBlock& DoorBlock() const { return doorBlock_; }
  // Only a house that animates or carries lights or a wind sock keeps its
  // object for the world's life; the others are found again by record.
  // A house with doors keeps its object too: its doors' state lives there.
  bool NeedsPermanentInstance() const override {
    return Animated() != 0 || hasLights_ || windSockExist_ || doors_.Count() > 0;
  }
  size_t GetMemorySize() const override { return sizeof(BuildingType); }

  // The memory-level point indices of each ladder: the second configured
  // point, then the first.
  const std::vector<std::pair<int32_t, int32_t>>& Ladders() const { return ladders_; }
  float CoefInside() const { return coefInside_; }
  float CoefInsideHeur() const { return coefInsideHeur_; }
  bool HasLights() const { return hasLights_; }
  bool WindSockExist() const { return windSockExist_; }
  const std::string& HouseNumberPlateName() const { return houseNumberPlate_; }
  // The root's "fontPlate" and the plates' "color" (empty without plates).
  const std::string& HouseNumberFont() const { return houseNumberFont_; }
  const std::string& HouseNumberColor() const { return houseNumberColor_; }
  // Where the house numbers show: "HouseNumbers" of the class, per level.
  const PlateInfos& HouseNumberPlates() const { return houseNumberPlates_; }
  const DoorsConfig& Doors() const { return doors_; }
  // Null for an index outside the doors.
  const DoorConfig* GetDoor(int32_t door) const { return doors_.Get(door); }
  // The door whose source owns the phase slot; -1 for none.
  int32_t FindDoorBySource(int32_t slot) const { return doors_.FindBySlot(slot); }
  const std::string& ReplaceDamaged() const { return replaceDamaged_; }
  float ReplaceDamagedLimit() const { return replaceDamagedLimit_; }
  const std::vector<std::string>& ReplaceDamagedHitpoints() const { return replaceDamagedHitpoints_; }

 private:
  void ReadLadders(LODShape& model);

  std::vector<std::pair<int32_t, int32_t>> ladders_;
  DoorPhaseBlock doorBlock_;
  float coefInside_ = 0.0f;
  float coefInsideHeur_ = 0.0f;
  bool hasLights_ = false;
  bool windSockExist_ = false;
  std::string houseNumberPlate_;
  std::string houseNumberFont_;
  std::string houseNumberColor_;
  PlateInfos houseNumberPlates_;
  DoorsConfig doors_;
  std::string replaceDamaged_;
  float replaceDamagedLimit_ = 0.0f;
  std::vector<std::string> replaceDamagedHitpoints_;
};

// A church and a fountain: houses every one of which the landscape brings
// to life.
class ChurchType : public BuildingType {
 public:
  using BuildingType::BuildingType;
  // Also the bells, "smallBell" and "largeBell" of "CfgSFX" >> "Church".
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  bool NeedsPermanentInstance() const override { return true; }
  size_t GetMemorySize() const override { return sizeof(ChurchType); }
  const SoundPars& SmallBell() const { return smallBell_; }
  const SoundPars& LargeBell() const { return largeBell_; }

 private:
  SoundPars smallBell_;
  SoundPars largeBell_;
};

class FountainType : public BuildingType {
 public:
  using BuildingType::BuildingType;
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  bool NeedsPermanentInstance() const override { return true; }
  size_t GetMemorySize() const override { return sizeof(FountainType); }
  // The sound the fountain plays.
  const std::string& Sound() const { return sound_; }

 private:
  std::string sound_;
};

// Registers the house simulations in the CfgVehicles type classes.
void RegisterBuildingTypes();
// The action types of houses and fires, so that a player's request for
// one is rebuilt and compared with the offers.
void RegisterBuildingActionTypes();
