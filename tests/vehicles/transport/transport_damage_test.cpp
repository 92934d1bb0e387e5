// A crewed vehicle's damage: the crew's shares of a hit, impacts turned
// into damage, the destruction, and the two destruction timers.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/random/random_generator.h"
#include "core/time.h"
#include "objects/object_damage.h"
#include "objects/object_network.h"
#include "tests/support/still_entity_world.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_person.h"
#include "vehicles/turret/turret.h"

namespace transport_damage_test {

using vehicles_test::VehicleTest;

// A vehicle whose ground is clear or not, as the test says.
class GroundedTransport final : public Transport {
 public:
  using Transport::Transport;
  // The destruction code asks this before it puts the crew out, so a test can hold the crew inside
  // without building any terrain.
  bool IsClearGround() const override { return clearGround; }
  bool clearGround = true;
};

// Registered under the simulation name that the test classes carry, so that vehicles made from the
// config are GroundedTransport objects. The cast in CrewedVehicle relies on this.
class GroundedTransportType final : public TransportType {
 public:
  using TransportType::TransportType;
  Object* CreateEntity(bool flag) override { return new GroundedTransport(this, flag); }
};

class DamageNetwork final : public ObjectNetwork {
 public:
  // Installed for the fixture's lifetime, as a server until a test clears the flag; the destructor
  // leaves no network installed.
  DamageNetwork() { InstallObjectNetwork(this); }
  ~DamageNetwork() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return server; }
  void CreateLocalObject(NetworkObject&) override {}
  bool server = true;
};

// Every person is a living AI unit; who leaves, in order.
class DamageBrains final : public CrewBrains {
 public:
  // Keeps the brains it replaces and puts them back at the end, so installations must be undone in
  // reverse order.
  DamageBrains() : previous_(InstallCrewBrains(this)) {}
  ~DamageBrains() override { InstallCrewBrains(previous_); }
  bool HasUnit(const Person&) override { return true; }
  bool IsAnyPlayer(const Person&) override { return false; }
  UnitLifeState LifeState(const Person&) override { return UnitLifeState::Alive; }
  void LeaveVehicle(Person& person, Transport& vehicle, const Vector3& offset) override {
    // The person is noted first and then really leaves through the base class; without that call
    // the vehicle would stay crewed.
    left.push_back(&person);
    CrewBrains::LeaveVehicle(person, vehicle, offset);
  }
  std::vector<const Person*> left;

 private:
  CrewBrains* previous_;
};

// Records each person's shares and sources instead of hurting anybody.
class CrewHitRecorder final : public CrewPerson {
 public:
  CrewHitRecorder() : previous_(InstallCrewPerson(this)) {}
  ~CrewHitRecorder() override { InstallCrewPerson(previous_); }
  // The base class is not called, so nobody is hurt or killed and the seats stay filled while a
  // test counts the hits.
  void ApplyCrewHit(Person& person, Object* source, float amount, const RString&) override {
    shares[&person].push_back(amount);
    sources.push_back(source);
  }
  // Shares are kept by person, to show that each one is hit once. Sources form one list in call
  // order, one entry for each hit, so its size is the number of hits.
  std::map<const Person*, std::vector<float>> shares;
  std::vector<const Object*> sources;

 private:
  CrewPerson* previous_;
};

class TransportDamageTest : public VehicleTest {
 protected:
  TransportDamageTest() {
    // The config below names this simulation, and the destructor removes the name again so that it
    // does not reach other tests.
    vorn::test::RegisterVehicleSimulation<GroundedTransportType>("testdamagetransport");
    InstallEntityWorld(&world_);
    EnterModel("data\\truck");
    // Three cargo seats, a driver and two gunners make the crew of six that the tests count on.
    // Truck differs from Lorry by its model, which gives the mass for the impulse test; Cart
    // differs by not ejecting driver or cargo.
    UseConfig("class CfgVehicles {" + vorn::test::VehicleBaseClass("testdamagetransport") + vorn::test::kCrewClasses +
              " class Lorry : VehicleBase { scope = 2; transportSoldier = 3; armor = 40; side = 1;"
              "   driverCanEject = 1; cargoCanEject = 1;"
              "   class HitPoints { class HitEngine { name = \"engine\"; armor = 1; material = -1; passThrough = 0; };"
              "     class HitBody { name = \"body\"; armor = 1; material = -1; passThrough = 0; }; };"
              "   class Turrets { class Front : TurretBase { gunnerName = \"front\"; };"
              "     class Back : TurretBase { gunnerName = \"back\"; }; }; };"
              " class Truck : Lorry { model = \"data\\truck\"; };"
              " class Cart : Lorry { driverCanEject = 0; cargoCanEject = 0; };"
              " class Rock : ItemBase {}; };");
  }
  ~TransportDamageTest() override {
    // The seats are emptied in the destructor body, while every member, the brains included, is
    // still alive.
    for (const Ref<Transport>& vehicle : vehicles_) vehicle->CleanUpCrew();
    vorn::test::UnregisterVehicleSimulation("testdamagetransport");
    InstallEntityWorld(nullptr);
  }

  // The class with a driver, every cargo seat and both gunners filled.
  GroundedTransport& CrewedVehicle(const char* name = "Lorry") {
    const Ref<Transport> made = MakeVehicle(name);
    EXPECT_TRUE(made);
    vehicles_.push_back(made);
    auto& vehicle = static_cast<GroundedTransport&>(*made);
    // The list describes the newest vehicle only. Its order is cargo seats 0 to 2, then the driver
    // at index 3, then the gunners at 4 and 5; the ejection tests compare against these indices.
    crew_.clear();
    for (int32_t seat = 0; seat < vehicle.CargoSeatCount(); ++seat) {
      crew_.push_back(MakePerson());
      EXPECT_TRUE(vehicle.GetInCargo(*crew_.back(), seat, false, true));
    }
    crew_.push_back(MakePerson());
    EXPECT_TRUE(vehicle.GetInDriver(*crew_.back(), false, true));
    for (int32_t i = 0; i < vehicle.TurretCount(); ++i) {
      crew_.push_back(MakePerson());
      EXPECT_TRUE(vehicle.GetInTurret(vehicle.GetTurret(i), *crew_.back(), false, true));
    }
    return vehicle;
  }

  // Moves the clock and simulates nothing: a timer that falls due acts only when the test calls
  // UpdateDestruction or RunDueDestructionTimers.
  void Advance(float seconds) { world_.now = world_.now.AddSeconds(seconds); }
  int64_t NowMs() const { return world_.now.Milliseconds(); }

  vorn::test::StillEntityWorld world_;
  DamageNetwork network_;
  DamageBrains brains_;
  CrewHitRecorder hits_;
  std::vector<Ref<Person>> crew_;
  std::vector<Ref<Transport>> vehicles_;
};

// For a hit of 0.8 each share must lie between 0.4 and 0.8.
TEST_F(TransportDamageTest, EveryOneOfSixCrewTakesItsOwnShareBetweenHalfAndAllOfTheHit) {
  GroundedTransport& lorry = CrewedVehicle();
  ASSERT_EQ(crew_.size(), 6u);
  lorry.Damage(nullptr, 0.8f, RString());
  std::vector<float> all;
  for (const Ref<Person>& person : crew_) {
    ASSERT_EQ(hits_.shares[person.Get()].size(), 1u) << "every position once";
    const float share = hits_.shares[person.Get()].front();
    EXPECT_GE(share, 0.4f);
    EXPECT_LE(share, 0.8f);
    all.push_back(share);
  }
  // Searches for the first two neighbours that differ. Reaching the end would mean six equal
  // shares, that is, one draw used for everybody.
  EXPECT_NE(std::adjacent_find(all.begin(), all.end(), std::not_equal_to<>()), all.end())
      << "the shares are drawn one by one";
  EXPECT_EQ(lorry.ejectCrewTime, kNeverTime) << "an enterable vehicle arms no eject time";
}

// Reaches includes its limits, 0.05 direct or 0.03 indirect, while HurtsHull and HurtsCrew need
// more than them. So 0.05 with 0.03 reaches yet hurts nobody, 0.0501 hurts the hull and 0.0301 the
// crew.
TEST_F(TransportDamageTest, ImpactsBelowBothThresholdsDoNothingAndTheServerTestsAreStrict) {
  struct Case {
    float direct;
    float indirect;
    bool reaches;
    bool hull;
    bool crew;
  };
  const Case cases[] = {
      {0.049f, 0.029f, false, false, false}, {0.05f, 0.029f, true, false, false},
      {0.049f, 0.03f, true, false, false},   {0.05f, 0.03f, true, false, false},
      {0.0501f, 0.029f, true, true, false},  {0.049f, 0.0301f, true, false, true},
  };
  for (const Case& c : cases) {
    const Transport::ImpactAmounts amounts{c.direct, c.indirect};
    EXPECT_EQ(amounts.Reaches(), c.reaches) << c.direct << " " << c.indirect;
    EXPECT_EQ(amounts.HurtsHull(), c.hull) << c.direct << " " << c.indirect;
    EXPECT_EQ(amounts.HurtsCrew(), c.crew) << c.direct << " " << c.indirect;
  }
}

TEST_F(TransportDamageTest, AnImpulseHurtsHullAndCrewOnTheServerAndNobodyOnAClient) {
  GroundedTransport& lorry = CrewedVehicle("Truck");
  // A model of 100 kg (dv = 10 m/s); armour 40.
  ASSERT_FLOAT_EQ(lorry.GetInvMass(), 0.01f);
  const Transport::ImpactAmounts amounts = lorry.ImpactDamageAmounts(1000.0f);
  // With a speed change of 10 this is 2.4 + 0.6 = 3. Direct is then (0.025 + 0.01) * 3 = 0.105 and
  // indirect (0.025 + 0.03) * 3 * 0.5 = 0.0825, both above their thresholds, so hull and crew are
  // hurt below.
  const double e = 0.024 * 100.0 + 0.06 * 10.0;
  EXPECT_NEAR(amounts.direct, (1.0 / 40.0 + 0.01) * e, 1e-5);
  EXPECT_NEAR(amounts.indirect, (1.0 / 40.0 + 0.03) * e * 0.5, 1e-5);

  DoDamageResult onServer;
  lorry.ComputeImpulseDamage(onServer, nullptr, 1000.0f, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(onServer.HasDamage());
  EXPECT_EQ(hits_.sources.size(), 6u);

  // The same impulse again with only the server flag changed. The recorder is cleared first, so
  // any entry afterwards would be the client's.
  network_.server = false;
  hits_.sources.clear();
  DoDamageResult onClient;
  lorry.ComputeImpulseDamage(onClient, nullptr, 1000.0f, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_FALSE(onClient.HasDamage());
  EXPECT_TRUE(hits_.sources.empty());
}

TEST_F(TransportDamageTest, RepeatedDamageOfAVehicleThatCannotBeEnteredNeverPutsTheEjectTimeLater) {
  GroundedTransport& lorry = CrewedVehicle();
  // Full damage is what makes the vehicle impossible to enter, the condition under which Damage
  // arms the eject time.
  lorry.SetDamageRaw(1.0f);
  ASSERT_TRUE(lorry.CannotBeEntered());
  lorry.Damage(nullptr, 0.1f, RString());
  const int32_t armed = lorry.ejectCrewTime;
  EXPECT_GE(armed, NowMs() + 1500);
  EXPECT_LE(armed, NowMs() + 7000);
  // Twenty steps of 0.2 s cover 4 s, so the armed time may even pass during the loop. Damage must
  // still leave it alone, as it neither arms anew nor runs the timer.
  for (int i = 0; i < 20; ++i) {
    Advance(0.2f);
    lorry.Damage(nullptr, 0.1f, RString());
    EXPECT_EQ(lorry.ejectCrewTime, armed) << i;
  }
  // One armed beyond the 15 s horizon is brought nearer.
  lorry.ejectCrewTime = static_cast<int32_t>(NowMs() + 20000);
  lorry.Damage(nullptr, 0.1f, RString());
  // The time of 20 s ahead lay beyond the horizon, so it is drawn anew within the usual 7 s from
  // now.
  EXPECT_LE(lorry.ejectCrewTime, NowMs() + 7000);
}

TEST_F(TransportDamageTest, APassedEjectTimePutsOutCargoDriverAndGunnersInOrderOnlyOnClearGround) {
  GroundedTransport& lorry = CrewedVehicle();
  // One millisecond in the past is enough for the timer to be due.
  lorry.ejectCrewTime = static_cast<int32_t>(NowMs() - 1);
  lorry.clearGround = false;
  // A due time on unclear ground is kept and not used up, so the crew can still be put out once
  // the ground is clear.
  lorry.UpdateDestruction();
  EXPECT_TRUE(brains_.left.empty());
  EXPECT_NE(lorry.ejectCrewTime, kNeverTime) << "still armed";

  lorry.clearGround = true;
  lorry.RunDueDestructionTimers();
  ASSERT_EQ(brains_.left.size(), 6u);
  // crew_ was filled in the order cargo, driver, gunners, so comparing index by index checks the
  // order of leaving as well as who left.
  for (size_t i = 0; i < crew_.size(); ++i) EXPECT_EQ(brains_.left[i], crew_[i].Get()) << i;
  // Once the crew is out the timer is disarmed, so it does not fire again.
  EXPECT_EQ(lorry.ejectCrewTime, kNeverTime);
  EXPECT_FALSE(lorry.IsCrewed());
}

TEST_F(TransportDamageTest, ATypeThatEjectsNoDriverOrCargoPutsOutOnlyItsEjectingGunners) {
  GroundedTransport& cart = CrewedVehicle("Cart");
  cart.ejectCrewTime = static_cast<int32_t>(NowMs() - 1);
  cart.UpdateDestruction();
  ASSERT_EQ(brains_.left.size(), 2u);
  // Indices 4 and 5 are the two gunners; the three cargo riders and the driver at 0 to 3 stay in
  // their seats.
  EXPECT_EQ(brains_.left[0], crew_[4].Get());
  EXPECT_EQ(brains_.left[1], crew_[5].Get());
}

// The two cases lie on either side of the limit up to which a damager is remembered: after 30 s
// the rock is still credited, after 90 s the vehicle itself is the source.
TEST_F(TransportDamageTest, APassedWreckTimeCreditsARecentDamagerElseTheVehicleAndWrecksOnce) {
  struct Case {
    float agoSeconds;
    bool creditsOther;
  };
  for (const Case c : {Case{30.0f, true}, Case{90.0f, false}}) {
    // Each case needs a new vehicle, because the one before has been wrecked.
    GroundedTransport& lorry = CrewedVehicle();
    const Ref<EntityAI> rock = MakeItem("Rock");
    rock->SetId(41);
    DoDamageResult scratch;
    // A scratch of 0.01 is far from destroying the lorry; it serves to record the rock as the last
    // one to damage it.
    scratch.damage = 0.01f;
    lorry.ApplyDamageResult(scratch, rock.Get(), nullptr, HitContext{});
    Advance(c.agoSeconds);
    lorry.wreckTime = static_cast<int32_t>(NowMs() - 1);
    // Only hits dealt by the destruction itself should be compared with the expected source.
    hits_.sources.clear();
    lorry.UpdateDestruction();
    EXPECT_GE(lorry.GetDamage(), 1.0f);
    for (int32_t i = 0; i < lorry.HitPoints().Size(); ++i) EXPECT_EQ(lorry.GetHitValue(i), 1.0f) << i;
    ASSERT_FALSE(hits_.sources.empty());
    const Object* const expected = c.creditsOther ? static_cast<const Object*>(rock.Get()) : &lorry;
    for (const Object* source : hits_.sources) EXPECT_EQ(source, expected) << c.agoSeconds;
    EXPECT_NE(lorry.wreckTime, kNeverTime) << "the time keeps its value";

    hits_.sources.clear();
    // The wreck time keeps its passed value, so it is still due in both calls. What prevents a
    // second destruction must therefore be that the vehicle is already a wreck, not a disarmed
    // timer.
    Advance(1.0f);
    lorry.UpdateDestruction();
    lorry.RunDueDestructionTimers();
    EXPECT_TRUE(hits_.sources.empty()) << "a wreck is not destroyed twice";
  }
}

TEST_F(TransportDamageTest, DestructionHurtsTheCrewByTheKillerAndLeavesEveryHitPointAtOne) {
  GroundedTransport& lorry = CrewedVehicle();
  const Ref<EntityAI> rock = MakeItem("Rock");
  lorry.SetPilotLight(true);
  // Full damage set directly must run the whole destruction: six crew hits, each hit point at 1,
  // the lights out and the eject time armed.
  lorry.SetDamage(1.0f, true);
  EXPECT_EQ(hits_.sources.size(), 6u);
  for (int32_t i = 0; i < lorry.HitPoints().Size(); ++i) EXPECT_EQ(lorry.GetHitValue(i), 1.0f) << i;
  EXPECT_FALSE(lorry.IsPilotLight());
  EXPECT_NE(lorry.ejectCrewTime, kNeverTime) << "the crew is to be put out";

  hits_.sources.clear();
  lorry.Destroy(rock.Get(), 1.0f);
  for (const Object* source : hits_.sources) EXPECT_EQ(source, rock.Get());
  // Repaired below the destruction point, both timers are disarmed.
  lorry.wreckTime = static_cast<int32_t>(NowMs() + 5000);
  // 0.2 is below the destruction point of 1. If the timers stayed armed, a repaired vehicle would
  // still lose its crew or be wrecked later.
  lorry.SetDamage(0.2f, true);
  EXPECT_EQ(lorry.ejectCrewTime, kNeverTime);
  EXPECT_EQ(lorry.wreckTime, kNeverTime);
}

// The class itself has side 1, yet without a crew both calls give 3; the configured side does not
// show through on an empty vehicle.
TEST_F(TransportDamageTest, AnEmptyIntactVehicleIsCivilianAndACrewedOneTakesItsCrewsSide) {
  const Ref<Transport> empty = MakeVehicle("Lorry");
  ASSERT_TRUE(empty);
  vehicles_.push_back(empty);
  EXPECT_EQ(empty->Side(), 3);
  EXPECT_EQ(empty->EffectiveSide(), 3);
  GroundedTransport& crewed = CrewedVehicle();
  EXPECT_EQ(crewed.Side(), 1);
  EXPECT_EQ(crewed.EffectiveSide(), 1);
}

TEST_F(TransportDamageTest, AStoppedOverturnedOrDeadVehicleStopsItsEngineAndPutsItsLightsOut) {
  struct Case {
    bool upsideDown;
    bool stopped;
    bool engineBroken;
    bool engineRuns;
    bool lightsOn;
  };
  // Being overturned is not enough while the vehicle still moves: the first case keeps engine and
  // lights, and the second, overturned and stopped, loses both. The upright case is the control.
  const Case cases[] = {
      {true, false, false, true, true},
      {true, true, false, false, false},
      {false, false, false, true, true},
  };
  for (const Case& c : cases) {
    GroundedTransport& lorry = CrewedVehicle();
    // Engine and lights are both switched on first, so an off state at the end is the work of
    // UpdateDestruction.
    lorry.engineOff = false;
    lorry.SetPilotLight(true);
    lorry.SetUpsideDown(c.upsideDown);
    if (c.stopped) lorry.Stop();
    if (c.engineBroken) lorry.ChangeHit(nullptr, 0, 0.95f, false);
    lorry.UpdateDestruction();
    EXPECT_EQ(!lorry.engineOff, c.engineRuns) << c.upsideDown << c.stopped << c.engineBroken;
    EXPECT_EQ(lorry.IsPilotLight(), c.lightsOn) << c.upsideDown << c.stopped << c.engineBroken;
  }
}

TEST_F(TransportDamageTest, ADeadVehiclesDeathTimeIsItsWreckTimeWhenThatComesFirstAndSoon) {
  GroundedTransport& lorry = CrewedVehicle();
  EXPECT_EQ(lorry.GetDeathTime(), Time(Time::kMax)) << "alive";
  lorry.SetDamage(1.0f, true);
  // The clock has not moved since the damage was set, so this is exactly the recorded time of
  // death.
  const Time died = world_.now;
  // Ten seconds before the death, so the wreck time comes first and is the one returned.
  lorry.wreckTime = static_cast<int32_t>(NowMs() - 10000);
  EXPECT_EQ(lorry.GetDeathTime(), Time(NowMs() - 10000));
  // At 90 s ahead the wreck time is past the 60 s limit, and the answer falls back to the recorded
  // death.
  lorry.wreckTime = static_cast<int32_t>(NowMs() + 90000);
  EXPECT_EQ(lorry.GetDeathTime(), died) << "a wreck time beyond 60 s is not asked";
}

}  // namespace transport_damage_test
