// The vehicle's storage record: fuel, hit values, lights and the phases of
// its user sources come back as written; a short record keeps what it
// lacks, and a record whose counts run past its end changes nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/value_pack.h"
#include "entities/entity_visual_state.h"
#include "modelanim/animation_holder.h"
#include "models/lod_shape.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"

namespace {

// The fixture offers one truck and one van class plus three helpers: Phase reaches the animation
// pair of a named source, Saved turns a vehicle into bytes, and Load feeds bytes to a vehicle and
// passes on its answer.
class TransportStorageTest : public vehicles_test::VehicleTest {
 protected:
  TransportStorageTest() {
    LODShape* const model = EnterModel("data\\stored");
    auto animations = std::make_unique<ModelAnimations>();
    // The first element spells out its pair type so that the element type of the list can be
    // deduced; the second then converts to it. The source names must match the classes under
    // AnimationSources below, since Phase looks the sources up by name.
    for (const auto& [name, source] : {std::pair<const char*, const char*>{"ramp", "Ramp"}, {"hood", "Hood"}}) {
      animations->animations.Add(animation_type_text::MakeNamed(name, source));
    }
    model->animationHolder = std::move(animations);
    // Truck has two hit points, so hit indexes 0 and 1 are valid, and its capacity of 50 is the
    // limit that the clamping case relies on. Van names a battery as a vital part and no test here
    // gives it one.
    UseVehicles(
        " class Truck : VehicleBase { scope = 2; model = \"data\\stored\"; fuelCapacity = 50;"
        "   class HitPoints { class HitEngine { name = \"engine\"; armor = 1; material = -1; passThrough = 1; };"
        "     class HitWheel { name = \"wheel\"; armor = 1; material = -1; passThrough = 1; }; };"
        "   class AnimationSources { class Ramp { source = \"user\"; animPeriod = 1; };"
        "     class Hood { source = \"user\"; animPeriod = 1; }; }; };"
        " class Battery : ItemBase {};"
        " class Van : VehicleBase { scope = 2; electricalVitalParts[] = {\"Battery\"}; };");
  }

  // The phase pair of the user source of that name.
  AnimationPhaseState& Phase(Transport& vehicle, const char* name) {
    // The name has to match in exact case here, while a stored record matches names in any case.
    // The source's user index, not its place in this loop, picks the pair in the vehicle's state.
    for (const Ref<AnimationSource>& source : vehicle.Type().AnimationSources().Distinct()) {
      if (std::strcmp(source->GetName().CStr(), name) == 0) {
        return vehicle.TransportState().AnimationStates()[source->GetUserIndex()];
      }
    }
    ADD_FAILURE() << name;
    // The function must return a reference even after it has failed the test. A static pair
    // outlives the call, but what one caller writes into it stays for the next.
    static AnimationPhaseState none;
    return none;
  }

  // The bytes are copied out because the writer ends with this function.
  static std::vector<uint8_t> Saved(const Transport& vehicle) {
    ValuePackWriter out;
    vehicle.SaveStorage(out);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
  }

  // True means the record was taken, also when it ends early; false means it was refused.
  static bool Load(Transport& vehicle, const std::vector<uint8_t>& bytes) {
    ValuePackReader in(bytes.data(), bytes.size());
    return vehicle.LoadStorage(in);
  }
};

// The vehicle's own part of a record, after a base part of no bytes.
class RecordBytes {
 public:
  // Each call appends raw bytes in the machine's own byte order and returns the builder, so a
  // record is spelled in the order it is read: fuel, number of hit values, two light bytes, number
  // of phases, then a name and a float for each phase.
  RecordBytes& Float(float value) { return Raw(&value, sizeof(value)); }
  RecordBytes& Int(int32_t value) { return Raw(&value, sizeof(value)); }
  RecordBytes& Byte(uint8_t value) { return Raw(&value, 1); }
  // A name is a 16-bit length and its characters without a closing zero, so "rAMP" takes 2 + 4 = 6
  // bytes. Length and Text can also be called apart, which lets a case claim a length its text
  // does not have.
  RecordBytes& Name(const std::string& name) { return Length(static_cast<uint16_t>(name.size())).Text(name); }
  RecordBytes& Length(uint16_t length) { return Raw(&length, sizeof(length)); }
  RecordBytes& Text(const std::string& text) { return Raw(text.data(), text.size()); }
  std::vector<uint8_t> bytes;

 private:
  RecordBytes& Raw(const void* data, size_t size) {
    const auto* const begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
    return *this;
  }
};

TEST_F(TransportStorageTest, ARecordWrittenAndReadBackRestoresFuelHitsLightsAndPhases) {
  const Ref<Transport> saved = MakeVehicle("Truck");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->HitPoints().Size(), 2);
  // The value lies between 0 and the capacity of 50 on purpose: a stored 0 would keep the tank and
  // anything above 50 would be clamped, and neither would come back as written.
  saved->TransportState().fuel = 20.0f;
  saved->SetHitValueRaw(0, 0.25f);
  saved->SetHitValueRaw(1, 0.75f);
  saved->SetPilotLight(true);
  // The two phases differ, so a mix-up of the sources would show.
  Phase(*saved, "Ramp").phase = 0.5f;
  Phase(*saved, "Hood").phase = 1.0f;

  const Ref<Transport> loaded = MakeVehicle("Truck");
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(Load(*loaded, Saved(*saved)));
  EXPECT_FLOAT_EQ(loaded->TransportState().fuel, 20.0f);
  EXPECT_FLOAT_EQ(loaded->GetHitValue(0), 0.25f);
  EXPECT_FLOAT_EQ(loaded->GetHitValue(1), 0.75f);
  EXPECT_TRUE(loaded->IsPilotLight());
  EXPECT_FALSE(loaded->IsCollisionLight());
  EXPECT_FLOAT_EQ(Phase(*loaded, "Ramp").phase, 0.5f);
  EXPECT_FLOAT_EQ(Phase(*loaded, "Ramp").wanted, 0.5f) << "the stored phase is where it rests";
  EXPECT_FLOAT_EQ(Phase(*loaded, "Hood").phase, 1.0f);

  // Without its battery the light is stored off.
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  // Switched on around the electrical rule, as a loaded archive may.
  van->EntityAI::SetPilotLight(true);
  const Ref<Transport> vanLoaded = MakeVehicle("Van");
  // The receiving van starts with its light on too, so finding it off at the end is not merely how
  // a new van stands.
  vanLoaded->EntityAI::SetPilotLight(true);
  ASSERT_TRUE(Load(*vanLoaded, Saved(*van)));
  EXPECT_FALSE(vanLoaded->IsPilotLight());

  // The vehicle's lights are the entity's: one switched as an archive or
  // an update switches it is stored, and burns.
  const Ref<Transport> lit = MakeVehicle("Truck");
  ASSERT_TRUE(lit);
  lit->EntityAI::SetCollisionLight(true);
  EXPECT_FLOAT_EQ(lit->GetLightsOn(), 1.0f);
  const Ref<Transport> litLoaded = MakeVehicle("Truck");
  ASSERT_TRUE(Load(*litLoaded, Saved(*lit)));
  EXPECT_TRUE(litLoaded->IsCollisionLight());
  EXPECT_FALSE(litLoaded->IsPilotLight());
}

TEST_F(TransportStorageTest, StoredValuesApplyWithinTheVehiclesOwnLimits) {
  struct LoadCase {
    const char* what;
    RecordBytes record;
    float fuel;
    float ramp;
    float hood;
  };
  // This has to equal the fuelCapacity of Truck, because the stored 80 is expected to come down to
  // exactly this value.
  const float full = 50.0f;
  const LoadCase cases[] = {
      {"a stored fuel of 0 keeps the tank", RecordBytes().Float(0.0f).Int(0).Byte(0).Byte(0).Int(0), full, 0.2f, 0.3f},
      {"above the capacity is clamped", RecordBytes().Float(80.0f).Int(0).Byte(0).Byte(0).Int(0), full, 0.2f, 0.3f},
      {"no number keeps the tank", RecordBytes().Float(std::nanf("")).Int(0).Byte(0).Byte(0).Int(0), full, 0.2f, 0.3f},
      {"a name in other letters applies, the source not named keeps its phase",
       RecordBytes().Float(10.0f).Int(0).Byte(0).Byte(0).Int(2).Name("rAMP").Float(0.9f).Name("Nowhere").Float(0.1f),
       10.0f, 0.9f, 0.3f},
      {"a record that ends after the fuel", RecordBytes().Float(5.0f), 5.0f, 0.2f, 0.3f},
  };
  for (const LoadCase& loadCase : cases) {
    SCOPED_TRACE(loadCase.what);
    const Ref<Transport> truck = MakeVehicle("Truck");
    ASSERT_TRUE(truck);
    // The truck gets known values before the load, since what a record lacks must stay as it was.
    // In the last case the record is a lone fuel of 5, so the tank changes while both phases stay
    // at 0.2 and 0.3.
    truck->TransportState().fuel = full;
    Phase(*truck, "Ramp").phase = 0.2f;
    Phase(*truck, "Hood").phase = 0.3f;
    truck->SetHitValueRaw(1, 0.5f);
    EXPECT_TRUE(Load(*truck, loadCase.record.bytes));
    EXPECT_FLOAT_EQ(truck->TransportState().fuel, loadCase.fuel);
    EXPECT_FLOAT_EQ(Phase(*truck, "Ramp").phase, loadCase.ramp);
    EXPECT_FLOAT_EQ(Phase(*truck, "Hood").phase, loadCase.hood);
    EXPECT_FLOAT_EQ(truck->GetHitValue(1), 0.5f) << "no hit values stored here";
  }
}

TEST_F(TransportStorageTest, TheFieldsThatFollowAreReadWhereTheRecordEnds) {
  const Ref<Transport> truck = MakeVehicle("Truck");
  ASSERT_TRUE(truck);
  std::vector<uint8_t> bytes = Saved(*truck);
  const size_t vehicleEnd = bytes.size();
  // Its four bytes all differ, so a read that began too early would give another number.
  const int32_t following = 0x12345678;
  const auto* const raw = reinterpret_cast<const uint8_t*>(&following);
  bytes.insert(bytes.end(), raw, raw + sizeof(following));
  ValuePackReader in(bytes.data(), bytes.size());
  ASSERT_TRUE(truck->LoadStorage(in));
  // Loading must stop right behind the vehicle's last byte although more bytes are there;
  // otherwise the field stored after it would be read from the wrong place.
  EXPECT_EQ(in.Position(), vehicleEnd);
  int32_t next = 0;
  ASSERT_TRUE(in.ReadRawInt32(next));
  EXPECT_EQ(next, following);
}

TEST_F(TransportStorageTest, ARecordWhoseCountsRunPastItsEndIsRefusedWhole) {
  struct BadCase {
    const char* what;
    RecordBytes record;
  };
  // The fuel of 10 reads well in each record and the trouble comes later. In the first, 1000 hit
  // values are announced but 4 bytes follow; in the last, a name of 40 characters has 4 + 4 = 8
  // bytes left.
  const BadCase cases[] = {
      {"hit values past the end", RecordBytes().Float(10.0f).Int(1000).Float(0.9f)},
      {"a count read from past-the-end bytes", RecordBytes().Float(10.0f).Int(-1)},
      {"about four billion phases", RecordBytes().Float(10.0f).Int(0).Byte(1).Byte(1).Int(0x7FFFFFFE)},
      {"a name longer than the bytes left",
       RecordBytes().Float(10.0f).Int(0).Byte(1).Byte(1).Int(1).Length(40).Text("Ramp").Float(0.5f)},
  };
  for (const BadCase& badCase : cases) {
    SCOPED_TRACE(badCase.what);
    const Ref<Transport> truck = MakeVehicle("Truck");
    ASSERT_TRUE(truck);
    // The tank holds 30 and the records say 10, so a load that applied the fuel before finding the
    // bad count would be caught.
    truck->TransportState().fuel = 30.0f;
    truck->SetHitValueRaw(0, 0.5f);
    EXPECT_FALSE(Load(*truck, badCase.record.bytes));
    EXPECT_FLOAT_EQ(truck->TransportState().fuel, 30.0f);
    EXPECT_FLOAT_EQ(truck->GetHitValue(0), 0.5f);
    // Two of the records hold light bytes of 1, which must not be applied either.
    EXPECT_FALSE(truck->IsPilotLight());
  }
  // The message names the class, so a reader of the log can tell whose record was dropped.
  EXPECT_TRUE(Reported("Storage record of Truck refused"));
}

}  // namespace
