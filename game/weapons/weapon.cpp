/*
 * Runs a weapon item whose muzzles each have a chamber and may have an attached magazine. Muzzles
 * hold wishes, chamberWanted and magazineWanted; Simulate turns them into reload requests for the
 * holder or, failing that, chambers a cartridge itself, and then cools the gun. Three separate
 * formats save the state: the raw storage record, the value-pack store record and the parameter
 * archive. In all of them the weapon type fixes the number of muzzles, so stored surplus is
 * dropped. Magazines are found through inventory slots, which the muzzle index selects.
 */
#include "game/weapons/weapon.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "config/class_db.h"
#include "config/param_archive.h"
#include "config/param_archive_member.h"

#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "core/value_pack.h"
#include "entities/entity_store_record.h"
#include "entities/weapons_state.h"
#include "game/inventory/magazine_actions.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/transfer_ammo.h"
#include "game/weapons/weapon_type.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"

// The muzzle count is fixed here from the type, and the loaders below never resize the list. A
// null type leaves no muzzles, so the loops over them do nothing.
Weapon::Weapon(WeaponType* type) : InventoryItem(type), weaponType_(type) {
  if (type == nullptr) return;
  muzzles_.resize(static_cast<size_t>(type->MuzzleCount()));
  for (int32_t i = 0; i < type->MuzzleCount(); ++i) muzzles_[static_cast<size_t>(i)].Init(this, i, type->Muzzle(i));
}

Weapon::~Weapon() = default;

namespace weapon_item {
namespace {

// Relaxed ordering is enough for this counter, since no other data is published through it.
std::atomic<int64_t> gRefusedWeaponRecords{0};

// A stored integer whatever the load pass; the fallback when absent.
int64_t WeaponStoredCount(const ParamArchive& archive, const char* name) {
  const ClassEntry* const current = archive.GetCurrentClass();
  const std::unique_ptr<ClassEntry> found = current != nullptr ? current->FindEntry(name) : nullptr;
  return found != nullptr ? found->GetInt64() : 0;
}

}  // namespace
}  // namespace weapon_item

// LoadStorage reads back in this same order: base item, raw count, then one binary record per
// muzzle. A change to one needs the same change in the other.
void Weapon::SaveStorage(ValuePackWriter& out) const {
  InventoryItem::SaveStorage(out);
  out.WriteRawInt32(MuzzleCount());
  for (const Muzzle& muzzle : muzzles_) muzzle.ToTransferAmmo().WriteBin(out);
}

bool Weapon::LoadStorage(ValuePackReader& in) {
  if (!InventoryItem::LoadStorage(in)) return false;
  int32_t count = 0;
  if (!in.ReadRawInt32(count)) return false;
  // The count comes from the record, so it is bounded before it can drive the loop. A refused
  // record is counted and logged at a throttled rate.
  if (count < 0 || count > kMaxStoredMuzzles) {
    weapon_item::gRefusedWeaponRecords.fetch_add(1, std::memory_order_relaxed);
    LstFThrottled(10.0f, "%s: stored record of %d muzzles refused", GetDebugName(), count);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    TransferAmmo form;
    if (!form.ReadBin(in)) return false;
    // The form is read even when the type has no such muzzle, which keeps the reader in step with
    // the data: with 3 stored and 2 present, the third is read and dropped.
    if (i < MuzzleCount()) muzzles_[static_cast<size_t>(i)].ApplyToMuzzle(form, &weaponType_->OwnerBank());
  }
  return true;
}

void Weapon::CallOnStoreSave(ValuePackWriter& out) const {
  InventoryItem::CallOnStoreSave(out);
  out.WriteContainerHeader(static_cast<uint32_t>(MuzzleCount()));
  for (const Muzzle& muzzle : muzzles_) muzzle.ToTransferAmmo().WriteValuePack(out);
}

bool Weapon::CallOnStoreLoad(ValuePackReader& in) {
  if (!InventoryItem::CallOnStoreLoad(in)) return false;
  const ValuePackValue header = in.ReadValue();
  // The kind is tested first because unsignedValue is taken as a muzzle count only for a container
  // header.
  if (header.kind != ValuePackValue::kContainerHeader) return false;
  if (header.unsignedValue > static_cast<uint64_t>(kMaxStoredMuzzles)) {
    weapon_item::gRefusedWeaponRecords.fetch_add(1, std::memory_order_relaxed);
    LstFThrottled(10.0f, "%s: stored record of %llu muzzles refused", GetDebugName(),
                  static_cast<unsigned long long>(header.unsignedValue));
    return false;
  }
  const auto count = static_cast<int32_t>(header.unsignedValue);
  bool loadedChamber = false;
  for (int32_t i = 0; i < count; ++i) {
    TransferAmmo form;
    if (!form.ReadValuePack(in)) return false;
    if (i >= MuzzleCount()) continue;
    Muzzle& muzzle = muzzles_[static_cast<size_t>(i)];
    muzzle.ApplyToMuzzle(form, &weaponType_->OwnerBank());
    // Remembers whether a restored muzzle holds rounds, so that a weapon loaded with empty
    // chambers causes no network update here.
    loadedChamber = loadedChamber || muzzle.chamber.Count() > 0;
  }
  // The server owns the chamber: the clients learn it with the update.
  if (loadedChamber && CurrentObjectNetwork().IsServer()) MarkNetworkDirty(NMCUpdateGeneric);
  return true;
}

EntityAI* Weapon::LoadStoredChild(ValuePackReader& in, const char* className, QuickBarPairs* quickBar) {
  StoredItemPlace place;
  // The place is read before className is tested, so its data is consumed even when no item can be
  // made.
  if (!ReadStoredItemPlace(in, place) || className == nullptr) return nullptr;
  // The names the record was saved with.
  const InventorySlotTable& slots = slots_ != nullptr ? *slots_ : CurrentInventorySlots();
  const int32_t slot = slots.FindSlot(place.location.c_str());
  if (slot < 0 || !CurrentEntityStoreHooks().IsStorableItemClass(className)) return nullptr;
  EntityAI* const made = CreateAttachmentEx(className, slot);
  // An index of -1 means that the item had no quick bar place. The pair holds a reference to the
  // new item for the caller to assign later.
  if (made != nullptr && quickBar != nullptr && place.quickBarIndex != -1) {
    quickBar->emplace_back(place.quickBarIndex, Ref<EntityAI>(made));
  }
  return made;
}

EntityAI* Weapon::CreateCharacterItem(const char* className, ValuePackReader& in, EntityAI* /*character*/,
                                      QuickBarPairs& quickBar) {
  return LoadStoredChild(in, className, &quickBar);
}

// Ties a muzzle to the magazine already in its slot: the magazine is attached as the wanted one,
// then the chamber is filled from it under the muzzle's rules, and last the magazine's inventory
// location is cleared.
void Weapon::ArmFromSlot(Muzzle& muzzle, Magazine& magazine) {
  muzzle.AttachWantedMagazine(&magazine);
  const ChamberRules rules = muzzle.Rules();
  muzzle.chamber.Fill(&magazine, &rules, false, -1);
  magazine.ClearInventoryLocation();
}

void Weapon::OnInventoryRestored() {
  for (int32_t i = 0; i < MuzzleCount(); ++i) {
    Muzzle& muzzle = muzzles_[static_cast<size_t>(i)];
    Magazine* const magazine = GetMagazineOfMuzzle(i);
    // A muzzle that already wants a magazine is left alone here, so a restored wish survives.
    // Rearm differs: it also replaces a wish for a magazine other than the attached one.
    if (magazine != nullptr && muzzle.magazineWanted == nullptr) ArmFromSlot(muzzle, *magazine);
  }
}

void Weapon::Rearm() {
  for (int32_t i = 0; i < MuzzleCount(); ++i) {
    Muzzle& muzzle = muzzles_[static_cast<size_t>(i)];
    Magazine* const magazine = GetMagazineOfMuzzle(i);
    if (magazine != nullptr && muzzle.magazineWanted.Get() != magazine) ArmFromSlot(muzzle, *magazine);
  }
}

int64_t Weapon::RefusedRecords() { return weapon_item::gRefusedWeaponRecords.load(std::memory_order_relaxed); }

LSError Weapon::Serialize(ParamArchive& archive) {
  if (const LSError error = InventoryItem::Serialize(archive); error != LSOK) return error;
  if (const LSError error = SerializeMuzzles(archive); error != LSOK) return error;
  if (const LSError error = ParamArchive::SerializeTemplate(archive, "currentMuzzle", currentMuzzle, 1, -1);
      error != LSOK) {
    return error;
  }
  // An archive without this entry loads as a cold gun instead of failing.
  if (archive.IsLoading() && !archive.Exists("gunHeatFactor")) {
    gunHeatFactor = 0.0f;
    return LSOK;
  }
  return archive.SerializeFloat("gunHeatFactor", gunHeatFactor, 1);
}

LSError Weapon::SerializeMuzzles(ParamArchive& archive) {
  constexpr const char* kName = "Muzzles";
  // A weapon without muzzles writes no list, and loading accepts a missing list, so the two cases
  // match.
  if (archive.IsSaving() && muzzles_.empty()) return LSOK;
  if (archive.IsLoading() && !archive.Exists(kName)) return LSOK;
  ParamArchiveMember list(archive, kName);
  if (!list.IsOpen()) return archive.OnError(LSStructure, kName);
  ParamArchive& items = list.Child();
  int32_t count = MuzzleCount();
  if (archive.IsSaving()) {
    if (const LSError error = items.SerializeInt("items", count, 1); error != LSOK) return error;
  } else {
    // The type decides the muzzles: more stored records are not read.
    count = static_cast<int32_t>(std::clamp<int64_t>(weapon_item::WeaponStoredCount(items, "items"), 0, MuzzleCount()));
  }
  for (int32_t i = 0; i < count; ++i) {
    char itemName[24];
    std::snprintf(itemName, sizeof itemName, "Item%d", i);
    // A gap in the stored items is tolerated: that muzzle keeps its present state and the next one
    // is still read.
    if (archive.IsLoading() && !items.Exists(itemName)) continue;
    ParamArchiveMember item(items, itemName);
    if (!item.IsOpen()) return items.OnError(LSStructure, itemName);
    if (const LSError error = muzzles_[static_cast<size_t>(i)].Serialize(item.Child()); error != LSOK) return error;
  }
  return LSOK;
}

void Weapon::Simulate(float deltaT, int32_t listIndex) {
  // Wishes are served before the base step, so a cartridge chambered now is already in place when
  // the base class simulates.
  ServeWantedItems();
  CoolDown(deltaT);
  InventoryItem::Simulate(deltaT, listIndex);
}

void Weapon::ServeWantedItems() {
  std::vector<MuzzleReloadRequest> requests;
  bool chamberRequest = false;
  for (int32_t i = 0; i < MuzzleCount(); ++i) {
    const Muzzle& muzzle = muzzles_[static_cast<size_t>(i)];
    const bool chamber = muzzle.chamberWanted != nullptr;
    // A wanted magazine that is already attached is no request; without this test a loaded weapon
    // would ask its holder for a reload in every step.
    const bool magazine = muzzle.magazineWanted != nullptr && muzzle.magazineWanted.Get() != GetMagazineOfMuzzle(i);
    if (!chamber && !magazine) continue;
    requests.push_back({i, muzzle.currentMode, chamber});
    chamberRequest = chamberRequest || chamber;
  }
  if (requests.empty()) return;
  // The holder may move magazines and so release this weapon's last owner.
  const Ref<Weapon> kept(this);
  // Nothing more happens if the holder took the requests, or if they were all for magazines: the
  // fallback below can chamber a round but cannot attach a magazine.
  if (CurrentWeaponItems().ReloadInHolder(*this, requests) || !chamberRequest) return;
  // Lying uncarried, the weapon chambers one wanted cartridge itself.
  for (const MuzzleReloadRequest& request : requests) {
    Muzzle& muzzle = muzzles_[static_cast<size_t>(request.muzzle)];
    Magazine* const item = AsMagazine(muzzle.chamberWanted.Get());
    if (item == nullptr || muzzle.type == nullptr || !muzzle.type->CanChamberFrom(*item)) continue;
    ChamberFromMagazine(request.muzzle, *item, true, -1);
    // One muzzle is served per step. Another muzzle's wish stays set and is collected again in the
    // next step.
    return;
  }
}

void Weapon::ChamberFromMagazine(int32_t index, Magazine& magazine, bool releaseWanted, int32_t count) {
  Muzzle* const muzzle = GetMuzzle(index);
  if (muzzle == nullptr || muzzle->type == nullptr) return;
  // Holds the magazine through the call, because an emptied pile may be deleted below while the
  // caller still has a plain reference to it.
  const Ref<Magazine> kept(&magazine);
  // Rounds move on the server alone; elsewhere just the wanted items and the revolving flag
  // change, so the same round is not taken twice.
  if (CurrentObjectNetwork().IsServer()) {
    const ChamberRules rules = muzzle->Rules();
    muzzle->chamber.Fill(&magazine, &rules, true, count);
    if (magazine.IsPile() && magazine.GetAmmoCount() == 0) CurrentMagazineActionServices().DeleteWithContents(magazine);
  }
  Magazine* const loaded = GetMagazineOfMuzzle(index);
  // chamberWanted keeps the attached magazine only if releaseWanted is false and there is one.
  // Setting magazineWanted to the attached magazine, or to null, leaves no difference for
  // ServeWantedItems to report, which closes the magazine request.
  muzzle->chamberWanted = releaseWanted || loaded == nullptr ? Ref<EntityAI>() : Ref<EntityAI>(loaded);
  muzzle->magazineWanted = Ref<EntityAI>(loaded);
  if (muzzle->reload > 1.0f && (muzzle->type->ejectType & kEjectManualRechamber) != 0) muzzle->chamber.revolving = true;
  // The clients learn the new chamber and wanted items with the update.
  MarkNetworkDirty(NMCUpdateGeneric);
}

Muzzle* Weapon::GetMuzzle(int32_t index) {
  return index >= 0 && index < MuzzleCount() ? &muzzles_[static_cast<size_t>(index)] : nullptr;
}

const Muzzle* Weapon::GetMuzzle(int32_t index) const {
  return index >= 0 && index < MuzzleCount() ? &muzzles_[static_cast<size_t>(index)] : nullptr;
}

int32_t Weapon::MagazineSlotOf(int32_t muzzle) const {
  if (muzzle < 0 || muzzle >= WeaponType::kMagazineSlotMuzzles) return -1;
  const InventorySlots& slots = slots_ != nullptr ? *slots_ : GameInventorySlots();
  // Muzzle 0 maps to the standard Magazine slot and muzzle 1 to the one after it, so the magazine
  // entries of StandardSlot must stay consecutive. Indices outside the supported range were turned
  // away above.
  return slots.StandardId(static_cast<StandardSlot>(static_cast<int32_t>(StandardSlot::Magazine) + muzzle));
}

Magazine* Weapon::GetMagazineOfMuzzle(int32_t muzzle) const {
  if (muzzle < 0 || muzzle >= MuzzleCount()) return nullptr;
  const int32_t slot = MagazineSlotOf(muzzle);
  if (slot < 0) return nullptr;
  EntityAI* const attached = FindAttachment(slot);
  // The slot may hold something else, so the kind is checked before the static cast, which does no
  // check of its own.
  return attached != nullptr && attached->IsKindOf(NetworkObjectKind::Magazine) ? static_cast<Magazine*>(attached)
                                                                                 : nullptr;
}

int32_t Weapon::MuzzleOfMagazineSlot(int32_t slotId) const {
  // MagazineSlotOf uses negative values for no slot; rejecting them here keeps a missing slot from
  // matching a muzzle.
  if (slotId < 0) return -1;
  for (int32_t muzzle = 0; muzzle < WeaponType::kMagazineSlotMuzzles; ++muzzle) {
    if (MagazineSlotOf(muzzle) == slotId) return muzzle;
  }
  return -1;
}

int32_t Weapon::FindMuzzleForMagazine(const EntityAI* magazine) const {
  if (magazine == nullptr || weaponType_ == nullptr || !magazine->IsKindOf(NetworkObjectKind::Magazine)) return -1;
  const MagazineType* const type = static_cast<const Magazine*>(magazine)->Type();
  if (type == nullptr) return -1;
  for (int32_t i = 0; i < MuzzleCount(); ++i) {
    const Muzzle& muzzle = muzzles_[static_cast<size_t>(i)];
    // A muzzle waiting for a different magazine is reserved for that one. Of the rest, the first
    // with a free magazine slot and a type that accepts the magazine wins, so muzzle order
    // matters.
    if (muzzle.magazineWanted != nullptr && muzzle.magazineWanted.Get() != magazine) continue;
    if (GetMagazineOfMuzzle(i) != nullptr || MagazineSlotOf(i) < 0) continue;
    if (muzzle.type != nullptr && muzzle.type->IsMagazineAccepted(type)) return i;
  }
  return -1;
}

bool Weapon::CanAttachMagazine(const EntityAI* magazine, int32_t slotId) const {
  return MuzzleOfMagazineSlot(slotId) != -1 && FindMuzzleForMagazine(magazine) != -1;
}

void Weapon::SetCurrentMuzzleAndMode(int32_t muzzle, int32_t mode) {
  currentMuzzle = muzzle;
  // currentMuzzle takes any index, including one without a muzzle such as -1; a mode is written
  // just when the muzzle exists.
  if (Muzzle* const record = GetMuzzle(muzzle)) record->currentMode = mode;
}

// Makes an empty pile that suits the top cartridge and returns it; moving the rounds is the
// caller's part. Null has several causes: an empty chamber top, a pile that could not be created,
// where the rounds stay, or no matching pile type, where count rounds are removed from the
// chamber.
Ref<Magazine> Weapon::UnloadToMagazine(EntityAI& person, Muzzle& muzzle, int32_t count) {
  const Cartridge& top = muzzle.chamber.GetCurrent();
  if (top.ammo == nullptr || muzzle.type == nullptr) return Ref<Magazine>();
  for (const Ref<MagazineType>& pile : muzzle.type->camberableFrom) {
    if (pile == nullptr || !pile->IsPile() || static_cast<const ObjectType*>(pile->Ammo()) != top.ammo.Get()) continue;
    Ref<Object> made(CurrentMagazineActionServices().NewMagazine(*pile));
    Magazine* const magazine = AsMagazine(made.Get());
    if (magazine == nullptr) {
      // The rounds stay chambered rather than vanish with the pile.
      ErrF("unable to create magazine %s", pile->GetClassName().CStr());
      return Ref<Magazine>();
    }
    Matrix4 placed = kIdentityMatrix4;
    placed.position = person.GetWorldPosition(person.CurrentState());
    magazine->SetTransform(placed);
    // The pile starts at zero so that it ends up holding just what UnloadInto moves out of the
    // chamber.
    magazine->SetAmmoCount(0);
    return Ref<Magazine>(magazine);
  }
  ErrF("unable to empty weapon, no suitable magazine for chambered ammo");
  muzzle.chamber.RemoveFromTop(count);
  return Ref<Magazine>();
}

bool FillMagazineFromChamber(Weapon& weapon, EntityAI& person, Muzzle& muzzle, int32_t count) {
  Ref<Magazine> magazine = weapon.UnloadToMagazine(person, muzzle, count);
  // On a revolving muzzle the current position may be empty while others are loaded, so the
  // cylinder is advanced until a pile can be made. With chamberSize 6 that is at most six further
  // tries.
  if (magazine == nullptr && muzzle.type != nullptr && (muzzle.type->ejectType & kEjectRevolving) != 0) {
    for (int32_t turn = 0; turn < muzzle.type->chamberSize && magazine == nullptr; ++turn) {
      muzzle.chamber.AdvanceCycle(muzzle.type->chamberSize);
      magazine = weapon.UnloadToMagazine(person, muzzle, count);
    }
  }
  if (magazine == nullptr) return false;
  const int32_t moved = muzzle.chamber.UnloadInto(magazine.Get(), count);
  if (moved == 0) {
    ErrF("unable to fill magazine %s from chamber",
         magazine->Type() != nullptr ? magazine->Type()->GetClassName().CStr() : "");
    muzzle.chamber.RemoveFromTop(count);
    return false;
  }
  if (magazine->GetAmmoCount() > 0) CurrentMagazineActionServices().Give(*magazine, person);
  return true;
}

// Heat stays between 0 and 1: firing stops at the upper bound and cooling at the lower one.
// CoolDown also ignores zero or negative time, which could otherwise heat the gun.
void Weapon::HeatUp() { gunHeatFactor = std::min(gunHeatFactor + kHeatPerShot, 1.0f); }

void Weapon::CoolDown(float seconds) {
  if (seconds > 0.0f) gunHeatFactor = std::max(gunHeatFactor - seconds * kCoolingPerSecond, 0.0f);
}
