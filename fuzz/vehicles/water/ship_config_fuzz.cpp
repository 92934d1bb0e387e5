// Arbitrary configuration text through the real parser; every class of
// "CfgVehicles" whose simulation is "ship" becomes a boat type through
// ShipType::Load (bound to a small boat model with a pilot view, memory
// and hit points when it names "fuzzboat"), and a boat of it is built,
// driven and stepped. The type's field costs are positive numbers or
// impassable for every cell flag, its AI distances are no NaN, and the
// stepped boat keeps its thrusts, heading change and sunken line within
// their ranges.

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
#include "vehicles/water/ship.h"
#include "vehicles/water/ship_type.h"

namespace ship_config_fuzz {

// std::abort works in builds with NDEBUG too, where assert would vanish, so a broken rule still
// ends the run as a crash the fuzzer records.
void Require(bool holds) {
  if (!holds) std::abort();
}

// The three contact points lie at y = -0.5, the underside of the hull box. The pilot point is at
// height 1 in the 1100 level and 1.2 in the 1000 level, so the two can be told apart.
constexpr const char* kModel =
    R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-2, -0.5, -4], "max": [2, 1, 4]}]},
      {"resolution": 1100.0, "points": {"pilot": [[0.5, 1, -1]], "commander": [[0, 1, 0]]}},
      {"resolution": 1000.0, "points": {"pilot": [[0.5, 1.2, -1]]}},
      {"resolution": "hitpoints", "points": {"engine": [[0, 0, -3]]}},
      {"resolution": "geometry", "boxes": [{"min": [-2, -0.5, -4], "max": [2, 1, 4], "selection": "component01"}],
       "mass": 1000.0},
      {"resolution": "landcontact", "points": {"contact": [[1, -0.5, 3], [-1, -0.5, 3], [1, -0.5, -3]]}},
      {"resolution": "memory", "points": {"a": [[1, 0, -4]], "b": [[-1, 0, -4]]}}]})";

// Keeps the model alive and entered in the global shape bank for one input. It must outlive every
// type bound to it.
class FixtureModel {
 public:
  FixtureModel() {
    std::string error;
    model_ = model_builder::BuildModel(kModel, "fuzzboat.p3d", error);
    Require(model_.Get() != nullptr);
    model_->bankName = InternedString("fuzzboat.p3d");
    model_->bankFlags = 2;
    GShapeBank().Names().Add(model_.Get());
  }
  ~FixtureModel() {
    // Removal reads the name and flags from the model itself, so it has to come before Free gives
    // up the reference.
    GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_.Free();
    GShapeBank().ClearCaches();
  }
  FixtureModel(const FixtureModel&) = delete;
  FixtureModel& operator=(const FixtureModel&) = delete;

 private:
  Ref<LODShape> model_;
};

void CheckType(const ShipType& type) {
  // 2048 is 2 to the 11th, so the loop tries every combination of the eleven lowest flag bits, 0
  // to 2047.
  for (uint32_t flags = 0; flags < 2048u; ++flags) {
    const float cost = type.FieldCost(flags);
    // Zero and negative costs fail, while infinity passes.
    Require(cost > 0.0f && !std::isnan(cost));
  }
  // Standing, ahead, astern, and a speed whose square, 1e60, overflows a float to infinity;
  // infinity minus infinity or times zero would then show up as a NaN. An infinite distance is
  // accepted.
  for (const float speed : {0.0f, 5.0f, -3.0f, 1e30f}) {
    const ShipType::AIDistances distances = type.GetAIDistances(speed, 50.0f);
    Require(!std::isnan(distances.nearDistance) && !std::isnan(distances.farDistance));
  }
  Require(type.pilotPoint.IsFinite() && type.commanderPoint.IsFinite());
  Require(type.leftEngineEffectPos.IsFinite() && type.rightEngineEffectPos.IsFinite());
}

// Sets opposite thrusts, a turn and a partly sunken hull, so the step code works on unequal sides
// and a sink value that can move either way.
void StepBoat(Ship& boat) {
  boat.engineOff = false;
  boat.pilotBrake = false;
  boat.thrustLWanted = 1.0f;
  boat.thrustRWanted = -0.5f;
  boat.turnSpeedWanted = 0.7f;
  boat.sink = 3.0f;
  // Four steps of 0.25 add up to 1.0; the ranges below are tested once, after the last.
  for (int i = 0; i < 4; ++i) boat.Simulate(0.25f, 0);
  const ShipVisualState& state = boat.ShipState();
  Require(state.thrustL >= -1.0f && state.thrustL <= 1.0f);
  Require(state.thrustR >= -1.0f && state.thrustR <= 1.0f);
  Require(boat.turnSpeedWanted >= -1.0f && boat.turnSpeedWanted <= 1.0f);
  Require(boat.sink >= 0.0f && boat.sink <= Ship::kMaxSink);
  Require(state.Position().IsFinite() && state.Speed().IsFinite());
  float value = 0.0f;
  // The call fills value as well as returning a number; && evaluates left to right, so value is
  // read only after it is written.
  Require(!std::isnan(boat.GetRpmSoundValue(value)) && !std::isnan(value));
  boat.GetSpeedSoundValue(value);
}

extern "C" int VORN_FUZZ_ENTRY(ship_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  // Declared first and therefore destroyed last, after the bound types, the bank and the config,
  // on the early return as well.
  FixtureModel fixture;
  RegisterShipType();
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) {
    // The registry outlives this call, so both exits take the "ship" entry out again and the next
    // input starts without it.
    VehicleTypeClasses().Register("ship", nullptr);
    return 0;
  }
  VehicleTypeBank bank;
  // The bank is given the config's address; config is declared earlier and so outlives it.
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  std::vector<Ref<EntityType>> bound;
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles"}),
      [&](const std::string& name) {
        const Ref<EntityType> type(bank.New(name.c_str()));
        if (type && StrICmp(type->GetModelName().CStr(), "fuzzboat.p3d") == 0) {
          // The shape use is added before the boat is built. Each type put in bound owes exactly
          // one ReleaseShapeUse, paid in the second callback.
          type->AddShapeUse();
          bound.push_back(type);
        }
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        // The static_cast to Ship checks nothing at run time, so the simulation name is compared
        // first; being a Transport does not prove that an object is a Ship.
        if (made && made->IsKindOf(NetworkObjectKind::Transport) && type &&
            StrICmp(type->GetSimulationName().CStr(), "ship") == 0) {
          auto& boat = static_cast<Ship&>(*made);
          CheckType(boat.Type());
          StepBoat(boat);
        }
        return made;
      },
      [&](const std::string&) {
        for (const Ref<EntityType>& type : bound) type->ReleaseShapeUse();
        bound.clear();
      });
  // The cache is released and the bank cleared before Check looks at its counts.
  bank.ReleaseCache();
  bank.Clear();
  Check(bank);
  VehicleTypeClasses().Register("ship", nullptr);
  return 0;
}

}  // namespace ship_config_fuzz
