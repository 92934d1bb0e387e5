#pragma once
// The entity of every portable thing: an electrical switch whose power
// comes from resource variables of its attachments or of its own, a short
// failing switch, a small machine of the idle, use and switch sounds,
// passive cooling, the rules for when a light on it may shine, the
// navigation-mesh flag, its network update (message 157) and its saved
// switch. The three plain items (books, compasses and GPS receivers) each
// have a native class of their own for their script class to stand on;
// maps and watches have theirs in map_and_watch_items.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "entities/entity_ai.h"
#include "exprscript/game_var_space.h"
#include "exprscript/game_variable.h"

class InventoryItemType;
class PlayingSound;
class ProxyObject;

// The sound the item plays; the values are fixed (5 and 6 unused).
enum class InventoryItemSoundState : int32_t {
  None = 0,
  Idle = 1,
  IdlePowered = 2,
  Use = 3,
  UsePowered = 4,
  TurningOn = 7,
  TurningOff = 8,
  TurnOnFailed = 9,
  TurningOnSilent = 10,
};

class InventoryItem : public EntityAI {
 public:
  // A failing switch lasts this long.
  static constexpr float kFailingSwitchSeconds = 0.5f;
  // Passive cooling: every 4 s of game time the temperature loses 2 %.
  static constexpr float kCoolingPeriod = 4.0f;
  static constexpr float kCoolingRate = -0.005f;

  // From the type alone: its model, a new object's creation record.
  explicit InventoryItem(EntityAIType* type);
  ~InventoryItem() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::InventoryItem || EntityAI::IsKindOf(kind);
  }
  // The server relays the inventory commands of items to the players near them.
  ReplicationKind Kind() const override { return ReplicationKind::InventoryItem; }
  size_t MemorySize() const override { return sizeof(InventoryItem); }
  // The item type, when the item was made of one.
  const InventoryItemType* ItemType() const { return itemType_; }
  // An attached item's hierarchy state goes back to none before its
  // destroyed network object is announced.
  void OnObjectDestroyed(EntityAI* parent) override {
    if (HierState() == kAttached) ClearHierState();
    EntityAI::OnObjectDestroyed(parent);
  }

  // --- the switch ---
  virtual bool IsOn() const { return isOn_; }
  // A change of the switch clears a failing switch; on the server it
  // raises "PowerOn" or "PowerOff" (elsewhere the lights follow), asks for
  // the switch sound and marks the general update. The state it already
  // has changes nothing.
  virtual void SwitchOn(bool on);
  // Whether a source can pay now: an attachment's positive energy
  // variable, or the item's own first internal resource. Never when
  // destroyed.
  bool HasEnergy() const;
  bool IsSwitchFailing() const { return failingSwitchTime_ > 0.0f; }
  float FailingSwitchTime() const { return failingSwitchTime_; }
  // On the server: the switch fails for kFailingSwitchSeconds.
  void StartFailingSwitch();
  // Whether going into a cargo switches the item off.
  virtual bool IsTurnOffInCargo() const;
  virtual bool IsAutoQuickbar() const;
  // Raises "Used" with the user, then tells the user it used the item.
  virtual void OnUsed(EntityAI& user);
  // The last level of the first internal resource the power step wrote.
  float InternalResourceLevel() const { return internalResourceLevel_; }

  // --- the sounds ---
  InventoryItemSoundState SoundState() const { return soundState_; }
  InventoryItemSoundState WantedSoundState() const { return wantedSoundState_; }
  // Asks for the state's sound next; a request that would cut a pending
  // one-shot switch sound short is dropped unless immediate.
  void RequestSoundState(InventoryItemSoundState state, bool immediate);
  // One step of the sound machine.
  void StepSound(float deltaT);
  void Sound(bool cameraEntity, float deltaT) override { StepSound(deltaT); }
  void UnloadSound();
  const PlayingSound* SwitchSound() const { return switchSound_.get(); }

  // --- temperature: the script variable "temperature" (0 without) ---
  float GetTemperature() const;
  void SetTemperature(float temperature);

  // --- lights ---
  // The pilot light; on a parent it shines only where it may (on a weapon
  // lying free or held or worn on the head, or itself held or worn on the
  // head), else every light of its inventory is put out.
  void SwitchLight(bool on) override;
  // Whether, walking up from start, a person holds the item in its hands
  // or wears it in its headgear slot.
  static bool IsHeldOrWornOnHead(const EntityAI& item, const Entity* start);

  // --- proxies: the places of the model where attached entities show ---
  // The entity shown on a projectile proxy of that index; none for a plain
  // item (the items that show rounds answer for themselves).
  virtual EntityAI* GetProxyEntity(int32_t index) const { return nullptr; }
  // The entity on proxy `index` of the model level: for a projectile proxy
  // the item's proxy entity, otherwise the attachment in the slot the
  // proxy's type names; null for none.
  EntityAI* GetProxyItem(int32_t level, int32_t index) const;
  // Where an entity shown on the proxy of the level lies under the parent
  // transform: the parent times the proxy's transform (moved by the
  // proxy's bone and made orthonormal when it has one), turned half round
  // the vertical axis when the shown entity's model is a turned one.
  Matrix4 ProxyWorldTransform(const Matrix4& parent, const ProxyObject& proxy, int32_t level,
                              const Object& shown) const;
  // Each entity attached on a proxy of the memory level is placed at its
  // proxy's world transform under this one, and so on down the tree.
  void UpdateProxyTransforms(const Matrix4& transform);

  // --- the navigation mesh ---
  bool CanAffectPathgraph() const override { return affectsPathgraph_; }
  // From the configuration the value is the type's "carveNavmesh".
  void SetAffectPathgraph(bool fromConfig, bool value) override;

  // --- steps ---
  void Simulate(float deltaT, int32_t listIndex) override;
  // The power step of types with "oldpower" (part of Simulate): on the
  // server a switched-on item pays dt x rate from the first attachment
  // resource it finds, then from its own; with nothing to pay from it is
  // switched off. Then the failing switch counts down.
  void PowerStep(float deltaT);
  bool IsInActiveArea(int32_t listIndex) override { return true; }
  // The contents take their steps only with the old power model's step.
  void SimulateContents(float deltaT, int32_t listIndex) override;
  // Brought to rest on what lies below it (surface_placement.h).
  void PlaceOnSurface(Matrix4& transform, bool roadsOnly) const override;
  void OnEnteredCargo(EntityAI* parent) override;
  void OnLeftCargo(EntityAI* parent) override;
  // Attached or detached, the item and its parent are sent again and a
  // container the parent is stands upright where it lies.
  void OnItemAttached(EntityAI& parent) override;
  void OnItemDetached(EntityAI& parent) override;
  void OnTakenIntoHands(EntityAI& person) override;
  void OnReleasedFromHands(EntityAI& person) override;
  // Entering a hierarchy from none the item is attached under the parent
  // and leaves the World's lists; a linked one takes the new parent.
  // Leaving it, an item its parent carried out of the lists goes back into
  // the World's slow lists. The item is sent again either way.
  void OnHierarchyAttached(EntityAI* parent) override;
  void OnHierarchyDetached() override;
  // Once its hierarchy's root is in the World's lists the item makes its
  // animator, once until it leaves the World.
  void OnAddedToList() override;
  void OnRemovedFromWorld() override;
  bool AnimatorCreated() const { return animatorCreated_; }
  // Whether the item's dial (a watch's, a compass's) follows its sources;
  // nothing here turns it off.
  bool DialAnimated() const { return dialAnimated_; }
  void SetDialAnimated(bool animated) { dialAnimated_ = animated; }
  void Reset() override;
  // After a load or a restore: an item saved on is switched on again.
  void OnRestore();

  // --- network: general updates travel as message 157 ---
  int32_t GetNMType(int32_t updateClass) const override;
  // The entity's items of the class and, for the general update, "isOn"
  // and "failingSwitchTime".
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // Received: the switch goes through SwitchOn (its events and sounds),
  // the failing switch time is taken.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  // The entity's error, +1 for each of the two fields that differs.
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  // The entity's state, then "isOn" (default false).
  LSError Serialize(ParamArchive& archive) override;
  // The entity's record, then a byte each for the switch and the
  // navigation-mesh flag. Read back without events (a missing byte reads
  // as false); the answer is the entity's.
  void SaveStorage(ValuePackWriter& out) const override;
  bool LoadStorage(ValuePackReader& in) override;

 protected:
  // What a kind of item does when switched; nothing for a plain one.
  virtual void OnSwitched(bool on) {}
  // Every frame while registered: an item at the root of its hierarchy
  // places what it shows on its proxies.
  void OnWorldFrame() override;

 private:
  // The value of a resource variable of an entity; false without one.
  static bool ResourceValue(const EntityAI& entity, const char* name, float& value);
  void PayFromAttachments(float& need);
  void PayFromOwnResource(float& need);
  void CoolDown();
  void StartStateSound();
  Vector3 SoundPosition() const;
  void SwitchInventoryLightsOff();
  void UpdateProxyTransformsBelow(const Matrix4& transform, int32_t depth);
  // A root item listens to the World's frames while its inventory holds
  // an entity with configured lights.
  void UpdateFrameListener();
  // The parent, when it is a container lying free, is stood upright on
  // the surface where it lies.
  static void PlaceContainerUpright(EntityAI& parent);

  // What the power step reads, side by side.
  const InventoryItemType* itemType_ = nullptr;
  bool isOn_ = false;
  bool affectsPathgraph_ = false;
  bool animatorCreated_ = false;
  bool dialAnimated_ = true;
  float internalResourceLevel_ = 0.0f;
  float failingSwitchTime_ = 0.0f;
  // Where the own resource variable was found last.
  VariableLookupCache ownResourceCache_;
  InventoryItemSoundState soundState_ = InventoryItemSoundState::None;
  InventoryItemSoundState wantedSoundState_ = InventoryItemSoundState::None;
  std::unique_ptr<PlayingSound> switchSound_;
  // When the temperature was last cooled or set.
  Time lastTemperatureUpdate_;
  bool temperatureTimeKnown_ = false;
};

// An item with nothing of its own beyond its class test.
template <NetworkObjectKind kOwnKind>
class PlainInventoryItem final : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == kOwnKind || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(PlainInventoryItem); }
};

// Books and compasses are in book_and_compass_items.h.
using ItemGPS = PlainInventoryItem<NetworkObjectKind::ItemGPS>;

// Registers message 157's format.
void RegisterInventoryItemMessageFormats();
