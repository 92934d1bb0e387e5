// A client's shot, magazine and chamber requests against one armed
// person of a small world, as the server judges them: the input is a
// sequence of requests (a FireWeapon with any muzzle, mode, position,
// direction and ammunition name; an action 13 to 18 with any parameters,
// performed only when the person is offered it, as the server's action
// check does; a step of the weapon's reload; the completion of a pending
// load). The rounds of the person's magazines, loaded magazine and chamber
// never grow, a weapon slot never holds two magazines, and a magazine of
// another person's is never loaded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_user_actions.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "entities/weapons_state.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/quiet_entity_world.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammunition_start_up.h"
#include "game/weapons/fire_requests.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapon_user_actions.h"
#include "game/weapons/weapons_state_ops.h"

namespace fire_request_fuzz {

// Plays the input's bytes as up to 64 steps against one shooter and counts the rounds again after
// each step, aborting on a broken rule. The type bank, slots and installed services are built once
// from this text and shared by all runs, while the person, rifle and magazines are made anew for
// each run. The shooter's weapons state works on the holder's lists, and requests reach it through
// the shot authority, the action list or the reload calls. The names "FuzzRifle", "FuzzMag" and
// "FuzzRound" are repeated as literals in the code below, so rename them together.
constexpr const char* kConfig = R"(
class CfgSlots { class Slot_Magazine { name = "Magazine"; }; };
class CfgVehicles { class Crate { scope = 2; model = ""; }; };
class CfgAmmo { class FuzzRound { simulation = "shotBullet"; initSpeed = 900; timeToLive = 6; }; };
class CfgMagazines {
  class FuzzMag { scope = 2; count = 30; ammo = "FuzzRound"; inventorySlot = "Magazine"; model = ""; };
  class FuzzPile { scope = 2; simpleHeap = 1; count = 60; ammo = "FuzzRound"; model = ""; };
};
class CfgWeapons {
  class FuzzRifle { scope = 2; simulation = "Weapon"; type = 1; model = ""; muzzles[] = {"this"};
    modes[] = {"Single", "Auto"}; magazines[] = {"FuzzMag"}; camberableFrom[] = {"FuzzPile"};
    chamberSize = 1; ejectType = 1; magazineReloadTime = 1; reloadSkips[] = {0.5};
    class Single { multiplier = 1; burst = 1; reloadTime = 0.1; dispersion = 0; };
    class Auto { multiplier = 1; burst = 3; autoFire = 1; reloadTime = 0.08; dispersion = 0; }; };
};
)";

// Takes bytes from the input, zeros once it ends.
class FuzzReader {
 public:
  FuzzReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  // Past the end the position stays put and zeros come back, so a request cut short is still
  // completed, its remaining fields zero.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Builds the bits lowest byte first, so 00 00 80 3F reads as 1.0 on any host. Every bit pattern
  // is let through, NaN and infinities included.
  float Float() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(Byte()) << (8 * i);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
  // Stops at the end of the input instead of padding with zeros, so the result can be shorter than
  // count.
  std::vector<uint8_t> Bytes(size_t count) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count && !Done(); ++i) out.push_back(Byte());
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The person's belongings as two plain lists of counted references. Removal by name or in bulk is
// refused with false; RemoveItem is the one call that takes something out.
class FuzzHolder final : public IWeaponsHolder {
 public:
  explicit FuzzHolder(EntityAI& owner) : owner_(owner) {}
  EntityAI& WeaponsOwner() override { return owner_; }
  bool ForEachWeapon(WeaponItemVisit visit) const override { return Visit(weapons, visit); }
  bool AddWeapon(EntityAI& weapon) override {
    weapons.emplace_back(&weapon);
    return true;
  }
  bool RemoveWeaponByName(const char*) override { return false; }
  bool RemoveAllWeapons(WeaponItemVisit) override { return false; }
  bool RemoveAllWeaponsQuietly() override { return false; }
  bool ForEachMagazine(WeaponItemVisit visit) const override { return Visit(magazines, visit); }
  bool AddMagazine(EntityAI& magazine) override {
    // A magazine already held is reported as added without a second entry. RemoveItem erases a
    // single match, so a duplicate would leave the magazine in the list after its removal.
    for (const Ref<EntityAI>& held : magazines) {
      if (held.Get() == &magazine) return true;
    }
    magazines.emplace_back(&magazine);
    return true;
  }
  bool RemoveItem(EntityAI& item) override {
    for (auto* list : {&weapons, &magazines}) {
      for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->Get() != &item) continue;
        // Erasing drops the list's reference and invalidates the iterator, hence the return right
        // after it.
        list->erase(it);
        return true;
      }
    }
    return false;
  }
  bool RemoveMagazineByName(const char*) override { return false; }
  bool RemoveMagazines(WeaponItemVisit) override { return false; }
  void GetCurrentWeapon(WeaponModePtr& out) const override {
    out = current;
    // A mode without a weapon is handed out reset; the stored one is left as it is.
    if (out.GetWeapon() == nullptr) out.Reset();
  }
  void SetCurrentWeapon(const WeaponModePtr& mode) override { current = mode; }

  std::vector<Ref<EntityAI>> weapons;
  std::vector<Ref<EntityAI>> magazines;
  WeaponModePtr current;

 private:
  // Walks a copy of the list, so a visitor may add or remove items: the loop stays valid and the
  // copied references keep each item alive until the walk ends. The first visitor call that
  // returns true stops the walk and makes the result true.
  static bool Visit(const std::vector<Ref<EntityAI>>& items, WeaponItemVisit visit) {
    const std::vector<Ref<EntityAI>> walked = items;
    for (const Ref<EntityAI>& item : walked) {
      if (visit(*item)) return true;
    }
    return false;
  }
  EntityAI& owner_;
};

// A person with exactly one weapon slot, its own. The turret queries all answer with a context
// around the same state, so whichever way the weapon code looks for the slot, it finds the same
// weapons.
class FuzzShooter final : public EntityAIFull {
 public:
  explicit FuzzShooter(EntityAIType* type) : EntityAIFull(nullptr, type, CreationRecord{}), holder(*this), state(holder) {}
  WeaponsState* GetWeaponsState() override { return &state; }
  bool ForEachTurret(ITurretFunc& func) override { return func(*this, Slot()); }
  bool ForEachTurretEx(ITurretFuncEx& func) override {
    return func(*this, TurretContextEx{nullptr, nullptr, nullptr, &state, nullptr, Matrix3{}});
  }
  bool GetPrimaryGunnerTurret(TurretContext& out) override {
    out = Slot();
    return true;
  }
  // The person asked about is ignored: anyone is told of this one slot.
  bool FindTurret(const Person&, TurretContext& out) override {
    out = Slot();
    return true;
  }
  TurretContext Slot() { return TurretContext{nullptr, nullptr, nullptr, &state}; }
  // Must stay declared before state, which is constructed from it; members are initialised in the
  // order of declaration.
  FuzzHolder holder;
  WeaponsState state;
};

// Installs pointers to its own members as the global services, so it has to outlive every use of
// them; the entry point keeps it as a static. The order matters: the text is parsed before the
// slots and the bank read from it.
struct FuzzWorldSetUp {
  FuzzWorldSetUp() {
    SetLogsSilenced(true);
    QIPreprocessedStream in(std::make_unique<QIStrStream>(kConfig, static_cast<int32_t>(std::strlen(kConfig))));
    if (config.ParseStream(in) != LSOK) std::abort();
    slots.Load(config);
    InstallInventorySlots(&slots);
    InstallAmmoTypeMaker(nullptr);
    InstallAmmunition();
    RegisterMagazineTypes();
    RegisterWeaponTypes();
    bank.SetConfig(&config);
    InstallWeaponItems(&items);
    InstallEntityWorld(&world);
    RegisterWeaponActions();
  }
  ParamFile config;
  InventorySlots slots;
  VehicleTypeBank bank;
  GameWeaponItems items;
  fuzz_support::QuietEntityWorld world;
  // Created before the constructor's body runs, thus before the text is parsed, and from an empty
  // entry: the person has no class in the configuration.
  Ref<EntityAIType> personType{new EntityAIType(ParamEntryPtr())};
};

// The cast is unchecked, so T must be the class that the named type really creates. A name the
// bank can't make a type of aborts.
template <class T>
Ref<T> Made(FuzzWorldSetUp& set, const char* name) {
  EntityType* const type = set.bank.New(name);
  if (type == nullptr) std::abort();
  return Ref<T>(static_cast<T*>(type->CreateEntity(false)));
}

int32_t LiveRounds(const Magazine* magazine) { return magazine != nullptr ? magazine->GetAmmoCount() : 0; }

}  // namespace fire_request_fuzz

extern "C" int VORN_FUZZ_ENTRY(fire_request_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace fire_request_fuzz;
  static FuzzWorldSetUp set;
  if (size > 4096) return 0;
  const Ref<FuzzShooter> person(new FuzzShooter(set.personType.Get()));
  const Ref<Weapon> rifle = Made<Weapon>(set, "FuzzRifle");
  rifle->UseSlots(&set.slots);
  person->holder.AddWeapon(*rifle);
  const Ref<Magazine> loaded = Made<Magazine>(set, "FuzzMag");
  loaded->SetAmmoCount(30, nullptr, 0.0f);
  // The first magazine goes into the slot of muzzle 0, while the spare below goes into the
  // holder's list.
  if (!rifle->AddAttachment(*loaded, rifle->MagazineSlotOf(0))) std::abort();
  const Ref<Magazine> spare = Made<Magazine>(set, "FuzzMag");
  spare->SetAmmoCount(12, nullptr, 0.0f);
  person->holder.AddMagazine(*spare);
  // Another person's magazine: never the person's to load.
  const Ref<Magazine> foreign = Made<Magazine>(set, "FuzzMag");
  foreign->SetAmmoCount(30, nullptr, 0.0f);
  person->state.SetCurrentWeapon(WeaponModePtr(rifle.Get(), 0, 0));
  // These references keep both magazines alive and counted wherever a step moves them, even out of
  // the rifle and the holder.
  const std::vector<Ref<Magazine>> own = {loaded, spare};
  // Counting the chamber makes loading neutral: 30 + 12 + 0 is 42, and with one round chambered 29
  // + 12 + 1 is still 42. Firing that round leaves 41.
  const auto rounds = [&] {
    int32_t total = 0;
    for (const Ref<Magazine>& magazine : own) total += LiveRounds(magazine.Get());
    return total + rifle->GetMuzzle(0)->chamber.LiveCount();
  };
  const int32_t foreignRounds = foreign->GetAmmoCount();
  const NetworkId shooterId{2, 1};
  const NetworkId rifleId{2, 2};
  const NetworkId foreignId{2, 3};
  // Three ids resolve and any other gives null. The foreign magazine is listed so that a request
  // can name an object that exists but is neither a person nor a weapon.
  WeaponShotAuthority authority([&](const NetworkId& id) -> NetworkObject* {
    if (id == shooterId) return person.Get();
    if (id == rifleId) return rifle.Get();
    if (id == foreignId) return foreign.Get();
    return nullptr;
  });
  FuzzReader in(data, size);
  int32_t before = rounds();
  for (int32_t step = 0; step < 64 && !in.Done(); ++step) {
    switch (in.Byte() % 4) {
      case 0: {
        ShotRequest request;
        // Bit 0 picks the shooter, bit 1 the weapon and bit 2 the ammunition name. So 7 names the
        // person, the rifle and "FuzzRound", while 0 puts the foreign magazine in both roles and
        // takes the name from the first bytes of the input.
        const uint8_t pick = in.Byte();
        request.shooter = pick & 1 ? shooterId : foreignId;
        request.weapon = pick & 2 ? rifleId : foreignId;
        // The signed cast lets indices be negative: byte 255 becomes -1.
        request.muzzle = static_cast<int8_t>(in.Byte());
        request.mode = static_cast<int8_t>(in.Byte());
        request.pos = Vector3(in.Float(), in.Float(), in.Float());
        request.dir = Vector3(in.Float(), in.Float(), in.Float());
        request.ammoType = pick & 4 ? "FuzzRound" : std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 8));
        authority.CheckAndFire(request, in.Float());
        break;
      }
      case 1: {
        InputAction request;
        request.type = 13 + in.Byte() % 6;
        // A length byte comes first, then up to 15 parameter bytes, fewer if the input ends.
        const std::vector<uint8_t> params = in.Bytes(in.Byte() % 16);
        request.params.assign(params.begin(), params.end());
        const Ref<Action> asked = TheActionTypes().Rebuild(request, person.Get());
        // Leaves only the switch; the checks after it still run.
        if (asked == nullptr) break;
        // The server performs only what the person is offered now.
        Ref<Action> offered;
        person->GetActions(
            [&](UIAction entry) {
              // Keeps the first offered action that matches. That one is performed below, not the
              // one rebuilt from the request's bytes.
              if (offered == nullptr && entry.action != nullptr && entry.action->SameAs(*asked)) offered = entry.action;
            },
            person.Get());
        if (offered != nullptr) person->PerformAction(*offered, person.Get());
        break;
      }
      case 2:
        // Steps run from 0 to 255 / 64, just under 4; byte 64 gives 1, the figure set as
        // magazineReloadTime.
        person->SimulateWeapons(static_cast<float>(in.Byte()) / 64.0f, 0);
        break;
      default: {
        // The remainder picks one of the rifle's two configured modes, so this index is in range,
        // unlike those of a shot request.
        const WeaponModePtr mode(rifle.Get(), 0, in.Byte() % 2);
        person->ReloadMuzzle(person->state, mode, in.Byte() & 1, in.Byte() & 1, -1);
        break;
      }
    }
    const int32_t now = rounds();
    if (now > before) std::abort();
    // The limit follows the total down: after a fall from 42 to 40, a rise to 41 aborts although
    // it is below the start.
    before = now;
    // The foreign count must stay exactly the same, so rounds drawn from that magazine without
    // loading it are caught too.
    if (rifle->GetMagazineOfMuzzle(0) == foreign.Get() || foreign->GetAmmoCount() != foreignRounds) std::abort();
    int32_t attached = 0;
    for (const Ref<Magazine>& magazine : own) attached += rifle->GetMagazineOfMuzzle(0) == magazine.Get() ? 1 : 0;
    if (attached > 1) std::abort();
  }
  // Clears the current weapon while the person and the rifle are both still alive, before their
  // references go out of scope.
  person->state.SetCurrentWeapon(WeaponModePtr());
  return 0;
}
