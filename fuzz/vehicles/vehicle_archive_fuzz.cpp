// Arbitrary save-archive text loaded in both passes into a crewed vehicle
// (driver, a turret with a nested one, three cargo seats) whose World
// knows three persons by the ids 1 to 3, then saved again at the archive's
// version. No crash; no person in two seats, a person is crew exactly when
// it sits in the vehicle, the seats stay the type's, the lock one of the
// known states and the fuel within the tank.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "objects/object_world.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"

namespace vehicle_archive_fuzz {

using vehicle_fuzz_scene::Require;

constexpr const char* kClasses =
    " class Apc : VehicleBase { scope = 2; transportSoldier = 3; fuelCapacity = 60;"
    "   class Turrets { class Main : TurretBase { class Turrets { class Top : TurretBase {}; }; }; }; };";

constexpr int32_t kPersons = 3;
constexpr float kCapacity = 60.0f;

class KnownWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t id) override {
    for (Object* const object : known) {
      if (object->GetObjectIdValue() == id) return ObjectLink(object);
    }
    return ObjectLink();
  }
  std::vector<Object*> known;
};

struct ArchiveFuzzWorld {
  ArchiveFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectWorld(&world);
    InstallCrewBrains(&brains);
    vorn::test::RegisterVehicleSimulation<TransportType>("archivetransport");
    vehicle_fuzz_scene::LoadVehicles(config, bank,
                                     vorn::test::VehicleBaseClass("archivetransport") +
                                         vorn::test::kCrewClasses + kClasses);
    personType = vehicle_fuzz_scene::LoadPersonType(bank);
  }
  KnownWorld world;
  vehicle_fuzz_scene::UnitBrains brains;
  ParamFile config{"vehicle_archive_fuzz.cpp"};
  VehicleTypeBank bank;
  Ref<EntityType> personType;
};

ArchiveFuzzWorld& TheFuzzWorld() {
  static ArchiveFuzzWorld world;
  return world;
}

void Check(const Transport& apc, const std::vector<Ref<Person>>& persons) {
  Require(apc.CargoSeatCount() == 3);
  Require(apc.lock >= 0 && apc.lock <= 3);
  const float fuel = apc.TransportState().fuel;
  Require(fuel >= 0.0f && fuel <= kCapacity);
  vehicle_fuzz_scene::RequireSeatsHold(apc, persons);
}

extern "C" int VORN_FUZZ_ENTRY(vehicle_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  ArchiveFuzzWorld& world = TheFuzzWorld();
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, false)) return 0;
  Ref<Object> made(NewVehicle("Apc", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& apc = static_cast<Transport&>(*made);
  auto* const personType = static_cast<EntityAIType*>(world.personType.Get());
  std::vector<Ref<Person>> persons;
  world.world.known.clear();
  for (int64_t id = 1; id <= kPersons; ++id) {
    persons.emplace_back(new Person(nullptr, personType, CreationRecord{-1, id}));
    world.world.known.push_back(persons.back().Get());
  }
  (void)apc.Serialize(load);
  load.SetPass(2);
  (void)apc.Serialize(load);
  Check(apc, persons);
  ParamArchive::ClearErrorContext();
  ParamArchiveSave save(load.GetArVersion());
  (void)apc.Serialize(save);
  apc.CleanUpCrew();
  world.world.known.clear();
  return 0;
}

}  // namespace vehicle_archive_fuzz
