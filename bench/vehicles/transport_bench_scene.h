#pragma once
// A bench World and a configuration of one parked crewed vehicle class
// ("BenchCar", two cargo seats), the same with sounds ("BenchNoisyCar")
// and one plain thing ("BenchThing"), shared by the vehicle benchmarks.

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "tests/support/still_entity_world.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

namespace transport_bench {

// A parked car of the crewed-vehicle base class, the same car with five
// continuous sounds (ten expressions over the sound controllers), and a
// plain thing.
inline constexpr const char* kBenchClasses =
    " class BenchCar : VehicleBase { scope = 2; transportSoldier = 2; };"
    " class BenchNoisyCar : BenchCar { class Sounds {"
    "   class Engine { sound[] = {\"engine\", 1, 1, 300}; frequency = \"rpm * 0.0005 + 0.5\";"
    "     volume = \"engineOn * (0.6 + randomizer * 0.4) * (rpm factor [200, 900])\"; };"
    "   class Gravel { sound[] = {\"gravel\", 1, 1, 60}; frequency = \"1\";"
    "     volume = \"gravel * (speed interpolate [1, 15, 0.2, 1]) * camPos\"; };"
    "   class Rough { sound[] = {\"rough\", 0.5, 1, 60}; frequency = \"0.8 + roughness * 0.4\";"
    "     volume = \"(roughness max dustness) * (speed factor [2, 20])\"; };"
    "   class Wind { sound[] = {\"wind\", 0.3, 1, 40}; frequency = \"1\"; volume = \"speed * 0.03 min 1\"; };"
    "   class Damper { sound[] = {\"damper\", 2, 1, 50}; frequency = \"1 + damper0\";"
    "     volume = \"(damper0 * 4 - 1) max 0 * (1 - water)\"; }; }; };"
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
    weaponBearingType = Ref<EntityAIType>(
        new EntityAIType(config.FindEntry("CfgVehicles")->FindEntry("BenchThing")));
  }
  vorn::test::StillEntityWorld world;
  ParamFile config;
  VehicleTypeBank bank;
  Ref<EntityType> plainType;
  // The same thing as a weapon-bearing entity: the base every vehicle's
  // step runs through.
  Ref<EntityAIType> weaponBearingType;
};

// Never destroyed: the types outlive every benchmark and the exit.
inline StepScene& TheStepScene() {
  static StepScene* const scene = new StepScene;
  return *scene;
}

}  // namespace transport_bench
