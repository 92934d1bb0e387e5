#pragma once
// A magazine or an ammunition pile: an inventory item that holds a stack
// of cartridges of its type's capacity. Its rounds change by the weapon's
// firing and loading, by the magazine actions the server performs and by
// received updates (message 156), and are stored with it.

#include <cstdint>

#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_message.h"
#include "game/inventory/magazine_cartridges.h"
#include "game/weapons/ammunition/transfer_ammo.h"

class MagazineType;

// The magazine's general update, message 156: the item's, then the rounds
// in their portable form.
class NetworkMessageUpdateMagazine final : public NetworkMessageUpdateInventoryItem {
 public:
  static constexpr int32_t kType = 156;
  // Past every field of the item's record.
  static constexpr int32_t kTypesField = 210;
  static constexpr int32_t kAmmoField = 211;

  const char* GetClassName() const override { return "NetworkMessageUpdateMagazine"; }
  int32_t FormatType() const override { return kType; }
  void* Field(int32_t index) override;
  // The item's error, + 10000 for other names (case ignored) and + 10000
  // for other cartridges (index or damage, exactly).
  float CalculateError(const NetworkMessage& previous) const override;
  static NetworkMessage* Create() { return new NetworkMessageUpdateMagazine; }

  NetworkStringArray types;
  NetworkTransferAmmoInfoArray ammo;
};

// What a magazine asks of the weapon it sits in: whether the weapon's
// first muzzle was last fired here (its own rounds are then newer than a
// peer's). Until weapons are present nothing is.
class MagazineWeaponQuery {
 public:
  virtual ~MagazineWeaponQuery() = default;
  virtual bool IsWeapon(const EntityAI& entity) const { return entity.IsKindOf(NetworkObjectKind::Weapon); }
  virtual bool FirstMuzzleChamberLocal(const EntityAI& weapon) const { return false; }
};
MagazineWeaponQuery& CurrentMagazineWeaponQuery();
// Installing null goes back to the stand-in.
void InstallMagazineWeaponQuery(MagazineWeaponQuery* query);

class Magazine : public InventoryItem, public CartridgeStack {
 public:
  explicit Magazine(MagazineType* type);
  ~Magazine() override;

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Magazine || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Magazine); }
  const MagazineType* Type() const { return magazineType_; }
  MagazineType* Type() { return magazineType_; }
  bool IsPile() const { return cartridges_.IsPile(); }

  // --- the rounds ---
  MagazineCartridges& Cartridges() { return cartridges_; }
  const MagazineCartridges& Cartridges() const { return cartridges_; }
  int32_t GetAmmoCount() const { return cartridges_.CartridgeCount(); }
  int32_t Capacity() const { return cartridges_.CartridgeCapacity(); }
  void SetAmmoCount(int32_t n, const ObjectType* ammo = nullptr, float damage = 0.0f) {
    cartridges_.SetAmmoCount(n, ammo, damage);
  }
  // The server's count change, announced to the clients.
  void ServerSetAmmoCount(int32_t n);
  void TakeCartridgesFrom(Magazine& source, int32_t n) { cartridges_.TakeCartridgesFrom(source.cartridges_, n); }
  void RemoveCartridges(int32_t n) { cartridges_.RemoveCartridges(n); }
  bool HasLiveCartridge() const { return cartridges_.HasLiveCartridge(); }
  const ObjectType* GetTopCartridgeAmmo() const { return cartridges_.TopAmmo(); }
  float GetAmmoFraction() const { return cartridges_.AmmoFraction(); }
  // The object showing cartridge n (from 1) by its ammunition's model;
  // null outside the rounds or for a round without a model.
  Object* GetProxyCartridge(int32_t n);
  // The rounds' portable form against the type's ammunition.
  TransferAmmo ToTransferAmmo() const;
  // Replaces the rounds by a form from elsewhere: refused (one counted
  // line) when it names more than a list holds, more names than rounds or
  // a name twice; rounds above the type's capacity are cut (one line).
  bool ApplyToMagazine(const TransferAmmo& form);
  static int64_t RefusedForms();
  float reloadMagazine = 0.0f;
  float reloadMagazineTotal = 0.0f;

  // --- CartridgeStack ---
  Cartridge TakeTopCartridge() override { return cartridges_.TakeTopCartridge(); }
  Cartridge TakeBestCartridge() override { return cartridges_.TakeBestCartridge(); }
  bool AddCartridge(const Cartridge& cartridge) override { return cartridges_.AddCartridge(cartridge); }
  int32_t CartridgeCount() const override { return cartridges_.CartridgeCount(); }
  int32_t CartridgeCapacity() const override { return cartridges_.CartridgeCapacity(); }
  const ObjectType* StackAmmo() const override { return cartridges_.StackAmmo(); }
  void MarkCartridgesDirty() override { MarkNetworkDirty(NMCUpdateGeneric); }

  // --- damage ---
  // A pile's is the mean of its unspent rounds (-1 for none).
  float GetDamage() const override;
  // Spreads the damage over the rounds, then the object's own.
  void SetDamage(float value, bool local) override;

  // --- actions and use (magazine_actions.cpp) ---
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  void GetActionsWith(const ActionCollector& collect, EntityAI* other, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;
  bool GetActionTexts(AutoArray<RString>& texts, const Action& action, EntityAI* person) override;
  // Whether the magazine goes to the quick bar by itself: a thrown shell,
  // flare or smoke (initSpeed below 30) or an explosive to place.
  bool IsAutoQuickbar() const override;
  // Thrown, placed or loaded into the person's weapon; false when nothing
  // was done with it.
  bool UseMagazine(EntityAI& person);
  void OnUsed(EntityAI& user) override { UseMagazine(user); }
  // Into piles of its ammunition: false when nothing left the magazine.
  bool EmptyIntoPiles(EntityAI& person, std::vector<Ref<Magazine>>& piles);
  // Into the person's inventory, or on the ground in front of them.
  void GiveToPerson(EntityAI& person);
  void PlayUseSound();
  // Whether this pile's rounds fit the magazine, directly or through one
  // of its type's piles.
  bool PileFits(Magazine& target);

  // --- network ---
  int32_t GetNMType(int32_t updateClass) const override;
  static NetworkMessageFormat& CreateFormat(int32_t updateClass, NetworkMessageFormat& format);
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  // --- persistence ---
  LSError Serialize(ParamArchive& archive) override;
  // The item's record, int32 -1, the rounds' stream form.
  void SaveStorage(ValuePackWriter& out) const override;
  // After the item's record: a negative int32 and the rounds, or a count
  // of new rounds of the type's ammunition.
  bool LoadStorage(ValuePackReader& in) override;
  using EntityAI::LoadStorage;
  using EntityAI::SaveStorage;
  void CallOnStoreSave(ValuePackWriter& out) const override;
  bool CallOnStoreLoad(ValuePackReader& in) override;

 private:
  // The rounds changed by the server: the clients learn them.
  void AnnounceAmmo();
  // The count of a stored or received list held to the capacity.
  void CutToCapacity(const char* from);

  MagazineType* magazineType_ = nullptr;
  MagazineCartridges cartridges_;
  Ref<Object> cartridgeProxyObject_;
};

// The magazine an object is, or null.
Magazine* AsMagazine(Object* object);
void RegisterMagazineMessageFormats();
