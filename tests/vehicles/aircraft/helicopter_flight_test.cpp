// The helicopter's flight model without a body and without a pilot layer:
// the motion left alone, the autorotating rotor, the collective's caps,
// the cyclic's stored wish, a shot-off tail rotor, a broken engine, and a
// step with a wish that is no number, an engine that runs dry and a wreck
// that comes to lie on something.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "entities/entity_world.h"
#include "objects/object_world.h"
#include "src/script/classes/contact.h"

#include "tests/vehicles/aircraft/attached_parent.h"
#include "tests/vehicles/aircraft/helicopter_fixtures.h"

namespace helicopter_flight_test {
namespace {

using aircraft_test::HelicopterTest;

// Seconds per flight-model step. The rates in the expectations are per second and are multiplied
// by this, so a rate of 0.05 a second shows up as a change of 0.0025 in one step.
constexpr float kStep = 0.05f;

// Each test starts from a helicopter hanging in the air with its rotor already spinning, sets the
// wishes it is about, and then runs only the flight model's step.
class HelicopterFlightTest : public HelicopterTest {
 protected:
  // BreakableHeli inherits everything from TestHeli except its destrType. The touch test uses it
  // because that test reads the damage.
  HelicopterFlightTest() { UseHelis(" class BreakableHeli : TestHeli { destrType = 2; };"); }

  // A helicopter in the air at 100 m, rotor at the speed given.
  HelicopterAuto& Airborne(float rotorSpeed, const char* name = "TestHeli") {
    HelicopterAuto& helicopter = MakeHeli(name);
    PlaceAt(helicopter, 100.0f);
    helicopter.engineOff = false;
    // The wish and the spin get the same value, so the rotor has nothing to catch up with and
    // stays put unless a test changes one of them afterwards.
    helicopter.rotorSpeedWanted = rotorSpeed;
    helicopter.HeliState().rotorSpeed = rotorSpeed;
    // No body updates the contacts here, so this value holds through the steps until a test sets
    // another.
    helicopter.SetLandContact(false);
    helicopter.WakeUp();
    return helicopter;
  }
  // The state keeps a speed and a model speed apart, so both are written. One vector fits both
  // only while the helicopter is not turned against the world's axes.
  static void SetSpeed(HelicopterAuto& helicopter, const Vector3& speed) {
    helicopter.HeliState().SetSpeed(speed);
    helicopter.HeliState().SetModelSpeed(speed);
  }
  // Calls the flight model directly and not through Simulate. The second argument is the
  // importance, and 0 stands for a near helicopter.
  static void Steps(HelicopterAuto& helicopter, int count) {
    for (int i = 0; i < count; ++i) helicopter.FlightModelStep(kStep, 0);
  }
};

TEST_F(HelicopterFlightTest, WithoutABodyTheHelicopterMovesOnAsItMoved) {
  HelicopterAuto& helicopter = Airborne(1.0f);
  // Strong wishes on the collective, cyclic and tail rotor make the model work out a real push.
  // Without them an unchanged speed would prove nothing.
  helicopter.mainRotorWanted = 0.8f;
  helicopter.cyclicForwardWanted = 1.0f;
  helicopter.backRotorWanted = 1.0f;
  const Vector3 speed(3.0f, -1.0f, 12.0f);
  SetSpeed(helicopter, speed);
  helicopter.SetAngularVelocity(Vector3(0.0f, 0.2f, 0.0f), helicopter.HeliState().Orientation());
  const Vector3 start = helicopter.HeliState().Position();
  Steps(helicopter, 20);
  // The step's push was there, but nothing took it.
  EXPECT_GT(helicopter.LastForce().SquaredSize(), 0.0f);
  EXPECT_EQ(helicopter.HeliState().Speed(), speed);
  EXPECT_NEAR(helicopter.AngularVelocity().y, 0.2f, 1e-5f);
  // Twenty steps of 0.05 s make one second, so the path is as long as the speed: sqrt(9 + 1 +
  // 144), about 12.41 m, give or take 5 cm.
  EXPECT_NEAR((helicopter.HeliState().Position() - start).Size(), speed.Size() * 20 * kStep, 0.05f);
}

TEST_F(HelicopterFlightTest, TheRotorFollowsItsWishOrAutorotatesInAPowerlessDescent) {
  struct Case {
    const char* what;
    float wanted;
    // Metres per second downward. The loop negates it to get the vertical speed.
    float sink;
    bool onLand;
    float expectedChange;  // per step
  };
  // The rotor starts at 0.2. In one step the first row gains 0.0016, the next two lose 0.00125 and
  // the last gains 0.0025. Rows one and three differ only in the land contact, so that contact
  // alone decides against autorotation.
  const Case cases[] = {
      // (sink - 2) / 8 = 1 is the spin it reaches for, at 0.04 a second of
      // difference.
      {"autorotating at 10 m/s", 0.0f, 10.0f, false, (1.0f - 0.2f) * 0.04f * kStep},
      {"a slow descent spins down", 0.0f, 1.0f, false, -0.025f * kStep},
      {"on land it spins down", 0.0f, 10.0f, true, -0.025f * kStep},
      {"spinning up at most 0.05 a second", 1.0f, 0.0f, false, 0.05f * kStep},
  };
  for (const Case& c : cases) {
    HelicopterAuto& helicopter = Airborne(0.2f);
    helicopter.rotorSpeedWanted = c.wanted;
    // With the collective and its wish both at zero, the change of spin comes from the row's wish,
    // sink and contact and not from moving blades.
    helicopter.HeliState().mainRotor = 0.0f;
    helicopter.mainRotorWanted = 0.0f;
    SetSpeed(helicopter, Vector3(0.0f, -c.sink, 0.0f));
    helicopter.SetLandContact(c.onLand);
    Steps(helicopter, 1);
    EXPECT_NEAR(helicopter.HeliState().rotorSpeed - 0.2f, c.expectedChange, 1e-6f) << c.what;
  }
}

TEST_F(HelicopterFlightTest, TheCollectiveStaysWithinTheRotorsSpinAndAboveMinusTwoTenths) {
  HelicopterAuto& helicopter = Airborne(0.5f);
  helicopter.mainRotorWanted = 2.0f;
  // Three seconds are enough for the collective to rise to its cap. The cap is the spin of 0.5,
  // not the wish of 2.0.
  Steps(helicopter, 60);
  EXPECT_FLOAT_EQ(helicopter.HeliState().mainRotor, 0.5f);
  // The lag is the part of the wish that was not reached: 2.0 - 0.5 = 1.5. The cap therefore
  // limits the collective and leaves the wish as it was set.
  EXPECT_FLOAT_EQ(helicopter.GetMainRotorLag(), 1.5f);
  helicopter.mainRotorWanted = -1.0f;
  // Five seconds to travel from 0.5 down to the floor. It stops at -0.2 although the wish asks for
  // -1.0.
  Steps(helicopter, 100);
  EXPECT_FLOAT_EQ(helicopter.HeliState().mainRotor, -0.2f);
}

TEST_F(HelicopterFlightTest, TheCyclicAsideWishIsStoredWithinTwoAndTheStickWithinOne) {
  HelicopterAuto& helicopter = Airborne(1.0f);
  helicopter.cyclicAsideWanted = 5.0f;
  Steps(helicopter, 10);
  // The step writes the limited value back into the wish itself, so a caller that set 5.0 reads
  // 2.0 afterwards. The stick has its own, tighter limit and gets there within half a second.
  EXPECT_EQ(helicopter.cyclicAsideWanted, 2.0f);
  EXPECT_EQ(helicopter.HeliState().cyclicAside, 1.0f);
}

TEST_F(HelicopterFlightTest, AShotOffTailRotorNeitherTurnsNorAnswersItsControl) {
  // Every call makes a new helicopter, so damage and rotor position do not carry over between the
  // four runs. It returns the last step's torque about the vertical axis and hands the rotor's
  // turn back through the pointer.
  const auto yawAfter = [this](float tailDamage, float backRotorWanted, float* tailTurn) {
    HelicopterAuto& helicopter = Airborne(1.0f);
    helicopter.SetHitValueRaw(helicopter.Type().hitBackRotor, tailDamage);
    helicopter.backRotorWanted = backRotorWanted;
    const float before = helicopter.HeliState().backRotorPosition;
    Steps(helicopter, 4);
    *tailTurn = helicopter.HeliState().backRotorPosition - before;
    return helicopter.LastTorque().y;
  };
  float turn = 0.0f;
  const auto* const type = static_cast<const HelicopterType*>(Type("TestHeli"));
  ASSERT_NE(type, nullptr);
  // The lambda uses hitBackRotor as an index when it writes the damage, so the class must have
  // that hit point before the first run.
  ASSERT_GE(type->hitBackRotor, 0);
  const float intactLeft = yawAfter(0.0f, -1.0f, &turn);
  const float intactRight = yawAfter(0.0f, 1.0f, &turn);
  // Each run overwrites the turn, so this checks the last one, with the control to the right.
  EXPECT_GT(turn, 0.0f);
  // An intact tail rotor must answer its control clearly: full left and full right differ by more
  // than 1000 in torque. The broken one below has to give the same torque for both.
  EXPECT_GT(std::fabs(intactLeft - intactRight), 1000.0f);
  const float brokenLeft = yawAfter(1.0f, -1.0f, &turn);
  const float brokenRight = yawAfter(1.0f, 1.0f, &turn);
  EXPECT_EQ(turn, 0.0f);
  EXPECT_FLOAT_EQ(brokenLeft, brokenRight);
  // The main rotor's torque turns it unopposed.
  EXPECT_NE(brokenLeft, 0.0f);
}

TEST_F(HelicopterFlightTest, ABrokenEngineTakesTheRotorsWishEveryStep) {
  // The two values sit on either side of the limit: at 0.89 the engine still runs, at 0.9 it
  // counts as broken.
  for (const auto& [damage, wishKept] : {std::pair{0.89f, true}, std::pair{0.9f, false}}) {
    HelicopterAuto& helicopter = Airborne(1.0f);
    helicopter.SetHitValueRaw(helicopter.Type().hitEngine, damage);
    Steps(helicopter, 1);
    EXPECT_EQ(helicopter.rotorSpeedWanted, wishKept ? 1.0f : 0.0f) << damage;
    // Asking again after the first step shows that a broken engine clears the wish each time and
    // not only at the moment it breaks.
    helicopter.rotorSpeedWanted = 1.0f;
    Steps(helicopter, 1);
    EXPECT_EQ(helicopter.rotorSpeedWanted, wishKept ? 1.0f : 0.0f) << damage;
  }
}

// Something the helicopter's body touches, of a destruction kind.
class Obstacle final : public Object {
 public:
  // The destruction kind is all that the touch test varies on the touched object. It decides which
  // crash count the impulse goes to.
  explicit Obstacle(DestructType kind) : Object(nullptr, CreationRecord{-1, 7}, true) { SetDestructType(kind); }
};

// Runs the postponed damage when the test asks, as the World's pass does.
class DamageEventWorld final : public ObjectWorld {
 public:
  // From here on, events postponed through the current object world land in this queue, until the
  // destructor leaves no world installed.
  DamageEventWorld() { InstallObjectWorld(this); }
  ~DamageEventWorld() override { InstallObjectWorld(nullptr); }
  void PostponeEvent(Ref<PostponedObjectEvent> event) override { queue_.push_back(std::move(event)); }
  ObjectLink FindObjectById(int64_t) override { return ObjectLink(); }
  // The loop goes by index and reads the size anew each time, because an event may postpone
  // another while it runs. The new one is appended and still handled in this pass, where an
  // iterator could be left dangling by the growing vector.
  void RunPass() {
    for (size_t i = 0; i < queue_.size(); ++i) queue_[i]->Process();
    queue_.clear();
  }

 private:
  std::vector<Ref<PostponedObjectEvent>> queue_;
};

TEST_F(HelicopterFlightTest, ATouchSetsTheCrashValuesAndAFastOneDamages) {
  const DamageEventWorld events;
  // The server applies crash damage itself.
  const aircraft_test::ServerNetwork server;
  struct Case {
    const char* what;
    DestructType kind;
    float impulse, after, before;
    // Expected entries 0, 1 and 2 of crashMaterialCount. A tree hit with 60000 gives 60000 in the
    // first and half, 30000, in the last. A wreck is itself a vehicle and counts 60000 there, not
    // 90000.
    float trees, buildings, vehicles;
    // The velocity changes by 1.5, 6 and 2 m/s in the three rows. Only the building passes both
    // limits: the wreck is fast enough at 6 m/s, but its change of 2 stays below 2.708.
    bool damages;
  };
  // Half the impulse always counts as a vehicle crash. 15 km/h is
  // 4.1667 m/s; the change along the contact must pass 2.708.
  const Case cases[] = {
      {"a slow tree", DestructType::Tree, 60000.0f, -0.5f, -2.0f, 60000.0f, 0.0f, 30000.0f, false},
      {"a fast building", DestructType::Building, 60000.0f, 0.0f, -6.0f, 0.0f, 60000.0f, 30000.0f, true},
      {"a fast wreck, little change", DestructType::Wreck, 60000.0f, -4.0f, -6.0f, 0.0f, 0.0f, 60000.0f, false},
  };
  for (const Case& c : cases) {
    HelicopterAuto& helicopter = Airborne(1.0f, "BreakableHeli");
    const Ref<Obstacle> other(new Obstacle(c.kind));
    zrn::Contact record(nullptr);
    record.normalImpulse = c.impulse;
    record.normalVelocityAfter = c.after;
    record.normalVelocityBefore = c.before;
    const Vector3 at = helicopter.HeliState().Position() + Vector3(0.0f, 0.0f, 3.0f);
    record.position[0] = at.x;
    record.position[1] = at.y;
    record.position[2] = at.z;
    helicopter.EOnContact(other.Get(), &record);
    // The damage of a contact is postponed, so the queue has to run before GetDamage is read
    // below.
    const_cast<DamageEventWorld&>(events).RunPass();
    EXPECT_TRUE(helicopter.HasObjectContact()) << c.what;
    EXPECT_FLOAT_EQ(helicopter.crashMaterialCount[0], c.trees) << c.what;
    EXPECT_FLOAT_EQ(helicopter.crashMaterialCount[1], c.buildings) << c.what;
    EXPECT_FLOAT_EQ(helicopter.crashMaterialCount[2], c.vehicles) << c.what;
    EXPECT_FLOAT_EQ(helicopter.crashImpulse[1], std::fabs(c.after - c.before)) << c.what;
    EXPECT_EQ(helicopter.GetDamage() > 0.0f, c.damages) << c.what;
  }
}

TEST_F(HelicopterFlightTest, AWishThatIsNoNumberLeavesTheHelicopterAsItWasAndSaysSoOnce) {
  HelicopterAuto& helicopter = Airborne(1.0f);
  SetSpeed(helicopter, Vector3(0.0f, 0.0f, 10.0f));
  Steps(helicopter, 1);
  helicopter.mainRotorWanted = std::nanf("");
  const Vector3 position = helicopter.HeliState().Position();
  const float collective = helicopter.HeliState().mainRotor;
  Steps(helicopter, 3);
  // Three steps at 10 m/s would carry it 1.5 m. An unmoved position shows that the whole step is
  // dropped, not just the bad wish.
  EXPECT_EQ(helicopter.HeliState().Position(), position);
  EXPECT_EQ(helicopter.HeliState().mainRotor, collective);
  EXPECT_TRUE(std::isfinite(helicopter.HeliState().rotorSpeed));
  EXPECT_EQ(LoggedCount("are no number"), 1);
}

TEST_F(HelicopterFlightTest, ARunningEngineThatRunsDryStopsAndRunsDownForFiveSeconds) {
  struct Case {
    const char* what;
    float rotorWanted;
    float damage;
    // The run-down is expected only when the engine was turning the rotor and the helicopter was
    // alive. The other rows end with the engine off at once.
    bool runsDown;
  };
  const Case cases[] = {
      {"running", 1.0f, 0.0f, true},
      {"already off", 0.0f, 0.0f, false},
      {"destroyed", 1.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    HelicopterAuto& helicopter = Airborne(c.rotorWanted);
    helicopter.SetDamageRaw(c.damage);
    // Asking for one unit more than is left empties the tank whatever the class's capacity is.
    helicopter.ConsumeFuel(helicopter.GetFuel() + 1.0f);
    ASSERT_LE(helicopter.GetFuel(), 0.0f) << c.what;
    // Taken before the step, as the end of the run-down is compared with exactly this time plus
    // five seconds.
    const Time now = CurrentEntityWorld().GetGameTime();
    Steps(helicopter, 1);
    EXPECT_EQ(helicopter.rotorSpeedWanted, 0.0f) << c.what;
    EXPECT_TRUE(helicopter.engineOff) << c.what;
    EXPECT_EQ(helicopter.EngineStopping(now), c.runsDown) << c.what;
    if (!c.runsDown) continue;
    EXPECT_TRUE(helicopter.EngineStopping(now.AddSeconds(4.9f))) << c.what;
    EXPECT_FALSE(helicopter.EngineStopping(now.AddSeconds(5.1f))) << c.what;
    // Later steps find the wish already off: the five seconds stand.
    Steps(helicopter, 3);
    EXPECT_EQ(helicopter.EngineStoppingUntil(), now.AddSeconds(5.0f)) << c.what;
  }
}

TEST_F(HelicopterFlightTest, AWreckLyingOnTheGroundOrAnObjectIsFlaggedAndAFlyingOneOrALiveOneIsNot) {
  struct Case {
    float damage;
    bool onLand;
    bool onObject;
    bool flagged;
  };
  const Case cases[] = {
      {1.0f, true, false, true},
      {1.0f, false, true, true},
      {1.0f, false, false, false},
      {0.5f, true, false, false},
  };
  for (const Case& c : cases) {
    HelicopterAuto& helicopter = Airborne(0.0f);
    helicopter.SetDamageRaw(c.damage);
    // Without a body the contacts stay as they are set.
    helicopter.SetLandContact(c.onLand);
    helicopter.SetObjectContact(c.onObject);
    // Cleared first, so that only the step below can set it.
    helicopter.SetDestroyedFlag(false);
    helicopter.Stop();
    Steps(helicopter, 1);
    EXPECT_EQ(helicopter.IsDestroyedFlag(), c.flagged) << c.damage << " " << c.onLand << " " << c.onObject;
  }
}

// A wreck at rest puts what it hangs on first in its scheduler's order and
// asks it to update at once; a next update within 30 s stays.
TEST_F(HelicopterFlightTest, AWreckAtRestAsksWhatItHangsOnToUpdateAtOnce) {
  const Time now = CurrentEntityWorld().GetGameTime();
  struct Case {
    bool dead;
    float nextInSeconds;
    float expectedNextInSeconds;
    int asked;
  };
  // The dead rows give min(300, 30) = 30 and min(10, 30) = 10 seconds and ask once each. The live
  // row keeps its 300 and asks nothing.
  for (const Case& c : {Case{true, 300.0f, 30.0f, 1}, Case{true, 10.0f, 10.0f, 1}, Case{false, 300.0f, 300.0f, 0}}) {
    // The order of these locals matters: the helicopter's reference goes first at the end of the
    // loop, then the update it hangs on, then the owner which that update refers to.
    aircraft_test::CountingScheduleOwner owner;
    ScheduledUpdate parent(owner, now.AddSeconds(c.nextInSeconds));
    auto& type = static_cast<HelicopterType&>(*BoundType("TestHeli"));
    const Ref<HelicopterAuto> helicopter = aircraft_test::MakeHangingOn<HelicopterAuto>(type, parent);
    ASSERT_TRUE(helicopter);
    PlaceAt(*helicopter, 100.0f);
    helicopter->SetDamageRaw(c.dead ? 1.0f : 0.0f);
    // At rest without a body the contact stays as it is set.
    helicopter->SetLandContact(true);
    helicopter->Stop();
    Steps(*helicopter, 1);
    EXPECT_EQ(owner.asked, c.asked) << c.dead << " " << c.nextInSeconds;
    EXPECT_EQ(parent.NextUpdate(), now.AddSeconds(c.expectedNextInSeconds)) << c.dead << " " << c.nextInSeconds;
    EXPECT_EQ(parent.FirstWeight(), c.dead ? 100.0f : 0.0f);
    EXPECT_EQ(parent.SecondWeight(), c.dead ? 100.0f : 0.0f);
    // MakeHangingOn is a free function that is not handed the fixture's helicopters_, so the crew
    // is cleaned up here by hand.
    helicopter->CleanUpCrew();
  }
}

}  // namespace
}  // namespace helicopter_flight_test
