#pragma once
// Where a carried item stands to the weapon kinds of type flags 17 to 20
// (the devices a person carries beside its weapons): taking all weapons
// away keeps them, taking all items away takes them. Both ask this one
// rule, so the two commands always split a person's load the same way.

class EntityAI;

enum class CarriedItemKind {
  kUntyped,  // a weapon without a weapon type, or an item without any type
  kDevice,   // a weapon whose type carries one of the kept kinds
  kOther,
};

CarriedItemKind CarriedItemKindOf(const EntityAI& item);
