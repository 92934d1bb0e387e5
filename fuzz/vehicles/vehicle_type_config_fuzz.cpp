// Arbitrary configuration text through the real parser; every class of
// "CfgVehicles" whose simulation is "transport" becomes a crewed vehicle
// type through TransportType::Load and its turret tree, and a vehicle of it
// is built, walked (crew positions, vital parts, children, inside views,
// sound holders) and destroyed. The type must keep within its caps (cargo
// seats, turret depth and count), the vehicle must repeat the type's turret
// tree in itself and in its visual state, and the bank's counts must match
// its lists.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "entities/cargo.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/shape_bank.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace vehicle_type_config_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

class CountTypes : public ITurretTypeFunc {
 public:
  bool operator()(const TransportType&, const TurretType&, const AutoArray<int32_t>& path) override {
    ++count;
    Require(path.Size() >= 1 && path.Size() <= TurretTreeBudget::kMaxDepth);
    return false;
  }
  int32_t count = 0;
};

class CountPositions : public ITurretFunc {
 public:
  bool operator()(Transport&, const TurretContext&) override {
    ++count;
    return false;
  }
  int32_t count = 0;
};

void CheckTree(const TurretType& type, const Turret& turret, const TurretVisualState& state) {
  Require(&turret.Type() == &type);
  Require(turret.NestedCount() == type.NestedCount() && state.NestedCount() == type.NestedCount());
  Require(turret.oldviewModes.Size() == type.viewOptics.Size());
  for (int32_t i = 0; i < type.NestedCount(); ++i) CheckTree(type.Nested(i), turret.Nested(i), state.Nested(i));
}

void CheckVehicle(const TransportType& type, Transport& vehicle) {
  Require(type.transportSoldier >= 0 && type.transportSoldier <= TransportType::kMaxCargoSeats);
  Require(vehicle.CargoSeatCount() == type.transportSoldier);
  Require(vehicle.SoundControllerValues().Size() == kSoundControllerCount);
  CountTypes types;
  Require(!type.ForEachTurretType(types));
  Require(types.count <= TurretTreeBudget::kMaxTurretTypes);
  Require(vehicle.TurretCount() == type.TurretTypeCount());
  TransportVisualState& state = vehicle.TransportState();
  Require(state.TurretCount() == type.TurretTypeCount());
  for (int32_t i = 0; i < type.TurretTypeCount(); ++i) {
    CheckTree(type.GetTurretType(i), vehicle.GetTurret(i), state.Turret(i));
  }
  CountPositions positions;
  Require(!vehicle.ForEachTurret(positions));
  Require(positions.count == types.count + 1);
  FindCommander commander;
  vehicle.ForEachTurret(commander);
  Require(commander.unit == nullptr);
  Require(!vehicle.IsCrewed());
  // With nothing attached or carried only a class without vital parts has
  // them all.
  const Cargo* const cargo = vehicle.GetCargo();
  const bool empty = vehicle.AttachmentsCount() == 0 && (cargo == nullptr || cargo->Count() == 0);
  Require(!empty || vehicle.EngineVitalPartsPresent() ==
                        (type.engineVitalSlots.Size() == 0 && type.engineVitalPartNames.Size() == 0));
  vehicle.ElectricalVitalPartsPresent();
  int32_t children = 0;
  vehicle.ForEachChildren([&](NetworkObject&) { return ++children > 1000; });
  for (const CrewPositionKind kind : {CrewPositionKind::Driver, CrewPositionKind::Cargo, CrewPositionKind::Gunner}) {
    Require(vehicle.GetInsideViewLevel(kind) == -1 || vehicle.GetShape() != nullptr);
  }
  // Every group gets its holder; the expressions run over the controllers.
  vehicle.CreateSoundHolders();
  Require(vehicle.SoundsHolders().Size() == type.sounds.Size());
  const float* const controllers = vehicle.SoundControllerValues().Data();
  for (const AutoArray<SoundParsEx>& group : type.sounds) {
    Require(group.Size() > 0);
    float frequency = 0.0f;
    for (const SoundParsEx& entry : group) vehicle.EvaluateSoundPars(entry, frequency, controllers);
  }
  for (const AutoArray<SoundEventPars>& group : type.soundEvents) {
    for (const SoundEventPars& entry : group) vehicle.EvaluateSoundEvent(entry, controllers);
  }
  vehicle.SuspendSound();
  const Ref<ObjectVisualState> copy = state.Clone();
  state.Interpolate(*copy, 0.5f, *copy);
}

extern "C" int VORN_FUZZ_ENTRY(vehicle_type_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  VehicleTypeClasses().Register("transport", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new TransportType(entry));
  });
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) return 0;
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles"}),
      [&](const std::string& name) {
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        if (made && made->IsKindOf(NetworkObjectKind::Transport)) {
          auto& vehicle = static_cast<Transport&>(*made);
          CheckVehicle(vehicle.Type(), vehicle);
        }
        return made;
      },
      [](const std::string&) {});
  bank.Clear();
  Check(bank);
  VehicleTypeClasses().Register("transport", nullptr);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace vehicle_type_config_fuzz
