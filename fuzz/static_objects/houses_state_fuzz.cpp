// Arbitrary bytes as a house's record of the houses storage file, read
// into the sample house (its two doors, and a cargo given it here) as its
// doors' state and as its own storage record. Whatever the bytes, the read
// stays inside them, a door keeps a phase it can reach and its lock is a
// byte the file gave.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/value_pack.h"
#include "entities/entity_store_record.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "tools/model_builder/model_builder.h"

namespace houses_state_fuzz {
namespace {

constexpr const char* kHouseName = "structures\\house_small.p3d";
const char* const kConfig =
    "class CfgVehicles { class Land_house_small { scope = 1; simulation = \"house\";"
    " model = \"structures\\house_small\"; coefInside = 2; coefInsideHeur = 0.25; windSockExist = 0;"
    " itemsCargoSize[] = {4, 3};"
    " class Doors {"
    "  class door { displayName = \"Front door\"; component = \"door\"; animPeriod = 1; initOpened = 0.5; };"
    "  class door2 { displayName = \"Closet door\"; component = \"door2\"; animPeriod = 2; initPhase = 1; }; }; }; };";

void Require(bool holds) {
  if (!holds) std::abort();
}

// The sample house's model in the shape bank and its type, made once.
class Fixture {
 public:
  Fixture() {
    std::string error;
    model_ = model_builder::BuildModelFromFile(VORN_SAMPLE_MODEL_DIR "/house_small.json", kHouseName, error);
    Require(model_.Get() != nullptr);
    model_->bankName = InternedString(kHouseName);
    model_->bankFlags = 2;
    GShapeBank().Names().Add(model_.Get());
    RegisterBuildingTypes();
    const std::string text(kConfig);
    QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    Require(config_.ParseStream(in) == LSOK);
    bank_.SetConfig(&config_);
    type_ = Ref<EntityType>(bank_.New("Land_house_small"));
    Require(type_.Get() != nullptr);
    type_->AddShapeUse();
  }
  BuildingType& Type() const { return static_cast<BuildingType&>(*type_); }

 private:
  Ref<LODShape> model_;
  ParamFile config_{"fuzz.cpp"};
  VehicleTypeBank bank_;
  Ref<EntityType> type_;
};

// Kept for the process: the model and its type live as long as the runs.
Fixture& TheFixture() {
  static Fixture* const fixture = new Fixture;
  return *fixture;
}

void CheckDoors(const Building& house) {
  for (int32_t door = 0; door < house.DoorCount(); ++door) {
    const DoorConfig* const config = house.GetBuildingType()->GetDoor(door);
    if (config == nullptr || config->source == nullptr) continue;
    Require(std::isfinite(config->source->WantedPhase(house)));
    Require(std::isfinite(config->source->CurrentPhase(house)));
  }
}

// An item's record is a length and that many bytes; none is made.
class SkippedItemChildren final : public StorageRecordChildren {
 public:
  void WriteChild(ValuePackWriter&, EntityAI&, EntityAI&) override {}
  bool RestoreInCargo(ValuePackReader& in, EntityAI&, int32_t, int32_t) override { return SkipChild(in); }
  bool RestoreInSlot(ValuePackReader& in, EntityAI&, int32_t) override { return SkipChild(in); }
  size_t FileOffset(const ValuePackReader& in) const override { return in.Position(); }
  bool SkipChild(ValuePackReader& in) override {
    int32_t bytes = 0;
    if (!in.ReadRawInt32(bytes) || bytes < 0 || static_cast<size_t>(bytes) > in.Remaining()) return false;
    return in.Skip(static_cast<size_t>(bytes));
  }
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(houses_state_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  Fixture& fixture = TheFixture();
  const Ref<Object> made(fixture.Type().CreateObject(true, CreationRecord{3, -42}));
  auto* const house = dynamic_cast<Building*>(made.Get());
  Require(house != nullptr && house->DoorCount() == 2 && house->GetCargo() != nullptr);
  {
    QIStrStream bytes(data, static_cast<int32_t>(size));
    SerializeBinStream stream(bytes);
    house->LoadHouseState(stream);
    Require(bytes.Tell() <= size);
    CheckDoors(*house);
  }
  {
    ValuePackReader in(data, size);
    SkippedItemChildren children;
    house->LoadStorage(in, children);
    Require(in.Position() <= size);
    Require(house->GetDamage() >= 0.0f && house->GetDamage() <= 1.0f);
  }
  // The doors still move and settle.
  house->OpenDoor(0);
  house->CloseDoor(1);
  for (int step = 0; step < 40 && house->AnimateControllers(0.1f, 0); ++step) {
  }
  CheckDoors(*house);
  return 0;
}

}  // namespace houses_state_fuzz
