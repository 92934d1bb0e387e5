/*
 * Answers script queries about the seats of a crewed vehicle and puts units straight into those
 * seats or takes them out. Operands arrive as script values and are first resolved to a Transport
 * or to a Person that has a unit; what fails to resolve leads to a neutral answer or to no action.
 * The move-in commands test the server role first, build a small request, and meet in one seating
 * routine that applies the on-foot rule and the vehicle's own admission test. The queries only
 * read the vehicle's seats and the crew brains. No state is kept here between calls.
 */
#include "bindings/commands/handlers/crew_commands.h"

#include <strings.h>

#include <cmath>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/turret_context.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"

namespace crew_commands {
namespace {

// A longer path names no turret.
constexpr int kMaxTurretPathLength = 16;
// Both record forms have two elements: the vehicle, then a turret path or a cargo seat index.
constexpr int kRecordSize = 2;
// Life states from this one on cannot act.
constexpr int32_t kFirstInactiveLifeState = 4;

// An inline scalar passes without its type being asked; any other value must report the scalar
// type.
bool IsNumber(const GameValue& value) { return value.IsInlineScalar() || value.GetType() == GameScalar; }

// Either sign is enough: the flag or the entity's own answer.
bool IsDestroyed(const EntityAI& entity) { return entity.IsDestroyedFlag() || entity.IsDestroyed(); }

// A null pointer becomes the null object, so the queries below can pass on the null of an empty
// seat without a test of their own.
GameValue NullObject() { return GameValueFromWorldObject(nullptr); }

// The kind test is what makes the static cast valid. Null is accepted and stays null, so the
// result of an object lookup can be passed in directly.
Person* AsPerson(EntityAI* entity) {
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return static_cast<Person*>(entity);
}

// A person whose unit can be seated.
Person* UnitOf(const GameValue& value) {
  Person* const person = AsPerson(GameValueToWorldEntityAI(value));
  return person != nullptr && CurrentCrewBrains().HasUnit(*person) ? person : nullptr;
}

// The person of the entity's commanding brain: a person's own unit, a
// vehicle's commanding unit; null for anything else.
Person* CommandingPerson(EntityAI& entity) {
  // A person without a unit ends here with null and is not tried as a vehicle.
  if (Person* const person = AsPerson(&entity)) return CurrentCrewBrains().HasUnit(*person) ? person : nullptr;
  if (entity.IsKindOf(NetworkObjectKind::Transport)) return static_cast<Transport&>(entity).GetCommanderBrain();
  return nullptr;
}

// What `vehicle` answers: the vehicle the commanding unit sits in, or its
// person on foot; the entity itself without a unit.
EntityAI* VehicleOrPerson(EntityAI& entity) {
  // For a person this gives the vehicle they sit in, or the person. For a vehicle it goes through
  // the commanding unit, and a vehicle that has none stands for itself.
  Person* const unit = CommandingPerson(entity);
  if (unit == nullptr) return &entity;
  if (Transport* const seated = SeatedVehicleOf(*unit)) return seated;
  return unit;
}

// Null means either that there is no such turret or that nobody sits in it; callers can't tell the
// two apart.
Person* GunnerOfTurret(const Turret* turret) { return turret != nullptr ? turret->Gunner() : nullptr; }

// The crew in the order scripts see it: the driver, every turret's gunner
// in turret order, then the cargo seats in index order.
class CollectCrew final : public ITurretFunc {
 public:
  // Keeps a reference to the caller's array, which must outlive the walk over the turrets.
  explicit CollectCrew(GameArrayType& crew) : crew_(crew) {}
  bool operator()(EntityAIFull&, const TurretContext& context) override {
    // An empty turret adds nothing, so the array holds no null entries.
    if (context.gunner != nullptr) crew_.Add(GameValueFromWorldObject(context.gunner));
    return false;
  }

 private:
  GameArrayType& crew_;
};

// Case is ignored: "Cargo" and "CARGO" both match "cargo".
bool PositionIs(const GameValue& name, const char* wanted) {
  return strcasecmp(name.GetString().CStr(), wanted) == 0;
}

// Which position a move-in asks for.
enum class Position { Driver, Gunner, Commander, Turret, Cargo };

const char* CommandName(Position position) {
  switch (position) {
    case Position::Driver:
      return "moveInDriver";
    case Position::Gunner:
      return "moveInGunner";
    case Position::Commander:
      return "moveInCommander";
    case Position::Turret:
      return "moveInTurret";
    case Position::Cargo:
      return "moveInCargo";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new position lacks a name.
  return "";
}

// Whether the unit is on foot; a unit already in another vehicle is named
// in the report log with it.
bool IsOnFoot(Person& unit, const Transport& vehicle) {
  // Being seated in the target vehicle itself also answers false, but without a log line, so
  // repeating a move-in is silent.
  const Transport* const seated = SeatedVehicleOf(unit);
  if (seated == nullptr) return true;
  if (seated != &vehicle) {
    LstF("MoveIn: Soldier %s already in vehicle %s", unit.GetDebugName(), seated->GetDebugName());
  }
  return false;
}

// A request for one seat. The turret is read only for Position::Turret and the cargo seat only for
// Position::Cargo, where -1 asks for any free seat.
struct MoveIn {
  Position position = Position::Driver;
  Turret* turret = nullptr;
  int32_t cargoSeat = -1;
};

// Never moves a unit from one seat to another: whoever is seated already stays there. For the
// rest, the vehicle's matching CanGetIn test must pass before the seat is taken, and a refusal is
// silent.
void SeatAtOnce(Person& unit, Transport& vehicle, const MoveIn& move) {
  if (!IsOnFoot(unit, vehicle)) return;
  switch (move.position) {
    case Position::Driver:
      if (vehicle.CanGetInDriver(unit)) vehicle.GetInDriver(unit, true, true);
      return;
    case Position::Gunner:
      if (vehicle.CanGetInPrimaryGunner(unit)) vehicle.GetInGunner(unit, true, true);
      return;
    case Position::Commander:
      if (vehicle.CanGetInObserver(unit)) vehicle.GetInCommander(unit, true, true);
      return;
    case Position::Turret:
      if (move.turret != nullptr && vehicle.CanGetInTurret(*move.turret, unit)) {
        vehicle.GetInTurret(*move.turret, unit, true, true);
      }
      return;
    case Position::Cargo: {
      // With 4 cargo seats, -1 to 3 pass and 4 or -2 stop here, before the vehicle is asked.
      if (move.cargoSeat < -1 || move.cargoSeat >= vehicle.CargoSeatCount()) return;
      // The answer, not the request, names the seat to use: a request of -1 comes back as an
      // actual index, and a negative answer means no seat can be had.
      const int32_t seat = vehicle.CanGetInCargo(unit, move.cargoSeat);
      if (seat < 0) return;
      // The brain's cargo state is set only once the vehicle reports that the unit got in.
      if (vehicle.GetInCargo(unit, seat, true, true)) CurrentCrewBrains().SetCargoState(unit);
      return;
    }
  }
}

// Common path of the commands whose operand is a bare vehicle. The vehicle may be null, so callers
// pass their lookup result unchecked. The role is tested first, under the name of the command that
// was called.
GameValue MoveUnitIn(GameState& state, const GameValue& unitValue, Transport* vehicle, const MoveIn& move) {
  if (!CheckServerRole(state, CommandName(move.position))) return {};
  Person* const unit = UnitOf(unitValue);
  if (unit == nullptr || vehicle == nullptr) return {};
  SeatAtOnce(*unit, *vehicle, move);
  return {};
}

}  // namespace
}  // namespace crew_commands

Transport* GameValueToTransport(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Transport)) return nullptr;
  return static_cast<Transport*>(entity);
}

Turret* TurretOnPath(GameState& state, Transport& vehicle, const GameValue& path) {
  namespace here = crew_commands;
  if (!CheckType(state, path, GameArray)) return nullptr;
  const GameArrayType& elements = path.GetArray();
  // All elements are checked before the length, so a wrong type is reported even in a path that is
  // too long.
  for (const GameValue& element : elements) {
    if (!here::IsNumber(element)) {
      ReportTypeMismatch(state, element, GameScalar);
      return nullptr;
    }
  }
  // The upper bound also protects the fixed array below from being overrun.
  if (elements.Size() == 0 || elements.Size() > here::kMaxTurretPathLength) return nullptr;
  int32_t indices[here::kMaxTurretPathLength] = {};
  for (int i = 0; i < elements.Size(); ++i) {
    const float number = elements[i].GetScalar();
    // An infinity or NaN has no integer to round to, so the whole path names nothing.
    if (!std::isfinite(number)) return nullptr;
    // The path [0, 1.6] becomes the indices 0 and 2: turret 0 of the vehicle, then sub-turret 2 of
    // that turret.
    indices[i] = RoundToInt(number);
  }
  return vehicle.FindTurretByPath(indices, elements.Size());
}

GameValue DriverOf(GameState*, const GameValue& object) {
  // An empty driver's seat answers the null object, while an operand that is no crewed vehicle
  // comes back unchanged.
  if (Transport* const vehicle = GameValueToTransport(object)) return GameValueFromWorldObject(vehicle->Driver());
  return object;
}

GameValue GunnerOf(GameState*, const GameValue& object) {
  namespace here = crew_commands;
  if (Transport* const vehicle = GameValueToTransport(object)) {
    return GameValueFromWorldObject(here::GunnerOfTurret(vehicle->PrimaryGunnerTurret()));
  }
  return object;
}

GameValue CommanderOf(GameState*, const GameValue& object) {
  namespace here = crew_commands;
  if (Transport* const vehicle = GameValueToTransport(object)) {
    return GameValueFromWorldObject(here::GunnerOfTurret(vehicle->PrimaryObserverTurret()));
  }
  return object;
}

// Unlike the driver, gunner and commander queries, this one does not hand the operand back: a
// person without a unit gives the null object.
GameValue EffectiveCommanderOf(GameState*, const GameValue& object) {
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  if (entity == nullptr) return crew_commands::NullObject();
  return GameValueFromWorldObject(crew_commands::CommandingPerson(*entity));
}

GameValue VehicleOf(GameState*, const GameValue& object) {
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  if (entity == nullptr) return object;
  return GameValueFromWorldObject(crew_commands::VehicleOrPerson(*entity));
}

GameValue IsIn(GameState*, const GameValue& unit, const GameValue& vehicle) {
  EntityAI* const left = GameValueToWorldEntityAI(unit);
  EntityAI* const right = GameValueToWorldEntityAI(vehicle);
  if (left == nullptr || right == nullptr) return GameValue(false);
  // The left side is resolved to its vehicle first. A unit on foot therefore counts as in itself,
  // and so does a vehicle without a commanding unit.
  return GameValue(crew_commands::VehicleOrPerson(*left) == right);
}

GameValue CrewOf(GameState*, const GameValue& object) {
  GameArrayType crew;
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  if (entity != nullptr && entity->IsKindOf(NetworkObjectKind::Transport)) {
    auto& vehicle = static_cast<Transport&>(*entity);
    crew_commands::CollectCrew collect(crew);
    // The turret walk must run before the cargo loop, as this sets the order of the result. Empty
    // seats are skipped in both, so a place in the array is not a seat index.
    vehicle.ForEachTurret(collect);
    for (int32_t seat = 0; seat < vehicle.CargoSeatCount(); ++seat) {
      if (Person* const man = vehicle.CargoItem(seat).man.Get()) crew.Add(GameValueFromWorldObject(man));
    }
  } else if (crew_commands::AsPerson(entity) != nullptr) {
    crew.Add(object);
  }
  return GameValue(std::move(crew));
}

GameValue CargoIndexOf(GameState*, const GameValue& object) {
  Person* const person = crew_commands::AsPerson(GameValueToWorldEntityAI(object));
  if (person == nullptr || !person->IsKindOf(NetworkObjectKind::Man)) return GameValue(-1.0f);
  const Transport* const vehicle = SeatedVehicleOf(*person);
  return GameValue(static_cast<float>(vehicle != nullptr ? vehicle->CargoSeatOf(*person) : -1));
}

GameValue EmptyPositions(GameState* state, const GameValue& object, const GameValue& position) {
  namespace here = crew_commands;
  EntityAI* const entity = GameValueToWorldEntityAI(object);
  // Tested before the position's type, so a destroyed or unsuitable object answers 0 without a
  // type error, whatever the second operand is.
  if (entity == nullptr || here::IsDestroyed(*entity) || !entity->IsKindOf(NetworkObjectKind::Transport)) {
    return GameValue(0.0f);
  }
  if (!CheckType(*state, position, GameString)) return GameValue(0.0f);
  auto& vehicle = static_cast<Transport&>(*entity);
  if (here::PositionIs(position, "driver")) {
    // A vehicle type without a driver's seat has no free one, though its driver is null as well.
    return GameValue(vehicle.Driver() == nullptr && vehicle.Type().hasDriver ? 1.0f : 0.0f);
  }
  if (here::PositionIs(position, "commander")) {
    const Turret* const observer = vehicle.PrimaryObserverTurret();
    return GameValue(observer != nullptr && observer->Gunner() == nullptr ? 1.0f : 0.0f);
  }
  if (here::PositionIs(position, "cargo")) {
    // With 8 cargo seats and a count of 3 this answers 5.
    return GameValue(static_cast<float>(vehicle.CargoSeatCount() - vehicle.GetCargoCount()));
  }
  return GameValue(0.0f);
}

GameValue TurretUnit(GameState* state, const GameValue& object, const GameValue& path) {
  Transport* const vehicle = GameValueToTransport(object);
  if (vehicle == nullptr) return crew_commands::NullObject();
  // A path that names no turret gives null, which ends as the null object just like an empty
  // turret.
  return GameValueFromWorldObject(crew_commands::GunnerOfTurret(TurretOnPath(*state, *vehicle, path)));
}

GameValue MoveInDriver(GameState* state, const GameValue& unit, const GameValue& vehicle) {
  namespace here = crew_commands;
  return here::MoveUnitIn(*state, unit, GameValueToTransport(vehicle), here::MoveIn{here::Position::Driver});
}

GameValue MoveInGunner(GameState* state, const GameValue& unit, const GameValue& vehicle) {
  namespace here = crew_commands;
  return here::MoveUnitIn(*state, unit, GameValueToTransport(vehicle), here::MoveIn{here::Position::Gunner});
}

GameValue MoveInCommander(GameState* state, const GameValue& unit, const GameValue& vehicle) {
  namespace here = crew_commands;
  return here::MoveUnitIn(*state, unit, GameValueToTransport(vehicle), here::MoveIn{here::Position::Commander});
}

GameValue MoveInTurret(GameState* state, const GameValue& unit, const GameValue& record) {
  namespace here = crew_commands;
  // Tested before the record is read, so a refused call reports no errors about its operands.
  if (!CheckServerRole(*state, here::CommandName(here::Position::Turret))) return {};
  const GameArrayType& elements = record.GetArray();
  if (!CheckArraySize(*state, elements, here::kRecordSize)) return {};
  Person* const person = here::UnitOf(unit);
  Transport* const vehicle = GameValueToTransport(elements[0]);
  if (person == nullptr || vehicle == nullptr) return {};
  // The path can only be resolved once the vehicle is known, so this command can't use MoveUnitIn
  // and repeats its checks.
  Turret* const turret = TurretOnPath(*state, *vehicle, elements[1]);
  if (turret == nullptr) return {};
  here::SeatAtOnce(*person, *vehicle, here::MoveIn{here::Position::Turret, turret});
  return {};
}

GameValue MoveInCargo(GameState* state, const GameValue& unit, const GameValue& vehicleOrRecord) {
  namespace here = crew_commands;
  // A value that is no array is taken as the vehicle, and the request keeps its default seat of
  // -1, any free one.
  if (vehicleOrRecord.GetType() != GameArray) {
    return here::MoveUnitIn(*state, unit, GameValueToTransport(vehicleOrRecord), here::MoveIn{here::Position::Cargo});
  }
  if (!CheckServerRole(*state, here::CommandName(here::Position::Cargo))) return {};
  const GameArrayType& elements = vehicleOrRecord.GetArray();
  if (!CheckArraySize(*state, elements, here::kRecordSize)) return {};
  if (!CheckType(*state, elements[0], GameObject)) return {};
  if (!here::IsNumber(elements[1])) {
    ReportTypeMismatch(*state, elements[1], GameScalar);
    return {};
  }
  const float index = elements[1].GetScalar();
  // A seat number that is no finite number names no seat.
  if (!std::isfinite(index) || std::fabs(index) > static_cast<float>(1 << 24)) return {};
  Person* const person = here::UnitOf(unit);
  Transport* const vehicle = GameValueToTransport(elements[0]);
  if (person == nullptr || vehicle == nullptr) return {};
  // The cast drops the fraction, where a turret path rounds: 2.9 names seat 2. The magnitude limit
  // above keeps the number within the range of int32_t, without which the conversion would be
  // undefined.
  here::SeatAtOnce(*person, *vehicle, here::MoveIn{here::Position::Cargo, nullptr, static_cast<int32_t>(index)});
  return {};
}

GameValue MoveOut(GameState*, const GameValue& unit) {
  namespace here = crew_commands;
  Person* const person = here::UnitOf(unit);
  if (person == nullptr) return {};
  Transport* const vehicle = SeatedVehicleOf(*person);
  if (vehicle == nullptr) return {};
  const auto life = static_cast<int32_t>(CurrentCrewBrains().LifeState(*person));
  // Dead is tested by itself, so it is covered wherever its number lies relative to the threshold.
  // Such a unit stays in its seat.
  if (life >= here::kFirstInactiveLifeState || life == static_cast<int32_t>(UnitLifeState::Dead)) return {};
  CurrentCrewBrains().LeaveVehicle(*person, *vehicle, Vector3{});
  return {};
}
