/*
 * Carries a turret's state between machines in three messages: creation, general update and
 * position update. Registration ties each message type to a format builder, an offset scan and a
 * record factory, and the Field enumerators link the scanned names to the members of the records.
 * Turret::TransferMsg fills a record when sending and applies it when receiving, except that a
 * received creation is handled by TurretFromCreation, which gives an existing turret its network
 * id. CalculateKindError weighs the live turret against the last record sent, with the same
 * weights that CalculateError uses between two records.
 */
#include "vehicles/turret/turret_messages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/diagnostics.h"
#include "entities/person.h"
#include "entities/person_messages.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace turret_messages {
namespace {

// The weights rank the changes against each other: one change of gunner counts as much as a
// hundred changed locks or weapons, or a thousand switches of the search light.
constexpr float kGunnerWeight = 10000.0f;
constexpr float kFlagWeight = 100.0f;
constexpr float kLightWeight = 10.0f;
constexpr float kHiddenWeight = 10.0f;
constexpr float kAngleWeight = 10.0f;
// No table class stands before the turret's members.
constexpr int32_t kNoBaseType = -1;
// A received weapon or magazine list is read up to this many elements.
constexpr int32_t kMaxReceivedItems = 256;

// The fields after the object id (0 and 1).
enum Field : int32_t {
  // One numbering runs through the three messages, so kGunner is 4 and kGunStabilized is 11
  // although their records hold no vehicle or path. The scans and the Field methods must use the
  // same enumerators, and a new member needs an entry in both.
  kVehicle = 2,
  kPath,
  kGunner,
  kLocked,
  kCrewHiddenWanted,
  kWeapons,
  kMagazines,
  kCurrentWeapon,
  kSearchLightOn,
  kGunStabilized,
  kYRotWanted,
  kXRotWanted,
};

// The fallback of the three Field methods: it answers for the two id members the records inherit
// and gives null for an index that belongs to no member of the record.
void* ObjectIdField(NetworkMessageNetworkObject& message, int32_t index) {
  switch (index) {
    case 0: return &message.objectCreator;
    case 1: return &message.objectId;
    default: return nullptr;
  }
}

// The id items are created before the catalogue's members because the scans expect them at indexes
// 0 and 1.
NetworkMessageFormat& BuildTurretFormat(int32_t type, NetworkMessageFormat& format) {
  CreateFormatObjectId(format);
  AddCatalogueMembersBeyond(format, type, kNoBaseType);
  return format;
}

// The builders ignore the type they are called with and pass their own record's kType, so each one
// must be registered under that same type.
NetworkMessageFormat& BuildCreation(int32_t, NetworkMessageFormat& format) {
  return BuildTurretFormat(NetworkMessageCreateTurret::kType, format);
}
NetworkMessageFormat& BuildUpdate(int32_t, NetworkMessageFormat& format) {
  return BuildTurretFormat(NetworkMessageUpdateTurret::kType, format);
}
NetworkMessageFormat& BuildPosition(int32_t, NetworkMessageFormat& format) {
  return BuildTurretFormat(NetworkMessageUpdatePositionTurret::kType, format);
}

// Ties the item names of the format to the indexes that the record's Field method answers. An
// index set here without a case there would yield a null address.
void ScanCreation(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  format.SetItemOffset("vehicle", kVehicle);
  format.SetItemOffset("path", kPath);
}

// The names must match those in the format, while the indexes keep the shared numbering and so
// start at 4 after the id.
void ScanUpdate(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  format.SetItemOffset("gunner", kGunner);
  format.SetItemOffset("locked", kLocked);
  format.SetItemOffset("crewHiddenWanted", kCrewHiddenWanted);
  format.SetItemOffset("weapons", kWeapons);
  format.SetItemOffset("magazines", kMagazines);
  format.SetItemOffset("currentWeapon", kCurrentWeapon);
  format.SetItemOffset("searchLightOn", kSearchLightOn);
}

void ScanPosition(NetworkMessageFormat& format) {
  ScanObjectIdOffsets(format, 0, 1);
  format.SetItemOffset("gunStabilized", kGunStabilized);
  format.SetItemOffset("yRotWanted", kYRotWanted);
  format.SetItemOffset("xRotWanted", kXRotWanted);
}

// Equal or not a number: no difference.
bool FloatDiffers(float a, float b) { return a < b || a > b; }

float AngleError(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) ? 0.0f : kAngleWeight * std::fabs(a - b);
}

// Used when writing a message. Null becomes the zero reference, which Resolved reads back as no
// object. An object without a network id is reported, but its reference is still returned, with
// creator 0.
NetworkRef IdOf(const NetworkObject* object) {
  if (object == nullptr) return NetworkRef{};
  const NetworkId id = object->GetNetworkId();
  if (id.creator == 0) ErrF("Ref to nonnetwork object %s", object->GetDebugName());
  return id.ToRef();
}

// The same mapping as IdOf without the report, for the error calculations, which only compare and
// send nothing.
NetworkRef QuietIdOf(const NetworkObject* object) {
  return object != nullptr ? object->GetNetworkId().ToRef() : NetworkRef{};
}

// Creator 0 means that no object was named, so no lookup is made. Callers static_cast the result,
// so the kind they pass must match the type they cast to.
NetworkObject* Resolved(NetworkComponent* component, const NetworkRef& ref, NetworkObjectKind kind) {
  if (ref.creator == 0) return nullptr;
  return CastNetworkObject(ResolveNetworkObject(component, NetworkId(ref)), kind);
}

// The order of the held items is kept, which matters because HeldChange compares position by
// position.
void WriteHeld(const HeldItems& held, NetworkRefArray& out) {
  out.Clear();
  out.Resize(held.Size());
  for (int32_t i = 0; i < held.Size(); ++i) out[i] = IdOf(held.Get(i));
}

// Counts the difference in length plus each differing position in the common part. Holding A, B, C
// after sending A, C gives 1 for the length and 1 for B against C, so 2. Removing an early item
// therefore also counts the items that shift behind it.
int32_t HeldChange(const HeldItems& held, const NetworkRefArray& sent) {
  const int32_t common = std::min(held.Size(), sent.Size());
  int32_t change = std::abs(held.Size() - sent.Size());
  for (int32_t i = 0; i < common; ++i) change += QuietIdOf(held.Get(i)) == sent[i] ? 0 : 1;
  return change;
}

// Only entities of the kind: a list of weapons never takes a person.
std::vector<Ref<EntityAI>> ReceivedItems(NetworkComponent* component, const NetworkRefArray& ids,
                                         NetworkObjectKind kind) {
  std::vector<Ref<EntityAI>> items;
  // Bounds the work a received list can cause: of 300 ids only the first 256 are looked up.
  const int32_t count = std::min(ids.Size(), kMaxReceivedItems);
  for (int32_t i = 0; i < count; ++i) {
    auto* const item = static_cast<EntityAI*>(Resolved(component, ids[i], kind));
    // An id that resolves to nothing is reported and skipped, so the result can be shorter than
    // the list and its positions need not match those of the ids.
    if (item == nullptr) {
      ErrF("Ref to nonnetwork or nonexistent object !");
      continue;
    }
    // The Ref keeps the item alive while the caller empties the turret's own list before adding it
    // again.
    items.emplace_back(item);
  }
  return items;
}

}  // namespace
}  // namespace turret_messages

// Gives the address of the member behind an index, so the caller must read or write it as that
// member's type.
void* NetworkMessageCreateTurret::Field(int32_t index) {
  namespace tm = turret_messages;
  switch (index) {
    case tm::kVehicle: return &vehicle;
    case tm::kPath: return &path;
    default: return tm::ObjectIdField(*this, index);
  }
}

// The cases mirror ScanUpdate: each index set there has its member here, and the rest falls
// through to the id.
void* NetworkMessageUpdateTurret::Field(int32_t index) {
  namespace tm = turret_messages;
  switch (index) {
    case tm::kGunner: return &gunner;
    case tm::kLocked: return &locked;
    case tm::kCrewHiddenWanted: return &crewHiddenWanted;
    case tm::kWeapons: return &weapons;
    case tm::kMagazines: return &magazines;
    case tm::kCurrentWeapon: return &currentWeapon;
    case tm::kSearchLightOn: return &searchLightOn;
    default: return tm::ObjectIdField(*this, index);
  }
}

// The counterpart of ScanPosition, with the same three indexes.
void* NetworkMessageUpdatePositionTurret::Field(int32_t index) {
  namespace tm = turret_messages;
  switch (index) {
    case tm::kGunStabilized: return &gunStabilized;
    case tm::kYRotWanted: return &yRotWanted;
    case tm::kXRotWanted: return &xRotWanted;
    default: return tm::ObjectIdField(*this, index);
  }
}

float NetworkMessageUpdateTurret::CalculateError(const NetworkMessage& previous) const {
  namespace tm = turret_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateTurret>(&previous);
  // A previous record of another type offers nothing to compare with, so the update counts as a
  // first one.
  if (before == nullptr) return CalculateInitialError();
  float error = 0.0f;
  if (!(gunner == before->gunner)) error += tm::kGunnerWeight;
  if (locked != before->locked) error += tm::kFlagWeight;
  // FloatDiffers is false when either value is not a number, so such a value adds nothing and the
  // sum stays finite.
  if (tm::FloatDiffers(crewHiddenWanted, before->crewHiddenWanted)) error += tm::kHiddenWeight;
  // RefArrayChange yields a count, so two changed weapons add 200. A new gunner who also changes
  // the lock gives 10000 + 100 = 10100.
  error += tm::kFlagWeight * static_cast<float>(RefArrayChange(weapons, before->weapons));
  error += tm::kFlagWeight * static_cast<float>(RefArrayChange(magazines, before->magazines));
  if (!(currentWeapon == before->currentWeapon)) error += tm::kFlagWeight;
  if (searchLightOn != before->searchLightOn) error += tm::kLightWeight;
  return error;
}

float NetworkMessageUpdatePositionTurret::CalculateError(const NetworkMessage& previous) const {
  namespace tm = turret_messages;
  const auto* const before = AsRecord<NetworkMessageUpdatePositionTurret>(&previous);
  if (before == nullptr) return CalculateInitialError();
  // For example, a switched stabilisation with the y angle 0.2 away and the x angle unchanged
  // gives 100 + 2 + 0 = 102.
  float error = gunStabilized != before->gunStabilized ? tm::kFlagWeight : 0.0f;
  return error + tm::AngleError(yRotWanted, before->yRotWanted) + tm::AngleError(xRotWanted, before->xRotWanted);
}

// Builds no turret: the receiver's vehicle already has its turrets, and the message only says
// which of them the id belongs to. The vehicle must therefore be resolvable by its own id before
// this can succeed.
Ref<Turret> TurretFromCreation(const NetworkMessageCreateTurret& message, NetworkComponent* component) {
  namespace tm = turret_messages;
  // Every turret is the server's own: a client's creation would take one
  // over.
  if (CurrentObjectNetwork().IsServer()) return Ref<Turret>();
  auto* const vehicle =
      static_cast<Transport*>(tm::Resolved(component, message.vehicle, NetworkObjectKind::Transport));
  if (vehicle == nullptr) return Ref<Turret>();
  const int32_t length = message.path.Size();
  // The length is checked before the path is followed, so that an empty or overlong list from the
  // network never reaches the search.
  if (length == 0 || length > NetworkMessageCreateTurret::kMaxPathLength) return Ref<Turret>();
  Turret* const turret = vehicle->FindTurretByPath(message.path.Data(), length);
  if (turret == nullptr) return Ref<Turret>();
  // This comes after all the checks, so a refused creation leaves the vehicle's turrets as they
  // were.
  turret->TakeRemoteId(NetworkId{message.objectCreator, message.objectId});
  return Ref<Turret>(turret);
}

void RegisterTurretMessageFormats() {
  namespace tm = turret_messages;
  // Each call must name the builder, scan and factory of one and the same record, since the scan's
  // indexes are only meaningful to that record's Field method.
  RegisterFormatBuilder(NetworkMessageCreateTurret::kType, &tm::BuildCreation, &tm::ScanCreation,
                        &NetworkMessageCreateTurret::Create);
  RegisterFormatBuilder(NetworkMessageUpdateTurret::kType, &tm::BuildUpdate, &tm::ScanUpdate,
                        &NetworkMessageUpdateTurret::Create);
  RegisterFormatBuilder(NetworkMessageUpdatePositionTurret::kType, &tm::BuildPosition, &tm::ScanPosition,
                        &NetworkMessageUpdatePositionTurret::Create);
}

// --- the turret's side ------------------------------------------------------------------------------

int32_t Turret::GetNMType(int32_t updateClass) const {
  // The type returned for a class must be the record that TransferMsg casts to for that class.
  // Other classes have no turret message and give -1.
  switch (updateClass) {
    case NMCCreate: return NetworkMessageCreateTurret::kType;
    case NMCUpdateGeneric: return NetworkMessageUpdateTurret::kType;
    case NMCUpdatePosition: return NetworkMessageUpdatePositionTurret::kType;
    default: return -1;
  }
}

void Turret::CreateOnNetwork(NetworkSubobjectCreation& creation) {
  // Creator 0 means that the turret has no network id yet, so a turret that already has one is not
  // created again. Its items and nested turrets are still visited, since some of them may lack an
  // id.
  if (GetNetworkId().creator == 0) creation.CreateLocalObject(*this);
  items_.CreateOnNetwork(creation);
  for (int32_t i = 0; i < NestedCount(); ++i) Nested(i).CreateOnNetwork(creation);
}

int32_t Turret::TransferMsg(NetworkMessageContext& context) {
  namespace tm = turret_messages;
  const int32_t result = TransferBase(context);
  // A base result above 1 ends the transfer before any of the turret's own fields is read or
  // written.
  if (result > 1) return result;
  const bool sending = context.IsSending();
  switch (context.MessageClass()) {
    case NMCCreate: {
      auto* const message = AsRecord<NetworkMessageCreateTurret>(context.Record());
      // Creation is only written here. On the receiving side TurretFromCreation has to find the
      // turret first, so there is nothing left to apply.
      if (message == nullptr || !sending) return kNetworkTransferOk;
      message->vehicle = tm::IdOf(&vehicle_);
      AutoArray<int32_t> path;
      // The path leads from the vehicle to this turret, and the receiver follows it with
      // FindTurretByPath.
      GetTurretPath(vehicle_, *this, path);
      message->path = path;
      return kNetworkTransferOk;
    }
    case NMCUpdateGeneric: {
      auto* const message = AsRecord<NetworkMessageUpdateTurret>(context.Record());
      if (message == nullptr) return kNetworkTransferOk;
      if (sending) {
        message->gunner = tm::IdOf(gunner_.Get());
        message->locked = locked;
        message->crewHiddenWanted = crewHiddenWanted;
        message->searchLightOn = searchLightOn;
        tm::WriteHeld(items_.Weapons(), message->weapons);
        tm::WriteHeld(items_.Magazines(), message->magazines);
        WeaponModePtr current;
        items_.GetCurrentWeapon(current);
        message->currentWeapon = tm::IdOf(current.GetWeapon());
        return kNetworkTransferOk;
      }
      // A vehicle that is being deleted takes no part of the update, so nobody is put aboard it
      // and no weapons are added.
      if (vehicle_.IsMarkedDeleted()) return kNetworkTransferOk;
      ApplyGunner(context, *message);
      locked = message->locked;
      // A value that is not finite keeps the previous wanted hiding, since clamping would let NaN
      // through. A finite 1.4 is stored as 1.
      if (std::isfinite(message->crewHiddenWanted)) {
        crewHiddenWanted = std::clamp(message->crewHiddenWanted, 0.0f, 1.0f);
      }
      searchLightOn = message->searchLightOn;
      // The new weapons are resolved and held before the old ones are removed, because both lists
      // may contain the same objects. The whole list is replaced rather than merged.
      const std::vector<Ref<EntityAI>> weapons =
          tm::ReceivedItems(context.Component(), message->weapons, NetworkObjectKind::Weapon);
      items_.RemoveAllWeapons();
      for (const Ref<EntityAI>& weapon : weapons) items_.AddWeapon(vehicle_, *weapon);
      const std::vector<Ref<EntityAI>> magazines =
          tm::ReceivedItems(context.Component(), message->magazines, NetworkObjectKind::Magazine);
      items_.RemoveAllMagazines();
      for (const Ref<EntityAI>& magazine : magazines) items_.AddMagazine(vehicle_, *magazine);
      auto* const current = static_cast<EntityAI*>(
          tm::Resolved(context.Component(), message->currentWeapon, NetworkObjectKind::Weapon));
      // The current weapon is set after the weapon list is rebuilt, because removing and adding
      // weapons would come after the choice otherwise. An unresolved reference arrives here as
      // null.
      items_.SetCurrentWeapon(WeaponModePtr(current, -1, -1));
      return kNetworkTransferOk;
    }
    case NMCUpdatePosition: {
      auto* const message = AsRecord<NetworkMessageUpdatePositionTurret>(context.Record());
      if (message == nullptr) return kNetworkTransferOk;
      if (sending) {
        message->gunStabilized = gunStabilized;
        message->yRotWanted = yRotWanted;
        message->xRotWanted = xRotWanted;
        return kNetworkTransferOk;
      }
      gunStabilized = message->gunStabilized;
      // Each angle is checked on its own, so one that is not finite keeps its old value without
      // holding back the other.
      if (std::isfinite(message->yRotWanted)) yRotWanted = message->yRotWanted;
      if (std::isfinite(message->xRotWanted)) xRotWanted = message->xRotWanted;
      return kNetworkTransferOk;
    }
    default:
      return kNetworkTransferOk;
  }
}

// Brings the seat in line with the gunner named by the message in up to three steps: move the
// wanted person over if already aboard, put out whoever else sits here, then let the wanted person
// in. A reference that resolves to nobody empties the seat.
void Turret::ApplyGunner(const NetworkMessageContext& context, const NetworkMessageUpdateTurret& message) {
  namespace tm = turret_messages;
  auto* const wanted =
      static_cast<Person*>(tm::Resolved(context.Component(), message.gunner, NetworkObjectKind::Person));
  // Who is aboard already moves from its seat.
  if (wanted != nullptr && wanted != gunner_.Get() && vehicle_.IsCrewMember(*wanted)) {
    vehicle_.ChangePosition(vehicle_action::kMoveToTurret, *wanted, -1, this);
  }
  // Ends here when the move has already seated the person, when the gunner is unchanged, or when
  // the seat is empty and should stay so.
  if (wanted == gunner_.Get()) return;
  // The local Ref keeps the person alive while leaving the turret clears gunner_.
  if (const Ref<Person> current = gunner_; current != nullptr) {
    TurretContext position;
    if (vehicle_.FindTurretContext(*this, position) && position.turretType != nullptr) {
      // A person who has a unit leaves through the crew brains, which are told of the exit. Others
      // are taken straight out of the turret at its get-out point.
      if (CurrentCrewBrains().HasUnit(*current)) {
        CurrentCrewBrains().GetOutOfVehicle(*current, vehicle_, true, Vector3(0.0f, 0.0f, 0.0f));
      } else {
        vehicle_.GetOutTurret(position, vehicle_.GetTurretGetOutPoint(*current).StandingTransform(), true);
      }
    }
  }
  // The seat is tested again because the steps above may have changed gunner_.
  if (wanted != nullptr && wanted != gunner_.Get()) vehicle_.GetInTurret(*this, *wanted);
}

// Measures how far the turret has moved on from the last record sent, reading live members instead
// of a second record. Keep its terms in step with the records' CalculateError when a field is
// added.
float Turret::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  namespace tm = turret_messages;
  if (updateClass == NMCUpdateGeneric) {
    const auto* const message = AsRecord<NetworkMessageUpdateTurret>(&lastSent);
    // A record of another type gives no error here, unlike CalculateError, which then falls back
    // to the initial error.
    if (message == nullptr) return 0.0f;
    float error = tm::QuietIdOf(gunner_.Get()) == message->gunner ? 0.0f : tm::kGunnerWeight;
    if (locked != message->locked) error += tm::kFlagWeight;
    if (tm::FloatDiffers(crewHiddenWanted, message->crewHiddenWanted)) error += tm::kHiddenWeight;
    if (searchLightOn != message->searchLightOn) error += tm::kLightWeight;
    // One weapon added at the end of the list adds 100, while one removed from the front can add
    // 100 for each position that shifts as well.
    error += tm::kFlagWeight * static_cast<float>(tm::HeldChange(items_.Weapons(), message->weapons));
    error += tm::kFlagWeight * static_cast<float>(tm::HeldChange(items_.Magazines(), message->magazines));
    if (!(tm::QuietIdOf(items_.CurrentWeaponItem()) == message->currentWeapon)) error += tm::kFlagWeight;
    return error;
  }
  if (updateClass == NMCUpdatePosition) {
    const auto* const message = AsRecord<NetworkMessageUpdatePositionTurret>(&lastSent);
    if (message == nullptr) return 0.0f;
    // The wanted angles are compared, not the ones the turret has reached: 0.25 away gives 2.5.
    float error = tm::kAngleWeight * std::fabs(message->yRotWanted - yRotWanted);
    if (message->gunStabilized != gunStabilized) error += tm::kFlagWeight;
    return error + tm::kAngleWeight * std::fabs(message->xRotWanted - xRotWanted);
  }
  return 0.0f;
}
