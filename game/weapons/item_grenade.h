#pragma once
// A hand grenade: an inventory item with a pin and a fuse. A person pulls
// or puts back the pin (or lights a grenade without one) through its user
// actions; the server lights an unpinned grenade that leaves its holder's
// hands, explodes it when the fuse runs out, spends it after its time to
// live and deletes it. Each state reaches the clients in message 171, whose
// copies are ruined and smoke as the server's does, without damage.

#include <array>
#include <cstdint>
#include <memory>

#include "entities/entity_effects_link.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_message.h"
#include "game/inventory/inventory_item_type.h"

class AmmoType;

class ItemGrenadeType : public InventoryItemType {
 public:
  explicit ItemGrenadeType(const ParamEntryPtr& entry);
  ~ItemGrenadeType() override;
  // The item's keys, then "ammoType" (null when it names no ammunition
  // type), "fuseDelay", "unpinAction", "timeToLive", "havePin",
  // "effectsSmoke" and "smokeColor", each required.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemGrenadeType); }
  // "pin" and "fuse" are the grenade's own; the rest are the type's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;

  AmmoType* Ammo() const { return ammoType_.Get(); }
  bool HavePin() const { return havePin_; }
  float FuseDelay() const { return fuseDelay_; }
  float TimeToLive() const { return timeToLive_; }
  const std::array<float, 4>& SmokeColor() const { return smokeColor_; }
  const RString& EffectsSmoke() const { return effectsSmoke_; }
  const RString& UnpinAction() const { return unpinAction_; }

 private:
  Ref<AmmoType> ammoType_;
  bool havePin_ = false;
  float fuseDelay_ = 0.0f;
  float timeToLive_ = 0.0f;
  std::array<float, 4> smokeColor_{};
  RString effectsSmoke_;
  RString unpinAction_;
};

// The grenade's general update, message 171: the item's, then its state.
class NetworkMessageUpdateItemGrenade final : public NetworkMessageUpdateInventoryItem {
 public:
  static constexpr int32_t kType = 171;
  static constexpr int32_t kStateField = 250;

  const char* GetClassName() const override { return "NetworkMessageUpdateItemGrenade"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The item's error, + 10000 when the state differs.
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateItemGrenade; }

  int32_t state = 0;
};

namespace action_type {
inline constexpr int32_t kUnpinGrenade = 110;
inline constexpr int32_t kPinGrenade = 111;
inline constexpr int32_t kIgniteGrenade = 112;
}  // namespace action_type

enum class GrenadeState : int32_t {
  Pinned = 0,
  Unpinned = 1,
  Ignited = 2,
  Exploded = 3,
  Spent = 4,
};

class ItemGrenade : public InventoryItem {
 public:
  explicit ItemGrenade(ItemGrenadeType* type);
  ~ItemGrenade() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemGrenade || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemGrenade); }
  const ItemGrenadeType* GrenadeType() const { return grenadeType_; }

  GrenadeState State() const { return state_; }
  // Seconds of fuse left; below 0 after the explosion, counting since.
  float FuseTime() const { return fuseTime_; }
  // Entering the exploded state from another: on the server the blast
  // damages what is around; on every machine the grenade is ruined and its
  // smoke starts. Any state is then taken.
  void SetState(GrenadeState state);
  // The "pin" and "fuse" animation sources.
  float PinPhase() const { return state_ == GrenadeState::Pinned ? 1.0f : 0.0f; }
  float FusePhase() const;
  // Whether the smoke effects were made.
  bool Smokes() const { return effects_ != nullptr; }

  // --- actions ---
  // Only a grenade that is not ruined, held in the person's hands (unless
  // asked regardless of the hands): without a pin "IgniteGrenade" while
  // pinned; with one "UnpinGrenade" while pinned, nothing while burning or
  // exploded, else "PinGrenade".
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  void CollectGrenadeActions(const ActionCollector& collect, const EntityAI* person, bool regardlessOfHands);
  void PerformAction(const Action& action, EntityAI* person) override;

  // On the server the state machine by where the grenade is and its fuse;
  // everywhere the fuse burns and the smoke follows the grenade.
  void Simulate(float deltaT, int32_t listIndex) override;

  // --- network ---
  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // A received state outside 0..4 is refused (the grenade keeps its own).
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

 private:
  // The first person up the hierarchy, stopping at an entity without a
  // parent; null for none.
  const Person* HoldingPerson() const;
  void Explode();
  void StepSmoke(float deltaT);

  ItemGrenadeType* grenadeType_ = nullptr;
  GrenadeState state_ = GrenadeState::Pinned;
  float fuseTime_ = 0.0f;
  std::unique_ptr<EntityEffectsLink> effects_;
  Vector3 lastPosition_;
};

// Registers the "handgrenade" simulation in the CfgVehicles type classes
// and the three grenade actions with the requests' action types.
void RegisterItemGrenadeTypes();
// Registers message 171's format.
void RegisterItemGrenadeMessageFormats();
