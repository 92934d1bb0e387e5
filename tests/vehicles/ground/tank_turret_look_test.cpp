// A player gunner's look steps on a tank: his aim axes turn his head
// within the gunner's view and the turret's wanted aim; through a free
// view only his head turns, which a turret of a following type takes as
// its aim; the limited step leaves a copilot's turret alone; a dead
// gunner's input moves nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/math/scalar.h"
#include "entities/turret_context.h"
#include "game/characters/input_actions.h"
#include "objects/object_network.h"
#include "tests/vehicles/ground/tank_fixtures.h"
#include "vehicles/ground/tank.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/vehicle_world.h"

namespace tank_turret_look_test {

using ground_test::DriverInput;
using ground_test::TankTest;
namespace ia = input_action;

constexpr float kDegree = kPi / 180.0f;
constexpr float kStep = 0.1f;

std::string GunnedTank(const char* name, const char* turretKeys) {
  return std::string(" class ") + name +
         " : TestTank { class Turrets { class Main : TurretBase { minTurn = -360; maxTurn = 360;"
         "   minElev = -10; maxElev = 20; " +
         turretKeys +
         "   class ViewGunner { minAngleY = -30; maxAngleY = 30; minAngleX = -10; maxAngleX = 10;"
         "     minFov = 1; maxFov = 1; }; }; }; };";
}

// A client's process: the camera it looks through is its own.
class ClientNetwork final : public ObjectNetwork {
 public:
  ClientNetwork() : previous_(&CurrentObjectNetwork()) { InstallObjectNetwork(this); }
  ClientNetwork(const ClientNetwork&) = delete;
  ClientNetwork& operator=(const ClientNetwork&) = delete;
  ~ClientNetwork() override { InstallObjectNetwork(previous_); }
  bool IsServer() const override { return false; }
  void CreateLocalObject(NetworkObject&) override {}

 private:
  ObjectNetwork* previous_;
};

class InternalCameraWorld final : public VehicleWorld {
 public:
  InternalCameraWorld() : previous_(InstallVehicleWorld(this)) {}
  InternalCameraWorld(const InternalCameraWorld&) = delete;
  InternalCameraWorld& operator=(const InternalCameraWorld&) = delete;
  ~InternalCameraWorld() override { InstallVehicleWorld(previous_); }
  int32_t CurrentCameraType() const override { return kCameraInternal; }

 private:
  VehicleWorld* previous_;
};

// Every unit is alive but the one named dead.
class MortalBrains final : public CrewBrains {
 public:
  MortalBrains() : previous_(InstallCrewBrains(this)) {}
  MortalBrains(const MortalBrains&) = delete;
  MortalBrains& operator=(const MortalBrains&) = delete;
  ~MortalBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person&) override { return true; }
  UnitLifeState LifeState(const Person& person) override {
    return &person == dead ? UnitLifeState::Dead : UnitLifeState::Alive;
  }
  const Person* dead = nullptr;

 private:
  CrewBrains* previous_;
};

class TankTurretLookTest : public TankTest {
 protected:
  TankTurretLookTest() {
    UseTanks(std::string(" class TestTank : TankBase { scope = 2; model = \"data\\tank\"; turnCoef = 1; };") +
             GunnedTank("Gunned", "") + GunnedTank("Follower", "turretFollowFreeLook = 1;") +
             GunnedTank("Copilot", "isCopilot = 1;") + GunnedTank("Locked", "lockWhenDriverOut = 1;") +
             GunnedTank("OutFiring", "outGunnerMayFire = 1;"));
    // Right and up on the aim axes, half up.
    aim_.analog[ia::kCarAimRight] = 1.0f;
    aim_.analog[ia::kCarAimUp] = 0.5f;
  }

  // The tank of the class with a gunner seated in its turret.
  Tank& Crewed(const char* name) {
    Tank& tank = MakeTank(name);
    gunners_.push_back(MakePerson());
    EXPECT_TRUE(tank.GetInTurret(tank.GetTurret(0), *gunners_.back(), false, true)) << name;
    return tank;
  }
  static TurretContextEx TurretOf(Tank& tank) {
    TurretContext found;
    EXPECT_TRUE(tank.FindTurretContext(tank.GetTurret(0), found));
    return TurretContextEx{found.turret, found.turretType, found.gunner,
                           found.weapons, &tank.TransportState().Turret(0), kIdentityMatrix3};
  }
  static const CrewHeadLook& HeadOf(Tank& tank) { return tank.GetTurret(0).gunnerLook; }

  DriverInput aim_;
  std::vector<Ref<Person>> gunners_;
};

TEST_F(TankTurretLookTest, OnTheServerTheAimAxesTurnTheGunnersHeadWithinHisViewAndTheTurretsAim) {
  Tank& tank = Crewed("Gunned");
  const TurretContextEx turret = TurretOf(tank);
  ASSERT_EQ(tank.LookOf(*turret.gunner), &tank.GetTurret(0).gunnerLook);
  for (int i = 0; i < 5; ++i) tank.AimTurretBy(turret, aim_, kStep);
  // Right turns the head and the turret the same way; the head stops at
  // the view's 10° of pitch.
  EXPECT_NEAR(HeadOf(tank).Heading(), -0.5f, 1e-5f);
  EXPECT_NEAR(HeadOf(tank).Pitch(), -10.0f * kDegree, 1e-5f);
  EXPECT_LT(tank.GetTurret(0).yRotWanted, -0.1f);
  EXPECT_GT(tank.GetTurret(0).xRotWanted, 0.05f);
}

TEST_F(TankTurretLookTest, ThroughAFreeViewOnlyTheHeadTurnsAndAFollowingTurretTakesItsAngles) {
  const ClientNetwork client;
  const InternalCameraWorld camera;
  Tank& follower = Crewed("Follower");
  Tank& holder = Crewed("Gunned");
  for (int i = 0; i < 5; ++i) {
    follower.AimTurretBy(TurretOf(follower), aim_, kStep);
    holder.AimTurretBy(TurretOf(holder), aim_, kStep);
  }
  for (Tank* tank : {&follower, &holder}) {
    EXPECT_NEAR(HeadOf(*tank).Heading(), -0.5f, 1e-5f);
    EXPECT_NEAR(HeadOf(*tank).Pitch(), -10.0f * kDegree, 1e-5f);
  }
  // Up on the head is up on the gun.
  EXPECT_NEAR(follower.GetTurret(0).yRotWanted, -0.5f, 1e-5f);
  EXPECT_NEAR(follower.GetTurret(0).xRotWanted, 10.0f * kDegree, 1e-5f);
  EXPECT_EQ(holder.GetTurret(0).yRotWanted, 0.0f) << "a turret that does not follow keeps its aim";
  EXPECT_EQ(holder.GetTurret(0).xRotWanted, 0.0f);
}

TEST_F(TankTurretLookTest, TheLimitedStepTurnsAGunnersTurretButNeverACopilotsAndADeadGunnerMovesNothing) {
  MortalBrains brains;
  Tank& gunned = Crewed("Gunned");
  Tank& copilot = Crewed("Copilot");
  Tank& deadOnes = Crewed("Gunned");
  brains.dead = TurretOf(deadOnes).gunner;
  for (Tank* tank : {&gunned, &copilot, &deadOnes}) tank->AimTurretLimitedBy(TurretOf(*tank), aim_, kStep);
  EXPECT_LT(gunned.GetTurret(0).yRotWanted, -0.1f);
  EXPECT_GT(gunned.GetTurret(0).xRotWanted, 0.05f);
  EXPECT_NEAR(HeadOf(copilot).Heading(), -0.1f, 1e-5f) << "the copilot looks around";
  EXPECT_EQ(copilot.GetTurret(0).yRotWanted, 0.0f);
  EXPECT_EQ(copilot.GetTurret(0).xRotWanted, 0.0f);
  deadOnes.AimTurretBy(TurretOf(deadOnes), aim_, kStep);
  EXPECT_EQ(HeadOf(deadOnes).Heading(), 0.0f);
  EXPECT_EQ(deadOnes.GetTurret(0).yRotWanted, 0.0f);
}

TEST_F(TankTurretLookTest, TheGunnersViewIsFreeOfHisGunByTheDriversAndHisOwnHatches) {
  struct Case {
    const char* tank;
    float driverHidden;
    float crewHidden;
    bool free;
  };
  const Case cases[] = {
      // The driver turned out locks a turret of a type that says so.
      {"Locked", 0.5f, 1.0f, true},
      {"Locked", 0.99f, 1.0f, false},
      {"Gunned", 0.5f, 1.0f, false},
      // A gunner turned out (a tenth or less) who may not fire from there.
      {"Gunned", 1.0f, 0.1f, true},
      {"Gunned", 1.0f, 0.2f, false},
      {"OutFiring", 1.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    Tank& tank = Crewed(c.tank);
    tank.TransportState().driverHidden = c.driverHidden;
    tank.TransportState().Turret(0).crewHidden = c.crewHidden;
    EXPECT_EQ(tank.IsFreeViewOfVehicle(TurretOf(tank)), c.free) << c.tank << " " << c.driverHidden << " " << c.crewHidden;
  }
  // The driver's own position has no turret type: locked by his hatch.
  Tank& tank = Crewed("Gunned");
  tank.TransportState().driverHidden = 0.0f;
  EXPECT_TRUE(tank.IsFreeViewOfVehicle(TurretContextEx{}));
  tank.TransportState().driverHidden = 1.0f;
  EXPECT_FALSE(tank.IsFreeViewOfVehicle(TurretContextEx{}));
}

}  // namespace tank_turret_look_test
