// Arbitrary configuration text through the real parser with the house,
// flag, wind sock and thing types registered: the type of every class of
// the vehicle roots, a shape use, a creation through the factories, a few
// steps of what was made (a flag pole with a texture and a wanted phase,
// a thing, an effect thing, a house) and, for the "Land_" classes, the
// lookup the map's static objects make by model and simulation. The
// bank's counts must match its lists after every step; a pole's phase and
// a thing's position stay numbers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/shape_bank.h"
#include "entities/entity_world.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "static_objects/flag.h"
#include "static_objects/flag_carrier.h"
#include "static_objects/thing.h"
#include "static_objects/wind_sock.h"
#include "static_objects/static_object_creation.h"

namespace house_type_fuzz {

namespace {

void StepWhatWasMade(Object* made) {
  if (made == nullptr) return;
  if (made->IsKindOf(NetworkObjectKind::FlagCarrier)) {
    auto& pole = static_cast<FlagCarrier&>(*made);
    pole.SetFlagTexture("data\\flag.paa");
    pole.SetFlagPhaseWanted(0.5f);
    for (int i = 0; i < 3; ++i) pole.Simulate(0.3f, i);
    if (!(pole.GetFlagPhase() >= 0.0f && pole.GetFlagPhase() <= 1.0f)) __builtin_trap();
  } else if (made->IsKindOf(NetworkObjectKind::Thing)) {
    auto& thing = static_cast<Thing&>(*made);
    thing.SetObjectContact(false);
    for (int i = 0; i < 3; ++i) thing.Simulate(0.1f, 0);
  } else if (made->IsKindOf(NetworkObjectKind::ThingEffectLight)) {
    auto& effect = static_cast<ThingEffectLight&>(*made);
    for (int i = 0; i < 3; ++i) effect.Simulate(0.2f, 0);
  } else if (made->IsKindOf(NetworkObjectKind::Building)) {
    static_cast<Building&>(*made).Simulate(0.03f, 0);
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(house_type_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace entity_types_fuzz;
  RegisterBuildingTypes();
  RegisterFlagCarrierTypes();
  RegisterFlagTypes();
  RegisterWindSockTypes();
  RegisterThingTypes();
  ParamFile config("fuzz.cpp");
  if (!ParseInput(config, data, size)) return 0;
  // The map's objects look their types up in the program's bank.
  VehicleTypeBank& bank = GVehicleTypeBank();
  bank.Clear();
  bank.SetConfig(&config);
  bank.CacheConfigClasses();
  MakeEachType(
      bank, ClassNames(config, {"CfgVehicles", "CfgNonAIVehicles"}),
      [&](const std::string& name) {
        Ref<Object> made(NewVehicle(name.c_str(), "", false, &bank));
        if (made == nullptr) made = Ref<Object>(NewNonAIVehicle(name.c_str(), "", false, &bank));
        StepWhatWasMade(made.Get());
        return made;
      },
      [&](const std::string& name) {
        if (name.rfind("Land_", 0) != 0) return;
        const std::string model = "w\\" + name.substr(5) + ".p3d";
        (void)bank.FindShapeAndSimulation(model.c_str(), "house");
        Check(bank);
      });
  ClearStaticObjectClassCaches();
  bank.Clear();
  bank.SetConfig(nullptr);
  Check(bank);
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace house_type_fuzz
