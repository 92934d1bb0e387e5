#pragma once
// A bench World and a configuration of one parked crewed vehicle class
// ("BenchCar", two cargo seats) and one plain thing ("BenchThing"), shared
// by the vehicle benchmarks.

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "tests/support/still_entity_world.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace transport_bench {

// A parked car of the crewed-vehicle base class, and a plain thing.
inline constexpr const char* kBenchClasses =
    " class BenchCar : VehicleBase { scope = 2; transportSoldier = 2; };"
    " class BenchThing { scope = 2; simulation = \"thing\"; model = \"\"; };";

struct StepScene {
  StepScene() {
    SetLogsSilenced(true);
    InstallEntityWorld(&world);
    vorn::test::RegisterVehicleSimulation<TransportType>("benchtransport");
    const std::string text =
        "class CfgVehicles {" + vorn::test::VehicleBaseClass("benchtransport") + kBenchClasses + "};";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    config.ParseStream(in);
    bank.SetConfig(&config);
    plainType = Ref<EntityType>(new EntityType(config.FindEntry("CfgVehicles")->FindEntry("BenchThing"), 0));
  }
  vorn::test::StillEntityWorld world;
  ParamFile config;
  VehicleTypeBank bank;
  Ref<EntityType> plainType;
};

// Never destroyed: the types outlive every benchmark and the exit.
inline StepScene& TheStepScene() {
  static StepScene* const scene = new StepScene;
  return *scene;
}

}  // namespace transport_bench
