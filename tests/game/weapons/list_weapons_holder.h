#pragma once
// A weapons holder over two plain lists: the weapons and magazines it is
// given, in order, each object once; its current weapon is the one set
// last. What the weapons tests arm their entities with, without an
// inventory.

#include <vector>

#include "core/ref_count.h"
#include "entities/entity_ai.h"
#include "entities/weapons_state.h"

namespace weapons_test_support {

class ListWeaponsHolder final : public IWeaponsHolder {
 public:
  explicit ListWeaponsHolder(EntityAI& owner) : owner_(owner) {}
  EntityAI& WeaponsOwner() override { return owner_; }
  bool ForEachWeapon(WeaponItemVisit visit) const override { return Visit(weapons, visit); }
  bool AddWeapon(EntityAI& weapon) override { return AddOnce(weapons, weapon); }
  bool RemoveWeaponByName(const char*) override { return false; }
  bool RemoveAllWeapons(WeaponItemVisit) override { return false; }
  bool RemoveAllWeaponsQuietly() override { return false; }
  bool ForEachMagazine(WeaponItemVisit visit) const override { return Visit(magazines, visit); }
  bool AddMagazine(EntityAI& magazine) override { return AddOnce(magazines, magazine); }
  bool RemoveItem(EntityAI& item) override {
    for (std::vector<Ref<EntityAI>>* list : {&weapons, &magazines}) {
      for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->Get() != &item) continue;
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
    if (out.GetWeapon() == nullptr) out.Reset();
  }
  void SetCurrentWeapon(const WeaponModePtr& mode) override { current = mode; }

  std::vector<Ref<EntityAI>> weapons;
  std::vector<Ref<EntityAI>> magazines;
  WeaponModePtr current;

 private:
  // A holder never holds one object twice, as an inventory would not.
  static bool AddOnce(std::vector<Ref<EntityAI>>& list, EntityAI& item) {
    for (const Ref<EntityAI>& held : list) {
      if (held.Get() == &item) return true;
    }
    list.emplace_back(&item);
    return true;
  }
  // Over a copy: a visit may add or remove items.
  static bool Visit(const std::vector<Ref<EntityAI>>& items, WeaponItemVisit visit) {
    const std::vector<Ref<EntityAI>> walked = items;
    for (const Ref<EntityAI>& item : walked) {
      if (visit(*item)) return true;
    }
    return false;
  }
  EntityAI& owner_;
};

}  // namespace weapons_test_support
