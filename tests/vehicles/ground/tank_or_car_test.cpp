#include "vehicles/ground/tank_or_car.h"

#include <gtest/gtest.h>

#include <string>

#include "core/value_pack.h"
#include "entities/proxy_types.h"
#include "exprscript/game_value.h"
#include "objects/object_network.h"
#include "tests/vehicles/ground/tank_or_car_fixtures.h"
#include "vehicles/ground/manual_transmission.h"

namespace {

using ground_test::TankOrCarTest;

constexpr int32_t kBatterySlot = 5;
constexpr int32_t kBeltSlot = 6;

class LandSlots final : public InventorySlotTable {
 public:
  // A null name is turned into empty text first, since building a std::string from null is
  // undefined; a name other than the two known ones gives -1, the mark for no slot.
  int32_t FindSlot(const char* name) const override {
    const std::string text = name != nullptr ? name : "";
    if (text == "Battery") return kBatterySlot;
    if (text == "Belt") return kBeltSlot;
    return -1;
  }
};

// Installs itself as the network for as long as the fixture lives. Tests set the server flag to
// false in the middle of a run to turn the same vehicle into a client's.
class LandNetwork final : public ObjectNetwork {
 public:
  LandNetwork() { InstallObjectNetwork(this); }
  ~LandNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

class TankOrCarStepTest : public TankOrCarTest {
 protected:
  // The members are built before this body runs, so the slot table can be installed by address
  // here, ahead of the classes that name its slots. The curves are written as pairs of x and
  // value: oilLeakDebit gives 0.5 a second at damage 0 and 2 at damage 1, while damageFromOil
  // gives 0.4 a second with no oil and falls to 0 at half the capacity.
  TankOrCarStepTest() {
    InstallInventorySlots(&slots_);
    EnterModel("data\\land");
    UseLandVehicles(
        " class Jeep : TankOrCarBase { scope = 2; model = \"data\\land\"; batterySlot = "
        "\"Battery\";"
        "   engineBeltSlot = \"Belt\"; attachments[] = {\"Battery\", \"Belt\"}; "
        "electricConsumptionIgnition = 0.5;"
        "   electricConsumptionEngine = 1; electricConsumptionLights = 2; electricOutputEngine = 4;"
        "   oilLeakDebit[] = {0, 0.5, 1, 2}; coolantLeakDebit[] = {0, 0, 1, 1};"
        "   damageFromOil[] = {0, 0.4, 0.5, 0}; damageFromCoolant[] = {0, 0.1, 0.5, 0};"
        "   class HitPoints { class HitEngine { name = \"engine\"; armor = 1; material = -1; "
        "passThrough = 1; }; }; };"
        " class CarBattery : ItemBase { inventorySlot = \"Battery\"; class Resources { power = 10; "
        "}; };"
        " class TextBattery : ItemBase { inventorySlot = \"Battery\"; class Resources { power = "
        "\"8\"; }; };"
        " class DeadBattery : ItemBase { inventorySlot = \"Battery\"; };"
        " class Belt : ItemBase { inventorySlot = \"Belt\"; };");
  }
  // Takes the table out before slots_ is destroyed, so that no pointer to a dead member stays
  // installed.
  ~TankOrCarStepTest() override { InstallInventorySlots(nullptr); }

  Ref<TankOrCar> Jeep() {
    Ref<TankOrCar> jeep = MakeLand("Jeep");
    EXPECT_TRUE(jeep);
    return jeep;
  }
  // A battery of the class holding the charge (no charge variable with
  // hasCharge false).
  Ref<EntityAI> Battery(const char* className, float charge, bool hasCharge = true) {
    Ref<EntityAI> item = MakeItem(className);
    if (hasCharge) item->Variables().VarSet("power", GameValue(charge), false);
    return item;
  }
  // Gives -1 when the item has no charge variable, which keeps that case apart from a real charge
  // of 0.
  static float Charge(const EntityAI& item) {
    GameValue value;
    return item.Variables().VarGet("power", value) ? value.GetScalar() : -1.0f;
  }

  LandSlots slots_;
  LandNetwork network_;
};

TEST_F(TankOrCarStepTest, FluidsStayWithinZeroAndTheirCapacityAndOnlyTheServerChangesThem) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  // Oil capacity 4: a refill above it leaves exactly the capacity.
  EXPECT_FLOAT_EQ(jeep->AddOil(10.0f), 4.0f);
  EXPECT_EQ(jeep->GetOil(), 4.0f);
  // The result is the signed change really made, not the amount asked for: -1.5 here, and only
  // -2.5 further down when 100 is asked of the 2.5 left.
  EXPECT_FLOAT_EQ(jeep->LeakOil(1.5f), -1.5f);
  EXPECT_FLOAT_EQ(jeep->GetOilFraction(), 2.5f / 4.0f);
  // A leak above what is left leaves exactly 0.
  EXPECT_FLOAT_EQ(jeep->LeakOil(100.0f), -2.5f);
  EXPECT_EQ(jeep->GetOil(), 0.0f);
  EXPECT_FLOAT_EQ(jeep->AddBrakeFluid(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(jeep->AddCoolant(7.0f), 6.0f);

  // From here on the jeep belongs to a client: each call reports a change of 0 and the levels
  // reached above must stay.
  network_.server = false;
  EXPECT_EQ(jeep->AddOil(1.0f), 0.0f);
  EXPECT_EQ(jeep->LeakCoolant(1.0f), 0.0f);
  EXPECT_EQ(jeep->TransferPowerToBattery(0.5f), 0.0f);
  EXPECT_EQ(jeep->GetOil(), 0.0f);
  EXPECT_EQ(jeep->GetCoolant(), 6.0f);
  // A client's step leaks nothing either.
  jeep->Simulate(1.0f, 0);
  EXPECT_EQ(jeep->GetCoolant(), 6.0f);
}

TEST_F(TankOrCarStepTest, AnUndamagedFluidLeaksItsCurvesValueAtZero) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  // Both tanks are filled before the step, because a leak stops at 0 and could not be seen in an
  // empty one.
  jeep->AddOil(4.0f);
  jeep->AddCoolant(6.0f);
  jeep->Simulate(0.5f, 0);
  // The oil curve starts at 0.5 a second, the coolant's at 0.
  EXPECT_FLOAT_EQ(jeep->GetOil(), 3.75f);
  EXPECT_EQ(jeep->GetCoolant(), 6.0f);
}

TEST_F(TankOrCarStepTest, TinyChargesReachTheBatteryThroughTheCarry) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  // Without a battery the state holds 1 of 1.
  ASSERT_EQ(jeep->GetElectricCapacity(), 1.0f);
  // Going down to half leaves room above the charge. At 0.5 neighbouring floats lie about 6e-8
  // apart, so adding 1e-8 directly would round back to 0.5 every time.
  jeep->ConsumePower(0.5f);
  ASSERT_FLOAT_EQ(jeep->GetElectricPower(), 0.5f);
  float made = 0.0f;
  // 100,000 transfers of 1e-8 come to 0.001, so the power should end near 0.501; the returned
  // amounts are summed as well and must agree with that total.
  for (int i = 0; i < 100'000; ++i) made += jeep->TransferPowerToBattery(1e-8f);
  // 1e-8 is far below the resolution of 0.5, yet the total arrives.
  EXPECT_NEAR(jeep->GetElectricPower(), 0.501f, 1e-5f);
  EXPECT_NEAR(made, 1e-3f, 1e-5f);
  // A bound clamps and drops the carry.
  const float before = jeep->GetElectricPower();
  // Only the room left is accepted: about 0.499 of the 5 offered.
  EXPECT_NEAR(jeep->TransferPowerToBattery(5.0f), 1.0f - before, 1e-6f);
  EXPECT_EQ(jeep->GetElectricPower(), 1.0f);
  EXPECT_EQ(jeep->ElectricPowerRemainder(), 0.0f);
  jeep->ConsumePower(7.0f);
  EXPECT_EQ(jeep->GetElectricPower(), 0.0f);
  EXPECT_EQ(jeep->ElectricPowerRemainder(), 0.0f);
}

// One row of the battery test. Capacity comes from the item's class and power from its charge
// variable; charge is ignored when hasCharge is false.
struct BatteryCase {
  const char* name;
  const char* className;
  float charge;
  bool hasCharge;
  float capacity;
  float power;
};

TEST_F(TankOrCarStepTest, AnAttachedBatteryGivesItsCapacityAndCharge) {
  const BatteryCase cases[] = {
      {"charged", "CarBattery", 6.0f, true, 10.0f, 6.0f},
      {"numeric text capacity", "TextBattery", 3.0f, true, 8.0f, 3.0f},
      {"no charge variable", "CarBattery", 0.0f, false, 10.0f, 0.0f},
      {"negative charge", "CarBattery", -2.0f, true, 10.0f, 0.0f},
      {"no resource", "DeadBattery", 5.0f, true, 0.0f, 0.0f},
  };
  for (const BatteryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<TankOrCar> jeep = Jeep();
    ASSERT_TRUE(jeep);
    const Ref<EntityAI> battery = Battery(c.className, c.charge, c.hasCharge);
    ASSERT_TRUE(jeep->AddAttachment(*battery));
    // The step makes the jeep take up the attached item. The engine has not been started, so the
    // 0.1 seconds cost nothing and a charge of 6 still reads 6; a missing or negative charge reads
    // as 0.
    jeep->Simulate(0.1f, 0);
    EXPECT_EQ(jeep->Battery(), battery.Get());
    EXPECT_FLOAT_EQ(jeep->GetElectricCapacity(), c.capacity);
    EXPECT_FLOAT_EQ(jeep->GetElectricPower(), c.power);
    ASSERT_TRUE(jeep->RemoveAttachment(*battery));
  }
}

// Follows one jeep through a refused start, a start, running with and without the belt, and the
// loss of its battery. The checks build on each other, since each power value is the starting
// point of the next.
TEST_F(TankOrCarStepTest, TheEngineStartsOnlyWithItsIgnitionAndDiesWithTheBatteryInTheSameStep) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  const Ref<EntityAI> battery = Battery("CarBattery", 0.4f);
  ASSERT_TRUE(jeep->AddAttachment(*battery));
  jeep->Simulate(0.01f, 0);
  // 0.4 is below the ignition's 0.5.
  EXPECT_FALSE(jeep->EngineOn());
  EXPECT_TRUE(jeep->engineOff);
  ASSERT_TRUE(jeep->RemoveAttachment(*battery));
  jeep->Simulate(0.01f, 0);
  // A refused start is free: the removed battery still has the 0.4 it came with.
  EXPECT_FLOAT_EQ(Charge(*battery), 0.4f);

  const Ref<EntityAI> charged = Battery("CarBattery", 5.0f);
  ASSERT_TRUE(jeep->AddAttachment(*charged));
  jeep->Simulate(0.01f, 0);
  ASSERT_TRUE(jeep->EngineOn());
  // Starting costs the ignition's 0.5 once, 5 - 0.5 = 4.5.
  EXPECT_FLOAT_EQ(jeep->GetElectricPower(), 4.5f);
  // Running without a belt: the engine takes 1 a second.
  jeep->Simulate(0.5f, 0);
  EXPECT_FLOAT_EQ(jeep->GetElectricPower(), 4.0f);
  // The step also writes the new power back to the item, so the battery carries the right charge
  // when it is taken out.
  EXPECT_FLOAT_EQ(Charge(*charged), 4.0f);
  // With the belt the alternator gives 4: 3 a second net.
  const Ref<EntityAI> belt = MakeItem("Belt");
  ASSERT_TRUE(jeep->AddAttachment(*belt));
  jeep->Simulate(0.5f, 0);
  EXPECT_TRUE(jeep->AlternatorOn());
  // Half a second at 4 - 1 = 3 adds 1.5 to the 4.0 left before.
  EXPECT_FLOAT_EQ(jeep->GetElectricPower(), 5.5f);

  ASSERT_FALSE(jeep->engineOff);
  ASSERT_TRUE(jeep->RemoveAttachment(*charged));
  jeep->Simulate(0.01f, 0);
  EXPECT_TRUE(jeep->engineOff);
  EXPECT_EQ(jeep->GetElectricPower(), 0.0f);
  // A jeep that has lost its battery holds 0 of 0, unlike a new one, which holds 1 of 1 without
  // ever having had a battery.
  EXPECT_EQ(jeep->GetElectricCapacity(), 0.0f);
  EXPECT_EQ(jeep->Battery(), nullptr);
  // The loss clears the vehicle's power but not the item's: the battery leaves with the 5.5 last
  // written to it.
  EXPECT_FLOAT_EQ(Charge(*charged), 5.5f);
}

TEST_F(TankOrCarStepTest, AnEmptyBatteryPutsTheLightsOutAndStopsTheEngine) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  // A charge of 1 pays the ignition's 0.5 and leaves 0.5. The drain is 3 a second, so 0.2 seconds
  // would take 0.6, and with no belt nothing refills it; the power must stop at 0 instead of going
  // below.
  const Ref<EntityAI> battery = Battery("CarBattery", 1.0f);
  ASSERT_TRUE(jeep->AddAttachment(*battery));
  jeep->Simulate(0.01f, 0);
  ASSERT_TRUE(jeep->EngineOn());
  jeep->SetPilotLight(true);
  // Engine 1 and lights 2 a second drain the remaining 0.5 within a step.
  jeep->Simulate(0.2f, 0);
  EXPECT_EQ(jeep->GetElectricPower(), 0.0f);
  EXPECT_TRUE(jeep->engineOff);
  EXPECT_EQ(jeep->GetLightsOn(), 0.0f);
}

TEST_F(TankOrCarStepTest, LowOilAndCoolantDamageARunningEngineUpToOneAndAStoppedOneNever) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  const int32_t engine = jeep->Type().hitEngine;
  ASSERT_GE(engine, 0);
  // A charge of 10 outlasts the whole test at 1 a second, so the battery cannot be what stops this
  // engine.
  const Ref<EntityAI> battery = Battery("CarBattery", 10.0f);
  ASSERT_TRUE(jeep->AddAttachment(*battery));
  jeep->Simulate(0.01f, 0);
  // Stopped: empty oil and coolant do nothing.
  jeep->Simulate(1.0f, 0);
  EXPECT_EQ(jeep->GetHitValue(engine), 0.0f);
  ASSERT_TRUE(jeep->EngineOn());
  // Running with both empty: 0.4 + 0.1 a second.
  jeep->Simulate(0.5f, 0);
  EXPECT_FLOAT_EQ(jeep->GetHitValue(engine), 0.25f);
  jeep->Simulate(0.5f, 0);
  EXPECT_FLOAT_EQ(jeep->GetHitValue(engine), 0.5f);
  // From 0.5, two more steps of 0.25 reach 1. Up to four are allowed, so damage that went on past
  // 1 would show, and the loop ends early once the engine is off.
  for (int i = 0; i < 4 && !jeep->engineOff; ++i) jeep->Simulate(0.5f, 0);
  EXPECT_EQ(jeep->GetHitValue(engine), 1.0f);
  // Full fluids would have done nothing: past the curves' 0.5 they give 0.
  const Ref<TankOrCar> full = Jeep();
  const Ref<EntityAI> second = Battery("CarBattery", 10.0f);
  ASSERT_TRUE(full->AddAttachment(*second));
  full->AddOil(4.0f);
  full->AddCoolant(6.0f);
  full->Simulate(0.01f, 0);
  ASSERT_TRUE(full->EngineOn());
  // The oil leaks even without damage, but 0.51 seconds at 0.5 take only about 0.26 of the 4,
  // which stays far above the half where the damage begins.
  full->Simulate(0.5f, 0);
  EXPECT_EQ(full->GetHitValue(engine), 0.0f);
}

TEST_F(TankOrCarStepTest, ADestroyedVehicleIsMarkedSoByItsStep) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  // A step on an intact jeep comes first, to show that the flag follows the damage and not merely
  // the stepping.
  jeep->Simulate(0.1f, 0);
  EXPECT_FALSE(jeep->IsDestroyedFlag());
  jeep->SetDamage(1.0f, false);
  jeep->Simulate(0.1f, 0);
  EXPECT_TRUE(jeep->IsDestroyedFlag());
}

TEST_F(TankOrCarStepTest, TheStorageRecordKeepsTheFluidsBehindTheVehicles) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  jeep->AddBrakeFluid(0.5f);
  jeep->AddOil(3.0f);
  ValuePackWriter out;
  jeep->SaveStorage(out);
  const Ref<TankOrCar> loaded = Jeep();
  ASSERT_TRUE(loaded);
  // The saved jeep never received coolant, so its record holds 0 there; the 2 put in here shows
  // what loading does with such a value.
  loaded->AddCoolant(2.0f);
  ValuePackReader in(out.Data(), out.Size());
  ASSERT_TRUE(loaded->LoadStorage(in));
  EXPECT_FLOAT_EQ(loaded->GetBrakeFluid(), 0.5f);
  EXPECT_FLOAT_EQ(loaded->GetOil(), 3.0f);
  // A stored 0 leaves the fluid as it was.
  EXPECT_FLOAT_EQ(loaded->GetCoolant(), 2.0f);
}

TEST_F(TankOrCarStepTest, TheNativesAnswerFractionsGearAndRpmRange) {
  const Ref<TankOrCar> jeep = Jeep();
  ASSERT_TRUE(jeep);
  EXPECT_EQ(jeep->GetMinRPM(), 800.0f);
  EXPECT_EQ(jeep->GetMaxRPM(), 6000.0f);
  jeep->AddCoolant(1.5f);
  EXPECT_FLOAT_EQ(jeep->GetCoolantFraction(), 0.25f);
  EXPECT_FLOAT_EQ(jeep->GetElectricPowerFraction(), 1.0f);
  // With no transmission set the gear reads 0; once the pointer is set, the transmission's own
  // gear is given.
  EXPECT_EQ(jeep->GetEngagedGear(), 0);
  ManualTransmission transmission;
  transmission.SetCurrentGear(3);
  jeep->manualTransmission = &transmission;
  EXPECT_EQ(jeep->GetEngagedGear(), 3);
  // The transmission is declared after the jeep and so is destroyed first; clearing the pointer
  // keeps the jeep from holding a dead address.
  jeep->manualTransmission = nullptr;
}

}  // namespace
