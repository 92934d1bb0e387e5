#pragma once
// The configuration of one muzzle of a weapon type: its chamber, how it
// reloads and re-chambers, the magazines it takes and the piles it may
// chamber single rounds from, its fire modes, its optics and vision modes,
// and the points of the weapon model its shots, laser, camera and spent
// cases leave from. Shared by every weapon of the type.

#include <cstdint>
#include <vector>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/camera_shake.h"
#include "game/inventory/optics_mode_record.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapon_mode_type.h"

class AmmoType;
class EntityAI;
class LODShape;
class MagazineType;
class VehicleTypeBank;

// One of a muzzle's two cursors: a "CfgWeaponCursors" class, or a texture
// of its own.
struct WeaponCursor {
  RString texture;
  float fade = 1.0f;
};

// The camera a muzzle or an optics mode is seen from, in model space.
struct MuzzleCamera {
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};
};

// The eject kinds of "ejectType".
inline constexpr int32_t kEjectAutoRechamber = 1;
inline constexpr int32_t kEjectManualRechamber = 4;
inline constexpr int32_t kEjectRevolving = 8;

class MuzzleType : public RefCount {
 public:
  MuzzleType();
  ~MuzzleType() override;
  MuzzleType(const MuzzleType&) = delete;
  MuzzleType& operator=(const MuzzleType&) = delete;

  // Reads the muzzle's class; the magazines are found in the bank, and the
  // weapon's class name is named in the warnings.
  void Load(const ParamEntryPtr& cls, VehicleTypeBank& bank, const RString& weaponClassName);

  // The model step, with the weapon's model (null: none): the optics
  // model's name, the cursors, and the muzzle, laser, camera and cartridge
  // points.
  void InitShape(LODShape* model);
  void DeinitShape();

  bool IsMagazineAccepted(const MagazineType* type) const;
  // Whether single rounds may be chambered from the item: a chamber and a
  // pile type the muzzle lists.
  bool CanChamberFrom(const EntityAI& item) const;
  // The ammunition of the first magazine, else of the first pile; null for
  // none.
  AmmoType* GetDefaultAmmo() const;
  // The optics mode's first vision mode (0 without) and thermal palette
  // (-1 without); both so for an index out of range.
  void GetInitialVisionPars(int32_t opticsMode, int32_t& visionMode, int32_t& flirIndex) const;
  void CycleVisionMode(int32_t opticsMode, int32_t& visionMode, int32_t& flirIndex) const;

  const ParamEntryPtr& ConfigClass() const { return configClass_; }
  const WeaponModeType* Mode(int32_t index) const;
  int32_t ModeCount() const { return static_cast<int32_t>(modes.size()); }

  int32_t chamberSize = 0;
  float magazineSwitchTime = 0.0f;
  float chamberTime = 0.0f;
  // [1] is -1 when the configuration gives one value.
  float cartridgeCreateTime[2] = {0.0f, -1.0f};
  RString displayName;
  float magazineReloadTime = 0.0f;
  SoundPars drySound;
  bool soundContinuous = false;
  SoundPars reloadSound;
  SoundPars reloadMagazineSound;
  SoundChoices prepSoundDry;
  SoundChoices prepSoundLoaded;
  SoundChoices soundBullet;
  // The server plays no sound: these stay 0.
  float reloadSoundLength = 0.0f;
  float reloadMagazineSoundLength = 0.0f;
  RString reloadAction;
  RString shotAction;
  AutoArray<float> reloadSkips;
  int32_t ejectType = 0;
  float aiDispersionCoefX = 0.0f;
  float aiDispersionCoefY = 0.0f;
  float recoilHammeredCoef = 0.0f;
  float drumReloadStart = 0.0f;
  float drumReloadEnd = 0.0f;
  int32_t canLock = 0;
  int32_t ballisticsComputer = 0;
  bool enableAttack = false;
  bool optics = false;
  int32_t primary = 0;
  bool showSwitchAction = false;
  bool canChamberByDestroyed = false;
  bool showEmpty = false;
  bool autoReload = false;
  bool backgroundReload = false;
  bool autoAimEnabled = false;
  bool showAimCursorInternal = false;
  float irDistance = 0.0f;
  float fireSpreadAngle = 0.0f;
  uint8_t forceOptics = 0;
  bool useAsBinocular = false;
  // As many entries as names; the accepted types first, null after them.
  std::vector<Ref<MagazineType>> magazines;
  RString magazineSlot;
  // Entry i null when name i is no magazine type.
  std::vector<Ref<MagazineType>> camberableFrom;
  std::vector<Ref<WeaponModeType>> modes;
  Ref<FlashLigthInfo> flashLight;
  std::vector<OpticsModeRecord> opticsModes;
  bool hasThermalMode = false;
  // 1 / "barrelArmor"; 1 for an armour of 0 or below.
  float barrelWearFactor = 1.0f;
  float jamChance = 0.0f;
  float jamChanceDestroyed = 0.0f;

  // Model points, in the weapon model's space.
  Vector3 muzzlePos{0.0f, 0.0f, 0.0f};
  Vector3 muzzleDir{0.0f, 0.0f, 1.0f};
  // The point behind the muzzle that gives its direction.
  Vector3 muzzleEnd{0.0f, 0.0f, 0.0f};
  Vector3 irLaserPos{0.0f, 0.0f, 0.0f};
  Vector3 irLaserDir{0.0f, 0.0f, 1.0f};
  // "modelOptics" names one; the server draws none, so it is not loaded.
  RString modelOpticsName;
  bool hasModelOptics = false;
  WeaponCursor cursor[2];
  WeaponCursor cursorAim[2];
  float cursorSize = 0.0f;
  MuzzleCamera camera;
  int32_t cartridgeOutPosIndex = -1;
  int32_t cartridgeOutVelIndex = -1;
  Vector3 cartridgeOutPos{0.0f, 0.0f, 0.0f};
  Vector3 cartridgeOutVel{0.0f, 0.0f, 0.0f};

 private:
  // The points a model gives, as they are before (or without) one.
  void ResetModelPoints();
  void ReadOwnOpticsStart(const ParamEntryPtr& cls, OpticsModeRecord& mode) const;
  void ReadOpticsFinish(const ParamEntryPtr& cls, OpticsModeRecord& mode, const RString& weaponClassName) const;
  void ReadMagazines(const ParamEntryPtr& cls, VehicleTypeBank& bank);
  void ReadCursors(const char* key, WeaponCursor (&cursors)[2]) const;
  void ReadMuzzlePoints(const ParamEntryPtr& cls, LODShape& model);
  MuzzleCamera ReadCamera(const ParamEntryPtr& cls, LODShape& model) const;

  ParamEntryPtr configClass_;
};
