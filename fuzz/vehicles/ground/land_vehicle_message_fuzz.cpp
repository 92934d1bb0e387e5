// Arbitrary bodies of the land vehicle's generic update (64), of the
// crewed vehicle's (60), of the car's two (68 and 69) and of the tank's two
// (65 and 66), decoded with the
// registered formats and applied one after another to a client's copy of
// a land vehicle (driver and two cargo seats) whose network knows three
// persons, or of a car. No crash; the fluids and the charge stay numbers,
// no seat holds a person another seat holds and a person is crew exactly
// when it sits in the vehicle; the car's controls stay within their
// ranges, its plate short and without control characters, its gear one
// its transmission has; the tank's wanted thrusts, rpm and turn stay
// numbers within their ranges.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/entity_messages.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/support/registered_decode.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "network/manager/format_registry.h"
#include "network/manager/remote_states_history.h"
#include "network/messages/network_object.h"
#include "network/messages/network_transfer.h"
#include "objects/object_network.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/car.h"
#include "vehicles/ground/car_driving_correction.h"
#include "vehicles/ground/car_messages.h"
#include "vehicles/ground/car_type.h"
#include "vehicles/ground/tank.h"
#include "vehicles/ground/tank_messages.h"
#include "vehicles/ground/tank_type.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_or_car_messages.h"
#include "vehicles/ground/tank_or_car_type.h"
#include "vehicles/transport/transport_messages.h"

namespace land_vehicle_message_fuzz {

using vehicle_fuzz_scene::Require;

// Sedan and Panzer derive from Jeep, so they state only what differs: their own simulation word
// and their drive values. Three values tie in with code below: transportSoldier = 2 is the seat
// count CheckVehicle requires, the simulation words "car" and "tank" justify the casts to Car and
// Tank, and Sedan's ManualTransmission class is what gives the car the transmission that CheckCar
// reads.
constexpr const char* kClasses =
    " class Jeep : VehicleBase { scope = 2; transportSoldier = 2; canFloat = 0; defaultThrust = "
    "0.6;"
    "   gentleThrust = 0.3; rpmMin = 800; rpmMax = 6000; brakeFluidCapacity = 1; oilCapacity = 4;"
    "   coolantCapacity = 6; leftDustEffect = \"\"; rightDustEffect = \"\"; leftWaterEffect = \"\";"
    "   rightWaterEffect = \"\"; tracksSpeed = 1; electricPowerResName = \"power\";"
    "   electricConsumptionEngine = 1; electricConsumptionLights = 2; electricOutputEngine = 3; };"
    " class Sedan : Jeep { simulation = \"car\"; wheelCircumference = 2.2; centerOfMassVerticalOffset = 0;"
    "   wheelRimRadius = 0.2; forceRatioFront = 0; forceRatioBack = 1; brakeForceMax = 3000; brakeRatioFront = 0.6;"
    "   brakeRatioBack = 0.4; throttleProportionalGain = 60; throttleIntegralCoeff = 20;"
    "   throttleDerivativeCoeff = 0; steeringAngleMax = 30; turnIncreaseSpeed[] = {0, 60};"
    "   turnDecreaseSpeed[] = {0, 90}; turnCenteringSpeed[] = {0, 0}; suspensionRestLength = 0.3;"
    "   maxSuspensionTravel = 20; suspensionStiffness = 40; suspensionCompression = 0.3;"
    "   suspensionDamping = 0.25; maxSuspensionForce = 100000; wheelDamageInfluence[] = {0, 0};"
    "   wheelFrictionFront = 1; wheelFrictionBack = 1; wheelRimFrictionFront = 0.3; wheelRimFrictionBack = 0.3;"
    "   class anisotropicFriction {}; class ManualTransmission { timeToCoupleClutch = 0.3;"
    "     timeToUncoupleClutch = 0.2; rpmRange[] = {800, 6000}; finalGearRatios[] = {-12, 14, 9, 6, 4.5}; }; };"
    " class Panzer : Jeep { simulation = \"tank\"; maxSpeed = 60; fuelCapacity = 100;"
    "   gearBox[] = {-8, 0, 10, 6, 4.5, 3}; gunnerHasFlares = 0; fireDustEffect = \"\"; turnCoef = 1;"
    "   memoryPointCargoLight = \"\"; class CargoLight { color[] = {0, 0, 0}; ambient[] = {0, 0, 0}; radius = 0; }; };";

constexpr int32_t kPersons = 3;
// Bounds the work of one input: bytes left after sixteen messages are ignored.
constexpr int32_t kMaxMessages = 16;

class MessageLand final : public TankOrCar {
 public:
  using TankOrCar::TankOrCar;
};

// Lets a vehicle that is neither car nor tank be built, so the shared TankOrCar transfer code is
// also run without their additions.
class MessageLandType final : public TankOrCarType {
 public:
  using TankOrCarType::TankOrCarType;
  Object* CreateEntity(bool flag) override { return new MessageLand(this, flag); }
};

struct MessageFuzzWorld {
  // Order matters here. The simulation words are registered before LoadVehicles fills the bank
  // from classes that use them, and the person type is taken from that filled bank. The installed
  // client and brains are members passed by address, so this object has to stay where it is.
  MessageFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectNetwork(&client);
    InstallCrewBrains(&brains);
    InstallNetworkObjectResolver(&vehicle_fuzz_scene::ResolveKnown);
    RegisterFormats();
    RegisterEntityMessageFormats();
    RegisterTransportMessageFormats();
    RegisterTankOrCarMessageFormats();
    RegisterCarMessageFormats();
    RegisterTankMessageFormats();
    RegisterCarType();
    RegisterTankType();
    // The word has to match the one given to VehicleBaseClass below; Jeep names no simulation of
    // its own and gets it from that base.
    vorn::test::RegisterVehicleSimulation<MessageLandType>("messagetankorcar");
    vehicle_fuzz_scene::LoadVehicles(config, bank,
                                     vorn::test::VehicleBaseClass("messagetankorcar") +
                                         vorn::test::kCrewClasses + kClasses);
    personType = vehicle_fuzz_scene::LoadPersonType(bank);
  }
  vehicle_fuzz_scene::ClientSide client;
  vehicle_fuzz_scene::UnitBrains brains;
  ParamFile config{"land_vehicle_message_fuzz.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> personType;
};

// Built on the first input and kept for the later ones, so formats and types are registered once.
// What one input changes in shared state must therefore be undone before the next.
MessageFuzzWorld& TheFuzzWorld() {
  static MessageFuzzWorld world;
  return world;
}

// Fluids and charge are only required to be finite here; a negative amount would pass.
void CheckVehicle(const TankOrCar& jeep, const std::vector<Ref<Person>>& persons) {
  Require(jeep.CargoSeatCount() == 2);
  for (const float value : {jeep.GetBrakeFluid(), jeep.GetOil(), jeep.GetCoolant(),
                            jeep.GetElectricPower(), jeep.GetElectricCapacity()}) {
    Require(std::isfinite(value));
  }
  vehicle_fuzz_scene::RequireSeatsHold(jeep, persons);
}

// A NaN makes each of these comparisons false, so the range checks also reject values that are not
// numbers. 1.5707964 is a quarter turn in radians.
void CheckTank(const Tank& tank) {
  for (const float thrust : {tank.thrustLWanted, tank.thrustRWanted}) Require(thrust >= -1.0f && thrust <= 1.0f);
  Require(tank.rpmWanted >= 0.0f && tank.rpmWanted <= 2.0f);
  Require(std::fabs(tank.turnSpeedWanted) <= 1.5707964f);
}

void CheckCar(const Car& car) {
  Require(car.thrustWanted >= 0.0f && car.thrustWanted <= 1.0f);
  Require(car.turnWanted >= -1.0f && car.turnWanted <= 1.0f);
  Require(std::isfinite(car.rpmWanted));
  const RString& plate = car.plateNumber;
  Require(plate.GetLength() <= static_cast<int>(Car::kMaxPlateLength));
  // The cast matters where char is signed: byte 0xC3 would read as -61 and fail the lower bound,
  // while as unsigned it is 195 and passes. Only bytes below 0x20 and 0x7F are refused.
  for (const char* c = plate.CStr(); *c != 0; ++c) Require(static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7F);
  Require(car.transmission != nullptr);
  const int32_t gear = car.transmission->TargetGear();
  Require(gear >= 0 && gear < ManualTransmission::kGearCount);
  // The client's copy files the owner's controls, each a number and within
  // what the owner can do.
  const RemoteStatesHistory* const history = car.GetRemoteStatesHistory();
  // The kind is checked before the static_cast below, which does no check of its own.
  Require(history != nullptr && history->IsKindOf(RemoteStatesHistory::Kind::CarData));
  const auto& data = static_cast<const CarDataHistory&>(*history);
  Require(data.CarDataCount() <= CarDataHistory::kMaxCarData);
  OwnerControls controls;
  // When this returns false the controls are not looked at.
  if (OwnerControlsAt(data, history->NewestTime(), controls)) {
    // Leaves a margin of 1.0 above the ceiling, in both directions of drive.
    Require(std::fabs(controls.engineForce) <= car.DriveForceCeiling() + 1.0f);
    // The finite test is needed beside the lower bound, since infinity is also >= 0.
    Require(controls.brakeForce >= 0.0f && std::isfinite(controls.brakeForce));
    Require(controls.steering >= -1.0f && controls.steering <= 1.0f);
  }
}

// The input is a row of messages, each a three-byte header and a body: one byte picks the kind,
// two give the body length, low byte first. Bytes 0A 04 00 give 10 % 7 = 3, the car's generic
// update, with a body of 4 bytes. The three vehicles live through the whole input, so later
// messages meet the state earlier ones left.
extern "C" int VORN_FUZZ_ENTRY(land_vehicle_message_fuzz, TestOneInput)(const uint8_t* data,
                                                                        size_t size) {
  MessageFuzzWorld& world = TheFuzzWorld();
  Ref<Object> made(NewVehicle("Jeep", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& jeep = static_cast<TankOrCar&>(*made);
  auto* const personType = static_cast<EntityAIType*>(world.personType.Get());
  std::vector<Ref<Person>> persons;
  // The list is shared between inputs and holds raw pointers, so it starts empty here and is
  // emptied again before the persons go.
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  for (int32_t i = 0; i < kPersons; ++i) {
    persons.emplace_back(new Person(nullptr, personType, CreationRecord{}));
    // The three persons get ids 10, 11 and 12 under 2; a message body has to carry one of these to
    // name a known person.
    persons.back()->SetNetworkId(NetworkId{2, 10 + i});
    vehicle_fuzz_scene::KnownNetworkObjects().push_back(persons.back().Get());
  }
  // One seat is taken from the start, so messages can move or displace a person as well as seat
  // one.
  jeep.GetInCargo(*persons[1], 0);
  Ref<Object> madeCar(NewVehicle("Sedan", "", false, &world.bank));
  Require(madeCar && madeCar->IsKindOf(NetworkObjectKind::Transport));
  auto& car = static_cast<Car&>(*madeCar);
  Ref<Object> madeTank(NewVehicle("Panzer", "", false, &world.bank));
  Require(madeTank && madeTank->IsKindOf(NetworkObjectKind::Transport));
  auto& tank = static_cast<Tank&>(*madeTank);
  tank.turnSpeedWanted = 0.5f;
  size_t at = 0;
  // The row order is relied on below: rows 0 to 2 go to the jeep, 3 and 4 to the car, 5 and 6 to
  // the tank. A new row needs the modulus and both pick limits changed with it.
  constexpr int32_t kTypes[][2] = {{NetworkMessageUpdateTankOrCar::kType, NMCUpdateGeneric},
                                   {NetworkMessageUpdateTankOrCar::kType, NMCUpdatePosition},
                                   {NetworkMessageUpdateTransport::kType, NMCUpdateGeneric},
                                   {NetworkMessageUpdateCar::kType, NMCUpdateGeneric},
                                   {NetworkMessageUpdatePositionCar::kType, NMCUpdatePosition},
                                   {NetworkMessageUpdateTank::kType, NMCUpdateGeneric},
                                   {NetworkMessageUpdatePositionTank::kType, NMCUpdatePosition}};
  // A header is read only when its three bytes are there; a shorter tail ends the input.
  for (int32_t message = 0; message < kMaxMessages && at + 3 <= size; ++message) {
    const uint8_t pick = data[at] % 7;
    const auto& [type, updateClass] = kTypes[pick];
    const size_t length =
        static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    // A length beyond the end is cut to what is left: 500 announced with 20 bytes remaining takes
    // 20. The subtraction cannot wrap, because the loop condition keeps at within size.
    const size_t take = length < size - at ? length : size - at;
    const NetworkMessageRef record = fuzz_support::DecodeRegistered(type, data + at, take);
    // Moves on before the record is tested, so a body that does not decode is skipped whole and
    // the next header is still found.
    at += take;
    if (!record) continue;
    NetworkMessageContext context(record.Get(), nullptr, updateClass,
                                  NetworkTransferDirection::RecordToObject);
    if (pick >= 5) {
      tank.TransferMsg(context);
      // The error value itself is not judged; the call only has to survive the record just
      // applied.
      tank.CalculateKindError(*record, updateClass);
      CheckTank(tank);
      continue;
    }
    if (pick >= 3) {
      car.TransferMsg(context);
      car.CalculateKindError(*record, updateClass);
      // Time has to pass for the transmission to act on what the message asked, so it is stepped
      // before the car is checked.
      car.transmission->Step(0.05f);
      CheckCar(car);
      continue;
    }
    jeep.TransferMsg(context);
    jeep.CalculateKindError(*record, updateClass);
    CheckVehicle(jeep, persons);
  }
  // Crews are cleared while vehicles and persons both still exist; persons is declared after the
  // jeep and so is destroyed before it.
  tank.CleanUpCrew();
  car.CleanUpCrew();
  jeep.CleanUpCrew();
  vehicle_fuzz_scene::KnownNetworkObjects().clear();
  return 0;
}

}  // namespace land_vehicle_message_fuzz
