/*
 * Keeps a transport's fuel level and door requests, and takes crew out of their seats at once.
 * Fuel changes only on the server and stays between zero and the type's capacity, with an event
 * when the tank starts or stops having fuel. The door methods turn a person or a position into a
 * door index, then record whether that door is wanted open; the position variants also report
 * whether it has opened far enough. The exit methods pass a person with a unit to the crew brains
 * and use the transport's own get-out methods for the others.
 */
#include <cmath>

#include "objects/object_network.h"
#include "vehicles/crew_brains.h"
#include "vehicles/vehicle_world.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace transport_fuel_doors {
namespace {

constexpr int32_t kEventFuel = 10;

// Looks at the turret itself and then goes depth first through its nested ones, so a gunner on a
// turret mounted on another is found too. Null means the person mans nothing in this subtree.
const Turret* GunnerTurretOfPerson(const Turret& turret, const Person& person) {
  if (turret.Gunner() == &person) return &turret;
  for (int32_t i = 0; i < turret.NestedCount(); ++i) {
    if (const Turret* const found = GunnerTurretOfPerson(turret.Nested(i), person)) return found;
  }
  return nullptr;
}

}  // namespace
}  // namespace transport_fuel_doors

bool Transport::ConsumeFuel(float amount) {
  using namespace transport_fuel_doors;
  TransportVisualState& state = TransportState();
  // Taken before the change, so that the event below fires only when the answer flips, not on each
  // call.
  const bool hadFuel = state.fuel > 0.0f;
  // A non-finite amount would clamp the tank to empty and tell scripts the
  // fuel ran out: it changes nothing.
  if (!CurrentObjectNetwork().IsServer() || !std::isfinite(amount)) return hadFuel;
  // A negative amount refuels: 5 in the tank, an amount of -10 and a capacity of 12 give 15, which
  // the last clamp cuts to 12.
  state.fuel -= amount;
  MarkNetworkDirty(0);
  const bool hasFuel = state.fuel > 0.0f;
  // With 2 left and an amount of 3 the level falls to -1 and the event carries false. The level is
  // then clamped to 0, so a further draw finds no fuel before or after and raises nothing.
  if (hasFuel != hadFuel) OnEventWithBool(kEventFuel, hasFuel);
  if (!(state.fuel > 0.0f)) state.fuel = 0.0f;
  const float capacity = Type().Values().fuelCapacity;
  if (!(state.fuel < capacity)) state.fuel = capacity;
  return hasFuel;
}

float Transport::GetFuel() const { return TransportState().fuel; }

// Tries the driver's seat, then the turrets, then the cargo. A negative result means there is no
// door to work, and callers must test for it.
int32_t Transport::DoorOfPosition(const Person& unit) const {
  using namespace transport_fuel_doors;
  if (driver_.Get() == &unit) return Type().driverDoor;
  for (const Ref<Turret>& turret : turrets_) {
    if (const Turret* const found = GunnerTurretOfPerson(*turret, unit)) return found->Type().gunnerDoor;
  }
  const int32_t seat = CargoSeatOf(unit);
  const AutoArray<int32_t>& cargoDoors = Type().cargoDoors;
  if (seat < 0 || cargoDoors.Size() == 0) return -1;
  // Seats past the end of the list share its last door: with two doors listed, seat 3 uses entry
  // 1.
  return cargoDoors[seat < cargoDoors.Size() ? seat : cargoDoors.Size() - 1];
}

void Transport::CloseDoorOf(const Person& unit) {
  const int32_t door = DoorOfPosition(unit);
  if (door >= 0) SetDoorWanted(door, false);
}

void Transport::SetDoorWanted(int32_t door, bool open) {
  AutoArray<DoorInfo>& doors = TransportState().doors;
  // Door indices come from the type while the door states belong to this vehicle, so an index
  // outside the state list is dropped silently.
  if (door < 0 || door >= doors.Size()) return;
  doors[door].wantedOpen = open;
}

void Transport::OpenDoorOf(const Person& unit) {
  const int32_t door = DoorOfPosition(unit);
  if (door >= 0) SetDoorWanted(door, true);
}

bool Transport::OpenPositionDoor(const Person& unit) {
  const int32_t door = DoorOfPosition(unit);
  // A position without a door never blocks: the caller may go ahead at once.
  if (door < 0) return true;
  SetDoorWanted(door, true);
  const AutoArray<DoorInfo>& doors = TransportState().doors;
  // The request only sets a wish, so the first call usually returns false; a caller asks again
  // until the phase has passed 0.99.
  return door < doors.Size() && doors[door].phase > 0.99f;
}

bool Transport::OpenPositionDoorFor(CrewPositionKind kind, const Turret* turret, int32_t index) {
  // Works from the position, not from a person, so it suits a seat that is still to be entered. A
  // given turret decides the door whatever the kind; without one, each kind but cargo uses the
  // driver's door.
  int32_t door = Type().driverDoor;
  if (turret != nullptr) {
    door = turret->Type().gunnerDoor;
  } else if (kind == CrewPositionKind::Cargo) {
    const AutoArray<int32_t>& cargoDoors = Type().cargoDoors;
    if (cargoDoors.Size() == 0 || index < 0) return true;
    door = cargoDoors[index < cargoDoors.Size() ? index : cargoDoors.Size() - 1];
  }
  if (door < 0) return true;
  SetDoorWanted(door, true);
  const AutoArray<DoorInfo>& doors = TransportState().doors;
  return door < doors.Size() && doors[door].phase > 0.99f;
}

// The entity's own switches are the ones its update carries to the clients.
void Transport::SetPilotLight(bool on) {
  // Switching on needs the electrical parts, while switching off is passed on whatever their
  // state.
  EntityAI::SetPilotLight(on && ElectricalVitalPartsPresent());
}

void Transport::SetCollisionLight(bool on) {
  EntityAI::SetCollisionLight(on && ElectricalVitalPartsPresent());
}

void Transport::SetAllowCrewInImmobile(bool allow) {
  allowCrewInImmobile = allow;
  MarkNetworkDirty(0);
}

void Transport::GetOutDriverNow() {
  // Holds a reference during the exit, since emptying the seat drops the vehicle's own.
  const Ref<Person> person(driver_.Get());
  if (person == nullptr) return;
  if (CurrentCrewBrains().HasUnit(*person)) {
    // Asked before the exit, while the person is still seated, so the camera follows only somebody
    // it was already showing.
    const bool watched = CurrentVehicleWorld().CameraUnit() == person.Get();
    CurrentCrewBrains().GetOutOfVehicle(*person, *this, false, Vector3(0.0f, 0.0f, 0.0f));
    if (watched) {
      const int32_t camera = CurrentVehicleWorld().CurrentCameraType();
      CurrentVehicleWorld().SwitchCamera(*person, camera == kCameraGunner ? kCameraInternal : camera);
    }
    return;
  }
  GetOutDriver(GetDriverGetOutPoint(*person).StandingTransform(), true, true);
}

void Transport::GetOutCargoNow(Person& person, int32_t seat) {
  // Seats are numbered from 1 here because 0 stands for the driver: seat 3 is manCargo_[2], and
  // seat 0 is refused.
  const int32_t index = seat - 1;
  if (index < 0 || index >= manCargo_.Size()) return;
  const Ref<Person> seated(manCargo_[index].man.Get());
  if (seated == nullptr) return;
  // The seat's person leaves, whoever the caller named: a name that sits
  // elsewhere must not take that other seat's person out.
  if (CurrentCrewBrains().HasUnit(*seated)) {
    const bool watched = CurrentVehicleWorld().CameraUnit() == seated.Get();
    CurrentCrewBrains().GetOutOfVehicle(*seated, *this, true, Vector3(0.0f, 0.0f, 0.0f));
    if (watched) {
      const int32_t camera = CurrentVehicleWorld().CurrentCameraType();
      CurrentVehicleWorld().SwitchCamera(*seated, camera == kCameraGunner ? kCameraInternal : camera);
    }
    return;
  }
  GetOutCargo(*seated, GetCargoGetOutPoint(*seated).StandingTransform(), true);
}

bool Transport::RemoveCrewAt(Person& person, int32_t row, int32_t column) {
  // Row 0, column 0 is the driver's place, and the person argument plays no part there. For the
  // rest the column is the cargo number counted from 1. The result is true even when the seat was
  // empty.
  if (row == 0 && column == 0) {
    GetOutDriverNow();
  } else {
    GetOutCargoNow(person, column);
  }
  return true;
}
