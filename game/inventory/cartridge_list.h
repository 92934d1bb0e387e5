#pragma once
// The cartridges of a magazine or of a weapon muzzle's chamber: an ordered
// list whose last element is the top, the round taken or fired next. In
// the chamber of a revolving muzzle the cycle counter and the revolving
// flag name the position under the hammer instead. A cartridge's value is
// its damage: 0 new, 1 ruined, -1 spent or empty.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "landscape/hit_info.h"

class ObjectType;

// The shared empty cartridge: spent, without ammunition.
const Cartridge& EmptyCartridge();
// Has ammunition and a damage that is not negative.
inline bool IsLiveCartridge(const Cartridge& cartridge) {
  return cartridge.ammo != nullptr && cartridge.value >= 0.0f;
}

// What a chamber takes cartridges from and gives them back to: a magazine.
class CartridgeStack {
 public:
  virtual ~CartridgeStack() = default;
  // Removes and returns the top cartridge; the empty cartridge when empty.
  virtual Cartridge TakeTopCartridge() = 0;
  // Removes and returns the least damaged one (see the magazine); a
  // cartridge without ammunition when none qualifies.
  virtual Cartridge TakeBestCartridge() = 0;
  // False when full.
  virtual bool AddCartridge(const Cartridge& cartridge) = 0;
  virtual int32_t CartridgeCount() const = 0;
  virtual int32_t CartridgeCapacity() const = 0;
  // The ammunition the stack's type holds; null for none.
  virtual const ObjectType* StackAmmo() const = 0;
  // Asks for the stack's network update.
  virtual void MarkCartridgesDirty() {}
};

// What a chamber fill needs of a muzzle type.
struct ChamberRules {
  // Flag bit of a revolving chamber (a cylinder).
  static constexpr uint32_t kRevolvingFlag = 1u << 8;
  uint32_t flags = 0;
  int32_t chamberSize = 1;
  // Take the magazine's top cartridge rather than its best.
  bool takeFromTop = false;
  bool Revolving() const { return (flags & kRevolvingFlag) != 0; }
};

class CartridgeList {
 public:
  CartridgeList() = default;

  int32_t Add(const Cartridge& cartridge) { return items.Add(cartridge); }
  void Insert(int32_t index, const Cartridge& cartridge) { items.Insert(index, cartridge); }
  int32_t Count() const { return items.Size(); }

  // The cartridge to fire next; the empty cartridge for an empty list.
  const Cartridge& GetCurrent() const;
  int32_t LiveCount() const;
  // Sets the damage of the next n cartridges: a value of 0 or more clamped
  // to [0, 1], a negative one as -1.
  void SetDamageFromTop(int32_t n, float value);
  // Prepares a chamber for a muzzle type: a revolving one is padded at the
  // bottom with empty cartridges up to the capacity.
  void Reset(uint32_t flags, int32_t capacity);
  // Fills the chamber from the magazine; answers the cartridges taken.
  // `count` > 0 stops after that many.
  int32_t Fill(CartridgeStack* magazine, const ChamberRules* muzzle, bool markDirty, int32_t count);
  // Drops the top n cartridges; -1 all.
  void RemoveFromTop(int32_t n);
  // Removes the cartridges of negative damage, keeping the others' order.
  void Compact();
  // The next revolving position, back to 0 at the modulo.
  int32_t AdvanceCycle(int32_t modulo);
  // Moves up to n cartridges (n < 1: all) from the top into the magazine,
  // stopping at another ammunition or a full magazine; answers how many of
  // the magazine's ammunition left the list (spent ones included).
  int32_t UnloadInto(CartridgeStack* magazine, int32_t n);

  AutoArray<Cartridge> items;
  int16_t cycle = 0;
  bool revolving = false;

 private:
  int32_t FillRevolving(CartridgeStack& magazine, const ChamberRules& muzzle, int32_t count);
};
