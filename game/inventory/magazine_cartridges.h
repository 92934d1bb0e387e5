#pragma once
// The rounds of a magazine or an ammunition pile and what is done with
// them: set to a count, taken from another magazine, the best or the top
// one taken, damaged as a heap. A magazine keeps only the array (no
// revolving state); its top is the last element.

#include <cstdint>
#include <functional>

#include "core/ref_count.h"
#include "game/inventory/cartridge_list.h"

class ObjectType;

class MagazineCartridges final : public CartridgeStack {
 public:
  // The random numbers in [0, 1) of the heap's damage spread.
  using RandomSource = std::function<float()>;

  MagazineCartridges() = default;
  // `capacity` the type's "count", `ammo` its ammunition, `pile` its
  // "simpleHeap".
  MagazineCartridges(int32_t capacity, Ref<ObjectType> ammo, bool pile)
      : capacity_(capacity), ammo_(std::move(ammo)), pile_(pile) {}

  // Resizes to n (held to 0..capacity): the top ones go, new ones of the
  // ammunition (null: the type's) and damage are added.
  void SetAmmoCount(int32_t n, const ObjectType* ammo, float damage);
  // Moves the source's top rounds here until n are moved (-1: as many as
  // fit), this is full or the source empty; a pile takes only its own
  // ammunition. The moved rounds arrive in reversed order.
  void TakeCartridgesFrom(MagazineCartridges& source, int32_t n);
  // Removes min(n, count) from the top; a negative n removes none.
  void RemoveCartridges(int32_t n);
  bool HasLiveCartridge() const;
  // The top round's ammunition; null when empty.
  const ObjectType* TopAmmo() const;
  float AmmoFraction() const;
  // A pile's mean damage of its unspent rounds, -1 for none.
  float PileDamage() const;
  // Sets the rounds' damage so that their mean moves to d (rounds after the
  // first varying by up to ±0.05); `current` is the damage the magazine
  // shows now (the pile's mean or the object's own).
  void SpreadDamage(float d, float current, const RandomSource& random);

  Cartridge TakeTopCartridge() override;
  // The first round whose damage is below the best so far, from 1.0: a
  // ruined one is never chosen, a spent one that names its ammunition
  // before a live one. None: a cartridge of damage 1 without ammunition.
  Cartridge TakeBestCartridge() override;
  bool AddCartridge(const Cartridge& cartridge) override;
  int32_t CartridgeCount() const override { return items.Size(); }
  int32_t CartridgeCapacity() const override { return capacity_; }
  const ObjectType* StackAmmo() const override { return ammo_.Get(); }

  bool IsPile() const { return pile_; }
  const Ref<ObjectType>& Ammo() const { return ammo_; }

  AutoArray<Cartridge> items;

 private:
  int32_t capacity_ = 0;
  Ref<ObjectType> ammo_;
  bool pile_ = false;
};
