#pragma once
// The type of a "CfgWeapons" class: an inventory item with muzzles (each
// with its fire modes, optics and magazines), the AI noise of a shot, the
// fire light and smoke timings, display data and handling values. The
// type bank makes one for a weapon class and the weapons of the class
// share it.

#include <cstdint>
#include <limits>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/ai_noise.h"
#include "game/inventory/inventory_item_type.h"
#include "models/animation_sections.h"
#include "game/weapons/muzzle_type.h"

class InventorySlots;
class Texture;

// The kinds of "simulation".
inline constexpr int32_t kWeaponSimulationWeapon = 0;
inline constexpr int32_t kWeaponSimulationBinocular = 1;
inline constexpr int32_t kWeaponSimulationNVGoggles = 2;
inline constexpr int32_t kWeaponSimulationCMLauncher = 3;
// An unknown name: matches none of the kinds.
inline constexpr int32_t kWeaponSimulationUnknown = std::numeric_limits<int32_t>::min();
int32_t WeaponSimulationFromName(const char* name);

class WeaponType final : public InventoryItemType {
 public:
  // The slot bank has a magazine slot for the first three muzzles only.
  static constexpr int32_t kMagazineSlotMuzzles = 3;

  explicit WeaponType(const ParamEntryPtr& entry);
  ~WeaponType() override;

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void DeinitShape() override;
  // The fire flash selection ("selectionFireAnim") of each level.
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  // The weapon's own sources first ("revolving", "reload",
  // "reloadmagazine", "isempty", "drawbow", "bullet" + number), then the
  // item's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  const AnimationSection& FireSection() const { return fireSection_; }
  // The script class of the native class "Weapon" first, else a native
  // weapon.
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(WeaponType); }

  int32_t MuzzleCount() const { return static_cast<int32_t>(muzzles_.size()); }
  // Null outside the muzzles.
  MuzzleType* Muzzle(int32_t index) const;

  int32_t Scope() const { return scope_; }
  const RString& Picture() const { return picture_; }
  const RString& LibTextDesc() const { return libTextDesc_; }
  int32_t Simulation() const { return simulation_; }
  const Ref<Texture>& UiPicture() const { return uiPicture_; }
  int32_t WeaponKind() const { return type_; }
  bool ShotFromTurret() const { return shotFromTurret_; }
  bool CanDrop() const { return canDrop_; }
  bool IsBow() const { return isBow_; }
  float Dexterity() const { return dexterity_; }
  float Value() const { return value_; }
  float FireLightDuration() const { return fireLightDuration_; }
  float FireLightIntensity() const { return fireLightIntensity_; }
  float FireSmokeDuration() const { return fireSmokeDuration_; }
  const AINoiseParams& NoiseShoot() const { return noiseShoot_; }
  const RString& FireAnimationSelection() const { return fireAnimationSelection_; }
  const std::vector<RString>& WeaponInfoType() const { return weaponInfoType_; }
  float Weight() const { return weight_; }

  // The muzzles' magazine slots from the slot table (the program's when
  // none is given); muzzles past the third get none, said once per type.
  void AddMagazineSlots(const InventorySlots& slots);

 private:
  int32_t scope_ = 0;
  RString picture_;
  RString libTextDesc_;
  int32_t simulation_ = kWeaponSimulationUnknown;
  Ref<Texture> uiPicture_;
  int32_t type_ = 0;
  bool shotFromTurret_ = false;
  bool canDrop_ = true;
  bool isBow_ = false;
  float dexterity_ = 1.0f;
  float value_ = 1.0f;
  float fireLightDuration_ = 0.0f;
  float fireLightIntensity_ = 0.0f;
  float fireSmokeDuration_ = 0.1f;
  AINoiseParams noiseShoot_;
  std::vector<Ref<MuzzleType>> muzzles_;
  RString fireAnimationSelection_;
  AnimationSection fireSection_;
  std::vector<RString> weaponInfoType_;
  float weight_ = 0.0f;
  bool slotsReported_ = false;
};

// A weapon's own animation source for the word: "revolving", "reload",
// "reloadmagazine", "isempty", "drawbow" or "bullet" followed by a number;
// null for any other word.
Ref<AnimationSource> WeaponAnimationSource(const InternedString& word);

// Installs the weapon types in the type bank.
void RegisterWeaponTypes();
