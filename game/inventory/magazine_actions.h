#pragma once
// The actions of magazines and ammunition piles: emptying a magazine into
// piles, splitting a pile, filling a magazine from a pile, chambering a
// round into a weapon, placing an explosive. What they need of weapons
// (muzzles, chambers, reloads) goes through MagazineActionServices, whose
// stand-in knows no weapon.

#include <cstdint>
#include <span>
#include <vector>

#include "entities/entity_user_actions.h"
#include "objects/object_link.h"

class ActionParamReader;
class EntityAI;
class Magazine;

namespace action_type {
inline constexpr int32_t kPutMagazine = 108;
inline constexpr int32_t kEmptyMagazine = 113;
inline constexpr int32_t kChamberByMagazine = 114;
inline constexpr int32_t kMoveToMagazine = 115;
inline constexpr int32_t kSplitMagazine = 116;
}  // namespace action_type

// An action with the acting person and a second magazine: filling a
// magazine from a pile (the pile the target), placing an explosive.
//
// Where it travels both go by their network identities; a received or
// scripted one keeps only an entity as the gunner and only a magazine as
// the magazine, else none.
class ActionMagazine : public Action {
 public:
  ActionMagazine(int32_t type, Object* target, Object* gunner = nullptr, Object* magazine = nullptr)
      : Action(type, target), gunner_(gunner), magazine_(magazine) {}
  Object* Gunner() const { return gunner_.Get(); }
  Object* MagazineObject() const { return magazine_.Get(); }
  Object* Second() const override { return magazine_.Get(); }
  // The identities of the gunner and of the magazine: the objects', else
  // the ones a request named.
  NetworkId GunnerId() const;
  NetworkId SecondId() const override;
  // The gunner's and the magazine's network identities.
  std::vector<uint8_t> WriteParams() const override;
  // False for bytes that are not exactly the two identities.
  bool ReadParams(std::span<const uint8_t> params) override;
  // "gunner", "magazine".
  LSError Serialize(ParamArchive& archive) override;
  // [type, target, gunner, magazine].
  bool SetParamsFromScript(GameState& state, const GameArrayType& array) override;
  // Same gunner and magazine; ordered by their identities.
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 protected:
  // The two identities, then whatever the subclass adds.
  void WriteObjects(std::vector<uint8_t>& out) const;
  bool ReadObjects(ActionParamReader& reader);
  LSError SerializeObjects(ParamArchive& archive);
  // Each kept only when of its field's kind.
  void SetObjects(Object* gunner, Object* magazine);
  void CopyObjectsTo(ActionMagazine& copy) const;

  ObjectLink gunner_;
  ObjectLink magazine_;
  // What a received request names, for objects this side does not know.
  NetworkId gunnerId_;
  NetworkId magazineId_;
};

// Chambering a round into one muzzle of a weapon: the weapon, the muzzle
// and its mode.
class ActionWeaponIndex final : public Action {
 public:
  ActionWeaponIndex(Object* target, Object* gunner = nullptr, Object* weapon = nullptr, int32_t muzzle = -1,
                    int32_t mode = -1)
      : Action(action_type::kChamberByMagazine, target), gunner_(gunner), weapon_(weapon), muzzle_(muzzle),
        mode_(mode) {}
  Object* Gunner() const { return gunner_.Get(); }
  Object* Weapon() const { return weapon_.Get(); }
  Object* Second() const override { return weapon_.Get(); }
  NetworkId SecondId() const override;
  int32_t Muzzle() const { return muzzle_; }
  int32_t Mode() const { return mode_; }
  // The weapon's network id, the muzzle and the mode.
  std::vector<uint8_t> WriteParams() const override;
  bool ReadParams(std::span<const uint8_t> params) override;
  // Same gunner, weapon, muzzle and mode; ordered so.
  bool IsEqual(const Action* other) const override;
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 private:
  ObjectLink gunner_;
  ObjectLink weapon_;
  NetworkId weaponId_;
  int32_t muzzle_;
  int32_t mode_;
};

// What the magazine actions and use need of the world, of weapons and of
// the person.
class MagazineType;
class MagazineActionServices {
 public:
  virtual ~MagazineActionServices() = default;
  // A new entity of the type (the world's; null when none is made). The
  // caller holds it.
  virtual Object* NewMagazine(MagazineType& type);
  // The item and everything in it leave the world.
  virtual void DeleteWithContents(EntityAI& item);
  // A magazine just made goes to the person (Magazine::GiveToPerson).
  virtual void Give(Magazine& magazine, EntityAI& person);
  // The muzzles of the weapon the magazine may chamber a round into now,
  // each with the muzzle's current mode.
  struct ChamberOffer {
    int32_t muzzle = -1;
    int32_t mode = -1;
  };
  virtual std::vector<ChamberOffer> ChamberOffers(EntityAI& weapon, Magazine& magazine) { return {}; }
  // Whether the muzzle takes a round of a ruined magazine ("canChamberByDestroyed").
  virtual bool CanChamberByDestroyed(EntityAI& weapon, int32_t muzzle) { return false; }
  // The weapon's chamber filled at once from the magazine (a weapon on
  // the ground).
  virtual void FillChamber(EntityAI& weapon, int32_t muzzle, Magazine& magazine) {}
  // The person's reload of the muzzle with the magazine.
  virtual bool RequestMuzzleLoad(EntityAI& person, EntityAI& weapon, int32_t muzzle, int32_t mode, Magazine& magazine,
                                 bool chamber) {
    return false;
  }
  // The person's use of a magazine from the inventory: loading it into
  // the current weapon; false when nothing fits.
  virtual bool LoadIntoCurrentWeapon(EntityAI& person, Magazine& magazine) { return false; }
  // A hand grenade's throw; a person who cannot throw answers false.
  virtual bool Throw(EntityAI& person, Magazine& magazine) { return false; }
  // The person places the explosive at once.
  virtual bool PlaceExplosive(EntityAI& person, const ActionMagazine& action) { return false; }
  // The person's player is marked for an update on the server.
  virtual void RaisePlayerUpdate(EntityAI& person) {}
};
MagazineActionServices& CurrentMagazineActionServices();
// Installing null goes back to the stand-in.
void InstallMagazineActionServices(MagazineActionServices* actions);

// Registers the magazine action types with the request table.
void RegisterMagazineActions();
