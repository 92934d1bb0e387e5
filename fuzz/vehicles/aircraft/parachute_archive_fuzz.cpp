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
#include "fuzz/vehicles/vehicle_archive_fuzz_scene.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "objects/object_world.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/aircraft/parachute.h"
#include "vehicles/aircraft/parachute_type.h"
#include "vehicles/crew_brains.h"

namespace parachute_archive_fuzz {

using vehicle_fuzz_scene::InRange;
using vehicle_fuzz_scene::Require;

constexpr const char* kClasses = " class Chute : VehicleBase { scope = 2; maxSpeed = 30; armor = 2; };";

void RegisterKind() {
  RegisterParachuteType();
}

vehicle_fuzz_scene::ArchiveVehicleWorld& TheFuzzWorld() {
  static vehicle_fuzz_scene::ArchiveVehicleWorld world("parachute_archive_fuzz.cpp", "parachute", kClasses,
                                                       &RegisterKind);
  return world;
}

void Check(const ParachuteAuto& chute) {
  Require(InRange(chute.ChuteState().openState, ParachuteVisualState::kClosed, ParachuteVisualState::kCollapsed));
  Require(InRange(chute.backRotor, -1.0f, 1.0f) && InRange(chute.backRotorWanted, -1.0f, 1.0f));
}

extern "C" int VORN_FUZZ_ENTRY(parachute_archive_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  vehicle_fuzz_scene::LoadStepAndSaveArchive<ParachuteAuto>(
      TheFuzzWorld(), "Chute", Parachute::kPeriod, data, size, Check, [](const ParachuteAuto& moving) {
        Require(moving.ChuteState().Position().IsFinite() && moving.ChuteState().Speed().IsFinite());
      });
  return 0;
}

}  // namespace parachute_archive_fuzz
