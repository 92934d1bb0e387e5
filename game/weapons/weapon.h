#pragma once
// A weapon item: an inventory item of a weapon type with one muzzle state
// per muzzle of its type, the selected muzzle and the barrel heat. Its
// magazines are attachments in the muzzles' magazine slots.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/inventory/inventory_item.h"
#include "game/weapons/muzzle.h"

class AnimationContext;
class InventorySlots;
class LODShape;
class ItemOptics;
class ItemSuppressor;
class Magazine;
struct OpticsModeRecord;
class WeaponType;

// Moves chambered cartridges of the weapon's muzzle into a new pile given to
// the person; a drum turns to find a position with a round. False, with one
// line, when nothing moved.
bool FillMagazineFromChamber(Weapon& weapon, EntityAI& person, Muzzle& muzzle, int32_t count);

class Weapon : public InventoryItem {
 public:
  // Heat a shot adds, and heat lost per second, of the 0..1 range.
  static constexpr float kHeatPerShot = 1.0f / 30.0f;
  static constexpr float kCoolingPerSecond = 1.0f / 240.0f;

  explicit Weapon(WeaponType* type);
  ~Weapon() override;

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Weapon || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Weapon); }
  const WeaponType* Type() const { return weaponType_; }

  // A muzzle's wanted magazine or cartridge goes to the holder that
  // carries the weapon; uncarried, only a wanted cartridge is chambered, by
  // the weapon itself. Then the barrel cools and the item steps.
  void Simulate(float deltaT, int32_t listIndex) override;
  // The muzzle's chamber filled from the item (on the server; a pile left
  // empty is deleted); the wanted references then name the loaded
  // magazine, the wanted cartridge too unless released.
  void ChamberFromMagazine(int32_t muzzle, Magazine& magazine, bool releaseWanted, int32_t count);
  // The item's entries, then "Muzzles" (one record per muzzle; stored
  // records beyond the type's muzzles are not read), "currentMuzzle" and
  // "gunHeatFactor".
  LSError Serialize(ParamArchive& archive) override;
  // The item's record, then each muzzle's chamber. A stored record of more
  // than kMaxStoredMuzzles muzzles fails the load (counted); records past
  // the type's muzzles are read and dropped.
  void SaveStorage(ValuePackWriter& out) const override;
  bool LoadStorage(ValuePackReader& in) override;
  static constexpr int32_t kMaxStoredMuzzles = 64;
  // The store record: the entity's, then a container of one chamber per
  // muzzle. A count above kMaxStoredMuzzles fails the load (counted);
  // records past the type's muzzles are read and dropped. A chamber the
  // server loaded goes to the clients with the weapon's update.
  void CallOnStoreSave(ValuePackWriter& out) const override;
  bool CallOnStoreLoad(ValuePackReader& in) override;
  // A stored attachment: three integers and the slot's name, then the
  // item of the class is made in that slot; null for an unknown slot, a
  // cargo or hands entry, or a class a record may not make. A quick-bar
  // index the record gives is kept.
  EntityAI* LoadStoredChild(ValuePackReader& in, const char* className, QuickBarPairs* quickBar = nullptr);
  // After a stored inventory is back: each muzzle with a magazine in its
  // slot and none wanted takes that magazine as wanted and chambers from it.
  void OnInventoryRestored();
  // The character store record's children are the weapon's stored
  // attachments; once they are back, the muzzles take their magazines.
  EntityAI* CreateCharacterItem(const char* className, ValuePackReader& in, EntityAI* character,
                                QuickBarPairs& quickBar) override;
  void AfterCharacterLoad(EntityAI* character) override { OnInventoryRestored(); }
  // A magazine that arrived in a slot by itself: each muzzle whose slot
  // holds another magazine than its wanted one takes it the same way.
  void Rearm();
  static int64_t RefusedRecords();

  // --- network (weapon_messages.cpp) ---
  // Class 0 is the weapon's update with its muzzles, class 2 its position
  // with one empty entry per muzzle; the others the item's.
  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  // On the server a received class-0 update is dropped (counted) unapplied.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  int32_t MuzzleCount() const { return static_cast<int32_t>(muzzles_.size()); }
  // Null outside the muzzles.
  Muzzle* GetMuzzle(int32_t index);
  const Muzzle* GetMuzzle(int32_t index) const;
  // The magazine in the muzzle's slot; null for none, for a muzzle without
  // a slot and outside the muzzles.
  Magazine* GetMagazineOfMuzzle(int32_t muzzle) const;
  // The slot id of the muzzle's magazine slot; -1 for none.
  int32_t MagazineSlotOf(int32_t muzzle) const;
  // 0, 1 or 2 for the magazine slots, else -1.
  int32_t MuzzleOfMagazineSlot(int32_t slotId) const;
  // The first muzzle with a free slot that takes the magazine's type and
  // wants no other item; -1 for none.
  int32_t FindMuzzleForMagazine(const EntityAI* magazine) const;
  bool CanAttachMagazine(const EntityAI* magazine, int32_t slotId) const;
  // No check: the holders select their own modes.
  void SetCurrentMuzzleAndMode(int32_t muzzle, int32_t mode);

  // A new empty pile of the muzzle's "camberableFrom" piles for the
  // ammunition of the chamber's current cartridge, at the person's place;
  // null, with one line, when there is none to fill or none is made. A
  // pile that cannot be made leaves the chamber as it was; with no pile
  // for that ammunition `count` cartridges (-1 all) leave the chamber top.
  Ref<Magazine> UnloadToMagazine(EntityAI& person, Muzzle& muzzle, int32_t count);

  // --- actions and attachments (weapon_actions.cpp) ---
  // "EmptyMagazine" is offered to the weapon's nearest person only; it
  // moves the current muzzle's chamber into piles for that person.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;
  // The first person among the weapon and the entities above it.
  EntityAI* NearestPerson();
  // Nothing while the weapon is locked or ruined; a magazine only where a
  // muzzle takes it, whatever slots its own type lists; every other item as
  // any entity takes it.
  bool CanAttachInSlot(EntityAI* item, int32_t slot, bool withConditions) override;
  // A muzzle's wanted magazine that leaves its slot is wanted no more.
  void OnAttachmentRemoved(EntityAI& item) override;
  ItemOptics* GetAttachedOptics() const;
  const OpticsModeRecord* GetAttachedOpticsInfo() const;
  // The weapon's recoil modifier times each attachment's, per component.
  Vector3 GetRecoilModifier(EntityAI* person);
  // The first working suppressor's "soundIndex"; 0 for none.
  int32_t GetSuppressorSoundVariant() const;
  // The first attached suppressor, worn out or not; null without.
  ItemSuppressor* GetSuppressor() const;
  // Sums of the attachments' modifiers whose condition holds for the
  // person (the noise one has no condition).
  float GetAttachmentsDexterityModifier(EntityAI* person);
  float GetAttachmentsDispersionModifier(EntityAI* person);
  float GetAttachmentsNoiseShootModifier() const;
  bool IsAutoQuickbar() const override { return true; }

  // --- the fire phase a shot leaves the weapon in ---
  // The phase of the weapon's own fire cycle that the carrier's weapons
  // state keeps after a shot; none for a weapon without such a cycle.
  virtual std::optional<int32_t> CurrentFirePhase() const { return std::nullopt; }

  // --- display and animation sources (weapon_display.cpp) ---
  // Set by the carrying character: its flash material while this is its
  // weapon in use, else -1.
  void SetFireFlashIndex(int32_t index) { fireFlashIndex = index; }
  // The flash material shown at the muzzle: -1 (hidden) without a flash
  // or while an intact suppressor carries it.
  int32_t ShownFireFlash() const;
  // The current muzzle's loaded magazine shows its special model while it
  // holds rounds; otherwise the weapon type's model is shown.
  void UpdateShapeFromMagazine();
  LODShape* ShownModel() const;
  // The item's animation, then the fire flash in this level.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  bool IsAnimated(int32_t level, bool shadowPass) const override { return true; }
  int32_t GetDrawPass(int32_t level) const { return 2; }
  bool CanDrawInstanced(int32_t level) const { return false; }
  // A chamber holding a cartridge draws it.
  bool HasProxyContent() const;
  // Cartridge n (from 1) counted over the muzzles' chambers, drawn by its
  // ammunition's proxy model; null for none.
  Object* GetProxyCartridge(int32_t n);
  // The values of the weapon's own sources, from the first muzzle; 0
  // without muzzles. `bullet` is 1-based.
  float RevolvingValue() const;
  float ReloadValue() const;
  float ReloadMagazineValue() const;
  float IsEmptyValue() const;
  float DrawBowValue() const;
  float BulletValue(int32_t bullet) const;

  void HeatUp();
  void CoolDown(float seconds);
  float GetHeatFactor() const { return gunHeatFactor; }

  // The slot table the magazine slots are read from; the program's unless
  // one is given.
  void UseSlots(const InventorySlots* slots) { slots_ = slots; }

  int32_t fireFlashIndex = -1;
  Ref<Object> cartridgeProxyObject;
  int32_t currentMuzzle = 0;
  float gunHeatFactor = 0.0f;

 private:
  void ServeWantedItems();
  void ArmFromSlot(Muzzle& muzzle, Magazine& magazine);
  int32_t TransferPositionMuzzles(NetworkMessageContext& context);
  LSError SerializeMuzzles(ParamArchive& archive);

  WeaponType* weaponType_;
  // Sized once: the records are never moved after construction.
  std::vector<Muzzle> muzzles_;
  const InventorySlots* slots_ = nullptr;
  // The magazine's special model while it is shown; null for the type's.
  Ref<LODShape> magazineModel_;
};
