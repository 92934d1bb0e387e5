#pragma once
// The state of one muzzle of a weapon: what it wants loaded next, the
// cartridges in its chamber, the selected fire mode, the burst and reload
// progress, and the optics and vision selection. Kept in the weapon's
// archive and stepped for the reload of the mode that uses it.

#include <cstdint>

#include "config/serialize_class.h"
#include "core/ref_count.h"
#include "core/time.h"
#include "game/inventory/cartridge_list.h"
#include "game/weapons/muzzle_type.h"

class EntityAI;
class Magazine;
class NetworkMessageContext;
class TransferAmmo;
class VehicleTypeBank;
class Weapon;
struct Vector3;
class WeaponModePtr;
struct TurretContextEx;

// The network message types of a muzzle's update classes.
inline constexpr int32_t kMessageUpdateMuzzle = 154;
inline constexpr int32_t kMessageUpdatePositionMuzzle = 155;
// The message of an update class: 0 the general update, 2 the position;
// any other is reported and gives the general one.
int32_t MuzzleMessageType(int32_t messageClass);

// The muzzle's fire-sound state as the sound layer keeps it (its shot,
// tail, dry-click and prepare sounds). A muzzle gets one only where sound
// is heard: the dedicated server's muzzles have none.
class MuzzleFireSound : public RefCount {
 public:
  // The per-frame step of the slot's mode: the tail sounds, then the sounds
  // follow the muzzle.
  virtual void Update(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& muzzlePosition,
                      const Vector3& speed) = 0;
  // Every sound of the state is let go.
  virtual void ReleaseSounds() = 0;
};

struct VisionModePars final : public SerializeClass {
  int32_t visionMode = 0;
  int32_t flirIndex = -1;

  bool IsDefault() const { return visionMode == 0 && flirIndex == -1; }
  void Reset() {
    visionMode = 0;
    flirIndex = -1;
  }
  bool IsDefaultValue(ParamArchive&) const override { return IsDefault(); }
  void LoadDefaultValues(ParamArchive&) override { Reset(); }
  // "visionMode" by its name, "flirIndex".
  LSError Serialize(ParamArchive& archive) override;
};

class Muzzle final : public SerializeClass {
 public:
  // Above this `reload` value the muzzle waits for a manual re-chamber.
  static constexpr float kManualRechamber = 1.01f;

  Muzzle();
  ~Muzzle() override;

  // The weapon, the muzzle's index in it and its type; the vision mode and
  // discrete steps start as the type's current optics mode gives them, and
  // the chamber is made ready for the type.
  void Init(Weapon* weapon, int32_t index, MuzzleType* type);

  bool IsDefaultValue(ParamArchive&) const override;
  void LoadDefaultValues(ParamArchive&) override;
  LSError Serialize(ParamArchive& archive) override;

  // False, the chamber unchanged, when it is full.
  bool AddToChamber(const Cartridge& cartridge);
  // The chamber's cartridges and the magazine's.
  int32_t GetAmmoCount(const Magazine* magazine) const;
  // The chamber in its portable form, against the type's default ammunition.
  TransferAmmo ToTransferAmmo() const;
  // The chamber from a portable form from outside: a malformed one is
  // refused (counted, false, the chamber kept); more cartridges than the
  // chamber holds are cut to its size (counted, one line). Names resolve
  // through the bank (the program's unless one is given).
  bool ApplyToMuzzle(const TransferAmmo& form, VehicleTypeBank* bank = nullptr);
  // Forms refused or cut by ApplyToMuzzle, over the program's life.
  static int64_t RefusedForms();
  static int64_t CutForms();

  // The muzzle's update (class 0 only) in the context's direction:
  // "reload" is sent, not taken; a received wanted item is taken only when
  // it is a live magazine; `chamberLocal` keeps the chamber. Chamber
  // names resolve through the bank (the program's unless one is given).
  int32_t TransferMsg(const NetworkMessageContext& context, VehicleTypeBank* bank = nullptr);

  // The magazine in this muzzle's slot of its weapon; null without.
  Magazine* GetMagazine() const;
  // --- the wanted items; each change marks the weapon for its update ---
  // The magazine now in the slot is the wanted one; no cartridge is wanted.
  void SetWantedMagazineToCurrent();
  void ClearWantedMagazine();
  // The item is both the wanted magazine and the wanted cartridge.
  void SetWanted(EntityAI* item);
  // The item is the wanted magazine, and its network location copy is this
  // muzzle's slot of the weapon.
  void AttachWantedMagazine(EntityAI* item);
  // The wanted magazine goes where its network location copy says: on the
  // server by a move the clients hear of, elsewhere directly.
  void MoveWantedMagazineToSlot();

  // How a chamber fill treats this muzzle's type.
  ChamberRules Rules() const;

  // One step of the reload of the mode: a loaded magazine's own timer runs
  // first; else, outside a reload action, the countdown over the mode's
  // reload time, which at 0 refills the chamber from the magazine. Answers
  // whether the chamber or the magazine changed.
  bool SimulateReload(Magazine* magazine, const WeaponModeType* mode, float dt, Time now);

  Weapon* weapon = nullptr;
  int32_t muzzleIndex = 0;
  Ref<MuzzleType> type;
  Ref<EntityAI> magazineWanted;
  Ref<EntityAI> chamberWanted;
  CartridgeList chamber;
  int32_t opticsMode = 0;
  int32_t discreteIndex = 0;
  int32_t discreteDistanceIndex = 0;
  VisionModePars visionPars;
  float reloadActionPhase = 0.0f;
  float bowDraw = 0.0f;
  Time drumSpinUntil{-1};
  int32_t currentMode = 0;
  int32_t burstLeft = 0;
  float reload = 0.0f;
  float reloadDuration = 1.0f;
  bool chamberLocal = false;
  Ref<MuzzleFireSound> fireSound;

 private:
  bool Revolving() const { return type != nullptr && (type->ejectType & kEjectRevolving) != 0; }
};
