// A land vehicle's answers as a combat object: its cost with its crew, and
// the vital parts a running or lit vehicle keeps attached (only those its
// type lists; an unknown listed name is reported).

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_ai_type.h"
#include "entities/proxy_types.h"
#include "objects/object_network.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/ground/tank_or_car.h"

namespace {

using ground_test::TankOrCarTest;

class VitalSlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    const std::string text = name != nullptr ? name : "";
    if (text == "Battery") return 5;
    if (text == "Battery2") return 7;
    if (text == "Belt") return 6;
    return -1;
  }
};

class VehicleCombatAnswersTest : public TankOrCarTest {
 protected:
  VehicleCombatAnswersTest() {
    InstallInventorySlots(&slots_);
    EnterModel("data\\land");
    const std::string batteries = " attachments[] = {\"Battery\", \"Battery2\", \"Belt\"};";
    UseLandVehicles(
        " class Twin : TankOrCarBase { scope = 2; model = \"data\\land\"; cost = 1000;" + batteries +
        "   electricalVitalParts[] = {\"TwinBattery\", \"TwinBattery\"}; engineVitalParts[] = {\"Belt\"}; };"
        " class Single : Twin { electricalVitalParts[] = {\"TwinBattery\"}; engineVitalParts[] = {}; };"
        " class Unknown : Twin { electricalVitalParts[] = {\"NoSuchPart\", \"NoSuchPart\"}; engineVitalParts[] = {}; };"
        " class TwinBattery : ItemBase { inventorySlot[] = {\"Battery\", \"Battery2\"}; };"
        " class Belt : ItemBase { inventorySlot = \"Belt\"; };"
        " class Costly : PersonBase { cost = 10; };"
        " class Cheap : PersonBase { cost = 5; };");
  }
  ~VehicleCombatAnswersTest() override { InstallInventorySlots(nullptr); }

  Ref<TankOrCar> WithParts(const char* name) {
    Ref<TankOrCar> vehicle = MakeLand(name);
    EXPECT_TRUE(vehicle);
    if (!vehicle) return vehicle;
    for (const char* part : {"TwinBattery", "TwinBattery", "Belt"}) {
      items_.push_back(MakeItem(part));
      EXPECT_TRUE(vehicle->AddAttachment(*items_.back())) << part;
    }
    return vehicle;
  }

  VitalSlots slots_;
  std::vector<Ref<EntityAI>> items_;
};

TEST_F(VehicleCombatAnswersTest, ListedVitalPartsStayOnWhileTheEngineRunsOrALightBurns) {
  struct Case {
    const char* vehicle;
    bool engineRuns;
    bool lightsOn;
    bool batteryRemovable;
    bool beltRemovable;
  };
  const Case cases[] = {
      // At rest and dark everything may go.
      {"Twin", false, false, true, true},
      // Lit: two batteries listed twice keep both on; the belt is free.
      {"Twin", false, true, false, true},
      // Running: the listed belt stays, the batteries are free.
      {"Twin", true, false, true, false},
      // One battery listed: one of the two may go.
      {"Single", false, true, true, true},
      // Names that are no class hold nothing.
      {"Unknown", true, true, true, true},
  };
  for (const Case& c : cases) {
    const Ref<TankOrCar> vehicle = WithParts(c.vehicle);
    ASSERT_TRUE(vehicle);
    vehicle->engineOff = !c.engineRuns;
    vehicle->SetPilotLight(c.lightsOn);
    ASSERT_EQ(vehicle->AttachmentsCount(), 3) << c.vehicle;
    const EntityAI& battery = *items_[items_.size() - 3];
    const EntityAI& belt = *items_.back();
    EXPECT_EQ(vehicle->CanRemoveFromLocation(battery), c.batteryRemovable)
        << c.vehicle << " engine " << c.engineRuns << " lights " << c.lightsOn;
    EXPECT_EQ(vehicle->CanRemoveFromLocation(belt), c.beltRemovable)
        << c.vehicle << " engine " << c.engineRuns << " lights " << c.lightsOn;
    // An item that is not attached is never held.
    const Ref<EntityAI> loose = MakeItem("TwinBattery");
    EXPECT_TRUE(vehicle->CanRemoveFromLocation(*loose)) << c.vehicle;
  }
  EXPECT_TRUE(Reported("\"NoSuchPart\" is no known class"));
}

TEST_F(VehicleCombatAnswersTest, TheCostCountsEveryPersonAboard) {
  const Ref<TankOrCar> vehicle = MakeLand("Twin");
  ASSERT_TRUE(vehicle);
  EXPECT_FLOAT_EQ(vehicle->GetCost(), 1000.0f);
  const Ref<Person> driver(new Person(nullptr, PlainType("Costly"), CreationRecord{}));
  ASSERT_TRUE(vehicle->GetInDriver(*driver, false, true));
  EXPECT_FLOAT_EQ(vehicle->GetCost(), 1010.0f);
  vehicle->CleanUpCrew();
}

}  // namespace
