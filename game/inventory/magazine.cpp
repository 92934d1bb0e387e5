/*
 * Keeps the cartridges of a magazine and moves them between memory, network updates, save archives
 * and storage. TransferAmmo is the common form: ToTransferAmmo packs the rounds on the way out,
 * and incoming lists go through ApplyToMagazine, which checks, decodes and cuts them to the
 * capacity. A stored plain count is the one input that goes round it. Changes of count or damage
 * made on the server mark the magazine for its general update, so that peers get the new list. The
 * weapon query decides whether a received list may replace the rounds held here.
 */
#include "game/inventory/magazine.h"

#include <atomic>
#include <strings.h>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "core/value_pack.h"
#include "entities/archive_defaults.h"
#include "entities/entity_messages.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "objects/object_link.h"
#include "objects/object_network.h"

namespace magazine {
namespace {

MagazineWeaponQuery gStandInWeaponQuery;
std::atomic<MagazineWeaponQuery*> gWeaponQuery{nullptr};
std::atomic<int64_t> gRefusedForms{0};

// The item's general update, whose items come before the magazine's.
constexpr int32_t kInventoryItemType = 157;

NetworkMessageFormat& BuildFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return Magazine::CreateFormat(updateClass, format);
}

void ScanFormat(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("isOn", NetworkMessageUpdateInventoryItem::kIsOnField);
  format.SetItemOffset("failingSwitchTime", NetworkMessageUpdateInventoryItem::kFailingSwitchTimeField);
  format.SetItemOffset("types", NetworkMessageUpdateMagazine::kTypesField);
  format.SetItemOffset("ammo", NetworkMessageUpdateMagazine::kAmmoField);
}

bool SameNames(const NetworkStringArray& a, const NetworkStringArray& b) {
  if (a.Size() != b.Size()) return false;
  for (int i = 0; i < a.Size(); ++i) {
    // Order counts but letter case does not: "A", "B" equals "a", "b" and differs from "B", "A".
    if (strcasecmp(a[i].CStr(), b[i].CStr()) != 0) return false;
  }
  return true;
}

bool SameCartridges(const NetworkTransferAmmoInfoArray& a, const NetworkTransferAmmoInfoArray& b) {
  if (a.Size() != b.Size()) return false;
  for (int i = 0; i < a.Size(); ++i) {
    // Values are compared exactly, with no tolerance, so the least change in one makes the lists
    // differ.
    if (a[i].count != b[i].count || a[i].value != b[i].value) return false;
  }
  return true;
}

int32_t CapacityOf(const MagazineType* type) { return type != nullptr ? type->Count() : 0; }

Ref<ObjectType> AmmoOf(const MagazineType* type) {
  return type != nullptr ? Ref<ObjectType>(type->Ammo()) : Ref<ObjectType>();
}

bool IsServerSide() { return CurrentObjectNetwork().IsServer(); }

}  // namespace
}  // namespace magazine

MagazineWeaponQuery& CurrentMagazineWeaponQuery() {
  MagazineWeaponQuery* const query = magazine::gWeaponQuery.load(std::memory_order_acquire);
  return query != nullptr ? *query : magazine::gStandInWeaponQuery;
}

void InstallMagazineWeaponQuery(MagazineWeaponQuery* query) {
  magazine::gWeaponQuery.store(query, std::memory_order_release);
}

void* NetworkMessageUpdateMagazine::Field(int32_t index) {
  switch (index) {
    case kTypesField: return &types;
    case kAmmoField: return &ammo;
    default: return NetworkMessageUpdateInventoryItem::Field(index);
  }
}

float NetworkMessageUpdateMagazine::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateMagazine>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateInventoryItem::CalculateError(previous);
  // Names and cartridges count separately, so a list that differs in both adds 20000.
  if (!magazine::SameNames(types, before->types)) error += 10000.0f;
  if (!magazine::SameCartridges(ammo, before->ammo)) error += 10000.0f;
  return error;
}

Magazine::Magazine(MagazineType* type)
    : InventoryItem(type),
      magazineType_(type),
      cartridges_(magazine::CapacityOf(type), magazine::AmmoOf(type), type != nullptr && type->IsPile()) {
  // A null type leaves a magazine of capacity 0 without rounds.
  if (type == nullptr) return;
  const int32_t initial = type->NewCount();
  cartridges_.items.Reserve(0, initial);
  cartridges_.SetAmmoCount(initial, nullptr, 0.0f);
}

Magazine::~Magazine() = default;

void Magazine::ServerSetAmmoCount(int32_t n) {
  // Anywhere but on the server the call does nothing; other machines learn the new count from the
  // update that AnnounceAmmo asks for.
  if (!magazine::IsServerSide()) return;
  SetAmmoCount(n, nullptr, 0.0f);
  AnnounceAmmo();
}

void Magazine::AnnounceAmmo() { MarkNetworkDirty(NMCUpdateGeneric); }

Object* Magazine::GetProxyCartridge(int32_t n) {
  // Counts from 1: with 30 rounds, 1 is items[0], 30 is items[29], and 0 or 31 gives null.
  if (n < 1 || n - 1 >= GetAmmoCount()) return nullptr;
  const ObjectType* const ammo = cartridges_.items[n - 1].ammo.Get();
  if (ammo == nullptr) return nullptr;
  LODShape* const model = ammo->GetShape();
  if (model == nullptr) return nullptr;
  // One proxy serves all the cartridges and is rebuilt when the model differs. The magazine holds
  // the reference, so a pointer from an earlier call may not survive a call for a cartridge with
  // another model.
  if (cartridgeProxyObject_ != nullptr && cartridgeProxyObject_->GetShape() == model) return cartridgeProxyObject_.Get();
  cartridgeProxyObject_ = Ref<Object>(new Object(model, CreationRecord{}, false));
  return cartridgeProxyObject_.Get();
}

TransferAmmo Magazine::ToTransferAmmo() const { return TransferAmmo(StackAmmo(), cartridges_.items); }

void Magazine::CutToCapacity(const char* from) {
  if (GetAmmoCount() <= Capacity()) return;
  // Logged before the resize, while the count is still the old one. With 35 rounds for a magazine
  // of 30, the first 30 are kept.
  LstF("%s: %d rounds %s for a magazine of %d, cut to %d", GetDebugName(), GetAmmoCount(), from, Capacity(),
       Capacity());
  cartridges_.items.Resize(Capacity());
}

bool Magazine::ApplyToMagazine(const TransferAmmo& form) {
  const char* why = nullptr;
  // Checked before anything is decoded, so a refused list leaves the rounds as they were. Each
  // refusal is counted, even when the throttled log line is not written.
  if (!form.IsAcceptable(&why)) {
    magazine::gRefusedForms.fetch_add(1, std::memory_order_relaxed);
    LstFThrottled(10.0f, "%s: cartridge list refused: %s", GetDebugName(), why);
    return false;
  }
  form.Decode(StackAmmo(), cartridges_.items);
  CutToCapacity("given");
  return true;
}

int64_t Magazine::RefusedForms() { return magazine::gRefusedForms.load(std::memory_order_relaxed); }

float Magazine::GetDamage() const {
  // A pile's damage is worked out from its rounds and not taken from the item's own value.
  if (IsPile()) return cartridges_.PileDamage();
  return InventoryItem::GetDamage();
}

void Magazine::SetDamage(float value, bool local) {
  const int32_t n = GetAmmoCount();
  // Spread before the item's damage is set, because GetDamage() must still give the old value
  // here. An empty magazine has no rounds to spread over and announces nothing.
  if (n > 0) cartridges_.SpreadDamage(value, GetDamage(), [] { return RandomFloat(); });
  InventoryItem::SetDamage(value, local);
  if (magazine::IsServerSide() && n > 0) AnnounceAmmo();
}

int32_t Magazine::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateMagazine::kType;
  return InventoryItem::GetNMType(updateClass);
}

NetworkMessageFormat& Magazine::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  InventoryItem::CreateFormat(updateClass, format);
  if (updateClass != NMCUpdateGeneric) return format;
  // Adds only what this message has beyond the item's update, whose members the base call has
  // already put in.
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateMagazine::kType, magazine::kInventoryItemType);
  return format;
}

int32_t Magazine::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = InventoryItem::TransferMsg(context);
  // Only the general update carries rounds. For class 1 a result up to 1 is turned into 0; other
  // results go back as they came.
  if (context.MessageClass() != NMCUpdateGeneric) return context.MessageClass() == 1 && result <= 1 ? 0 : result;
  if (result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateMagazine>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    ToTransferAmmo().ToMessage(message->types, message->ammo);
    return kNetworkTransferOk;
  }
  // A weapon last fired here knows its magazine's rounds better than a
  // peer that has not seen the shots yet.
  auto* const parent = static_cast<EntityAI*>(CastToEntityAI(NetworkObjectToObject(HierarchyParent())));
  const MagazineWeaponQuery& weapons = CurrentMagazineWeaponQuery();
  // The item's part of the update has already been taken by the base call; only the cartridge list
  // is passed over.
  if (parent != nullptr && weapons.IsWeapon(*parent) && weapons.FirstMuzzleChamberLocal(*parent)) {
    return kNetworkTransferOk;
  }
  TransferAmmo form;
  form.FromMessage(message->types, message->ammo);
  // A refused list still ends in a successful transfer, with the present rounds kept.
  ApplyToMagazine(form);
  return kNetworkTransferOk;
}

float Magazine::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = InventoryItem::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateMagazine>(&lastSent);
  if (message == nullptr) return error;
  TransferAmmo sent;
  sent.FromMessage(message->types, message->ammo);
  // The count is compared first, which spares the walk through the rounds when the sizes differ.
  if (GetAmmoCount() != message->ammo.Size() ||
      !TransferAmmo::Matches(StackAmmo(), cartridges_.items, sent.types, sent.info)) {
    // Added once, however many rounds differ.
    error += 100.0f;
  }
  return error;
}

LSError Magazine::Serialize(ParamArchive& archive) {
  if (const LSError error = InventoryItem::Serialize(archive); error != LSOK) return error;
  // A load reads values in its first pass only: a later pass would find
  // the rounds empty.
  if (archive.IsSaving() || archive.GetPass() <= 1) {
    TransferAmmo form;
    if (archive.IsSaving()) form = ToTransferAmmo();
    if (const LSError error = archive.SerializeObjectDef("ammoInfo", form, 1); error != LSOK) return error;
    // An archive below version 1 leaves the magazine's present rounds in place.
    if (archive.IsLoading() && archive.GetArVersion() >= 1) ApplyToMagazine(form);
  }
  if (const LSError error = SerializeWithDefault(archive, "reloadMagazine", reloadMagazine, 0.0f, 1); error != LSOK)
    return error;
  return SerializeWithDefault(archive, "reloadMagazineTotal", reloadMagazineTotal, 0.0f, 1);
}

void Magazine::SaveStorage(ValuePackWriter& out) const {
  InventoryItem::SaveStorage(out);
  // A negative count tells LoadStorage that a full cartridge list follows; 0 or more would be read
  // as a plain number of rounds.
  out.WriteRawInt32(-1);
  ToTransferAmmo().WriteBin(out);
}

bool Magazine::LoadStorage(ValuePackReader& in) {
  if (!InventoryItem::LoadStorage(in)) return false;
  int32_t count = 0;
  // A record of an item without rounds keeps the new magazine's.
  if (!in.ReadRawInt32(count)) return true;
  if (count >= 0) {
    if (count > Capacity()) {
      LstF("%s: stored count %d for a magazine of %d, cut to %d", GetDebugName(), count, Capacity(), Capacity());
    }
    // Emptied first, so that rounds put in by the constructor do not remain among the stored ones.
    cartridges_.items.Clear();
    SetAmmoCount(count, StackAmmo(), 0.0f);
    return true;
  }
  TransferAmmo form;
  // An unreadable list fails the load. A readable one that ApplyToMagazine refuses does not: the
  // magazine keeps its rounds and the load goes on.
  if (!form.ReadBin(in)) return false;
  ApplyToMagazine(form);
  return true;
}

// Writes the list alone, without the -1 that SaveStorage puts before it, so CallOnStoreLoad reads
// the form straight away.
void Magazine::CallOnStoreSave(ValuePackWriter& out) const { ToTransferAmmo().WriteValuePack(out); }

bool Magazine::CallOnStoreLoad(ValuePackReader& in) {
  TransferAmmo form;
  form.ReadValuePack(in);
  // A refused list changes no rounds, and the load still reports true.
  ApplyToMagazine(form);
  return true;
}

Magazine* AsMagazine(Object* object) {
  // The kind check is what makes the static_cast below valid; null or an object of another kind
  // gives null.
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Magazine)) return nullptr;
  return static_cast<Magazine*>(object);
}

void RegisterMagazineMessageFormats() {
  // Binds the message number to its format builder, its field offsets and its factory; the
  // factory's record must be the type that TransferMsg asks for, or the rounds are passed over.
  RegisterFormatBuilder(NetworkMessageUpdateMagazine::kType, &magazine::BuildFormat, &magazine::ScanFormat,
                        &NetworkMessageUpdateMagazine::Create);
}
