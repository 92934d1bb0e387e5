/*
 * Describes the update records of weapons and their muzzles, and moves values between live weapons
 * and those records. RegisterWeaponMessageFormats ties each record type to a format builder, a
 * scanner where there are items to bind, and a factory. A weapon's record nests one record for
 * each muzzle, so Weapon::TransferMsg runs the inherited transfer first and then works through its
 * muzzles in order. The error functions measure how far a weapon or a record has moved from an
 * earlier record, adding 100 to the inherited error for each difference they find.
 */
#include "game/weapons/weapon_messages.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_messages.h"
#include "entities/entity_messages.h"
#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/transfer_ammo.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_id.h"
#include "network/messages/network_transfer.h"
#include "objects/object_link.h"
#include "objects/object_network.h"

namespace weapon_messages {
namespace {

// Atomic, so that counting and reading need no lock even from different threads. Nothing here sets
// it back to zero.
std::atomic<int64_t> gDroppedClientUpdates{0};

// The item's general update, whose items come before the weapon's.
constexpr int32_t kInventoryItemRecordType = 157;
// The entity's position update, whose items come before the weapon's.
constexpr int32_t kPositionRecordType = 46;

// Serves both weapon records: the update class passed in decides which items Weapon::CreateFormat
// adds.
NetworkMessageFormat& BuildWeaponRecordFormat(int32_t updateClass, NetworkMessageFormat& format) {
  return Weapon::CreateFormat(updateClass, format);
}

void ScanWeaponRecordFormat(NetworkMessageFormat& format) {
  // Binds the inherited items first; the calls below add those of the inventory item and the
  // weapon. Each number is an index that the record's Field function has to answer for.
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  format.SetItemOffset("isOn", NetworkMessageUpdateInventoryItem::kIsOnField);
  format.SetItemOffset("failingSwitchTime", NetworkMessageUpdateInventoryItem::kFailingSwitchTimeField);
  format.SetItemOffset("muzzles", NetworkMessageUpdateWeapon::kMuzzlesField);
  format.SetItemOffset("currentMuzzle", NetworkMessageUpdateWeapon::kCurrentMuzzleField);
}

NetworkMessageFormat& BuildMuzzleRecordFormat(int32_t, NetworkMessageFormat& format) {
  // The position record has no items, so all of the muzzle's are its own.
  AddCatalogueMembersBeyond(format, NetworkMessageUpdateMuzzle::kType, NetworkMessageUpdatePositionMuzzle::kType);
  return format;
}

void ScanMuzzleRecordFormat(NetworkMessageFormat& format) {
  using M = NetworkMessageUpdateMuzzle;
  // The names must match the format's items and the numbers the cases in
  // NetworkMessageUpdateMuzzle::Field. A new item needs an entry in both places.
  format.SetItemOffset("magazineWanted", M::kMagazineWanted);
  format.SetItemOffset("chamberWanted", M::kChamberWanted);
  format.SetItemOffset("magazine", M::kMagazine);
  format.SetItemOffset("currentMode", M::kCurrentMode);
  format.SetItemOffset("burstLeft", M::kBurstLeft);
  format.SetItemOffset("reload", M::kReload);
  format.SetItemOffset("reloadDuration", M::kReloadDuration);
  format.SetItemOffset("types", M::kTypes);
  format.SetItemOffset("ammo", M::kAmmo);
}

// Hands the format back as it came, since this record has no items to add.
NetworkMessageFormat& BuildPositionMuzzleRecordFormat(int32_t, NetworkMessageFormat& format) { return format; }

void ScanPositionWeaponRecordFormat(NetworkMessageFormat& format) {
  ScanEntityFormat(format, NMCUpdatePosition);
  // The position record's own fields, in its order after the two ids.
  static constexpr const char* kPositionNames[] = {"deltaT",      "position",         "orientation", "speed",
                                                   "angVelocity", "simulationLength", "posFlags"};
  // Numbers follow the order of the names: deltaT gets 2, position 3, and so on up to posFlags at
  // 8. Moving a name in the list would bind it to another field.
  int32_t field = 2;
  for (const char* name : kPositionNames) format.SetItemOffset(name, field++);
  format.SetItemOffset("muzzles", NetworkMessageUpdatePositionWeapon::kMuzzlesField);
}

}  // namespace
}  // namespace weapon_messages

int64_t DroppedClientWeaponUpdates() { return weapon_messages::gDroppedClientUpdates.load(); }
void CountDroppedClientWeaponUpdate() { weapon_messages::gDroppedClientUpdates.fetch_add(1); }

void* NetworkMessageUpdateWeapon::Field(int32_t index) {
  switch (index) {
    case kMuzzlesField: return &muzzles;
    case kCurrentMuzzleField: return &currentMuzzle;
    // Indices that are not the weapon's own go to the base record, so its fields stay reachable
    // through this one function.
    default: return NetworkMessageUpdateInventoryItem::Field(index);
  }
}

float NetworkMessageUpdateWeapon::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdateWeapon>(&previous);
  // An earlier record of another type, or one that cannot be read as a weapon's, offers nothing to
  // compare, so the error is that of a first update.
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateInventoryItem::CalculateError(previous);
  // Only muzzles present in both records are compared one by one; each surplus one counts as a
  // difference. With 3 muzzles against 2 and one changed mode there are 2 differences, which add
  // 200.
  const int common = std::min(muzzles.Size(), before->muzzles.Size());
  int differences = std::abs(muzzles.Size() - before->muzzles.Size());
  for (int i = 0; i < common; ++i) {
    const auto* const a = AsRecord<NetworkMessageUpdateMuzzle>(muzzles[i].Get());
    const auto* const b = AsRecord<NetworkMessageUpdateMuzzle>(before->muzzles[i].Get());
    // An entry that is missing or not a muzzle record on either side is passed over and adds
    // nothing.
    if (a == nullptr || b == nullptr) continue;
    if (a->currentMode != b->currentMode) ++differences;
    if (!(a->magazineWanted == b->magazineWanted)) ++differences;
  }
  error += 100.0f * static_cast<float>(differences);
  if (currentMuzzle != before->currentMuzzle) error += 100.0f;
  return error;
}

void* NetworkMessageUpdatePositionWeapon::Field(int32_t index) {
  if (index == kMuzzlesField) return &muzzles;
  return NetworkMessageUpdatePositionVehicle::Field(index);
}

float NetworkMessageUpdatePositionWeapon::CalculateError(const NetworkMessage& previous) const {
  const auto* const before = AsRecord<NetworkMessageUpdatePositionWeapon>(&previous);
  // Without a weapon record to compare with, only the inherited error is left.
  if (before == nullptr) return NetworkMessageUpdatePositionVehicle::CalculateError(previous);
  // Just the number of muzzles is compared, since their position records have no content: 1 muzzle
  // against 3 adds 200.
  return NetworkMessageUpdatePositionVehicle::CalculateError(previous) +
         100.0f * static_cast<float>(std::abs(muzzles.Size() - before->muzzles.Size()));
}

void* NetworkMessageUpdateMuzzle::Field(int32_t index) {
  switch (index) {
    case kMagazineWanted: return &magazineWanted;
    case kChamberWanted: return &chamberWanted;
    case kMagazine: return &magazine;
    case kCurrentMode: return &currentMode;
    case kBurstLeft: return &burstLeft;
    case kReload: return &reload;
    case kReloadDuration: return &reloadDuration;
    case kTypes: return &types;
    case kAmmo: return &ammo;
    // There is no base record to ask here, so an unknown index gives null and the caller has to
    // expect it.
    default: return nullptr;
  }
}

void RegisterWeaponMessageFormats() {
  namespace wm = weapon_messages;
  RegisterFormatBuilder(NetworkMessageUpdateMuzzle::kType, &wm::BuildMuzzleRecordFormat, &wm::ScanMuzzleRecordFormat,
                        &NetworkMessageUpdateMuzzle::Create);
  // No scanner is given because the record has no items whose offsets could be set.
  RegisterFormatBuilder(NetworkMessageUpdatePositionMuzzle::kType, &wm::BuildPositionMuzzleRecordFormat, nullptr,
                        &NetworkMessageUpdatePositionMuzzle::Create);
  RegisterFormatBuilder(NetworkMessageUpdateWeapon::kType, &wm::BuildWeaponRecordFormat, &wm::ScanWeaponRecordFormat,
                        &NetworkMessageUpdateWeapon::Create);
  // Shares its builder with the general weapon record but needs its own scanner, because the two
  // records have different fields.
  RegisterFormatBuilder(NetworkMessageUpdatePositionWeapon::kType, &wm::BuildWeaponRecordFormat,
                        &wm::ScanPositionWeaponRecordFormat, &NetworkMessageUpdatePositionWeapon::Create);
}

// --- the muzzle's and the weapon's transfers ---

namespace weapon_messages {
namespace {

NetworkRef SentMuzzleRef(const EntityAI* target) {
  // An empty reference stands for no magazine. Both the receiving side and the error comparison
  // rely on that form.
  if (target == nullptr) return NetworkRef{};
  const NetworkId id = target->GetNetworkId();
  // An object without a network id is only logged; its reference is still sent.
  if (id.creator == 0) LstF("Ref to nonnetwork object %s", target->GetDebugName());
  return id.ToRef();
}

// Only a live magazine is taken; anything else is none.
Magazine* ReceivedMagazine(NetworkComponent* component, const NetworkRef& ref) {
  // Both parts have to be zero to mean none. A reference with just one of them zero is still
  // looked up.
  if (ref.creator == 0 && ref.id == 0) return nullptr;
  NetworkObject* const object =
      CastNetworkObject(ResolveNetworkObject(component, NetworkId(ref)), NetworkObjectKind::Magazine);
  // An object that is not found, or is of another kind, comes out as null, so callers see the same
  // result as for no magazine.
  return AsMagazine(NetworkObjectToObject(object));
}

}  // namespace
}  // namespace weapon_messages

int32_t Muzzle::TransferMsg(const NetworkMessageContext& context, VehicleTypeBank* bank) {
  namespace wm = weapon_messages;
  // Muzzles have values in the class 0 update only; for other classes the call succeeds without
  // touching the record.
  if (context.MessageClass() != 0) return kNetworkTransferOk;
  auto* const message = AsRecord<NetworkMessageUpdateMuzzle>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->currentMode = currentMode;
    message->burstLeft = burstLeft;
    message->reloadDuration = reloadDuration;
    message->magazineWanted = wm::SentMuzzleRef(magazineWanted.Get());
    message->reload = reload;
    message->chamberWanted = wm::SentMuzzleRef(chamberWanted.Get());
    // The chamber travels as two lists, the ammo types and the rounds that refer to them, so the
    // two must be written and read together.
    ToTransferAmmo().ToMessage(message->types, message->ammo);
    return kNetworkTransferOk;
  }
  currentMode = message->currentMode;
  burstLeft = message->burstLeft;
  reloadDuration = message->reloadDuration;
  Magazine* const wanted = wm::ReceivedMagazine(context.Component(), message->magazineWanted);
  // Set even when the result is null, so a magazine that cannot be found clears the earlier wish.
  magazineWanted = Ref<EntityAI>(wanted);
  // Another magazine than the one loaded: it is on its way into the slot.
  if (wanted != nullptr && wanted != GetMagazine()) AttachWantedMagazine(wanted);
  chamberWanted = Ref<EntityAI>(wm::ReceivedMagazine(context.Component(), message->chamberWanted));
  // A muzzle that keeps its chamber locally is not overwritten by what arrives. The other values
  // above are taken either way.
  if (!chamberLocal) {
    TransferAmmo form;
    form.FromMessage(message->types, message->ammo);
    ApplyToMuzzle(form, bank);
  }
  return kNetworkTransferOk;
}

// The type returned here must agree with the items CreateFormat adds and with the record
// TransferMsg casts to for the same update class.
int32_t Weapon::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateWeapon::kType;
  if (updateClass == NMCUpdatePosition) return NetworkMessageUpdatePositionWeapon::kType;
  return InventoryItem::GetNMType(updateClass);
}

NetworkMessageFormat& Weapon::CreateFormat(int32_t updateClass, NetworkMessageFormat& format) {
  // The inherited items have to come first: the catalogue members added below are those beyond the
  // base record, and they follow it in order.
  InventoryItem::CreateFormat(updateClass, format);
  if (updateClass == NMCUpdateGeneric) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdateWeapon::kType, weapon_messages::kInventoryItemRecordType);
  } else if (updateClass == NMCUpdatePosition) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdatePositionWeapon::kType, weapon_messages::kPositionRecordType);
  }
  return format;
}

int32_t Weapon::TransferMsg(NetworkMessageContext& context) {
  // The server owns every weapon: what a client says of one is dropped.
  if (!context.IsSending() && context.MessageClass() == NMCUpdateGeneric && CurrentObjectNetwork().IsServer()) {
    // The test stands before the inherited transfer, so the general item values are not applied
    // either. The answer is still success, and a client's position updates do not come under this
    // test.
    CountDroppedClientWeaponUpdate();
    return kNetworkTransferOk;
  }
  const int32_t result = InventoryItem::TransferMsg(context);
  // Codes above 1 end the transfer; 0 and 1 let it go on. The same limit is used for the nested
  // muzzles below.
  if (result > 1) return result;
  if (context.MessageClass() == NMCUpdatePosition) return TransferPositionMuzzles(context);
  // The result is at most 1 by now, so class 1 answers 0 and the remaining classes pass on the
  // inherited result.
  if (context.MessageClass() != NMCUpdateGeneric) return context.MessageClass() == 1 && result <= 1 ? 0 : result;
  auto* const message = AsRecord<NetworkMessageUpdateWeapon>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->currentMuzzle = currentMuzzle;
    // Emptied before it is resized, so no nested record from an earlier use of the message is left
    // in it.
    message->muzzles.Clear();
    message->muzzles.Resize(MuzzleCount());
    for (int i = 0; i < MuzzleCount(); ++i) {
      message->muzzles[i] = CreateNetworkMessage(MuzzleMessageType(context.MessageClass()));
      // Stops at the first record that cannot be made; the muzzles before it are already filled
      // in.
      if (message->muzzles[i].Get() == nullptr) return kNetworkTransferBadRecord;
      NetworkMessageContext nested(message->muzzles[i].Get(), context.Component(), context.MessageClass(),
                                   NetworkTransferDirection::ObjectToRecord);
      // The nested context starts on its own, so the guaranteed flag has to be carried over from
      // the weapon's.
      nested.SetGuaranteed(context.IsGuaranteed());
      const int32_t code = muzzles_[static_cast<size_t>(i)].TransferMsg(nested);
      if (code > 1) return code;
    }
    return kNetworkTransferOk;
  }
  currentMuzzle = message->currentMuzzle;
  // The bank is needed to turn received ammo types back into the chamber's rounds. A weapon
  // without a type has none to give, and null is passed on.
  VehicleTypeBank* const bank = weaponType_ != nullptr ? &weaponType_->OwnerBank() : nullptr;
  // The muzzles stay those of the type: entries beyond them are ignored.
  const int common = std::min(MuzzleCount(), message->muzzles.Size());
  for (int i = 0; i < common; ++i) {
    // A missing entry leaves that muzzle as it is, and the ones after it are still read.
    if (message->muzzles[i].Get() == nullptr) continue;
    NetworkMessageContext nested(message->muzzles[i].Get(), context.Component(), context.MessageClass(),
                                 NetworkTransferDirection::RecordToObject);
    const int32_t code = muzzles_[static_cast<size_t>(i)].TransferMsg(nested, bank);
    if (code > 1) return code;
  }
  return kNetworkTransferOk;
}

int32_t Weapon::TransferPositionMuzzles(NetworkMessageContext& context) {
  auto* const message = AsRecord<NetworkMessageUpdatePositionWeapon>(context.Record());
  // A muzzle's position update carries nothing: receiving changes nothing.
  if (message == nullptr || !context.IsSending()) return kNetworkTransferOk;
  // The sender still makes one empty record for each muzzle, so the list's length matches the
  // muzzle count that the position record's error compares.
  message->muzzles.Clear();
  message->muzzles.Resize(MuzzleCount());
  for (int i = 0; i < MuzzleCount(); ++i) {
    message->muzzles[i] = CreateNetworkMessage(MuzzleMessageType(context.MessageClass()));
    if (message->muzzles[i].Get() == nullptr) return kNetworkTransferBadRecord;
  }
  return kNetworkTransferOk;
}

// Compares the live weapon with the record last sent, where CalculateError compares two records.
// The two weigh modes, wanted magazines and the current muzzle alike; this one looks at the
// chambers as well.
float Weapon::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = InventoryItem::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateWeapon>(&lastSent);
  if (message == nullptr) return error;
  const int common = std::min(MuzzleCount(), message->muzzles.Size());
  int differences = std::abs(MuzzleCount() - message->muzzles.Size());
  for (int i = 0; i < common; ++i) {
    const auto* const sent = AsRecord<NetworkMessageUpdateMuzzle>(message->muzzles[i].Get());
    if (sent == nullptr) continue;
    const Muzzle& muzzle = muzzles_[static_cast<size_t>(i)];
    if (muzzle.currentMode != sent->currentMode) ++differences;
    // The live magazine is turned into a reference by the function used for sending, so no
    // magazine equals the empty reference that was sent for it.
    if (!(weapon_messages::SentMuzzleRef(muzzle.magazineWanted.Get()) == sent->magazineWanted)) ++differences;
    const ObjectType* const defaultAmmo = muzzle.type != nullptr ? muzzle.type->GetDefaultAmmo() : nullptr;
    TransferAmmo sentChamber;
    // The sent lists are unpacked into the transfer form first, because the chamber is compared in
    // that form.
    sentChamber.FromMessage(sent->types, sent->ammo);
    // The counts are compared first, so Matches runs only when both chambers hold the same number
    // of rounds.
    const bool sameChamber =
        sentChamber.info.Size() == muzzle.chamber.Count() &&
        TransferAmmo::Matches(defaultAmmo, muzzle.chamber.items, sentChamber.types, sentChamber.info);
    // Added straight to the error, with the same weight as a counted difference. A new mode and a
    // changed chamber in one muzzle, together with another current muzzle, add 300.
    if (!sameChamber) error += 100.0f;
  }
  error += 100.0f * static_cast<float>(differences);
  if (currentMuzzle != message->currentMuzzle) error += 100.0f;
  return error;
}
