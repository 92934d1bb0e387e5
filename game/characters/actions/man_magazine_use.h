#pragma once
// A character's use of a magazine that is a hand grenade or an explosive
// to place: the throw is the character's throw request, played with its
// move; the placing is the character's own "PutMagazine" action. Every
// other magazine service is the one installed before.

#include "game/inventory/magazine_actions.h"

class ManMagazineUse final : public MagazineActionServices {
 public:
  explicit ManMagazineUse(MagazineActionServices& next) : next_(next) {}
  Object* NewMagazine(MagazineType& type) override { return next_.NewMagazine(type); }
  void DeleteWithContents(EntityAI& item) override { next_.DeleteWithContents(item); }
  void Give(Magazine& magazine, EntityAI& person) override { next_.Give(magazine, person); }
  std::vector<ChamberOffer> ChamberOffers(EntityAI& weapon, Magazine& magazine) override {
    return next_.ChamberOffers(weapon, magazine);
  }
  bool CanChamberByDestroyed(EntityAI& weapon, int32_t muzzle) override {
    return next_.CanChamberByDestroyed(weapon, muzzle);
  }
  void FillChamber(EntityAI& weapon, int32_t muzzle, Magazine& magazine) override {
    next_.FillChamber(weapon, muzzle, magazine);
  }
  bool RequestMuzzleLoad(EntityAI& person, EntityAI& weapon, int32_t muzzle, int32_t mode, Magazine& magazine,
                         bool chamber) override {
    return next_.RequestMuzzleLoad(person, weapon, muzzle, mode, magazine, chamber);
  }
  bool LoadIntoCurrentWeapon(EntityAI& person, Magazine& magazine) override {
    return next_.LoadIntoCurrentWeapon(person, magazine);
  }
  // A person that is no human character cannot throw.
  bool Throw(EntityAI& person, Magazine& magazine) override;
  // The character performs the placing at once, as its own action; a
  // person that is no human character places nothing.
  bool PlaceExplosive(EntityAI& person, const ActionMagazine& action) override;
  void RaisePlayerUpdate(EntityAI& person) override { next_.RaisePlayerUpdate(person); }

 private:
  MagazineActionServices& next_;
};

// Installed once at start, over the services installed before it.
void InstallManMagazineUse();
