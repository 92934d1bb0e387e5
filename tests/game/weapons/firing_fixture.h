#pragma once
// An armed entity with one weapon slot over real weapons and magazines,
// the weapons layer installed, and a projectile factory that records what
// the launchers make: the rig the firing tests shoot with.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/weapons_state.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/shot_factory.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"
#include "tests/game/weapons/list_weapons_holder.h"

namespace firing_fixture {

using FiringHolder = weapons_test_support::ListWeaponsHolder;

// A shooter without a brain whose local control the test sets; it records
// the shot actions it is asked to play.
class Shooter final : public EntityAIFull {
 public:
  explicit Shooter(EntityAIType* type) : EntityAIFull(nullptr, type, CreationRecord{}), holder_(*this), state_(holder_) {}
  WeaponsState* GetWeaponsState() override { return &state_; }
  WeaponsState& State() { return state_; }
  FiringHolder& Holder() { return holder_; }
  bool ForEachTurret(ITurretFunc& func) override { return func(*this, Slot()); }
  bool ForEachTurretEx(ITurretFuncEx& func) override { return func(*this, SlotEx()); }
  bool GetPrimaryGunnerTurret(TurretContext& out) override {
    out = Slot();
    return true;
  }
  bool FindTurret(const Person&, TurretContext& out) override {
    out = Slot();
    return true;
  }
  bool IsControlledByLocalPlayer() const override { return local; }
  bool IsBusyForWeapons() const override { return busy; }
  void PlayShotAction(const RString& action) override { shotActions.emplace_back(action.CStr()); }
  bool SelectWeapon(const TurretContextEx&, const WeaponModePtr& mode, int32_t) override {
    selected.push_back(mode);
    return true;
  }
  TurretContext Slot() { return TurretContext{nullptr, nullptr, nullptr, &state_}; }
  TurretContextEx SlotEx() { return TurretContextEx{nullptr, nullptr, nullptr, &state_, nullptr, Matrix3{}}; }

  bool local = true;
  bool busy = false;
  std::vector<std::string> shotActions;
  std::vector<WeaponModePtr> selected;

 private:
  FiringHolder holder_;
  WeaponsState state_;
};

// Makes a plain entity for each shot and keeps what it was asked.
class RecordingShotFactory final : public ShotFactory {
 public:
  explicit RecordingShotFactory(EntityAIType* type) : type_(type) { previous_ = InstallShotFactory(this); }
  ~RecordingShotFactory() override { InstallShotFactory(previous_); }
  Ref<Entity> CreateShot(EntityAIFull& shooter, const AmmoType& ammo, const WeaponModePtr& mode, Object* target,
                         bool effective) override {
    if (refuse) return Ref<Entity>();
    Ref<Entity> shot = realShots ? MakeShotOfAmmo(&shooter, ammo, &mode, target, effective)
                                 : Ref<Entity>(new EntityAI(nullptr, type_, CreationRecord{}));
    if (shot == nullptr) return shot;
    made.push_back({shot, target, effective});
    return shot;
  }
  struct Made {
    Ref<Entity> shot;
    Object* target;
    bool effective;
  };
  std::vector<Made> made;
  bool refuse = false;
  // The projectile classes' own shots rather than plain entities.
  bool realShots = false;

 private:
  EntityAIType* type_;
  ShotFactory* previous_ = nullptr;
};

// The rig over a bank whose configuration the test has set: slots for the
// magazines, the weapons layer, a World that records what is filed, the
// shooter and the factory.
class FiringRig {
 public:
  explicit FiringRig(VehicleTypeBank& bank) : bank_(bank) {
    entities_test::ParseConfig(slotConfig_, R"(class CfgSlots {
      class Slot_Magazine { name = "Magazine"; }; class Slot_Magazine2 { name = "Magazine2"; };
      class Slot_Magazine3 { name = "Magazine3"; }; };)");
    slots_.Load(slotConfig_);
    InstallInventorySlots(&slots_);
    InstallWeaponItems(&items_);
    InstallEntityWorld(&world_);
    shooter = new Shooter(type_.Get());
  }
  ~FiringRig() {
    shooter = nullptr;
    kept_.clear();
    InstallEntityWorld(nullptr);
    InstallWeaponItems(nullptr);
    InstallInventorySlots(nullptr);
  }
  ::Weapon& Gun(const char* name) {
    auto* const type = dynamic_cast<WeaponType*>(bank_.New(name));
    EXPECT_NE(type, nullptr) << name;
    const Ref<::Weapon> weapon(static_cast<::Weapon*>(type->CreateEntity(false)));
    weapon->UseSlots(&slots_);
    shooter->Holder().AddWeapon(*weapon);
    kept_.emplace_back(weapon.Get());
    return *weapon;
  }
  ::Magazine& Mag(const char* name, int32_t rounds) {
    auto* const type = dynamic_cast<MagazineType*>(bank_.New(name));
    EXPECT_NE(type, nullptr) << name;
    const Ref<::Magazine> magazine(static_cast<::Magazine*>(type->CreateEntity(false)));
    magazine->SetAmmoCount(rounds, nullptr, 0.0f);
    shooter->Holder().AddMagazine(*magazine);
    kept_.emplace_back(magazine.Get());
    return *magazine;
  }
  // The magazine goes into the weapon's first muzzle.
  void Load(::Weapon& weapon, ::Magazine& magazine) {
    shooter->Holder().RemoveItem(magazine);
    ASSERT_TRUE(weapon.AddAttachment(magazine, weapon.MagazineSlotOf(0)));
  }
  // A weapon loaded with a magazine of `rounds` and one round chambered;
  // the mode is current.
  WeaponModePtr Armed(const char* weapon, const char* magazine, int32_t rounds, int32_t mode = 0) {
    ::Weapon& gun = Gun(weapon);
    Load(gun, Mag(magazine, rounds));
    const WeaponModePtr armed(&gun, 0, mode);
    shooter->State().SetCurrentWeapon(armed);
    return armed;
  }

  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<Shooter> shooter;
  RecordingShotFactory factory{type_.Get()};
  entities_test::RecordingEntityWorld world_;

 private:
  VehicleTypeBank& bank_;
  ParamFile slotConfig_;
  InventorySlots slots_;
  GameWeaponItems items_;
  std::vector<Ref<EntityAI>> kept_;
};

}  // namespace firing_fixture
