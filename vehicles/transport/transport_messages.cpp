/*
 * Carries a vehicle's general state over the network. On the sending side TransferMsg copies crew,
 * locks, doors, switches, fuel and the driver's weapons into a record; on the receiving side it
 * seats the crew first and then applies the rest. Objects travel as ids, where a creator of 0
 * means nobody. The error functions weigh how far the vehicle, or a newer record, has moved from
 * an earlier record. A field's name, number and address are tied together by the binding table and
 * Field, which must stay in step.
 */
#include "vehicles/transport/transport_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "entities/inventory_conditions.h"
#include "entities/person_messages.h"
#include "network/formats/network_message_catalogue.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret.h"

namespace transport_messages {
namespace {

// The weapons-capable entity's generic update, whose items come first.
constexpr int32_t kVehicleAIFullType = 57;

// The weights rank the changes against each other in both error functions. One changed driver
// counts as much as 100 changed flags, and fuel is weighed per unit, so a difference of 100 units
// adds 10, as much as one change of driverHiddenWanted.
constexpr float kCrewWeight = 10000.0f;
constexpr float kCargoWeight = 5000.0f;
constexpr float kCargoLockWeight = 50.0f;
constexpr float kFlagWeight = 100.0f;
constexpr float kHiddenWeight = 10.0f;
constexpr float kFuelWeight = 0.1f;

constexpr int32_t kEventEngine = 2;
constexpr int32_t kEventFuel = 10;

// The vehicle's fields: past those of every base record.
enum Field : int32_t {
  // The numbers run on from here without gaps, up to 317 for kCurrentWeapon. They are the values
  // written into the format by the scan and later switched on in Field.
  kDriver = 300,
  kDriverLocked,
  kEffCommander,
  kManCargo,
  kCargoLocked,
  kLock,
  kDriverHiddenWanted,
  kFuel,
  kEngineOff,
  kManualFire,
  kAllowCrewInImmobile,
  kCopilot,
  kUnLockedControls,
  kEnableCopilots,
  kDoors,
  kWeapons,
  kMagazines,
  kCurrentWeapon,
};

struct ItemBinding {
  const char* name;
  int32_t field;
};

// Each Field value has one entry here. A new member also needs its case in Field, its line in
// WriteUpdate, its use on the receiving side and its terms in the error functions.
constexpr ItemBinding kBindings[] = {
    {"driver", kDriver},
    {"driverLocked", kDriverLocked},
    {"effCommander", kEffCommander},
    {"manCargo", kManCargo},
    {"cargoLocked", kCargoLocked},
    {"lock", kLock},
    {"driverHiddenWanted", kDriverHiddenWanted},
    {"fuel", kFuel},
    {"engineOff", kEngineOff},
    {"manualFire", kManualFire},
    {"allowCrewInImmobile", kAllowCrewInImmobile},
    {"copilot", kCopilot},
    {"unLockedControls", kUnLockedControls},
    {"enableCopilots", kEnableCopilots},
    {"doors", kDoors},
    {"weapons", kWeapons},
    {"magazines", kMagazines},
    {"currentWeapon", kCurrentWeapon},
};

NetworkMessageFormat& BuildTransport(int32_t updateClass, NetworkMessageFormat& format) {
  return CreateTransportFormat(updateClass, format);
}

// The base entity's items are bound first, then the vehicle's own names get their numbers from the
// table.
void ScanTransportUpdate(NetworkMessageFormat& format) {
  ScanEntityAIFormat(format, NMCUpdateGeneric);
  for (const ItemBinding& binding : kBindings) format.SetItemOffset(binding.name, binding.field);
}

// Compares position by position, so the same elements in another order count as different. Only
// operator== is asked of the element type.
template <typename T>
bool SameArray(const AutoArray<T>& a, const AutoArray<T>& b) {
  if (a.Size() != b.Size()) return false;
  for (int32_t i = 0; i < a.Size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

NetworkRef IdOf(const NetworkObject* object) {
  if (object == nullptr) return NetworkRef{};
  const NetworkId id = object->GetNetworkId();
  // An object that has no network id yet is reported, but the zero id is still returned, and the
  // receiver reads that as nobody.
  if (id.creator == 0) ErrF("Ref to nonnetwork object %s", object->GetDebugName());
  return id.ToRef();
}

// The id the object has now, without a report: the error measure asks it
// every frame.
NetworkRef QuietIdOf(const NetworkObject* object) {
  return object != nullptr ? object->GetNetworkId().ToRef() : NetworkRef{};
}

Person* PersonNamed(const NetworkMessageContext& context, const NetworkRef& ref) {
  // Nobody was named, so there is nothing to look up. An id is cast to Person only through the
  // kind check below, which the static_cast relies on.
  if (ref.creator == 0) return nullptr;
  NetworkObject* const object =
      CastNetworkObject(ResolveNetworkObject(context.Component(), NetworkId(ref)), NetworkObjectKind::Person);
  return static_cast<Person*>(object);
}

// Only an entity of the kind: a list of weapons never takes a person.
EntityAI* EntityNamed(const NetworkMessageContext& context, const NetworkRef& ref, NetworkObjectKind kind) {
  if (ref.creator == 0) return nullptr;
  NetworkObject* const object = CastNetworkObject(ResolveNetworkObject(context.Component(), NetworkId(ref)), kind);
  return static_cast<EntityAI*>(object);
}

// Entry i of the record is entry i of the held list; HeldChange later compares by the same
// positions.
void WriteHeld(const HeldItems& held, NetworkRefArray& out) {
  out.Clear();
  out.Resize(held.Size());
  for (int32_t i = 0; i < held.Size(); ++i) out[i] = IdOf(held.Get(i));
}

// The held list against the sent ids: the differing entries within the
// common length plus the difference of the lengths.
int32_t HeldChange(const HeldItems& held, const NetworkRefArray& sent) {
  // Since entries are compared by position, removing one from the front counts more than removing
  // one from the end. Held B, C against sent A, B, C gives 1 for the length and 2 for the shifted
  // entries, 3 in all; held A, B gives 1.
  const int32_t common = std::min(held.Size(), sent.Size());
  int32_t change = std::abs(held.Size() - sent.Size());
  for (int32_t i = 0; i < common; ++i) change += QuietIdOf(held.Get(i)) == sent[i] ? 0 : 1;
  return change;
}

// The entities a received list names, at most the cap; an id that names
// nothing is reported and skipped.
std::vector<Ref<EntityAI>> ReceivedEntities(const NetworkMessageContext& context, const NetworkRefArray& ids,
                                            NetworkObjectKind kind) {
  std::vector<Ref<EntityAI>> entities;
  // The cap bounds the work by a constant, however long the received list is.
  const int32_t count = std::min(ids.Size(), NetworkMessageUpdateTransport::kMaxReceivedElements);
  for (int32_t i = 0; i < count; ++i) {
    EntityAI* const entity = EntityNamed(context, ids[i], kind);
    if (entity == nullptr) {
      ErrF("Ref to nonnetwork or nonexistent object !");
      // Skipping closes the gap: three ids with an unknown one in the middle yield two entities,
      // so positions here need not match those in the message.
      continue;
    }
    entities.emplace_back(entity);
  }
  return entities;
}

}  // namespace
}  // namespace transport_messages

// The base builds its part for every update class, and it must come first, since the vehicle's
// members are appended behind it. Only the general update gets them.
NetworkMessageFormat& CreateTransportFormat(int32_t updateClass, NetworkMessageFormat& format) {
  EntityAIFull::CreateFormat(updateClass, format);
  if (updateClass == NMCUpdateGeneric) {
    AddCatalogueMembersBeyond(format, NetworkMessageUpdateTransport::kType, transport_messages::kVehicleAIFullType);
  }
  return format;
}

// Returns the address of the member inside this record, without its type, so the caller must treat
// it as the type of the item bound to that number. Numbers not listed here belong to the base
// record.
void* NetworkMessageUpdateTransport::Field(int32_t index) {
  namespace tm = transport_messages;
  switch (index) {
    case tm::kDriver: return &driver;
    case tm::kDriverLocked: return &driverLocked;
    case tm::kEffCommander: return &effCommander;
    case tm::kManCargo: return &manCargo;
    case tm::kCargoLocked: return &cargoLocked;
    case tm::kLock: return &lock;
    case tm::kDriverHiddenWanted: return &driverHiddenWanted;
    case tm::kFuel: return &fuel;
    case tm::kEngineOff: return &engineOff;
    case tm::kManualFire: return &manualFire;
    case tm::kAllowCrewInImmobile: return &allowCrewInImmobile;
    case tm::kCopilot: return &copilot;
    case tm::kUnLockedControls: return &unLockedControls;
    case tm::kEnableCopilots: return &enableCopilots;
    case tm::kDoors: return &doors;
    case tm::kWeapons: return &weapons;
    case tm::kMagazines: return &magazines;
    case tm::kCurrentWeapon: return &currentWeapon;
    default: return NetworkMessageUpdateVehicleAIFull::Field(index);
  }
}

// Compares two records, while TransportGeneralError compares the live vehicle with one. If the
// previous message is not of this record's type there is nothing to compare, and the initial error
// is returned.
float NetworkMessageUpdateTransport::CalculateError(const NetworkMessage& previous) const {
  namespace tm = transport_messages;
  const auto* const before = AsRecord<NetworkMessageUpdateTransport>(&previous);
  if (before == nullptr) return CalculateInitialError();
  float error = NetworkMessageUpdateVehicleAIFull::CalculateError(previous);
  // The pairs hold pointers into both records. A changed driver and a changed copilot together add
  // 20000.
  for (const auto& [mine, theirs] : {std::pair{&driver, &before->driver}, std::pair{&effCommander, &before->effCommander},
                                     std::pair{&copilot, &before->copilot}}) {
    if (!(*mine == *theirs)) error += tm::kCrewWeight;
  }
  error += tm::kCargoWeight * static_cast<float>(RefArrayChange(manCargo, before->manCargo));
  // Counted once, however many seats changed their lock.
  if (!tm::SameArray(cargoLocked, before->cargoLocked)) error += tm::kCargoLockWeight;
  // Each difference adds the same weight, and the doors count as a single one together. Three
  // differing entries add 300.
  for (const bool differs : {driverLocked != before->driverLocked, lock != before->lock,
                             engineOff != before->engineOff, manualFire != before->manualFire,
                             allowCrewInImmobile != before->allowCrewInImmobile,
                             unLockedControls != before->unLockedControls, enableCopilots != before->enableCopilots,
                             !(currentWeapon == before->currentWeapon), !tm::SameArray(doors, before->doors)}) {
    if (differs) error += tm::kFlagWeight;
  }
  if (driverHiddenWanted != before->driverHiddenWanted) error += tm::kHiddenWeight;
  error += tm::kFuelWeight * std::fabs(fuel - before->fuel);
  error += tm::kFlagWeight * static_cast<float>(RefArrayChange(weapons, before->weapons));
  error += tm::kFlagWeight * static_cast<float>(RefArrayChange(magazines, before->magazines));
  return error;
}

void ScanTransportUpdateFormat(NetworkMessageFormat& format) { transport_messages::ScanTransportUpdate(format); }

void RegisterTransportMessageFormats() {
  namespace tm = transport_messages;
  RegisterFormatBuilder(NetworkMessageUpdateTransport::kType, &tm::BuildTransport, &tm::ScanTransportUpdate,
                        &NetworkMessageUpdateTransport::Create);
}

// --- the vehicle's side ----------------------------------------------------------------------------

int32_t Transport::GetNMType(int32_t updateClass) const {
  // Only the general update has a record of the vehicle's own; for other classes the base names
  // the type.
  return updateClass == NMCUpdateGeneric ? NetworkMessageUpdateTransport::kType : EntityAIFull::GetNMType(updateClass);
}

// Fills the vehicle's own part of the record. The base part has been handled by
// EntityAIFull::TransferMsg before this is called.
void Transport::WriteUpdate(NetworkMessageUpdateTransport& message) const {
  namespace tm = transport_messages;
  message.driverLocked = driverLocked;
  message.driver = tm::IdOf(driver_.Get());
  message.copilot = tm::IdOf(copilot_.Get());
  message.effCommander = tm::IdOf(EffectiveCommander());
  message.manCargo.Clear();
  message.cargoLocked.Clear();
  // Both lists get one entry per seat, and an empty seat sends the zero id rather than being left
  // out. The index is therefore the seat number, which the receiver depends on.
  message.manCargo.Resize(manCargo_.Size());
  message.cargoLocked.Resize(manCargo_.Size());
  for (int32_t i = 0; i < manCargo_.Size(); ++i) {
    message.manCargo[i] = tm::IdOf(manCargo_[i].man.Get());
    message.cargoLocked[i] = manCargo_[i].locked;
  }
  const TransportVisualState& state = TransportState();
  message.doors.Clear();
  message.doors.Resize(state.doors.Size());
  // Only the wish to have the door open is sent, not how far it has moved.
  for (int32_t i = 0; i < state.doors.Size(); ++i) message.doors[i] = state.doors[i].wantedOpen;
  message.lock = lock;
  message.driverHiddenWanted = driverHiddenWanted;
  message.manualFire = manualFire;
  message.engineOff = engineOff;
  message.fuel = state.fuel;
  message.allowCrewInImmobile = allowCrewInImmobile;
  message.unLockedControls = unLockedControls;
  message.enableCopilots = enableCopilots;
  tm::WriteHeld(driverItems_.Weapons(), message.weapons);
  tm::WriteHeld(driverItems_.Magazines(), message.magazines);
  WeaponModePtr current;
  driverItems_.GetCurrentWeapon(current);
  // Only the weapon's id goes out; the receiver passes -1 for the two other parts of its
  // WeaponModePtr.
  message.currentWeapon = tm::IdOf(current.GetWeapon());
}

// Turns the present crew into the one the message names. People already aboard change seats first,
// then the driver's seat and the cargo seats are emptied and filled, and the copilot comes last
// because the choice is checked against the final seats.
void Transport::ApplyCrewUpdate(const NetworkMessageContext& context, const NetworkMessageUpdateTransport& message) {
  namespace tm = transport_messages;
  Person* const wantedDriver = tm::PersonNamed(context, message.driver);
  // Never more seats than the vehicle has: the rest of a longer list is
  // read past.
  const int32_t seats = manCargo_.Size();
  // The wanted persons are looked up and held before a seat changes. Seats the message does not
  // mention stay null and unlocked, so a shorter list empties them.
  std::vector<Ref<Person>> wantedCargo(static_cast<size_t>(seats));
  std::vector<bool> wantedLocks(static_cast<size_t>(seats), false);
  for (int32_t i = 0; i < seats; ++i) {
    if (i < message.manCargo.Size()) wantedCargo[static_cast<size_t>(i)] = tm::PersonNamed(context, message.manCargo[i]);
    if (i < message.cargoLocked.Size()) wantedLocks[static_cast<size_t>(i)] = message.cargoLocked[i];
  }
  // Who is aboard already moves inside the vehicle.
  if (wantedDriver != nullptr && wantedDriver != driver_.Get() && IsCrewMember(*wantedDriver)) {
    const bool air = IsKindOfClass(*this, "Air");
    ChangePosition(air ? vehicle_action::kMoveToPilot : vehicle_action::kMoveToDriver, *wantedDriver);
  }
  for (int32_t i = 0; i < seats; ++i) {
    Person* const wanted = wantedCargo[static_cast<size_t>(i)].Get();
    if (wanted != nullptr && wanted != manCargo_[i].man.Get() && IsCrewMember(*wanted)) {
      ChangePosition(vehicle_action::kMoveToCargo, *wanted, i);
    }
  }
  // After the moves a difference here means someone has to leave, enter or both. The old driver
  // leaves before the new one takes the seat; a null wanted driver just empties it.
  if (wantedDriver != driver_.Get()) {
    if (driver_ != nullptr) GetOutDriverNow();
    if (wantedDriver != nullptr) EnterDriverSeat(*wantedDriver);
  }
  // The live seat count is asked again on each round, because the seat calls inside the loop stand
  // between one check and the next.
  for (int32_t i = 0; i < seats && i < manCargo_.Size(); ++i) {
    // Set before the test that skips unchanged occupants, so that the lock of a seat whose
    // passenger stays is updated too.
    manCargo_[i].locked = wantedLocks[static_cast<size_t>(i)];
    Person* const wanted = wantedCargo[static_cast<size_t>(i)].Get();
    if (wanted == manCargo_[i].man.Get()) continue;
    // The calls for leaving and entering count cargo seats from 1, while ChangePosition above
    // takes the index from 0: seat index 2 is passed as 3. The Ref keeps hold of the occupant
    // while the seat is being cleared.
    if (const Ref<Person> occupant = manCargo_[i].man; occupant != nullptr) GetOutCargoNow(*occupant, i + 1);
    if (wanted != nullptr) EnterCargoSeat(*wanted, i + 1);
  }
  // The copilot is one of the crew other than the driver: a person not
  // aboard after the seat changes would count as crew without a seat.
  Person* copilot = tm::PersonNamed(context, message.copilot);
  if (copilot != nullptr && (copilot == driver_.Get() || SeatedVehicleOf(*copilot) != this)) copilot = nullptr;
  // Set only when it changes: the change is an event of its own.
  if (copilot != copilot_.Get()) SetCopilot(copilot);
  AutoArray<DoorInfo>& doors = TransportState().doors;
  // Runs to the shorter of the two lists, so doors the message does not mention keep their wish.
  for (int32_t i = 0; i < doors.Size() && i < message.doors.Size(); ++i) doors[i].wantedOpen = message.doors[i];
}

void Transport::ApplyStateUpdate(const NetworkMessageContext& context, const NetworkMessageUpdateTransport& message) {
  namespace tm = transport_messages;
  // Values outside 0 to 3 are pulled to the nearer end: 7 becomes 3 and -1 becomes 0.
  lock = std::clamp(message.lock, 0, 3);
  driverHiddenWanted = message.driverHiddenWanted;
  manualFire = message.manualFire;
  // The event is raised only on a real change, so repeated updates with the same value stay
  // silent. The field is set first, and the event carries whether the engine is now on.
  if (message.engineOff != engineOff) {
    engineOff = message.engineOff;
    OnEventWithBool(tm::kEventEngine, !engineOff);
  }
  float& fuel = TransportState().fuel;
  // A NaN or infinite amount is ignored and the old fuel stays. The event marks only running dry
  // or getting fuel again: 5 to 0 raises it with false, 0 to 5 with true, 5 to 3 not at all. It is
  // raised while the old amount is still stored.
  if (std::isfinite(message.fuel)) {
    if ((fuel > 0.0f) != (message.fuel > 0.0f)) OnEventWithBool(tm::kEventFuel, message.fuel > 0.0f);
    fuel = message.fuel;
  }
  allowCrewInImmobile = message.allowCrewInImmobile;
  unLockedControls = message.unLockedControls;
  enableCopilots = message.enableCopilots;

  // The entities are gathered and held in Refs before the list is emptied, since a weapon already
  // held is usually named again and has to outlast its removal. The magazines below follow the
  // same order.
  const std::vector<Ref<EntityAI>> weapons = tm::ReceivedEntities(context, message.weapons, NetworkObjectKind::Weapon);
  driverItems_.RemoveAllWeapons();
  for (const Ref<EntityAI>& weapon : weapons) driverItems_.AddWeapon(*this, *weapon);
  const std::vector<Ref<EntityAI>> magazines = tm::ReceivedEntities(context, message.magazines, NetworkObjectKind::Magazine);
  driverItems_.RemoveAllMagazines();
  for (const Ref<EntityAI>& magazine : magazines) driverItems_.AddMagazine(*this, *magazine);
  auto* const current = tm::EntityNamed(context, message.currentWeapon, NetworkObjectKind::Weapon);
  // Comes after the weapons have been rebuilt, so that emptying the list cannot undo the choice. A
  // zero or unknown id selects a null weapon.
  driverItems_.SetCurrentWeapon(WeaponModePtr(current, -1, -1));
}

void Transport::CreateNetworkSubobjects(NetworkSubobjectCreation& creation) {
  for (int32_t i = 0; i < TurretCount(); ++i) GetTurret(i).CreateOnNetwork(creation);
  driverItems_.CreateOnNetwork(creation);
}

// The base transfers its own part first, and its result is returned as it is when it is above 1,
// when the class is not the general one or when the record is of another type.
int32_t Transport::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = EntityAIFull::TransferMsg(context);
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateTransport>(context.Record());
  if (message == nullptr) return result;
  if (context.IsSending()) {
    WriteUpdate(*message);
    return kNetworkTransferOk;
  }
  driverLocked = message->driverLocked;
  // Crew before state, so the events raised for engine and fuel find the new crew already seated.
  ApplyCrewUpdate(context, *message);
  ApplyStateUpdate(context, *message);
  return kNetworkTransferOk;
}

// Takes the vehicle's own measure only for a general update whose last sent message is this kind
// of record; in other cases the base decides.
float Transport::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  if (updateClass != NMCUpdateGeneric)
    return EntityAIFull::CalculateKindError(lastSent, updateClass);
  const auto* const message = AsRecord<NetworkMessageUpdateTransport>(&lastSent);
  if (message == nullptr) return EntityAIFull::CalculateKindError(lastSent, updateClass);
  return TransportGeneralError(lastSent, *message);
}

// Measures how far the live vehicle has drifted from what was last sent. The ids are compared
// without the report IdOf would make.
float Transport::TransportGeneralError(const NetworkMessage& lastSent,
                                       const NetworkMessageUpdateTransport& message) const {
  namespace tm = transport_messages;
  // The entity levels' own terms, as their error functions would add them
  // after finding these same record parts by cast.
  float error = AddAIGeneralError(
      AddGeneralError(ObjectTyped::CalculateKindError(lastSent, NMCUpdateGeneric), message),
      message);
  if (!(tm::QuietIdOf(driver_.Get()) == message.driver)) error += tm::kCrewWeight;
  if (!(tm::QuietIdOf(copilot_.Get()) == message.copilot)) error += tm::kCrewWeight;
  for (int32_t i = 0; i < manCargo_.Size(); ++i) {
    // A seat beyond the sent list is compared with the zero id, so it adds nothing while empty and
    // 5000 once someone sits there.
    const NetworkRef sent = i < message.manCargo.Size() ? message.manCargo[i] : NetworkRef{};
    if (!(tm::QuietIdOf(manCargo_[i].man.Get()) == sent)) error += tm::kCargoWeight;
  }
  // A lock the players have not heard of lets them in or keeps them out.
  if (lock != message.lock) error += tm::kCrewWeight;
  // The two flags subtract to -1, 0 or 1, so this adds either 10 or nothing.
  error += tm::kHiddenWeight * std::fabs(driverHiddenWanted - message.driverHiddenWanted);
  // The state is cast here, not fetched through the out-of-line accessor:
  // this is asked of every vehicle for every player.
  const float fuel = static_cast<const TransportVisualState&>(CurrentState()).fuel;
  error += tm::kFuelWeight * std::fabs(fuel - message.fuel);
  // Asked of every vehicle for every player: the flags and lists are
  // counted, and weighed once.
  int32_t changes = static_cast<int32_t>(engineOff != message.engineOff) +
                    static_cast<int32_t>(manualFire != message.manualFire) +
                    static_cast<int32_t>(allowCrewInImmobile != message.allowCrewInImmobile) +
                    static_cast<int32_t>(unLockedControls != message.unLockedControls) +
                    static_cast<int32_t>(enableCopilots != message.enableCopilots);
  const HeldItems& weapons = driverItems_.Weapons();
  const HeldItems& magazines = driverItems_.Magazines();
  // When both lists are empty the comparison is skipped, as its result would be 0.
  if (weapons.Size() > 0 || message.weapons.Size() > 0)
    changes += tm::HeldChange(weapons, message.weapons);
  if (magazines.Size() > 0 || message.magazines.Size() > 0)
    changes += tm::HeldChange(magazines, message.magazines);
  if (!(tm::QuietIdOf(driverItems_.CurrentWeaponItem()) == message.currentWeapon)) ++changes;
  // Engine switched and one weapon added at the end of the list make 2 changes, which add 200.
  return error + tm::kFlagWeight * static_cast<float>(changes);
}
