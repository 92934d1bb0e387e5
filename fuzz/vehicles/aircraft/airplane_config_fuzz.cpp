// Arbitrary configuration text through the real parser; every class of
// "CfgVehicles" whose simulation is "airplane" becomes an airplane type
// through AirplaneType::Load (bound to a small airplane model with memory
// and hit points when it names "fuzzplane"), and an airplane of it is
// built, put into flight and stepped. The envelope and countermeasure
// lists stay within their caps, the lift coefficient, landing speeds and
// path costs are numbers, and the stepped airplane's controls stay within
// their ranges and its position and speed numbers. Classes whose
// simulation is "helicopter" become helicopter types through
// HelicopterType::Load: their envelope, point, gun and exhaust lists stay
// within their caps and in step, and their costs are numbers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/strings/c_string.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "tools/model_builder/model_builder.h"
#include "vehicles/aircraft/airplane_auto.h"
#include "vehicles/aircraft/airplane_type.h"
#include "vehicles/aircraft/helicopter_type.h"

namespace airplane_config_fuzz {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr const char* kModel =
    R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-1, -0.5, -5], "max": [1, 1, 5]}]},
      {"resolution": "hitpoints", "points": {"hull": [[0, 0, 0]]}},
      {"resolution": "geometry", "boxes": [{"min": [-1, -0.5, -5], "max": [1, 1, 5], "selection": "component01"}],
       "mass": 5000.0},
      {"resolution": "landcontact", "points": {"contact": [[0, -2, 3], [1.5, -2, -1], [-1.5, -2, -1]]}},
      {"resolution": "memory", "points": {"a": [[1, 0, -4]], "b": [[-1, 0, -4]], "c": [[-1, 0, -4]]}}]})";

class FixtureModel {
 public:
  FixtureModel() {
    std::string error;
    model_ = model_builder::BuildModel(kModel, "fuzzplane.p3d", error);
    Require(model_.Get() != nullptr);
    model_->bankName = InternedString("fuzzplane.p3d");
    model_->bankFlags = 2;
    GShapeBank().Names().Add(model_.Get());
  }
  ~FixtureModel() {
    GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_.Free();
    GShapeBank().ClearCaches();
  }
  FixtureModel(const FixtureModel&) = delete;
  FixtureModel& operator=(const FixtureModel&) = delete;

 private:
  Ref<LODShape> model_;
};

template <typename Number>
bool InRange(Number value, Number low, Number high) {
  return value >= low && value <= high;
}

void CheckType(const AirplaneType& type) {
  Require(type.envelope.Size() <= AirplaneType::kMaxEnvelopeEntries);
  Require(type.countermeasurePositions.Size() <= AirplaneType::kMaxCountermeasurePoints);
  Require(type.countermeasureDirections.Size() <= AirplaneType::kMaxCountermeasurePoints);
  Require(std::isfinite(type.landingSpeed) && type.landingSpeedCapped <= AirplaneType::kLandingSpeedCap);
  for (const float speed : {0.0f, 30.0f, 200.0f, 1e30f}) {
    for (const float aoa : {-1.0f, 0.0f, 0.3f, 2.0f}) {
      Require(!std::isnan(type.EnvelopeLift(speed, aoa, type.MaxSpeedMs(), 1.0f, 0.1f)));
    }
  }
  for (uint32_t flags = 0; flags < 0x4000u; flags += 7u) Require(!std::isnan(type.FieldCost(flags, true)));
  Require(!std::isnan(type.ApproachDistance()));
}

void CheckHelicopterType(const HelicopterType& type) {
  Require(type.envelope.Size() <= HelicopterType::kMaxEnvelopeEntries);
  for (const float value : type.envelope) Require(std::isfinite(value));
  Require(InRange(type.countermeasurePositions.Size(), 1, HelicopterType::kMaxPointListEntries));
  Require(InRange(type.countermeasureDirections.Size(), 1, HelicopterType::kMaxPointListEntries));
  Require(type.gunPositions.Size() >= 1 && type.gunPositions.Size() <= HelicopterType::kMaxPointListEntries);
  Require(type.gunPositions.Size() == type.gunDirections.Size());
  for (const Vector3& direction : type.gunDirections) Require(direction.IsFinite() && direction.SquaredSize() > 0.5f);
  Require(type.exhausts.Size() <= HelicopterType::kMaxExhausts);
  for (const HelicopterType::Exhaust& exhaust : type.exhausts) Require(exhaust.direction.IsFinite());
  Require(type.gearDownRate >= 0.0f && type.gearUpRate >= 0.0f);
  Require(std::isfinite(type.mainRotorSpeed) && std::isfinite(type.neutralMainRotorDive));
  for (uint32_t flags = 0; flags < 0x4000u; flags += 7u) Require(!std::isnan(type.FieldCost(flags, true)));
  for (const float turns : {0.0f, 1.0f, 2.25f, -3.5f, 1e30f}) {
    Require(InRange(HelicopterType::TurnFraction(turns), 0.0f, 1.0f));
  }
}

void StepPlane(AirplaneAuto& plane) {
  plane.StartFlying();
  plane.thrustWanted = 1.0f;
  plane.pilotFlaps = 2;
  plane.pilotGear = true;
  for (int i = 0; i < 4; ++i) plane.Simulate(0.25f, 0);
  const AirplaneVisualState& state = plane.PlaneState();
  Require(InRange(plane.thrust, 0.0f, 1.0f) && InRange(plane.thrustWanted, 0.0f, 1.0f));
  Require(InRange(state.rpm, 0.0f, 1.0f) && InRange(state.flaps, 0.0f, 1.0f));
  Require(InRange(state.gearsUp, -1.0f, 1.0f) && InRange(state.elevator, -1.0f, 1.0f));
  Require(InRange(state.rudder, -1.0f, 1.0f) && InRange(state.aileron, -1.0f, 1.0f));
  Require(InRange(state.thrustVector, -1.0f, 1.0f) && InRange(state.brake, 0.0f, 1.0f));
  Require(state.Position().IsFinite() && state.Speed().IsFinite());
  Require(!std::isnan(plane.GetStallWarning()));
}

extern "C" int VORN_FUZZ_ENTRY(airplane_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  FixtureModel fixture;
  RegisterAirplaneType();
  RegisterHelicopterType();
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) {
    VehicleTypeClasses().Register("airplane", nullptr);
    VehicleTypeClasses().Register("helicopter", nullptr);
    return 0;
  }
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  std::vector<Ref<EntityType>> bound;
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles"}),
      [&](const std::string& name) {
        const Ref<EntityType> type(bank.New(name.c_str()));
        if (type && StrICmp(type->GetModelName().CStr(), "fuzzplane.p3d") == 0) {
          type->AddShapeUse();
          bound.push_back(type);
        }
        // A class that names the simulation can still be bound to another
        // type (an unknown base, a type of another kind): check only real ones.
        if (const auto* const helicopter = dynamic_cast<const HelicopterType*>(type.Get())) {
          CheckHelicopterType(*helicopter);
        }
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        if (made && made->IsKindOf(NetworkObjectKind::Transport) && type &&
            StrICmp(type->GetSimulationName().CStr(), "airplane") == 0) {
          auto& plane = static_cast<AirplaneAuto&>(*made);
          CheckType(plane.Type());
          StepPlane(plane);
        }
        return made;
      },
      [&](const std::string&) {
        for (const Ref<EntityType>& type : bound) type->ReleaseShapeUse();
        bound.clear();
      });
  bank.ReleaseCache();
  bank.Clear();
  Check(bank);
  VehicleTypeClasses().Register("airplane", nullptr);
  VehicleTypeClasses().Register("helicopter", nullptr);
  return 0;
}

}  // namespace airplane_config_fuzz
