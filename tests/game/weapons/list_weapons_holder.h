#pragma once
// A weapons holder over two plain lists: the weapons and magazines it is
// given, in order, each object once; its current weapon is the one set
// last; removal by class name takes the first of the class. What the
// weapons tests arm their entities with, without an inventory.

#include <strings.h>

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
  bool RemoveWeaponByName(const char* className) override { return RemoveFirstNamed(weapons, className); }
  bool RemoveAllWeapons(WeaponItemVisit accept) override { return RemoveAccepted(weapons, accept); }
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
  bool RemoveMagazineByName(const char* className) override { return RemoveFirstNamed(magazines, className); }
  bool RemoveMagazines(WeaponItemVisit accept) override { return RemoveAccepted(magazines, accept); }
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
  // The first item of the class, its name compared without regard to case.
  static bool RemoveFirstNamed(std::vector<Ref<EntityAI>>& list, const char* className) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      const EntityType* const type = (*it)->GetEntityType();
      if (type == nullptr || strcasecmp(type->GetClassName().CStr(), className) != 0) continue;
      list.erase(it);
      return true;
    }
    return false;
  }
  static bool RemoveAccepted(std::vector<Ref<EntityAI>>& list, WeaponItemVisit accept) {
    const size_t before = list.size();
    std::erase_if(list, [&](const Ref<EntityAI>& item) { return accept(*item); });
    return list.size() != before;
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
