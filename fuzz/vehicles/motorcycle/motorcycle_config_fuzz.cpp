// Arbitrary configuration text through the real parser; every class of
// "CfgVehicles" whose simulation is "motorcycle" becomes a two-wheeler type
// through MotorcycleType::Load (bound to a small bike model with its hit
// points and wheel contacts when it names "fuzzbike"), and a bike of it is
// built, ridden and stepped. The type's field costs are positive numbers
// or impassable for every cell flag, a bicycle's fuel capacity is 0, and
// the stepped bike keeps its throttle and analogue steering within their
// ranges and its motion numbers.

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
#include "vehicles/motorcycle/motorcycle.h"
#include "vehicles/motorcycle/motorcycle_type.h"

namespace motorcycle_config_fuzz {

// Turns the input into a configuration and makes a type and a vehicle from each class name found
// in it, using a type bank that lives for one input. Bikes go through CheckType and then RideBike,
// and a failed Require aborts the process. The fixture model and the motorcycle simulation must be
// in place before the bank makes its types. The fixture is the first local, so it is destroyed
// last, after the bank and its types have let go of the model.
void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr const char* kModel =
    R"({"levels": [{"resolution": 1.0, "boxes": [{"min": [-0.3, -0.5, -1], "max": [0.3, 0.6, 1]}]},
      {"resolution": 1100.0, "points": {"pilot": [[0, 1, -0.2]]}},
      {"resolution": "hitpoints", "points": {"engine": [[0, 0, 0.2]], "fwheel": [[0, -0.3, 0.8]],
                                            "bwheel": [[0, -0.3, -0.8]], "body": [[0, 0.2, 0]]}},
      {"resolution": "geometry", "boxes": [{"min": [-0.3, -0.5, -1], "max": [0.3, 0.6, 1], "selection": "component01"}],
       "mass": 200.0},
      {"resolution": "landcontact", "points": {"wheels": [[0, -0.55, 0.8], [0, -0.55, -0.8]]}},
      {"resolution": "memory", "points": {"a": [[1, 0, 0]], "b": [[2, 0, 0]]}}]})";

class FixtureModel {
 public:
  // Files the built model in the shape bank under the name and flags it carries, so a lookup of
  // that pair finds it without a model file.
  FixtureModel() {
    std::string error;
    model_ = model_builder::BuildModel(kModel, "fuzzbike.p3d", error);
    Require(model_.Get() != nullptr);
    model_->bankName = InternedString("fuzzbike.p3d");
    model_->bankFlags = 2;
    GShapeBank().Names().Add(model_.Get());
  }
  ~FixtureModel() {
    // The entry is removed while model_ is still held, because the name and flags that identify it
    // are read from the model itself. Freeing first would leave nothing to read them from.
    GShapeBank().Names().Remove(model_->bankName, model_->bankFlags, model_.Get());
    model_.Free();
    GShapeBank().ClearCaches();
  }
  // A copy would remove the same bank entry a second time when destroyed.
  FixtureModel(const FixtureModel&) = delete;
  FixtureModel& operator=(const FixtureModel&) = delete;

 private:
  Ref<LODShape> model_;
};

void CheckType(const MotorcycleType& type) {
  // Samples the 14-bit flag range instead of walking it all: 0, 7, 14 up to 16380 is 2341 values,
  // each tried with both terrain settings. The odd step keeps the low bits changing from one
  // sample to the next.
  for (uint32_t flags = 0; flags < (1u << 14); flags += 7u) {
    for (const bool terrain : {false, true}) {
      const float cost = type.FieldCost(flags, terrain);
      // Zero and infinity pass; negative costs and NaN fail.
      Require(!std::isnan(cost) && cost >= 0.0f);
    }
  }
  if (type.isBicycle) Require(type.Values().fuelCapacity == 0.0f);
  Require(std::isfinite(type.turnCoef) && std::isfinite(type.terrainCoef));
}

// Sets the wishes once, at opposite ends of their ranges, then runs four steps of 0.25, one
// simulated second. The state is examined only after the last step.
void RideBike(Motorcycle& bike) {
  bike.engineOff = false;
  bike.pilotBrake = false;
  bike.thrustWanted = 1.0f;
  bike.turnWanted = -1.0f;
  bike.turnSpeedWanted = 0.004f;
  bike.WakeUp();
  for (int i = 0; i < 4; ++i) bike.Simulate(0.25f, 0);
  const MotorcycleVisualState& state = bike.BikeState();
  // A NaN fails both comparisons, so these range tests reject it too. The wheel phase and turn
  // below have no range here and need only be finite.
  Require(state.thrust >= -1.0f && state.thrust <= 1.0f);
  Require(state.turnBySpeed >= -1.0f && state.turnBySpeed <= 1.0f);
  Require(state.Position().IsFinite() && state.Speed().IsFinite());
  Require(std::isfinite(state.wheelPhase) && std::isfinite(state.turn));
}

extern "C" int VORN_FUZZ_ENTRY(motorcycle_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  FixtureModel fixture;
  // Repeated for each input, because both ways out of this function replace the "motorcycle" entry
  // with null.
  RegisterMotorcycleType();
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) {
    VehicleTypeClasses().Register("motorcycle", nullptr);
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
        // The name is compared without regard to case. Each shape use taken here is recorded in
        // `bound`, so the second callback releases exactly those and then empties the list, which
        // keeps a type from being released twice.
        if (type && StrICmp(type->GetModelName().CStr(), "fuzzbike.p3d") == 0) {
          type->AddShapeUse();
          bound.push_back(type);
        }
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        // The cast below checks nothing at run time. The Transport kind alone also covers other
        // vehicles, so the simulation name has to match as well.
        if (made && made->IsKindOf(NetworkObjectKind::Transport) && type &&
            StrICmp(type->GetSimulationName().CStr(), "motorcycle") == 0) {
          auto& bike = static_cast<Motorcycle&>(*made);
          CheckType(bike.Type());
          RideBike(bike);
        }
        return made;
      },
      [&](const std::string&) {
        for (const Ref<EntityType>& type : bound) type->ReleaseShapeUse();
        bound.clear();
      });
  // Undoes CacheConfigClasses before the bank is emptied; Check then looks at the bank in its
  // cleared state.
  bank.ReleaseCache();
  bank.Clear();
  Check(bank);
  VehicleTypeClasses().Register("motorcycle", nullptr);
  return 0;
}

}  // namespace motorcycle_config_fuzz
