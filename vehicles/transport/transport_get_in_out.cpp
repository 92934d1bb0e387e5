// Getting into and out of a vehicle's crew positions: the seat, the
// person's inventory place (kind 6 in the driver and cargo seats, the
// ground after getting out), the seat's move, the effective commander,
// the GetIn and GetOut events and their sounds; ejection; the crew's order
// when the vehicle leaves the network.

#include <algorithm>
#include <cfloat>

#include "core/diagnostics.h"
#include "entities/inventory_conditions.h"
#include "entities/inventory_location.h"
#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace transport_get_in_out {
namespace {

constexpr int32_t kEventGetIn = 3;
constexpr int32_t kEventGetOut = 4;
const Vector3 kNoEjectOffset(0.0f, 0.0f, 0.0f);

bool HasCrewUnit(const Person* person) { return person != nullptr && CurrentCrewBrains().HasUnit(*person); }

bool IsPlayerCrewUnit(const Person* person) { return HasCrewUnit(person) && CurrentCrewBrains().IsAnyPlayer(*person); }

// Alive enough to be put out: not destroyed, not a player's, with a unit
// neither dead nor in a state from 4 on.
bool MayEjectAlive(const Person& person) {
  // The unit test comes before the life state is read, so the brains are asked for it only when
  // there is a unit.
  if (person.IsDestroyed() || CurrentCrewBrains().IsAnyPlayer(person) || !CurrentCrewBrains().HasUnit(person)) {
    return false;
  }
  const int32_t state = static_cast<int32_t>(CurrentCrewBrains().LifeState(person));
  return state != static_cast<int32_t>(UnitLifeState::Dead) && state < 4;
}

// The k-th person ejected from the cargo steps off in rows of three.
Vector3 EjectOffset(int32_t k) {
  constexpr float kStep = 0.7f;
  // Persons 0, 1 and 2 get x of 0, 0.7 and -0.7 in the first row. Person 4 has remainder 1 and
  // quotient 1, which gives (0.7, 0.7, 0).
  const float x = k % 3 == 0 ? 0.0f : (k % 3 == 1 ? kStep : -kStep);
  return Vector3(x, kStep * static_cast<float>(k / 3), 0.0f);
}

// Both the vehicle and the turret must allow hiding; otherwise the gunner starts fully out at 0.
float HiddenOf(const TransportType& vehicleType, const TurretType& turretType) {
  return vehicleType.hideProxyInCombat && turretType.canHideGunner ? 1.0f : 0.0f;
}

// A per-seat list's entry: the last one past its end.
template <typename T>
const T* SeatEntry(const AutoArray<T>& list, int32_t seat) {
  // Null tells the caller that there is no entry at all, and each caller picks its own fallback.
  // With two entries, seat 5 reads entry 1. The pointer leads into the list itself and must not
  // outlive it.
  if (list.Size() == 0 || seat < 0) return nullptr;
  return &list[std::min(seat, list.Size() - 1)];
}

// A vehicle the person is crew of, when it is one.
Transport* CrewingVehicle(Entity* candidate, const Person& person) {
  // The kind is tested before the cast, and crew membership after it, so a parent or location that
  // merely names a vehicle is not enough.
  if (candidate == nullptr || !candidate->IsKindOf(NetworkObjectKind::Transport)) return nullptr;
  auto* const vehicle = static_cast<Transport*>(candidate);
  return vehicle->IsCrewMember(person) ? vehicle : nullptr;
}

}  // namespace
}  // namespace transport_get_in_out

// --- seats and counts ---

void Transport::SetCargoOccupant(int32_t index, Person* person) {
  Ref<Person>& seated = manCargo_[index].man;
  // Keeps the count in step with the seats, so occupants should change through here. The old
  // occupant must be read before it is overwritten: filling an empty seat adds 1, clearing a taken
  // one subtracts 1, and replacing a person changes nothing. The index is not checked.
  seatedCargo_ += (person != nullptr ? 1 : 0) - (seated != nullptr ? 1 : 0);
  seated = person;
}

int32_t Transport::GetFreeCargoCount() const { return Type().transportSoldier - GetCargoCount(); }

// Returns the index counted from 0, or -1 for somebody not in cargo. The inventory column of the
// same seat is one higher.
int32_t Transport::CargoSeatOf(const Person& person) const {
  for (int32_t seat = 0; seat < manCargo_.Size(); ++seat) {
    if (manCargo_[seat].man.Get() == &person) return seat;
  }
  return -1;
}

RString Transport::GetCargoAction(int32_t seat) const {
  const RString* const action = transport_get_in_out::SeatEntry(Type().cargoAction, seat);
  return action != nullptr ? *action : RString();
}

RString Transport::DriverSeatAction() const {
  // Goes by how far the driver is hidden now, not by what is wanted: up to and including 0.1 he
  // counts as out.
  return TransportState().driverHidden <= 0.1f ? Type().driverAction : Type().driverInAction;
}

RString Transport::GunnerSeatAction(const Turret& turret) const {
  TurretContextV context;
  // The lookup is not a const method, hence the cast; its result is only read here. A turret that
  // is not found counts as not hidden and gets the plain gunner action.
  const bool found = const_cast<Transport*>(this)->FindTurretContext(TransportState(), turret, context);
  const bool hidden = found && context.turretState != nullptr && context.turretState->crewHidden > 0.1f;
  return hidden ? turret.Type().gunnerInAction : turret.Type().gunnerAction;
}

void Transport::SetCrewHiddenWanted(const Person& person, float value) {
  if (driver_.Get() == &person) {
    driverHiddenWanted = value;
    MarkNetworkDirty(0);
    return;
  }
  TurretContext context;
  // Only a turret whose type lets its gunner hide takes the value. For a cargo passenger or a
  // stranger the call does nothing.
  if (FindTurret(person, context) && context.turret != nullptr && context.turretType->canHideGunner) {
    context.turret->crewHiddenWanted = value;
  }
}

bool Transport::HasNonPlayerCommander() const {
  // Also true when nobody commands or the commander has no unit, so a player getting in can take
  // command of an empty vehicle.
  return !transport_get_in_out::IsPlayerCrewUnit(EffectiveCommander());
}

// --- the common steps ---

void Transport::PutInCrewLocation(Person& person, int32_t column) {
  InventoryLocation location;
  location.type = InventoryPlace::kVehicle;
  location.parent = this;
  location.item = &person;
  // Places within the crew use row 0: column 0 is the driver and cargo seat n is column n + 1.
  // EnterCrewLocation and RemoveCrewAt read columns the same way.
  location.row = 0;
  location.col = column;
  person.SetCurrentInventoryLocation(location);
}

void Transport::PutOnGround(Person& person, const Matrix4& transform) {
  InventoryLocation location;
  // Replaces the vehicle as the person's place. SeatedVehicleOf reads that place, so it has to
  // change when the seat is given up.
  location.SetGround(&person, transform);
  person.SetCurrentInventoryLocation(location);
}

void Transport::ChooseEffectiveCommander(Person& person, float threshold, bool cargo, bool turret) {
  using namespace transport_get_in_out;
  Person* const current = EffectiveCommander();
  const bool currentIsPlayer = IsPlayerCrewUnit(current);
  // A player in command keeps it against a cargo passenger. Against somebody taking the driver's
  // seat or a turret he keeps it only while he is not in cargo himself.
  if (currentIsPlayer && (cargo || !CurrentCrewBrains().IsInCargoState(*current, *this))) {
    MarkNetworkDirty(0);
    return;
  }
  // A player getting in takes over from a commander who is not one, with no comparison of turrets.
  if (IsPlayerCrewUnit(&person) && HasNonPlayerCommander()) {
    SetEffectiveCommander(&person);
    MarkNetworkDirty(0);
    return;
  }
  const bool search = cargo ? driver_.Get() == nullptr : (!turret || driver_.Get() == nullptr || threshold > 0.0f);
  bool outranked = false;
  if (search) {
    // The threshold stands for the newcomer's position: 0 for the driver, the turret's commanding
    // value for a gunner, and the lowest finite float for cargo. If a turret wins the comparison,
    // the commander stays as he was.
    IsBetterCommander better(threshold);
    outranked = ForEachTurret(better);
  }
  if (!outranked) SetEffectiveCommander(&person);
  MarkNetworkDirty(0);
}

// Shared by the driver, turret and cargo ways in. They fill the seat first, so a GetIn handler
// already finds the person among the crew. Without notify there is neither sound nor event, but
// the other steps still run.
void Transport::OnGotIn(Person& person, bool notify, const char* positionName) {
  // The person is the vehicle's now: a listed one moves out of the World's
  // lists at their next clean-up, and every seat, a gunner's too, finds its
  // vehicle through the parent.
  person.SetHierarchyParent(this);
  if (person.List() != nullptr) {
    person.MarkCarried();
    person.RequestMoveOutOrDelete();
  }
  person.SetPilotLight(false);
  person.SetCollisionLight(false);
  // The unit learns of its vehicle before the event goes out, so scripts reacting to GetIn see
  // both sides linked.
  if (CurrentCrewBrains().HasUnit(person)) CurrentCrewBrains().SetInVehicle(person, this);
  CurrentCrewPerson().OnVehicleEntered(person, *this);
  if (notify) {
    PlayGetInOutSound(Type().soundGetIn);
    OnEventWithTextAndObject(transport_get_in_out::kEventGetIn, positionName, &person);
  }
  CurrentCrewPerson().AfterGetIn(person, *this);
}

// Shared by the ways out. It moves the person back into the world but does not empty the seat: the
// caller does that afterwards, and must hold a reference until then.
void Transport::GetOutAny(const Matrix4& transform, Person& person, bool notify, const char* positionName,
                          const RString& getOutAction) {
  person.Move(transform);
  // Remembered before the links are cut, because it decides below whether the person has to be
  // added to a list again.
  const bool listed = person.List() != nullptr;
  if (listed) LstF("GetOutAny soldier %s already in landscape", person.GetDebugName());
  person.ClearInventoryLocation();
  // Unlinked, the person is filed by the network at its own new place, no
  // longer under the vehicle.
  if (person.HierParent() == this) person.SetHierarchyParent(nullptr);
  if (listed && person.HierState() != Entity::kNoParent) {
    // Still waiting for the clean-up that would carry it out: it stays
    // where it is listed.
    LstF("%s: Getting out while IsMoveOutInProgress", person.GetDebugName());
    person.ClearHierState();
  } else {
    person.ClearHierState();
    // Somebody the clean-up has already taken out of the lists has to be filed anew to exist in
    // the world on his own.
    CurrentVehicleWorld().AddToVehicleLists(person);
  }
  if (CurrentCrewBrains().HasUnit(person)) {
    // A commander who is not a player turns the lights off when leaving; those a player leaves
    // behind stay as they were.
    if (&person == GetCommanderBrain() && !CurrentCrewBrains().IsAnyPlayer(person)) {
      SetPilotLight(false);
      SetCollisionLight(false);
    }
    CurrentCrewBrains().SetInVehicle(person, nullptr);
  }
  CurrentCrewPerson().SwitchMove(person, getOutAction);
  // Stepping out of a moving vehicle keeps its speed instead of stopping dead.
  person.SetSpeed(CurrentState().Speed());
  if (notify) {
    PlayGetInOutSound(Type().soundGetOut);
    OnEventWithTextAndObject(transport_get_in_out::kEventGetOut, positionName, &person);
  }
  // Command is left vacant, and no successor is picked here. This comes after the event, so its
  // handlers still see who was in command.
  if (EffectiveCommander() == &person) SetEffectiveCommander(nullptr);
}

// --- getting in ---

void Transport::LeaveOtherVehicle(Person& person) {
  // A person still seated in another vehicle leaves it first, so that no
  // seat there keeps pointing at it.
  Transport* other = SeatedVehicleOf(person);
  if (other == this) return;
  // Neither parent nor inventory place led to a seat, so the world is searched for another vehicle
  // that still holds the person.
  if (other == nullptr) other = CurrentVehicleWorld().OtherVehicleHolding(person, *this);
  // The person leaves from where he stands now, without sound or event, since this is only a step
  // in getting in here.
  if (other != nullptr) other->GetOutOfPosition(person, person.GetWorldTransform(person.CurrentState()), false);
}

bool Transport::GetInDriver(Person& person, bool notify, bool instant) {
  // Crew members are refused, so this does not serve to change seats within the same vehicle.
  if (IsCrewMember(person)) return false;
  LeaveOtherVehicle(person);
  if (driver_.Get() != nullptr) {
    // A driver already seated is put out at the first get-in point, with the engine left running
    // and no GetOut event. Cargo seats differ: they refuse the newcomer while a living person sits
    // there.
    GetOutDriver(FirstGetInPoint(&Type().driverGetInPoints).StandingTransform(), true, false);
  }
  SetDriver(&person);
  PutInCrewLocation(person, 0);
  if (CurrentVehicleWorld().CameraUnit() == &person) {
    CurrentVehicleWorld().SwitchCamera(*this, CurrentVehicleWorld().CurrentCameraType());
  }
  OnGotIn(person, notify, "driver");
  const float hidden = Type().hideProxyInCombat ? 1.0f : 0.0f;
  // Present and wanted hiding start equal, so there is no movement between them on entry. It must
  // be set before DriverSeatAction is asked: a value of 1 is above 0.1 and selects driverInAction.
  TransportState().driverHidden = hidden;
  ForgetSettledHiding();
  driverHiddenWanted = hidden;
  // Without precise entry, or when asked to be instant, the person jumps straight to the seat's
  // pose; otherwise the get-in move plays first and leads to it.
  if (Type().preciseGetInOut == 0 || instant) {
    CurrentCrewPerson().SwitchAction(person, DriverSeatAction());
  } else {
    CurrentCrewPerson().PlayGetInAction(person, *this, Type().getInAction, DriverSeatAction(), Type().driverDoor);
  }
  moveMode = MoveMode::Formation;
  ChooseEffectiveCommander(person, 0.0f, false, false);
  // Set by the server, and also on the machine whose own player has just taken the seat.
  if (CurrentObjectNetwork().IsServer() || CurrentVehicleWorld().PlayerEntity() == &person) SetDriverPresent(true);
  MarkNetworkDirty(0);
  return true;
}

bool Transport::GetInTurretPosition(Turret* turret, Person& person, bool notify, bool instant,
                                    const char* positionName) {
  using namespace transport_get_in_out;
  // A vehicle without the wanted turret passes null here, which simply refuses the entry.
  if (turret == nullptr || IsCrewMember(person)) return false;
  LeaveOtherVehicle(person);
  if (turret->Gunner() != nullptr) {
    const Matrix4 out = FirstGetInPoint(&turret->Type().gunnerGetInPoints).StandingTransform();
    // The gunner being replaced leaves without an event, and manual fire is left alone because the
    // position is filled again at once.
    GetOutTurretPosition(turret, out, false, positionName, false);
  }
  turret->SetGunner(&person);
  const float hidden = HiddenOf(Type(), turret->Type());
  turret->crewHiddenWanted = hidden;
  TurretContextV context;
  if (FindTurretContext(TransportState(), *turret, context) && context.turretState != nullptr) {
    // Written before GunnerSeatAction below reads it, so the pose fits the hiding the gunner
    // starts with.
    context.turretState->crewHidden = hidden;
  }
  OnGotIn(person, notify, positionName);
  const TurretType& type = turret->Type();
  if (type.preciseGetInOut == 0 || instant) {
    CurrentCrewPerson().SwitchAction(person, GunnerSeatAction(*turret));
  } else {
    CurrentCrewPerson().PlayGetInAction(person, *this, type.gunnerGetInAction, GunnerSeatAction(*turret),
                                        type.gunnerDoor);
  }
  ChooseEffectiveCommander(person, type.commanding, false, true);
  return true;
}

bool Transport::GetInCommander(Person& person, bool notify, bool instant) {
  const bool seated = GetInTurretPosition(PrimaryObserverTurret(), person, notify, instant, "commander");
  if (seated) MarkNetworkDirty(0);
  return seated;
}

bool Transport::GetInGunner(Person& person, bool notify, bool instant) {
  const bool seated = GetInTurretPosition(PrimaryGunnerTurret(), person, notify, instant, "gunner");
  if (!seated) return false;
  // With a gunner aboard, a player who drives no longer fires the weapons himself.
  if (transport_get_in_out::IsPlayerCrewUnit(GetDriverBrain())) manualFire = false;
  MarkNetworkDirty(0);
  return true;
}

bool Transport::GetInTurret(Turret& turret, Person& person, bool notify, bool instant) {
  TurretContext context;
  // Makes sure that the turret belongs to this vehicle before anybody is put in it.
  if (!FindTurretContext(turret, context) || context.turret == nullptr) return false;
  if (!GetInTurretPosition(&turret, person, notify, instant, "gunner")) return false;
  // Only a primary gunner's turret ends manual fire; manning another one leaves it as it was.
  if (turret.Type().primaryGunner && transport_get_in_out::IsPlayerCrewUnit(GetDriverBrain())) manualFire = false;
  MarkNetworkDirty(0);
  return true;
}

bool Transport::GetInCargo(Person& person, int32_t seat, bool notify, bool instant) {
  using namespace transport_get_in_out;
  if (IsCrewMember(person)) return false;
  // A negative seat asks for the first one that is empty or holds a destroyed person. With a
  // living person in 0 and a body in 1, seat 1 is chosen.
  if (seat < 0) {
    for (int32_t i = 0; i < manCargo_.Size() && seat < 0; ++i) {
      const Person* const man = manCargo_[i].man.Get();
      if (man == nullptr || man->IsDestroyed()) seat = i;
    }
    if (seat < 0) {
      LstF("No free position in cargo");
      return false;
    }
  }
  // A seat past the seats is refused like a missing one.
  if (seat >= manCargo_.Size()) return false;
  if (Person* const holder = manCargo_[seat].man.Get(); holder != nullptr && !holder->IsDestroyed()) return false;
  LeaveOtherVehicle(person);
  // Read again, since leaving the other vehicle ran code in between. What may remain is a
  // destroyed occupant, who is taken out to make room.
  if (Person* const previous = manCargo_[seat].man.Get()) {
    if (!previous->IsDestroyed()) return false;
    // GetOutCargo clears the seat's reference, so this one keeps the body alive until the call is
    // over.
    const Ref<Person> keep(previous);
    GetOutCargo(*previous, FirstGetInPoint(SeatEntry(Type().cargoGetInPoints, seat)).StandingTransform(), false);
  }
  PutInCrewLocation(person, seat + 1);
  SetCargoOccupant(seat, &person);
  OnGotIn(person, notify, "cargo");
  const int32_t* const precise = SeatEntry(Type().cargoPreciseGetInOut, seat);
  // An empty list means no precise entry. In the other branch a missing move becomes an empty name
  // and a missing door becomes -1.
  if (precise == nullptr || *precise == 0 || instant) {
    CurrentCrewPerson().SwitchAction(person, GetCargoAction(seat));
  } else {
    const RString* const getIn = SeatEntry(Type().cargoGetInAction, seat);
    const int32_t* const door = SeatEntry(Type().cargoDoors, seat);
    CurrentCrewPerson().PlayGetInAction(person, *this, getIn != nullptr ? *getIn : RString(), GetCargoAction(seat),
                                        door != nullptr ? *door : -1);
  }
  // The lowest threshold there is, so a cargo passenger ranks below the driver's 0.
  ChooseEffectiveCommander(person, -FLT_MAX, true, false);
  return true;
}

// --- getting out ---

void Transport::GetOutDriver(const Matrix4& transform, bool keepEngine, bool notify) {
  // A copy, not a reference to the member: the person must outlive SetDriver(nullptr) below.
  const Ref<Person> person = driver_;
  if (!person) return;
  // With precise get-in and get-out no action is handed on here, only an empty name.
  const RString action = Type().preciseGetInOut != 0 ? RString() : Type().getOutAction;
  GetOutAny(transform, *person, notify, "driver", action);
  // Must follow GetOutAny, which clears the inventory place and would wipe the ground location.
  PutOnGround(*person, transform);
  if (!keepEngine) engineOff = true;
  // The player's view was tied to this vehicle, so it goes along with the person.
  if (CurrentVehicleWorld().PlayerEntity() == this) CurrentVehicleWorld().SwitchCamera(*person, kCameraInternal);
  if (person.Get() == GetCommanderBrain()) manualFire = false;
  // The seat is emptied only now, so handlers of the GetOut event still find the person in it.
  SetDriver(nullptr);
  SetDriverPresent(false);
  MarkNetworkDirty(0);
}

void Transport::GetOutTurretPosition(Turret* turret, const Matrix4& transform, bool notify, const char* positionName,
                                     bool clearsManualFire) {
  // An absent turret or an empty one is not an error: nothing happens.
  if (turret == nullptr || turret->Gunner() == nullptr) return;
  const Ref<Person> person(turret->Gunner());
  const RString action = turret->Type().preciseGetInOut != 0 ? RString() : turret->Type().gunnerGetOutAction;
  GetOutAny(transform, *person, notify, positionName, action);
  // The commander's and the general turret exits ask for this; the primary gunner's exit and the
  // replacement of a gunner do not.
  if (clearsManualFire && person.Get() == GetCommanderBrain()) manualFire = false;
  turret->SetGunner(nullptr);
  MarkNetworkDirty(0);
}

void Transport::GetOutCommander(const Matrix4& transform, bool notify) {
  GetOutTurretPosition(PrimaryObserverTurret(), transform, notify, "commander", true);
}

void Transport::GetOutGunner(const Matrix4& transform, bool notify) {
  GetOutTurretPosition(PrimaryGunnerTurret(), transform, notify, "gunner", false);
}

void Transport::GetOutTurret(const TurretContext& context, const Matrix4& transform, bool notify) {
  GetOutTurretPosition(context.turret, transform, notify, "gunner", true);
}

void Transport::GetOutCargo(Person& person, const Matrix4& transform, bool notify) {
  // The seat is looked up from the person, so somebody sitting elsewhere is logged and left where
  // he is.
  const int32_t seat = CargoSeatOf(person);
  if (seat < 0) {
    LstF("Unit is not in cargo");
    return;
  }
  const Ref<Person> keep(&person);
  const int32_t* const precise = transport_get_in_out::SeatEntry(Type().cargoPreciseGetInOut, seat);
  const RString* const getOut = transport_get_in_out::SeatEntry(Type().cargoGetOutAction, seat);
  const RString action = (precise != nullptr && *precise != 0) || getOut == nullptr ? RString() : *getOut;
  GetOutAny(transform, person, notify, "cargo", action);
  PutOnGround(person, transform);
  SetCargoOccupant(seat, nullptr);
  MarkNetworkDirty(0);
}

// Finds whichever position the person holds and empties it, keeping the engine running if he
// drives. False means he held none, and nothing has changed.
bool Transport::GetOutOfPosition(Person& person, const Matrix4& transform, bool notify) {
  if (driver_.Get() == &person) {
    GetOutDriver(transform, true, notify);
    return true;
  }
  // The copilot sits in a turret: it stops being the copilot and leaves
  // that position like any gunner, so that no seat keeps pointing at it.
  const bool copilot = copilot_.Get() == &person;
  if (copilot) SetCopilot(nullptr);
  TurretContext context;
  if (FindTurret(person, context) && context.turret != nullptr) {
    GetOutTurret(context, transform, notify);
    return true;
  }
  if (CargoSeatOf(person) >= 0) {
    GetOutCargo(person, transform, notify);
    return true;
  }
  if (!copilot) return false;
  // A copilot in no position of its own still goes back into the World.
  const Ref<Person> keep(&person);
  GetOutAny(transform, person, false, "", RString());
  PutOnGround(person, transform);
  return true;
}

// --- the get-out activity ---

RString Transport::GetOutActionOf(const Object& person) const {
  if (!person.IsKindOf(NetworkObjectKind::Person)) return RString();
  return static_cast<const Person&>(person).GetPreciseGetOutAction(*this);
}

void Transport::UnseatPerson(Object& object, bool eject) {
  if (!object.IsKindOf(NetworkObjectKind::Person)) return;
  Person& person = static_cast<Person&>(object);
  // The activity may outlive the seat (a script moved him out first).
  if (!IsCrewMember(person)) return;
  const Ref<Person> keep(&person);
  if (CurrentCrewBrains().HasUnit(person)) {
    // The unit's way out drops an ejected unit under a parachute: only
    // an aircraft ejects so.
    CurrentCrewBrains().GetOutOfVehicle(person, *this, eject && IsKindOfClass(*this, "Air"),
                                        transport_get_in_out::kNoEjectOffset);
    return;
  }
  // A person without a unit has no brain to carry out the exit, so the seat is emptied directly.
  GetOutOfPosition(person, GetGetOutPointForUnit(person).StandingTransform(), true);
}

// --- ejection ---

void Transport::LeaveVehicle(Person& unit, const Vector3& offset) {
  // A wreck has the offset worked out by ClearGetOutOffset, while an intact vehicle uses it as
  // given.
  CurrentCrewBrains().LeaveVehicle(unit, *this, IsDestroyed() ? ClearGetOutOffset(unit, offset) : offset);
  MarkNetworkDirty(0);
}

void Transport::EjectCrew() {
  using namespace transport_get_in_out;
  // Held here: leaving drops the seat's reference.
  const Ref<Person> driver = driver_;
  // Despite the flag's name, being dead is not tested: a driver with a unit is put out whenever
  // the type sets it. The same holds for the cargo below.
  if (Type().ejectDeadDriver && HasCrewUnit(driver.Get())) LeaveVehicle(*driver);
  EjectGunner gunners;
  ForEachTurret(gunners);
  // Ends only the cargo part; driver and gunners have been dealt with by now.
  if (!Type().ejectDeadCargo) return;
  for (int32_t seat = 0; seat < manCargo_.Size(); ++seat) {
    const Ref<Person> man = manCargo_[seat].man;
    if (HasCrewUnit(man.Get())) LeaveVehicle(*man);
  }
}

bool Transport::EjectPerson(Person& person) {
  if (!transport_get_in_out::MayEjectAlive(person)) return false;
  LeaveVehicle(person);
  return true;
}

bool Transport::EjectCargo() {
  int32_t ejected = 0;
  for (int32_t seat = 0; seat < manCargo_.Size(); ++seat) {
    const Ref<Person> man = manCargo_[seat].man;
    if (!man || !transport_get_in_out::MayEjectAlive(*man)) continue;
    // The counter rises only for those who leave, so the rows have no gaps. If seat 1 holds a
    // player, seats 0 and 2 get offsets 0 and 1, that is x of 0 and 0.7.
    LeaveVehicle(*man, transport_get_in_out::EjectOffset(ejected++));
  }
  return ejected > 0;
}

bool Transport::EjectDeadPerson(Person& person) {
  if (!person.IsDestroyed() || !CurrentCrewBrains().HasUnit(person)) return false;
  // Goes to the brains directly and not through LeaveVehicle, so the offset is not adjusted for a
  // wreck.
  CurrentCrewBrains().GetOutOfVehicle(person, *this, true, transport_get_in_out::kNoEjectOffset);
  return true;
}

bool Transport::EjectDeadCargo() {
  int32_t ejected = 0;
  for (int32_t seat = 0; seat < manCargo_.Size(); ++seat) {
    const Ref<Person> man = manCargo_[seat].man;
    // Takes the seats EjectCargo passes over for being destroyed; living passengers and bodies
    // without a unit stay.
    if (!man || !man->IsDestroyed() || !CurrentCrewBrains().HasUnit(*man)) continue;
    CurrentCrewBrains().GetOutOfVehicle(*man, *this, true, transport_get_in_out::EjectOffset(ejected++));
  }
  return ejected > 0;
}

void Transport::GetOutPersonByBrain(Person& person) {
  if (!CurrentCrewBrains().HasUnit(person)) {
    // Without a unit there is nobody to carry out the exit: the person is only taken from the
    // world's lists.
    CurrentVehicleWorld().RemoveFromLists(person);
    return;
  }
  CurrentCrewBrains().GetOutOfVehicle(person, *this, true, transport_get_in_out::kNoEjectOffset);
}

// --- the inventory's crew place ---

bool Transport::EnterCrewLocation(Person& person, int32_t row, int32_t column) {
  // The upper bound includes the size because cargo columns start at 1: with four seats column 4
  // is seat 3, and 5 is refused.
  if (row < 0 || column < 0 || column > manCargo_.Size()) return false;
  if (row == 0 && column == 0) return EnterDriverSeat(person);
  return EnterCargoSeat(person, column);
}

bool Transport::EnterDriverSeat(Person& person) {
  if (!GetInDriver(person, true, false)) return false;
  if (CurrentVehicleWorld().RealPlayer() == &person) {
    const int32_t camera = CurrentVehicleWorld().CurrentCameraType();
    // The player's camera moves to the vehicle once he is seated. A gunner's view does not fit
    // this seat and becomes the internal one.
    CurrentVehicleWorld().SwitchCamera(*this, camera == kCameraGunner ? kCameraInternal : camera);
  }
  return true;
}

bool Transport::EnterCargoSeat(Person& person, int32_t column) {
  // Column 0 in a row other than 0 arrives here as -1, which GetInCargo takes as any free seat.
  if (!GetInCargo(person, column - 1, true, false)) return false;
  if (CurrentVehicleWorld().RealPlayer() == &person) {
    const int32_t camera = CurrentVehicleWorld().CurrentCameraType();
    CurrentVehicleWorld().SwitchCamera(*this, camera == kCameraGunner ? kCameraInternal : camera);
  }
  // Set after GetInCargo, whose OnGotIn has by then told the unit which vehicle it is in.
  if (CurrentCrewBrains().HasUnit(person)) CurrentCrewBrains().SetCargoState(person);
  return true;
}

// --- leaving the network ---

void Transport::DestroyObject() {
  // Only the server empties the vehicle. Known positions go first, then whoever is still aboard,
  // and the base class comes last because the exits still use this object.
  if (CurrentObjectNetwork().IsServer()) {
    // Takes one person out: through the brains if there is a unit, else through the fallback for
    // that position. The reference keeps the person alive once the seat has let go.
    const auto leave = [&](Person* person, const auto& withoutUnit) {
      if (person == nullptr) return;
      const Ref<Person> keep(person);
      if (CurrentCrewBrains().HasUnit(*person)) {
        CurrentCrewBrains().GetOutOfVehicle(*person, *this, true, transport_get_in_out::kNoEjectOffset);
        if (CurrentVehicleWorld().CameraUnit() == person) {
          CurrentVehicleWorld().SwitchCamera(*person, CurrentVehicleWorld().CurrentCameraType());
        }
      } else {
        withoutUnit(*person);
      }
    };
    leave(GetPrimaryObserver(), [&](Person& person) {
      GetOutCommander(GetCommanderGetOutPoint(person).StandingTransform(), true);
    });
    leave(driver_.Get(), [&](Person& person) {
      GetOutDriver(GetDriverGetOutPoint(person).StandingTransform(), true, true);
    });
    leave(GetPrimaryGunner(), [&](Person& person) {
      GetOutGunner(GetGunnerGetOutPoint(person).StandingTransform(), true);
    });
    // Reads each seat as it is reached, so somebody who has already left through an earlier exit
    // is not taken out twice.
    for (int32_t seat = 0; seat < manCargo_.Size(); ++seat) {
      leave(manCargo_[seat].man.Get(), [&](Person& person) {
        GetOutCargo(person, GetCargoGetOutPoint(person).StandingTransform(), true);
      });
    }
    // Catches those the steps above do not name, such as gunners of further turrets.
    EjectRemainingFunc remaining(*this);
    FindCrew(remaining);
  }
  EntityAIFull::DestroyObject();
}

void Transport::SetCopilot(Person* person) {
  constexpr int32_t kEventControlsShifted = 30;
  Person* const controlling = copilot_.Get() != nullptr ? copilot_.Get() : driver_.Get();
  // Raised before the change, while the one in control until now can still be named. With driver D
  // and no copilot, making P the copilot sends P and D; taking P away again sends null and P.
  RaiseEventWithArgs(kEventControlsShifted, person, controlling);
  copilot_ = person;
  MarkNetworkDirty(0);
}

void Transport::EnableCopilots(bool enable) {
  enableCopilots = enable;
  if (!enable) {
    unLockedControls = false;
    // Withdrawing the right also removes the present copilot and unlocks nothing for the next. The
    // event goes out even if there was no copilot.
    SetCopilot(nullptr);
  }
  MarkNetworkDirty(0);
}

Transport* SeatedVehicleOf(const Person& person) {
  // The parent is set by each way in, turrets included, so it is tried first. The inventory place
  // is the second source, and both count only if that vehicle has the person in its crew.
  if (Transport* const vehicle = transport_get_in_out::CrewingVehicle(person.HierParent(), person)) return vehicle;
  const InventoryLocation& location = person.CurrentLocation();
  if (location.type != InventoryPlace::kVehicle) return nullptr;
  return transport_get_in_out::CrewingVehicle(location.parent.Get(), person);
}

// --- a person's get-in action
// ----------------------------------------------------------------------

const RString& Transport::GetDriverGetInMove() const {
  return Type().getInAction;
}

bool Transport::FindTurretEntry(const Person& person, Turret& wanted, TurretEntry& out) {
  TurretContext context;
  // The turret must be this vehicle's own and open to the person. The output is written only on
  // success, so a caller must not read it after false.
  if (!FindTurretContext(wanted, context) || context.turret != &wanted ||
      !CanGetInTurret(wanted, person))
    return false;
  out.turret = &wanted;
  out.getInMove = wanted.Type().gunnerGetInAction;
  return true;
}

bool Transport::StartGetIn(Object& person, int32_t actionType, Turret* turret, int32_t cargoIndex) {
  using namespace vehicle_action;
  if (!person.IsKindOf(NetworkObjectKind::Person)) return false;
  Person& unit = static_cast<Person&>(person);
  switch (actionType) {
    case kGetInDriver:
    case kGetInPilot:
      return GetInDriver(unit);
    case kGetInCargo:
      // The index is checked here because GetInCargo would read a negative one as any free seat,
      // while this action names a particular one.
      return cargoIndex >= 0 && cargoIndex < manCargo_.Size() && GetInCargo(unit, cargoIndex);
    case kGetInTurret:
      // GetInTurret finds the turret among this vehicle's own first.
      return turret != nullptr && GetInTurret(*turret, unit);
    default:
      return false;
  }
}
