// Arbitrary save-archive text loaded in both passes into a parachute, then
// saved again at the archive's version. No crash; the opening state and
// the tail values stay within their ranges, and it falls on from what it
// loaded without its motion becoming no number.

#include <cstddef>
#include <cstdint>
#include <string>

#include "banks/streams/input_stream.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "objects/object_world.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/aircraft/parachute.h"
#include "vehicles/aircraft/parachute_type.h"
#include "vehicles/crew_brains.h"

namespace parachute_archive_fuzz {

using vehicle_fuzz_scene::Require;

constexpr const char* kClasses = " class Chute : VehicleBase { scope = 2; maxSpeed = 30; armor = 2; };";

class NoWorld final : public ObjectWorld {
 public:
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { event->Process(); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
};

struct ArchiveFuzzWorld {
  ArchiveFuzzWorld() {
    SetLogsSilenced(true);
    InstallObjectWorld(&world);
    InstallCrewBrains(&brains);
    RegisterParachuteType();
    vehicle_fuzz_scene::LoadVehicles(config, bank,
                                     vorn::test::VehicleBaseClass("parachute") + vorn::test::kCrewClasses + kClasses);
  }
  NoWorld world;
  vehicle_fuzz_scene::UnitBrains brains;
  ParamFile config{"parachute_archive_fuzz.cpp"};
  VehicleTypeBank bank;
};

ArchiveFuzzWorld& TheFuzzWorld() {
  static ArchiveFuzzWorld world;
  return world;
}

bool InRange(float value, float low, float high) { return value >= low && value <= high; }

void Check(const ParachuteAuto& chute) {
  Require(InRange(chute.ChuteState().openState, ParachuteVisualState::kClosed, ParachuteVisualState::kCollapsed));
  Require(InRange(chute.backRotor, -1.0f, 1.0f) && InRange(chute.backRotorWanted, -1.0f, 1.0f));
}

extern "C" int VORN_FUZZ_ENTRY(parachute_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  ArchiveFuzzWorld& world = TheFuzzWorld();
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  ParamArchiveLoad load;
  if (!load.LoadStream(in, false)) return 0;
  Ref<Object> made(NewVehicle("Chute", "", false, &world.bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  auto& chute = static_cast<ParachuteAuto&>(*made);
  (void)chute.Serialize(load);
  load.SetPass(2);
  (void)chute.Serialize(load);
  Check(chute);
  for (int i = 0; i < 3; ++i) {
    chute.Simulate(Parachute::kPeriod, 0);
    Check(chute);
    Require(chute.ChuteState().Position().IsFinite() && chute.ChuteState().Speed().IsFinite());
  }
  ParamArchive::ClearErrorContext();
  ParamArchiveSave save(load.GetArVersion());
  (void)chute.Serialize(save);
  chute.CleanUpCrew();
  return 0;
}

}  // namespace parachute_archive_fuzz
