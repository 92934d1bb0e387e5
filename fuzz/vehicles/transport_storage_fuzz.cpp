// Arbitrary bytes as a crewed vehicle's part of its storage record, read
// into a vehicle after the inventory entity's (empty) part. No crash, no
// allocation beyond what the bytes can hold; a record taken leaves the
// tank within its capacity, and what the vehicle then writes reads back
// into another vehicle as the same bytes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "entities/entity_creation.h"
#include "entities/type_creation.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "fuzz/vehicles/vehicle_fuzz_scene.h"
#include "tests/support/crewed_vehicle_classes.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace transport_storage_fuzz {

using vehicle_fuzz_scene::Require;

constexpr const char* kClasses = " class Truck : VehicleBase { scope = 2; fuelCapacity = 60; transportSoldier = 2; };";

struct StorageFuzzWorld {
  StorageFuzzWorld() {
    SetLogsSilenced(true);
    vorn::test::RegisterVehicleSimulation<TransportType>("storagetransport");
    vehicle_fuzz_scene::LoadVehicles(config, bank, vorn::test::VehicleBaseClass("storagetransport") + kClasses);
  }
  ParamFile config{"transport_storage_fuzz.cpp"};
  VehicleTypeBank bank;
};

StorageFuzzWorld& TheFuzzWorld() {
  static StorageFuzzWorld world;
  return world;
}

Ref<Transport> NewTruck() {
  Ref<Object> made(NewVehicle("Truck", "", false, &TheFuzzWorld().bank));
  Require(made && made->IsKindOf(NetworkObjectKind::Transport));
  return Ref<Transport>(static_cast<Transport*>(made.Get()));
}

std::vector<uint8_t> Saved(const Transport& vehicle) {
  ValuePackWriter out;
  vehicle.SaveStorage(out);
  Require(!out.Failed());
  return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

extern "C" int VORN_FUZZ_ENTRY(transport_storage_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const Ref<Transport> truck = NewTruck();
  const int32_t hitCount = truck->HitPoints().Size();
  ValuePackReader in(data, size);
  const bool taken = truck->LoadStorage(in);
  Require(in.Position() <= size);
  Require(truck->HitPoints().Size() == hitCount);
  if (!taken) return 0;
  const float fuel = truck->TransportState().fuel;
  Require(fuel >= 0.0f && fuel <= 60.0f);
  const std::vector<uint8_t> written = Saved(*truck);
  const Ref<Transport> copy = NewTruck();
  ValuePackReader again(written.data(), written.size());
  Require(copy->LoadStorage(again));
  Require(again.Remaining() == 0);
  Require(Saved(*copy) == written);
  return 0;
}

}  // namespace transport_storage_fuzz
