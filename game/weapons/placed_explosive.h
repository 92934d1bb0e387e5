#pragma once
// What mines and pipe bombs share: a projectile that does not fly but lies
// where it was put, is met by collision and line queries like any object,
// offers the persons near it its actions through the server's one check of
// client actions, and explodes in place through the projectiles' explosion
// damage. Only the local copy explodes.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"
#include "entities/placed_action_offers.h"
#include "game/weapons/shot.h"

class EntityAI;
class Magazine;

namespace action_type {
inline constexpr int32_t kStartTimer = 34;
inline constexpr int32_t kSetTimer = 35;
inline constexpr int32_t kDeactivate = 36;
inline constexpr int32_t kTakeMine = 66;
inline constexpr int32_t kDeactivateMine = 67;
}  // namespace action_type

class PlacedExplosive : public Shot, public PlacedActionOffers {
 public:
  PlacedExplosive(EntityAIFull* shooter, const AmmoType& ammo);

  // Met by queries as any entity, and filed in the object grid.
  void Move(const Matrix4& transform) override { Entity::Move(transform); }
  bool IsCollidable() const override { return Entity::IsCollidable(); }
  bool TestsView() const override { return Entity::TestsView(); }
  bool TestsFire() const override { return Entity::TestsFire(); }

  // The text arguments of the action's menu entry; false for an action
  // this explosive does not offer.
  virtual bool GetActionArguments(AutoArray<RString>& arguments, int32_t action) const = 0;

 protected:
  // The explosion where it lies (no direction, no entity hit), then the
  // deletion.
  void Explode();
  // A new item of the class for the person, held by the caller; null (with
  // a line) when the class makes no magazine.
  static Ref<Object> NewMagazineOf(const RString& className);
  // Whether the person's inventory has a place for the item now.
  static bool HasPlaceFor(EntityAI& person, EntityAI& item);
  void Offer(const ActionCollector& collect, int32_t action);
};

// The actions of mines and pipe bombs, rebuilt from players' requests.
void RegisterPlacedExplosiveActions();
