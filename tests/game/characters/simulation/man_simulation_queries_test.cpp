// The answers a character gives the world and its own control: blinding
// by an explosion's distance and the way the eyes look, its presence to
// the AI under the weather, its unit position, its death fade, the physics
// shapes of its moves (shared per type and move), its injury, whether it
// can step over what is ahead, and the small operations: aim imprecision,
// the ejected case's sound by surface, the steep slope, the grimace by
// name and the weighted sound picks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "entities/entity_object_values.h"
#include "exprscript/game_state.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "src/base_world/base_world.h"
#include "src/physics/physics_manager.h"
#include "tests/game/characters/heads/head_type_fixture.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/objects/inert_object_landscape.h"
#include "tools/physics_trace/course.h"
#include "src/physics/physics_character_ctrl.h"

namespace man_simulation_queries_test {
namespace {

class QueryMan final : public Man {
 public:
  explicit QueryMan(ManType& type) : Man(type, true, CreationRecord{}) {}
};

// Shapes are numbered as they are made; a destroyed one is kept.
class CountingPhysics final : public zrn::PhysicsManager {
 public:
  // Registration is what lets a man's query find this manager; the shape test relies on getting
  // null before this object exists.
  CountingPhysics() { RegisterGlobal(); }
  btCollisionShape* CreateBoxShape(const Vector3& size) override { return Made(false, size); }
  btCollisionShape* CreateCapsuleShape(float radius, const Vector3& extent) override {
    // The radius is kept in x and the extent's y in y, so a test can read a capsule's extent from
    // size.y.
    return Made(true, Vector3(radius, extent.y, 0.0f));
  }
  void DestroyShape(btCollisionShape* shape) override {
    // Null is not recorded, so the length of the list counts real shapes.
    if (shape != nullptr) destroyed.push_back(shape);
  }
  struct Shape {
    bool capsule;
    Vector3 size;
  };
  std::vector<Shape> made;
  std::vector<btCollisionShape*> destroyed;

 private:
  btCollisionShape* Made(bool capsule, const Vector3& size) {
    made.push_back({capsule, size});
    // The handle is a number dressed as a pointer, 16 for the first shape and 32 for the second,
    // and must not be dereferenced. The push comes first, so the count is at least 1 and no handle
    // is null.
    return reinterpret_cast<btCollisionShape*>(static_cast<uintptr_t>(made.size() * 16));
  }
};

// Both values are plain fields, so one installed weather can serve a whole table of cases by being
// changed between them.
class SteadyWeather final : public Weather {
 public:
  float Fog() const override { return fog; }
  float Rain() const override { return rain; }
  float fog = 0.0f;
  float rain = 0.0f;
};

class ManSimulationQueriesTest : public man_type_test::ManTypeTest {
 protected:
  ManSimulationQueriesTest() {
    // The model is entered under the path that the config names below; the doubled backslash here
    // and the single one in the raw string spell the same path.
    EnterSurvivorModel("test\\query_survivor");
    // The hit points give the type its legs and hands indices, which the injury test requires.
    // Other inherits all of Query, so it differs as a type but not in its data.
    UseMen(R"(class Query: ManBase { model = "test\query_survivor"; armor = 1;
                class HitPoints {
                  class HitHead { name = "head"; armor = 1; material = -1; passThrough = 1; };
                  class HitBody { name = "body"; armor = 1; material = -1; passThrough = 1; };
                  class HitHands { name = "hands"; armor = 1; material = -1; passThrough = 1; };
                  class HitLegs { name = "legs"; armor = 1; material = -1; passThrough = 1; }; }; };
              class Other: Query {};)");
  }
  Ref<QueryMan> MakeMan(const char* className = "Query") {
    return Ref<QueryMan>(new QueryMan(*static_cast<ManType*>(BoundType(className))));
  }
};

TEST(ManBlinding, TheFactorFallsFromAFifthOfTheRangeToWhereTheEyesLook) {
  // The far end of the fall moves with the cosine: 10 m at 1, 7.5 m at 0 and 5 m at -1. At 7 m
  // looking at it the factor is (10 - 7) / (10 - 2) = 3/8; looking across it is 0.5 / 5.5, about
  // 0.09.
  struct Case {
    const char* name;
    float distance;
    float cosine;
    float factor;
  };
  // A range of 10: full within 2 m; beyond, falling to 0 at 10 m looking at
  // it and at 5 m looking away.
  const Case cases[] = {
      {"1.9 m, looking away", 1.9f, -1.0f, 1.0f},
      {"7 m, looking at it", 7.0f, 1.0f, 3.0f / 8.0f},
      {"7 m, looking away", 7.0f, -1.0f, 0.0f},
      {"7 m, looking across", 7.0f, 0.0f, (7.5f - 7.0f) / 5.5f},
      {"10.1 m, looking at it", 10.1f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // The function takes the squared distance, so 7 m is passed as 49.
    EXPECT_NEAR(Man::BlindingFactor(c.distance * c.distance, 10.0f, c.cosine), c.factor, 1e-5f) << c.name;
  }
  EXPECT_EQ(Man::BlindingFactor(1.0f, 0.0f, 1.0f), 0.0f) << "no range, no blinding";
}

TEST_F(ManSimulationQueriesTest, AnExplosionRunsTheBlindingScriptOfAPlayerWithItsFactorAndPlace) {
  GameState& state = GlobalGameState();
  ExplosionBlinding blinding;
  blinding.range = 10.0f;
  // The script stores its three parameters in a global variable. Finding an array there is the
  // proof that it ran, and its elements show what was passed.
  blinding.script = "blinded = [_factor, _pos, _grenade]";
  blinding.ammoClass = "FlashBang";
  struct Case {
    const char* name;
    bool player;
    float distance;  // along the aim; negative behind the eyes
    bool runs;
    float factor;
  };
  const Case cases[] = {
      {"a player 1.9 m from it", true, 1.9f, true, 0.8f},
      {"a player looking at it 7 m away", true, 7.0f, true, 0.8f * 3.0f / 8.0f},
      {"a player looking away from it 7 m away", true, -7.0f, false, 0.0f},
      {"a player 10.1 m from it", true, 10.1f, false, 0.0f},
      {"no player 1.9 m from it", false, 1.9f, false, 0.0f},
  };
  for (const Case& c : cases) {
    Ref<QueryMan> man = MakeMan();
    if (c.player) man->SetRemotePlayer(2);
    // The variable is cleared for each case; otherwise an array left by the previous case would
    // look like a run.
    state.VarSet("blinded", GameValue(), false, false, nullptr);
    const Vector3 eye = man->GetNetworkPosition();
    const Vector3 aim = man->GetAimVector(man->ManState()).Normalized();
    // The place lies on the aim line, so the cosine is 1 for a positive distance and -1 for a
    // negative one. The strength 0.8 multiplies the factor: at 7 m ahead, 0.8 x 3/8 = 0.3.
    man->BlindByExplosion(0.8f, blinding, eye + aim * c.distance);
    const GameValue blinded = state.VarGet("blinded", false, nullptr);
    ASSERT_EQ(blinded.GetType() == GameArray, c.runs) << c.name;
    if (!c.runs) continue;
    const GameArrayType& values = blinded.GetArray();
    ASSERT_EQ(values.Size(), 3) << c.name;
    EXPECT_NEAR(values[0].GetScalar(), c.factor, 1e-4f) << c.name;
    EXPECT_STREQ(values[2].GetString().CStr(), "FlashBang") << c.name;
  }
  // The place is listed x, z, y.
  Ref<QueryMan> man = MakeMan();
  man->SetRemotePlayer(2);
  // The three offsets differ, so swapped axes would show. The place is about 0.57 m away, within
  // the 2 m of full effect, so the script runs whichever way the man looks.
  const Vector3 at = man->GetNetworkPosition() + Vector3(0.5f, 0.25f, 0.125f);
  man->BlindByExplosion(1.0f, blinding, at);
  const GameArrayType& place = state.VarGet("blinded", false, nullptr).GetArray()[1].GetArray();
  ASSERT_EQ(place.Size(), 3);
  EXPECT_FLOAT_EQ(place[0].GetScalar(), at.x);
  EXPECT_FLOAT_EQ(place[1].GetScalar(), at.z);
  EXPECT_FLOAT_EQ(place[2].GetScalar(), at.y);
  // The game state is global and outlives this test, so the variable is not left set.
  state.VarSet("blinded", GameValue(), false, false, nullptr);
}

TEST_F(ManSimulationQueriesTest, PresenceStaysWithinZeroAndOneAndTheWeatherScalesIt) {
  LandscapeHandle landscape = CreateLandscape(nullptr, nullptr);
  Ref<SteadyWeather> weather(new SteadyWeather());
  // The presence query reads fog and rain from the installed weather, so this has to precede the
  // cases.
  landscape->InstallWeather(weather);
  struct Case {
    const char* name;
    float fog;
    float rain;
    float speed;
    int32_t bodyPosition;
    float noise;
    float presence;
  };
  // The defaults: seen at 0.5 of the vision value standing still in clear
  // weather; fog takes it to 0.1 and rain to 0.3 of that.
  const Case cases[] = {
      {"standing in clear weather", 0, 0, 0, 0, 0, 0.5f},
      {"in full fog and rain", 1, 1, 0, 0, 0, 0.5f * 0.1f * 0.3f},
      {"walking at the slowest seen speed", 0, 0, 0.1f, 0, 0, 0.5f},
      {"running beyond the fastest", 0, 0, 20.0f, 0, 0, 0.5f * 1.4f},
      {"kneeling", 0, 0, 0, 1, 0, 0.3f},
      {"loud", 0, 0, 0, 0, 100.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Ref<QueryMan> man = MakeMan();
    weather->fog = c.fog;
    weather->rain = c.rain;
    man->ManState().SetSpeed(Vector3(0, 0, c.speed));
    man->bodyPosition = c.bodyPosition;
    man->ownNoise = c.noise;
    EXPECT_NEAR(man->GetPresenceInAI(), c.presence, 1e-5f) << c.name;
  }
  Ref<QueryMan> loud = MakeMan();
  // The type is shared by its men, so this raised multiplier would carry over to others; it is set
  // to 0.5 again after the check.
  const_cast<ManType&>(loud->Type()).vision.valueMultiplyAlert = 3.0f;
  loud->ownNoise = 100.0f;
  EXPECT_EQ(loud->GetPresenceInAI(), 1.0f) << "never above 1";
  const_cast<ManType&>(loud->Type()).vision.valueMultiplyAlert = 0.5f;
  zrn::ForgetWorld(landscape.get());
}

TEST_F(ManSimulationQueriesTest, TheUnitPositionIsTheFirstThatIsNotAutoAndTheDeathFadeTakesTwoSeconds) {
  struct Position {
    int32_t commanded, scripted, fsm, answer;
  };
  // A value of 3 means auto. The order is commanded, scripted, then FSM: {3, 1, 0} skips the first
  // and answers 1, {0, 1, 2} answers 0 at once, and three autos answer auto.
  const Position positions[] = {{3, 1, 0, 1}, {3, 3, 3, 3}, {0, 1, 2, 0}, {3, 3, 2, 2}};
  Ref<QueryMan> man = MakeMan();
  for (const Position& p : positions) {
    man->SetUnitPosCommanded(p.commanded);
    man->SetUnitPosScripted(p.scripted);
    man->SetUnitPosFSM(p.fsm);
    EXPECT_EQ(man->GetUnitPosition(), p.answer) << p.commanded << p.scripted << p.fsm;
  }
  EXPECT_EQ(man->GetDeathFade(), 0.0f) << "alive";
  man->SetDamageRaw(1.0f);
  // The fade is elapsed time over 2000 ms: 1500 / 2000 = 0.75. At 2500 ms the ratio would be 1.25
  // and is held at 1.
  man->deathTime = Time(world_.gameTime.Milliseconds() - 1500);
  EXPECT_NEAR(man->GetDeathFade(), 0.75f, 1e-6f);
  man->deathTime = Time(world_.gameTime.Milliseconds() - 2500);
  EXPECT_EQ(man->GetDeathFade(), 1.0f);
}

TEST_F(ManSimulationQueriesTest, TwoCharactersOfATypeInOneMoveShareOneShapeRecordThatGoesWithTheType) {
  // This has to run before the physics manager below is created.
  EXPECT_EQ(MakeMan()->GetMoveCollisionShapes(-1), nullptr) << "no physics, no shapes";
  CountingPhysics physics;
  Ref<QueryMan> first = MakeMan();
  Ref<QueryMan> second = MakeMan();
  const ManType::MoveCollisionShapes* const shapes = first->GetMoveCollisionShapes(-1);
  ASSERT_NE(shapes, nullptr);
  EXPECT_EQ(second->GetMoveCollisionShapes(-1), shapes);
  // One record makes two shapes, so a second record for the second man would have raised the count
  // to 4.
  EXPECT_EQ(physics.made.size(), 2u) << "one record, made once";
  Ref<QueryMan> other = MakeMan("Other");
  EXPECT_NE(other->GetMoveCollisionShapes(-1), shapes) << "another type has its own";
  const size_t made = physics.made.size();
  {
    // This type is held by the block alone, unlike the bound classes, so its end can be observed.
    Ref<ManType> gone(new ManType(ParamEntryPtr()));
    Ref<QueryMan> lone(new QueryMan(*gone));
    ASSERT_NE(lone->GetMoveCollisionShapes(-1), nullptr);
    // The man is let go before the block ends, which leaves the type's release to the end of the
    // block.
    lone = nullptr;
  }
  EXPECT_EQ(physics.destroyed.size(), 2u) << "a released type destroys its shapes";
  EXPECT_EQ(physics.made.size(), made + 2);

  struct Case {
    const char* name;
    Vector3 low;
    Vector3 high;
    bool capsules;
  };
  // The base decides the kind: 0.6 by 0.59 is near enough to square for capsules, while 0.6 by 0.4
  // needs boxes.
  const Case cases[] = {
      {"square within 0.01", {-0.3f, 0, -0.295f}, {0.3f, 1.8f, 0.295f}, true},
      {"wider than deep", {-0.3f, 0, -0.2f}, {0.3f, 1.8f, 0.2f}, false},
  };
  for (const Case& c : cases) {
    const auto record = Man::MakeMoveCollisionShapes(physics, c.low, c.high);
    EXPECT_EQ(record->capsules, c.capsules) << c.name;
    EXPECT_EQ(physics.made.back().capsule, c.capsules) << c.name;
  }
  // Bounds below the feet are lifted: the base is then 0.
  const auto lifted = Man::MakeMoveCollisionShapes(physics, Vector3(-0.3f, -0.5f, -0.3f), Vector3(0.3f, 1.5f, 0.3f));
  EXPECT_EQ(lifted->base, 0.0f);
  EXPECT_NEAR(physics.made.back().size.y, 1.0f - 0.3f, 1e-6f) << "half the height less the radius";
}

TEST_F(ManSimulationQueriesTest, InjuryIsTheWorstHitPointFromAThirdElseTheTotalDamage) {
  const ManType& type = MakeMan()->Type();
  ASSERT_GE(type.hitLegsIndex, 0);
  ASSERT_GE(type.hitHandsIndex, 0);
  struct Case {
    const char* name;
    float legs;
    float total;
    float injury;
  };
  // A hit of 0.35 wins although the total is lower. With hits of 0.2 the total decides, but a
  // small total such as 0.04 counts as no injury.
  const Case cases[] = {
      {"a leg hit of 0.35", 0.35f, 0.1f, 0.35f},
      {"hits below 0.3, total 0.04", 0.2f, 0.04f, 0.0f},
      {"hits below 0.3, total 0.2", 0.2f, 0.2f, 0.2f},
  };
  for (const Case& c : cases) {
    Ref<QueryMan> man = MakeMan();
    man->SetDamageRaw(c.total);
    man->SetHitValueRaw(type.hitLegsIndex, c.legs);
    EXPECT_NEAR(man->GetInjury(), c.injury, 1e-6f) << c.name;
  }
  Ref<QueryMan> dead = MakeMan();
  dead->SetDamageRaw(1.0f);
  EXPECT_EQ(dead->GetInjury(), 0.0f) << "the dead have no injury";

  // Hands at 0.5 and a rested body: 0.005 x aimPrecision x (10 x 0.5 + 1).
  Ref<QueryMan> aiming = MakeMan();
  const float rested = aiming->GetAimImprecision();
  aiming->SetHitValueRaw(type.hitHandsIndex, 0.5f);
  // Unhurt hands give the factor 10 x 0 + 1 = 1 and hands at 0.5 give 6, so comparing the ratio
  // keeps the type's aimPrecision out of the test.
  EXPECT_NEAR(aiming->GetAimImprecision(), rested * 6.0f, 1e-6f);
}

// Ground 1.5 m ahead at a height the test sets; no objects.
class StepAheadGround final : public vorn::test::InertObjectLandscape {
 public:
  // The ground installs itself as the object landscape and the destructor takes it out again, so
  // no pointer to it stays behind once the test ends.
  StepAheadGround() { InstallObjectLandscape(this); }
  ~StepAheadGround() override { InstallObjectLandscape(nullptr); }
  float RoadSurfaceY(float x, float z, float*, float*, const Texture**, int, const Object*) override {
    // The split at z = 1 separates the ground under a man at the origin from the point 1.5 m ahead
    // of him. It holds only for a man placed there, which the test does first.
    return z > 1.0f ? ahead : 0.0f;
  }
  float ahead = 0.0f;
};

TEST_F(ManSimulationQueriesTest, ACharacterStepsOverGroundAheadWithinAThirdOfAMetre) {
  StepAheadGround ground;
  Ref<QueryMan> man = MakeMan();
  man->ManState().SetPosition(Vector3());
  struct Case {
    float ahead;
    bool steps;
  };
  // The limit works both ways, up and down: 0.25 lies within a third of a metre and 0.35 beyond
  // it.
  const Case cases[] = {{0.0f, true}, {0.25f, true}, {-0.25f, true}, {0.35f, false}, {-0.35f, false}};
  for (const Case& c : cases) {
    ground.ahead = c.ahead;
    EXPECT_EQ(man->CanStepOver(), c.steps) << c.ahead;
  }
  // The ground is made level again, so a refusal can come only from the damage.
  ground.ahead = 0.0f;
  man->SetDamageRaw(0.99f);
  EXPECT_FALSE(man->CanStepOver()) << "broken legs step over nothing";
}

TEST_F(ManSimulationQueriesTest, TheSmallOperationsAnswerByTheirRules) {
  struct Draw {
    const char* surface;
    float random;
    float low;
    float high;
  };
  // The surface chooses a third of the 0 to 1 range and the random value a place inside it. The
  // draws of 0.0 and 0.99 check that the ends do not spill into a neighbouring third, and "Rock"
  // that letter case does not matter.
  const Draw draws[] = {{"metal", 0.5f, 0.0f, 1.0f / 3}, {"gravel", 0.5f, 1.0f / 3, 2.0f / 3},
                        {"Rock", 0.0f, 1.0f / 3, 2.0f / 3}, {"grass", 0.99f, 2.0f / 3, 1.0f}};
  for (const Draw& d : draws) {
    const float x = Man::EjectSoundDraw(RString(d.surface), d.random);
    EXPECT_GE(x, d.low) << d.surface;
    EXPECT_LT(x, d.high) << d.surface;
  }
  // A negative draw means no sound.
  EXPECT_LT(Man::EjectSoundDraw(RString("water"), 0.5f), 0.0f) << "nothing on water";
  EXPECT_LT(Man::EjectSoundDraw(RString(), 0.5f), 0.0f) << "nothing without a surface";

  // The two slopes are squared and added: 0.36 + 0.25 = 0.61 is over the limit of 0.6, while 0.25
  // + 0.25 = 0.5 is under it.
  EXPECT_TRUE(Man::IsSlopeTooSteep(0.6f, 0.5f)) << "0.61 > 0.6";
  EXPECT_FALSE(Man::IsSlopeTooSteep(0.5f, 0.5f));

  Ref<QueryMan> man = MakeMan();
  man->SetMimic(RString("smile"));
  EXPECT_EQ(man->grimace.wantedGrimace, -1) << "no head type, nothing";
  head_type_test::HeadTypeFixture heads;
  // Grimaces are numbered in the order of their classes, so Neutral is 0 and Smile is 1.
  man->headType = heads.Load("Smiling", R"(class Neutral { type = "rtm"; anim = "n.rtm"; };
                                          class Smile { type = "rtm"; anim = "s.rtm"; };)", {"head"});
  man->SetMimic(RString("Smile"));
  EXPECT_EQ(man->grimace.wantedGrimace, 1) << "the type's grimace of that name, letter case aside";
  // The previous grimace of 1 is still set here, so the check shows that an unknown name clears it
  // instead of leaving it.
  man->SetMimic(RString("frown"));
  EXPECT_EQ(man->grimace.wantedGrimace, -1) << "a name the head does not know";

  EXPECT_TRUE(man->HasIdentityType(RString("face"))) << "listed, letter case aside";
  EXPECT_FALSE(man->HasIdentityType(RString("Glasses")));
  // This empties the list in the type itself, so the checks that need a filled list come before
  // it.
  const_cast<ManType&>(man->Type()).identityTypes.Clear();
  EXPECT_TRUE(man->HasIdentityType(RString("anything"))) << "an empty list takes every name";
}

TEST_F(ManSimulationQueriesTest, TransformsGoThroughThePhysicsControllerWhenThereIsOne) {
  Ref<QueryMan> man = MakeMan();
  Matrix4 at = kIdentityMatrix4;
  at.position = Vector3(3, 4, 5);
  man->Move(at);
  EXPECT_EQ(man->ManState().Position(), Vector3(3, 4, 5)) << "without a controller, the object's move";
  man->MovePositionDirect(Vector3(6, 4, 5));
  EXPECT_EQ(man->ManState().Position(), Vector3(6, 4, 5));

  zrn::course::Course course(1, 1, false);
  zrn::PhysicsCharacterCtrl& controller = course.Character(0);
  man->characterController = &controller;
  // Starting from the controller's own transform changes the position alone, by 1 m along x.
  Matrix4 wanted = controller.GetTransform();
  wanted.position = wanted.position + Vector3(1.0f, 0.0f, 0.0f);
  man->Move(wanted);
  EXPECT_NEAR((controller.GetTransform().position - wanted.position).Size(), 0.0f, 1e-4f) << "the controller is placed";
  EXPECT_NEAR((man->ManState().Position() - controller.GetTransform().position).Size(), 0.0f, 1e-5f)
      << "and the character takes the controller's transform";
  const Vector3 direct = wanted.position + Vector3(0.5f, 0.0f, 0.0f);
  man->MovePositionDirect(direct);
  EXPECT_NEAR((controller.GetTransform().position - direct).Size(), 0.0f, 1e-4f);
  // The course is declared after the man and so is destroyed before him; without this line he
  // would be left pointing at a controller that is gone.
  man->characterController = nullptr;
}

TEST(ManWeightedSounds, APickSubtractsTheWeightsAndSkipsUnusableOnes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto list = [](std::initializer_list<float> weights) {
    WeightedSoundList sounds;
    for (const float weight : weights) {
      WeightedSound sound;
      sound.probability = weight;
      sounds.Add(sound);
    }
    return sounds;
  };
  struct Case {
    const char* name;
    WeightedSoundList sounds;
    float random;
    int picked;  // -1 none
  };
  // Each weight is taken from the random value until nothing is left: 0.7 - 0.5 = 0.2 goes on into
  // the second, while 0.5 - 0.5 = 0 stops at the first. With 0.9 and two weights of 0.2 a rest of
  // 0.5 remains, and the last usable sound is taken.
  const Case cases[] = {
      {"within the first", list({0.5f, 0.5f}), 0.3f, 0},
      {"at the first's end", list({0.5f, 0.5f}), 0.5f, 0},
      {"into the second", list({0.5f, 0.5f}), 0.7f, 1},
      {"past them all: the last", list({0.2f, 0.2f}), 0.9f, 1},
      {"a negative weight counts 0", list({-5.0f, 0.5f}), 0.1f, 1},
      {"a weight that is no number counts 0", list({nan, 0.5f}), 0.1f, 1},
      {"weights of 0 pick nothing", list({0.0f, 0.0f}), 0.1f, -1},
      {"an empty list", list({}), 0.1f, -1},
  };
  for (const Case& c : cases) {
    const WeightedSound* const picked = Man::PickWeighted(c.sounds, c.random);
    // The pick points into the list itself, so subtracting the first element's address gives its
    // index. For an empty list the pick is null and element 0 is not touched.
    EXPECT_EQ(picked == nullptr ? -1 : static_cast<int>(picked - &c.sounds[0]), c.picked) << c.name;
  }
  AutoArray<Man::NamedWeightedSounds> named;
  named.Add(Man::NamedWeightedSounds{RString("Steps"), list({1.0f})});
  // This name differs from the first in letter case alone, and its weight of 0 would pick nothing,
  // so a non-null result shows that the first entry was used.
  named.Add(Man::NamedWeightedSounds{RString("steps"), list({0.0f})});
  EXPECT_EQ(Man::PickWeightedByName(named, 0.5f, "STEPS"), &named[0].sounds[0]) << "the first of the name";
  EXPECT_EQ(Man::PickWeightedByName(named, 0.5f, "breath"), nullptr);
}

}  // namespace
}  // namespace man_simulation_queries_test
