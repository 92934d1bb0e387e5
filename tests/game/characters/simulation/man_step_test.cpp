// The movement of one character step: a walk carries the body by its moves'
// displacement over the ground, a step into an obstacle is refused, a body
// walking off a deck falls and lands, a dead character at rest stops, a
// remote corpse sinks, impulses are cut, remote moves are walked in short
// sub-steps, and the next simulation period follows the character's state.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "entities/ai_noise.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "src/base_world/entity_flags.h"
#include "tests/entities/entity_support.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/objects/inert_object_landscape.h"

namespace man_step_test {
namespace {

// A character whose moves ask for a fixed displacement per step, with a
// mass, and whose network and posture answers the test sets.
class WalkingMan final : public Man {
 public:
  explicit WalkingMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  float GetMass() const override { return mass; }
  // The inverse follows the mass a test sets. A mass of zero or less answers 1, which avoids the
  // division by zero.
  float GetInvMass() const override { return mass > 0.0f ? 1.0f / mass : 1.0f; }
  bool RemoteUpdateDue() const override { return updateDue; }
  bool IsDeadPosture() const override { return deadPosture; }
  float GetStepLoudness() const override { return loudness; }
  // The displacement is the same whatever the step's length, so the walking speed is displacement
  // over time: 0.14 m in a step of 0.1 s is 1.4 m/s. The values stay set, and every further step
  // asks for the same move again.
  bool AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float deltaT,
                    int32_t precision) override {
    events = 0;
    offsetX = sideStep;
    offsetZ = forwardStep;
    turn = 0.0f;
    return false;
  }
  // The impulse tests calculate with this value: their limits of 5 and 60 masses are 400 and 4800.
  float mass = 80.0f;
  bool updateDue = false;
  bool deadPosture = false;
  float loudness = 1.0f;
  float forwardStep = 0.0f;
  float sideStep = 0.0f;
};

// Terrain rising 0.1 m per metre of z, a deck 8 m up over x below 5, and
// a crate that fills x in (crateFrom, crateTo) and pushes toward +x. Every
// collision query's position is kept.
class StepLandscape final : public vorn::test::InertObjectLandscape {
 public:
  // The landscape installs itself before a test body makes its first character, and as a fixture
  // member it outlives the characters held by that body.
  StepLandscape() { InstallObjectLandscape(this); }
  ~StepLandscape() override { InstallObjectLandscape(nullptr); }

  // The deck answers for any x below 5, since the caller gives no height. Either gradient pointer
  // may be null. The gradient reported on the deck is the terrain's, so the deck test keeps slope
  // at 0.
  float RoadSurfaceY(float x, float z, float* slopeX, float* slopeZ, const Texture**, int, const Object*) override {
    if (slopeX != nullptr) *slopeX = 0.0f;
    if (slopeZ != nullptr) *slopeZ = slope;
    if (deck && x < 5.0f) return 8.0f;
    return slope * z;
  }
  void ObjectCollision(CollisionBuffer& result, const Object&, const ObjectVisualState& state, bool,
                       bool) const override {
    const Vector3 at = state.Position();
    // The position is kept before any contact is added, so the list holds free places as well as
    // blocked ones, in the order they were asked about.
    queried.push_back(at);
    if (extra) extra(result, at);
    // Both ends are open, so a body exactly at a face does not touch. The depth is measured to the
    // far face at crateTo: with the crate ending at x = 1, a body at 0.7 is 0.3 deep, and one
    // further in is deeper.
    if (at.x > crateFrom && at.x < crateTo) {
      CollisionResult& contact = result.Append();
      contact.object = crate.Get();
      contact.component = 0;
      contact.under = crateTo - at.x;
      contact.normal = crateNormal;
    }
  }

  float slope = 0.0f;
  bool deck = false;
  // By default the crate stands a kilometre away, out of reach of the walks in these tests, until
  // a test moves it.
  float crateFrom = 1000.0f;
  float crateTo = 1001.0f;
  Vector3 crateNormal{-1, 0, 0};  // out of the body, into the crate
  // Further contacts wherever the state stands.
  std::function<void(CollisionBuffer&, const Vector3&)> extra;
  Ref<Object> crate{new Object(nullptr, CreationRecord{-1, -7}, true)};
  // The collision query is const, so the record of it has to be mutable.
  mutable std::vector<Vector3> queried;
};

class RecordingNoise final : public AINoiseSink {
 public:
  // The sink that was installed before is kept and put back at the end, so the recording leaves
  // the global state as it found it.
  RecordingNoise() : previous_(InstallAINoiseSink(this)) {}
  ~RecordingNoise() override { InstallAINoiseSink(previous_); }
  void AddNoise(Entity*, const Vector3&, const AINoiseParams& params, float multiplier) override {
    heard.push_back({&params, multiplier});
  }
  struct Heard {
    // The address is kept and not a copy, so a test can tell which of the type's noise entries was
    // used even if two hold equal values.
    const AINoiseParams* params;
    float multiplier;
  };
  std::vector<Heard> heard;

 private:
  AINoiseSink* previous_;
};

class ManStepTest : public man_type_test::ManTypeTest {
 protected:
  ManStepTest() { UseMen("class Plain: ManBase {};"); }
  Ref<WalkingMan> MakeMan(const Vector3& at = Vector3()) {
    // Each call makes a new character, so cases in a loop do not inherit speed, contact or damage
    // from one another. Land contact is set because a first step without it would not start from
    // the ground.
    Ref<WalkingMan> man(new WalkingMan(*static_cast<ManType*>(BoundType("Plain"))));
    man->ManState().SetPosition(at);
    man->SetLandContact(true);
    return man;
  }
  StepLandscape landscape_;
};

TEST_F(ManStepTest, AWalkMovesTheBodyByItsMovesDisplacementAlongTheGround) {
  landscape_.slope = 0.1f;
  Ref<WalkingMan> man = MakeMan();
  man->forwardStep = 0.14f;
  // Ten steps of 0.14 m give 1.4 m along z; on a gradient of 0.1 the ground there is 0.14 m high.
  // The speeds follow the same way: 1.4 m/s forward and a tenth of that upward.
  for (int i = 0; i < 10; ++i) man->Simulate(0.1f, 0);
  const Vector3 at = man->ManState().Position();
  EXPECT_NEAR(at.z, 1.4f, 1e-4f);
  EXPECT_NEAR(at.x, 0.0f, 1e-5f);
  EXPECT_NEAR(at.y, 0.14f, 1e-4f) << "the feet stay on the rising ground";
  EXPECT_NEAR(man->ManState().Speed().z, 1.4f, 1e-4f);
  EXPECT_NEAR(man->ManState().Speed().y, 0.14f, 1e-4f) << "the climb comes from the ground's gradient";
  EXPECT_FALSE(man->fallingFree);
}

TEST_F(ManStepTest, ANonFiniteDisplacementIsDroppedAndTheBodyKeepsItsPlace) {
  Ref<WalkingMan> man = MakeMan(Vector3(1, 0, 2));
  // The counter belongs to the class and not to this character, so the test compares it with its
  // value before the step instead of with zero.
  const int64_t before = Man::DroppedNonFiniteInputs();
  man->forwardStep = std::numeric_limits<float>::quiet_NaN();
  man->Simulate(0.1f, 0);
  EXPECT_EQ(man->ManState().Position().x, 1.0f);
  EXPECT_EQ(man->ManState().Position().z, 2.0f);
  EXPECT_TRUE(man->CheckTransform());
  EXPECT_EQ(Man::DroppedNonFiniteInputs(), before + 1);
}

TEST_F(ManStepTest, AStepIntoAnObstacleIsRefusedAndTheBodyStays) {
  landscape_.crateFrom = -1.0f;
  landscape_.crateTo = 1.0f;
  Ref<WalkingMan> man = MakeMan(Vector3(-1.5f, 0, 0));
  // The step would end at -0.9, inside the crate that begins at -1, while the starting place is
  // free. The shorter one below ends at -1.2, still outside, and is taken.
  man->sideStep = 0.6f;
  man->Simulate(0.1f, 0);
  EXPECT_NEAR(man->ManState().Position().x, -1.5f, 1e-5f)
      << "the state before the step was clearly better than the one in the crate";
  man->sideStep = 0.3f;
  man->Simulate(0.1f, 0);
  EXPECT_NEAR(man->ManState().Position().x, -1.2f, 1e-5f) << "a free step is taken";
}

TEST_F(ManStepTest, ABodyWalkingOffADeckFallsAndLandsOnTheTerrain) {
  landscape_.deck = true;
  Ref<WalkingMan> man = MakeMan(Vector3(4.9f, 8.0f, 0));
  // The first step leads from 4.9 to 5.1, past the deck's edge at 5. The 60 steps make 3 s, well
  // over the roughly 1.3 s that a fall of 8 m takes, so the landing and the end of the fall are
  // both included.
  man->sideStep = 0.2f;
  float fastestFall = 0.0f;
  bool fell = false;
  for (int i = 0; i < 60; ++i) {
    man->Simulate(0.05f, 0);
    // The flag is cleared again after the landing, so it has to be gathered in every step; looking
    // at it after the loop would miss the fall.
    fell = fell || man->fallingFree;
    fastestFall = std::min(fastestFall, man->ManState().Speed().y);
  }
  EXPECT_TRUE(fell);
  EXPECT_NEAR(man->ManState().Position().y, 0.0f, 1e-4f) << "the body came down on the terrain";
  EXPECT_LT(fastestFall, -9.0f) << "8 m of fall is about 12.5 m/s";
  EXPECT_FALSE(man->fallingFree) << "the fall ended after the landing";
  EXPECT_NEAR(man->ManState().Speed().y, 0.0f, 1e-4f) << "the ground took the impact";
}

TEST_F(ManStepTest, ADeadCharacterWhoseDeathMoveFinishedStopsSimulating) {
  struct Case {
    float damage;
    float phase;
    bool stops;
  };
  for (const Case c : {Case{1.0f, 1.0f, true}, Case{1.0f, 0.5f, false}, Case{0.0f, 1.0f, false}}) {
    Ref<WalkingMan> man = MakeMan();
    man->SetDamageRaw(c.damage);
    man->ManState().movesState.primary.move = 0;
    man->ManState().movesState.primary.time = c.phase;
    // The lean is the probe: a simulated step moves it from 0 toward the wanted 1, a stopped
    // character leaves it at exactly 0. Stopping takes both full damage and a finished move, as
    // the two other cases show.
    man->leanZRotWanted = 1.0f;
    man->Simulate(0.1f, 0);
    EXPECT_EQ(man->leanZRot == 0.0f, c.stops) << "damage " << c.damage << ", phase " << c.phase;
  }
}

TEST_F(ManStepTest, ARemoteCorpseSinksUntilHiddenThenIsNoLongerDrawn) {
  Ref<WalkingMan> man = MakeMan();
  man->SetLocal(false);
  man->updateDue = true;
  man->deadPosture = true;
  man->hideBodyWanted = 1.0f;
  man->SetFlags(zrn::EntityFlags::kVisible, false);
  // One second hides a tenth of the body and lowers it by 0.1 m. Nine more seconds reach the full
  // metre; the body is still drawn then and loses its flag in the step after that.
  man->Simulate(1.0f, 0);
  EXPECT_NEAR(man->hideBody, 0.1f, 1e-6f);
  EXPECT_NEAR(man->ManState().Position().y, -0.1f, 1e-5f);
  EXPECT_EQ(man->potentialCheckResult, Man::kNoPotentialResult);
  for (int i = 0; i < 9; ++i) man->Simulate(1.0f, 0);
  EXPECT_NEAR(man->ManState().Position().y, -1.0f, 1e-4f);
  EXPECT_NE(man->Flags() & zrn::EntityFlags::kVisible, 0u);
  man->Simulate(1.0f, 0);
  EXPECT_EQ(man->Flags() & zrn::EntityFlags::kVisible, 0u) << "a fully hidden corpse is not drawn";
}

TEST_F(ManStepTest, AnImpulseAboveSixtyMassesIsCutBeforeItMovesTheBody) {
  struct Case {
    float impulse;
    float speed;
    bool falls;
  };
  // Mass 80: above 5 x 80 the body is thrown, above 60 x 80 the impulse
  // is cut to 4800.
  for (const Case c : {Case{19200.0f, 60.0f, true}, Case{2400.0f, 30.0f, true}, Case{200.0f, 0.0f, false}}) {
    Ref<WalkingMan> man = MakeMan();
    man->AddImpulse(Vector3(c.impulse, 0, 0), Vector3());
    man->Simulate(0.1f, 0);
    EXPECT_NEAR(man->ManState().Speed().x, c.speed, 1e-3f) << c.impulse;
    EXPECT_EQ(man->fallingFree, c.falls) << c.impulse;
    EXPECT_EQ(man->ImpulseForce().SquaredSize(), 0.0f) << "the step used up the impulse";
  }
}

TEST_F(ManStepTest, ARemoteMoveIsWalkedInSubStepsOfTwentyCentimetres) {
  struct Case {
    float moved;
    std::vector<float> probes;
  };
  // A metre is probed in five equal parts; 0.25 m takes one full part and then the remaining 0.05
  // m, so the last probe is the end of the move itself.
  for (const Case& c : {Case{1.0f, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}}, Case{0.25f, {0.2f, 0.25f}}}) {
    Ref<WalkingMan> man = MakeMan();
    man->SetLocal(false);
    man->SetRemotePlayer(2);
    man->forwardStep = c.moved;
    // The landscape is shared by the cases, so the earlier character's queries have to go before
    // this step is recorded.
    landscape_.queried.clear();
    man->Simulate(0.1f, 0);
    // The step may ask again after its walk, so the list can be longer than the probes, and just
    // its beginning is compared.
    ASSERT_GE(landscape_.queried.size(), c.probes.size()) << c.moved;
    for (size_t i = 0; i < c.probes.size(); ++i) {
      EXPECT_NEAR(landscape_.queried[i].z, c.probes[i], 1e-5f) << c.moved << " probe " << i;
    }
  }
}

TEST_F(ManStepTest, TheRemoteWalkStopsAtTheFirstBlockedSubStep) {
  Ref<WalkingMan> man = MakeMan();
  man->SetLocal(false);
  man->SetRemotePlayer(2);
  man->sideStep = 1.0f;
  // The probes at 0.2 and 0.4 are free and the one at 0.6 is the first inside the crate. A walk
  // that went on would ask at 0.8 next; the fourth query at 0.6 shows that it stopped.
  landscape_.crateFrom = 0.5f;
  landscape_.crateTo = 3.0f;
  man->Simulate(0.1f, 0);
  ASSERT_GE(landscape_.queried.size(), 4u);
  EXPECT_NEAR(landscape_.queried[2].x, 0.6f, 1e-5f);
  EXPECT_NEAR(landscape_.queried[3].x, 0.6f, 1e-5f) << "the state is checked where the walk stopped, not beyond";
}

TEST_F(ManStepTest, WithTheExternalClockTheFreeFallIsSkippedAndNoDepthIsKnown) {
  Ref<WalkingMan> man = MakeMan(Vector3(0, 5, 0));
  man->SetLandContact(false);
  man->externalTimeStep = true;
  man->freeFallMark = 2.0f;
  // The old depth is planted so that its removal can be seen. The body hangs 5 m above the terrain
  // without land contact, so any time given to a fall would show in its height.
  man->potentialCheckResult = 0.5f;
  man->Simulate(0.1f, 0);
  EXPECT_EQ(man->potentialCheckResult, Man::kNoPotentialResult);
  EXPECT_NEAR(man->ManState().Position().y, 5.0f, 1e-6f) << "the dummy sound clock gives the step no time";
}

TEST_F(ManStepTest, TheNextPeriodFollowsControlPrecisionAndFullPrecisionTime) {
  struct Case {
    bool local;
    bool fullPrecision;
    int32_t precision;
    float period;
  };
  // A local character and a remote one within its full precision time both get 1/30 s even at
  // precision 2. For other remote ones the precision decides: 0.2 s at 2 and 0.1 s at 0. The AI's
  // period is 0.2 s in all four cases.
  for (const Case c : {Case{true, false, 2, 1.0f / 30.0f}, Case{false, true, 2, 1.0f / 30.0f},
                       Case{false, false, 2, 0.2f}, Case{false, false, 0, 0.1f}}) {
    Ref<WalkingMan> man = MakeMan();
    man->SetLocal(c.local);
    man->fullPrecisionUntil = c.fullPrecision ? Time(1000000) : Time(-1000000);
    man->Simulate(0.1f, c.precision);
    EXPECT_NEAR(man->SimulationPrecision(), c.period, 1e-6f)
        << "local " << c.local << ", full " << c.fullPrecision << ", precision " << c.precision;
    EXPECT_NEAR(man->SimulationPrecisionAI(), 0.2f, 1e-6f);
  }
}

TEST_F(ManStepTest, AStepMakesTheNoiseOfTheBodysPostureAtTheCharactersLoudness) {
  RecordingNoise heard;
  Ref<WalkingMan> man = MakeMan();
  man->loudness = 0.5f;
  const ManType& type = man->Type();
  // The index is the body position: 0 standing, 1 crouching, 2 prone. The addresses are those of
  // the type's own fields, which the recorded pointers must match.
  const AINoiseParams* const expected[] = {&type.noiseStepStand, &type.noiseStepCrouch, &type.noiseStepProne};
  for (int32_t position = 0; position < 3; ++position) {
    man->bodyPosition = position;
    man->stepPending = 1;
    man->Simulate(0.1f, 0);
    ASSERT_EQ(heard.heard.size(), static_cast<size_t>(position + 1));
    EXPECT_EQ(heard.heard.back().params, expected[position]) << position;
    EXPECT_EQ(heard.heard.back().multiplier, 0.5f);
    EXPECT_EQ(man->stepPending, 0);
  }
  // No new step is pending, so a request left over from the loop would be heard here a second
  // time.
  man->Simulate(0.1f, 0);
  EXPECT_EQ(heard.heard.size(), 3u) << "no step, no noise";
}

TEST_F(ManStepTest, OnTheGroundThePushOutStaysInTheGroundsPlane) {
  landscape_.crateFrom = -1.0f;
  landscape_.crateTo = 1.0f;
  // A face leaning back: its push 0.6 along the ground, 0.8 up (the
  // contact's normal points the other way, into the crate).
  landscape_.crateNormal = Vector3(-0.6f, -0.8f, 0.0f);
  Ref<WalkingMan> man = MakeMan(Vector3(0.7f, 0, 0));
  Vector3 push;
  // At x = 0.7 the depth is 0.3. Along the ground the normal covers just 0.6 of each metre, so
  // clearing it takes 0.3 / 0.6 = 0.5 m, plus a margin of 0.01. In the air the push is 0.31 along
  // the normal, of which 0.8 goes up. The depth returned is 0.3 either way.
  EXPECT_NEAR(man->ValidatePotentialState(man->ManState(), false, &push, false), 0.3f, 1e-5f);
  EXPECT_NEAR(push.x, 0.3f / 0.6f + 0.01f, 1e-4f) << "the depth grows as the normal is laid flat";
  EXPECT_NEAR(push.y, 0.0f, 1e-5f);
  man->SetLandContact(false);
  EXPECT_NEAR(man->ValidatePotentialState(man->ManState(), false, &push, false), 0.3f, 1e-5f);
  EXPECT_NEAR(push.y, 0.8f * 0.31f, 1e-4f) << "in the air the push follows the normal itself";
}

TEST_F(ManStepTest, TouchingABushMarksTheVegetationContactTime) {
  struct Case {
    const char* shapeClass;
    bool vegetation;
  };
  // Both bushes count, in either letter case, while of the trees just the soft one does. An object
  // whose shape has an empty class leaves the contact time at its initial value.
  for (const Case c : {Case{"bushsoft", true}, Case{"BushHard", true}, Case{"treesoft", true},
                       Case{"treehard", false}, Case{"", false}}) {
    Ref<LODShape> shape(new LODShape);
    shape->className = c.shapeClass;
    // The default crate has no shape and so no class to recognise; each case replaces it with one
    // that carries its shape.
    landscape_.crate = Ref<Object>(new Object(shape.Get(), CreationRecord{-1, -9}, true));
    landscape_.crateFrom = -1.0f;
    landscape_.crateTo = 1.0f;
    Ref<WalkingMan> man = MakeMan(Vector3(0.5f, 0, 0));
    man->ValidatePotentialState(man->ManState(), true, nullptr, false);
    EXPECT_EQ(man->vegetationContactTime != Man::kTimeLongPast, c.vegetation) << c.shapeClass;
  }
}

void AddContactTo(CollisionBuffer& result, Object* object, float depth) {
  CollisionResult& contact = result.Append();
  contact.object = object;
  contact.component = 0;
  contact.under = depth;
  contact.normal = Vector3(-1, 0, 0);
}

TEST_F(ManStepTest, ABodyStuckInAFallForFiveSecondsStopsCollidingUnlessAPlayerHasIt) {
  entities_test::RecordingEntityWorld world;
  InstallEntityWorld(&world);
  // Deeper the further out it is pushed: the body cannot get free.
  Ref<Object> trap(new Object(nullptr, CreationRecord{-1, -11}, true));
  // The contact pushes toward +x, where the depth 1 + x grows: 1 at the start, 1.5 half a metre
  // further. No push-out along it can therefore improve the state.
  landscape_.extra = [&](CollisionBuffer& result, const Vector3& at) { AddContactTo(result, trap.Get(), 1.0f + at.x); };
  for (const bool player : {false, true}) {
    Ref<WalkingMan> man = MakeMan();
    if (player) man->SetRemotePlayer(2);
    man->stuckTracking = true;
    world.gameTime = Time(10000);
    ASSERT_TRUE(man->SimulateFreeFall(man->ManState(), 0.1f));
    EXPECT_EQ(man->stuckSince, Time(10000));
    EXPECT_EQ(man->collisionsDisabled, 0);
    // This is 5.1 s after the first fall step, just past the five seconds. The start of the
    // sticking must stay at 10000, because a time renewed in each step would never grow old
    // enough.
    world.gameTime = Time(15100);
    ASSERT_TRUE(man->SimulateFreeFall(man->ManState(), 0.1f));
    EXPECT_EQ(man->stuckSince, Time(10000)) << "still where it got stuck";
    EXPECT_EQ(man->collisionsDisabled, player ? 0 : 1) << "player " << player;
  }
  InstallEntityWorld(nullptr);
}

TEST_F(ManStepTest, AFallingBodyThatHitsAnotherTakesTheImpulseAndPassesAHardOneOn) {
  struct Case {
    float speed;
    float after;
    float passed;
  };
  // Equal masses of 80: the approach speed is shared half and half; the
  // other man is given its share only when the excess over 5 x 80 changes
  // a speed by more than 5 m/s.
  for (const Case c : {Case{-4.0f, -2.0f, 0.0f}, Case{-24.0f, -12.0f, -960.0f}}) {
    Ref<WalkingMan> other = MakeMan(Vector3(-1, 0, 0));
    // The contact refers to this round's other man, so it is set anew in every round and cleared
    // after the loop, when that man is gone.
    landscape_.extra = [&](CollisionBuffer& result, const Vector3&) { AddContactTo(result, other.Get(), 0.1f); };
    Ref<WalkingMan> man = MakeMan();
    man->ManState().SetSpeed(Vector3(c.speed, 0, 0));
    ASSERT_TRUE(man->SimulateFreeFall(man->ManState(), 0.01f));
    EXPECT_NEAR(man->ManState().Speed().x, c.after, 1e-3f) << c.speed;
    EXPECT_NEAR(other->ImpulseForce().x, c.passed, 1e-2f) << c.speed;
  }
  landscape_.extra = nullptr;
}

TEST_F(ManStepTest, ABodyHeldUpByAnObjectInAFallGathersNoFallingSpeed) {
  // A platform whose top is 5 m over terrain far below pushes straight up.
  Ref<Object> platform(new Object(nullptr, CreationRecord{-1, -15}, true));
  landscape_.extra = [&](CollisionBuffer& result, const Vector3& at) {
    // A body at the top or above it has no contact, so it is held only once gravity has pulled it
    // a little below 5 m. That is why small downward speeds are allowed for at the end.
    if (at.y >= 5.0f) return;
    CollisionResult& contact = result.Append();
    contact.object = platform.Get();
    contact.component = 0;
    contact.under = 5.0f - at.y;
    contact.normal = Vector3(0, -1, 0);
  };
  Ref<WalkingMan> man = MakeMan(Vector3(0, 5.0f, 0));
  man->SetLandContact(false);
  float fastest = 0.0f;
  for (int i = 0; i < 50; ++i) {
    // The fall is simulated directly, without the ground part of a whole step, so nothing but the
    // platform's contact can hold the body up.
    ASSERT_TRUE(man->SimulateFreeFall(man->ManState(), 0.05f));
    fastest = std::min(fastest, man->ManState().Speed().y);
  }
  EXPECT_GT(fastest, -1.0f) << "2.5 s of unheld gravity would be 24.5 m/s";
  EXPECT_NEAR(man->ManState().Position().y, 5.0f, 0.1f);
  landscape_.extra = nullptr;
}

// An object whose top lies at a height: a vertical probe from above meets
// it there, one that starts lower is inside it.
class LedgeObject final : public Object {
 public:
  LedgeObject(LODShape* shape, float top) : Object(shape, CreationRecord{-1, -13}, true), top_(top) {}
  void IntersectLine(const ObjectVisualState&, CollisionBuffer& result, const Vector3& start, const Vector3& end, float,
                     IntersectionLevel, uint32_t, IntersectionCallback*) const override {
    // The probe runs downward, so a top below its end is never reached and gives no hit at all.
    if (top_ < end.y) return;
    CollisionResult& hit = result.Append();
    hit.object = const_cast<LedgeObject*>(this);
    // A top at or above the start means that the probe begins inside: it is then reported as not
    // entered, at the start itself. This is how a tall wall differs from a ledge that can be
    // stepped onto.
    hit.entered = top_ < start.y;
    hit.position = hit.entered ? Vector3(start.x, top_, start.z) : start;
  }

 private:
  float top_;
};

TEST_F(ManStepTest, WhatTheCharacterCanStepOntoDoesNotCount) {
  struct Case {
    const char* name;
    float top;
    bool onGround;
    bool falling;
    bool counts;
  };
  // The contact is 0.1 m up; the ground is flat at 0.
  const Case cases[] = {
      {"a kerb on the ground", 0.4f, true, false, false},
      {"a ledge too high on the ground", 0.6f, true, false, true},
      {"a low step in the air", 0.5f, false, false, false},
      {"a step in the air 0.5 m over the contact", 0.65f, false, false, true},
      {"a wall taller than the probe", 2.0f, true, false, true},
      {"a surface far below the contact", -0.5f, true, false, true},
      {"a kerb while falling", 0.4f, true, true, true},
  };
  // The soft bush class makes every contact leave a vegetation time, which shows that a contact
  // dropped from the depth was still looked at.
  Ref<LODShape> shape(new LODShape);
  shape->geometryLevel = 0;
  shape->className = "bushsoft";
  for (const Case& c : cases) {
    Ref<Object> ledge(new LedgeObject(shape.Get(), c.top));
    landscape_.extra = [&](CollisionBuffer& result, const Vector3& at) {
      CollisionResult& contact = result.Append();
      contact.object = ledge.Get();
      contact.component = 0;
      contact.under = 0.2f;
      contact.normal = Vector3(-1, 0, 0);
      contact.position = Vector3(at.x, 0.1f, at.z);
    };
    Ref<WalkingMan> man = MakeMan();
    man->GroundTest(man->ManState(), 0.0f, 0.0f, false);
    // The ground test comes first because it finds the ground under the feet; the case's own
    // contact and fall flags are set afterwards, so that they hold whatever that test left.
    man->SetLandContact(c.onGround);
    man->fallingFree = c.falling;
    // On the ground a top at 0.4 is stepped onto and one at 0.6 is not. In the air the height over
    // the contact matters: 0.5 is 0.4 above it and is ignored, 0.65 is 0.55 above it and counts.
    // During a fall even the low kerb counts.
    const float depth = man->ValidatePotentialState(man->ManState(), true, nullptr, false);
    EXPECT_EQ(depth > 0.0f, c.counts) << c.name;
    EXPECT_NE(man->vegetationContactTime, Man::kTimeLongPast) << c.name << ": a bush is touched even when stepped over";
  }
  landscape_.extra = nullptr;
}

}  // namespace
}  // namespace man_step_test
