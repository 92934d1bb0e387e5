// Things and effect things: their type's keys, the weighted effect picks,
// the contact correction and motion limits of a thing's step, rest and
// sinking, the effect thing's drag and wind, and the crash sounds.

#include "static_objects/thing.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/vehicle_type_bank.h"
#include "static_objects/effect_things.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/objects/inert_object_landscape.h"

namespace thing_test {
namespace {

// Returns the text of one config class, with a leading space so that several can be joined.
// submergeSpeed is passed as text because it is pasted in unchanged. airFriction0 has two numbers
// on purpose, to show how a drag of the wrong length is read.
std::string ThingClass(const char* name, const char* simulation, const char* submergeSpeed) {
  return std::string(" class ") + name + " { scope = 2; simulation = \"" + simulation +
         "\"; model = \"\"; submerged = 0; submergeSpeed = " + submergeSpeed + "; timetolive = 2; disappearAtContact = 0;"
         " airFriction2[] = {1, 2, 3}; airFriction1[] = {0, 0, 0}; airFriction0[] = {0, 0}; airRotation = 0;"
         " gravityFactor = 1; minHeight = 0; avgHeight = 1; maxHeight = 2;"
         " soundLandCrash[] = {\"crash_land\", 1, 1, 30}; };";
}

// Flat ground at height 0 that touches no objects.
class FlatGround final : public vorn::test::InertObjectLandscape {
 public:
  // Level in both directions, so a contact with the ground pushes straight up.
  void SurfaceSlope(float, float, float& slopeX, float& slopeZ) const override {
    slopeX = 0.0f;
    slopeZ = 0.0f;
  }
  void ObjectCollision(CollisionBuffer&, const Object&, const ObjectVisualState&, bool, bool) const override {}
};

// A cube of 1 m around its origin with a mass of 20, so its underside lies 0.5 m below its
// position.
constexpr const char* kCrateModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-0.5, -0.5, -0.5], "max": [0.5, 0.5, 0.5]}]},
  {"resolution": "geometry", "mass": 20, "boxes": [{"min": [-0.5, -0.5, -0.5], "max": [0.5, 0.5, 0.5],
                                                   "selection": "component01"}]}]})";

// Binds types from a small config and keeps the things made from them. Can and SinkingCan differ
// only in submergeSpeed, Shell is the effect thing, Crate is a Can with a model, and Bare lacks
// the keys that the others set.
class ThingTest : public entities_test::TypeModelTest {
 protected:
  // The simulations are registered and the crate model is entered before the config that names
  // them is put to use.
  ThingTest() {
    RegisterThingTypes();
    EnterModel("thing_crate", kCrateModel);
    UseConfig("class CfgVehicles {" + ThingClass("Can", "thing", "0") +
              " class Crate : Can { model = \"thing_crate\"; };" +
              ThingClass("SinkingCan", "thing", "0.5") +
              ThingClass("Shell", "thingeffect", "0") +
              " class Bare { scope = 2; simulation = \"thing\"; model = \"\"; }; };");
  }
  // The things are released while the types and config held by the base fixture still exist.
  ~ThingTest() override { made_.clear(); }

  // Binds the class, creates an object from its type and returns it as T. The reference in made_
  // keeps the object alive until the fixture goes, and the objects stay in the order they were
  // made.
  template <class T>
  T& Make(const char* className) {
    auto* const type = dynamic_cast<ThingType*>(BoundType(className));
    EXPECT_NE(type, nullptr) << className;
    made_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{})));
    T* const made = dynamic_cast<T*>(made_.back().Get());
    EXPECT_NE(made, nullptr) << className;
    return *made;
  }

  std::vector<Ref<Object>> made_;
};

TEST_F(ThingTest, TheTypeReadsItsKeysAndADragOfOtherThanThreeNumbersIsNone) {
  Make<Thing>("Can");
  // The last bound type is the one Make has just used for "Can".
  const auto* const type = dynamic_cast<const ThingType*>(types_.back().Get());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->airFriction2, Vector3(1, 2, 3));
  EXPECT_EQ(type->airFriction0, Vector3(0, 0, 0)) << "two numbers are no drag";
  // One drag other than zero is enough: airFriction2 is {1, 2, 3} while the other two are zero.
  EXPECT_TRUE(type->hasAirFriction);
  EXPECT_FLOAT_EQ(type->timeToLive, 2.0f);
  EXPECT_FLOAT_EQ(type->avgHeight, 1.0f);
  // The config says "crash_land"; the extension is added when the sound's name is read.
  EXPECT_STREQ(type->soundLandCrash.name.CStr(), "crash_land.wss");
  recorder_.Clear();
  Make<Thing>("Bare");
  EXPECT_TRUE(Reported("submergeSpeed")) << "a missing key is said";
}

TEST_F(ThingTest, EachSimulationMakesItsClass) {
  EXPECT_TRUE(Make<Thing>("Can").IsKindOf(NetworkObjectKind::EntityAI));
  ThingEffectLight& shell = Make<ThingEffectLight>("Shell");
  EXPECT_FALSE(shell.IsKindOf(NetworkObjectKind::EntityAI));
  EXPECT_EQ(CastToThingEffectLight(&shell), &shell);
  // The front of made_ is the Can from the first check, a thing but not an effect thing, so the
  // cast gives null, as it does for a null argument.
  EXPECT_EQ(CastToThingEffectLight(made_.front().Get()), nullptr);
  EXPECT_EQ(CastToThingEffectLight(nullptr), nullptr);
}

// Takes a reference to every entity it is given, as a world that steps them would, so the entities
// are still alive when the test looks at them.
class RecordingEffectWorld final : public EffectEntityWorld {
 public:
  void AddCloudlet(Entity& entity) override { cloudlets.emplace_back(&entity); }
  void AddVehicle(Entity& entity) override { vehicles.emplace_back(&entity); }
  std::vector<Ref<Entity>> cloudlets;
  std::vector<Ref<Entity>> vehicles;
};

TEST_F(ThingTest, AnEffectEntityJoinsTheCloudletsAsAnEffectThingAndTheVehiclesOtherwise) {
  RecordingEffectWorld effects;
  InstallEffectEntityWorld(&effects);
  Matrix4 place;
  place.SetIdentity();
  place.position = Vector3(1, 2, 3);
  auto* const shellType = BoundType("Shell");
  auto* const canType = BoundType("Can");
  ASSERT_NE(shellType, nullptr);
  ASSERT_NE(canType, nullptr);
  Entity* const shell = CreateEffectEntity(*shellType, place, Vector3(0, 4, 0), true);
  Entity* const can = CreateEffectEntity(*canType, place, Vector3(0, 0, 0), true);
  // Uninstalled before the results are checked: effects is a local, and a failing ASSERT returns
  // from the test at once.
  InstallEffectEntityWorld(nullptr);
  ASSERT_NE(CastToThingEffectLight(shell), nullptr);
  EXPECT_TRUE(CastToThingEffectLight(shell)->IsLit());
  EXPECT_EQ(shell->GetVisualState().Position(), Vector3(1, 2, 3));
  EXPECT_EQ(shell->CurrentState().Speed(), Vector3(0, 4, 0));
  ASSERT_NE(can, nullptr);
  EXPECT_TRUE(can->IsKindOf(NetworkObjectKind::Thing));
  ASSERT_EQ(effects.cloudlets.size(), 1u);
  EXPECT_EQ(effects.cloudlets[0].Get(), shell);
  ASSERT_EQ(effects.vehicles.size(), 1u);
  EXPECT_EQ(effects.vehicles[0].Get(), can);
}

// Nothing keeps an effect thing without a World to step it: the caller
// must get none rather than what was already let go.
TEST_F(ThingTest, AnEffectThingNoWorldKeepsIsNotHandedBack) {
  // The effect world is a global, so the test sets it to null itself instead of relying on what
  // ran before.
  InstallEffectEntityWorld(nullptr);
  auto* const shellType = BoundType("Shell");
  ASSERT_NE(shellType, nullptr);
  EXPECT_EQ(CreateEffectEntity(*shellType, kIdentityMatrix4, Vector3(), true), nullptr);
}

TEST(WeightedEffects, EachArmourPieceTakesAQuarterAndABoundaryDrawMovesOn) {
  struct Case {
    float x;
    const char* picked;
  };
  // Each piece owns a range that includes its lower bound and not its upper one: 0.2499 still
  // picks the first, and 0.25 already picks the second.
  const Case cases[] = {{0.0f, "FxExploArmor1"},  {0.2499f, "FxExploArmor1"}, {0.25f, "FxExploArmor2"},
                        {0.4999f, "FxExploArmor2"}, {0.5f, "FxExploArmor3"},  {0.75f, "FxExploArmor4"},
                        {0.9999f, "FxExploArmor4"}};
  for (const Case& c : cases) {
    const WeightedEffect* const picked = PickWeightedEffect(kArmorExplosionEffects, c.x);
    ASSERT_NE(picked, nullptr) << c.x;
    EXPECT_STREQ(picked->className, c.picked) << c.x;
  }
  // The draws are the middles of 1000 equal slots, 0.0005 to 0.9995. None falls on a boundary
  // (slot 249 gives 0.2495 and slot 250 gives 0.2505), so each piece gets exactly 250.
  int counts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 1000; ++i) {
    const WeightedEffect* const picked = PickWeightedEffect(kArmorExplosionEffects, (static_cast<float>(i) + 0.5f) / 1000.0f);
    ASSERT_NE(picked, nullptr);
    // The pick points into the table itself, so the difference of the pointers is the entry's
    // index.
    ++counts[picked - kArmorExplosionEffects];
  }
  for (const int count : counts) EXPECT_EQ(count, 250);
  for (const float x : {0.0f, 0.5f, 0.999f}) {
    EXPECT_STREQ(PickWeightedEffect(kCartridgeEffects, x)->className, "FxCartridge");
  }
}

TEST_F(ThingTest, ADrawPastTheTableAndAnUnknownKindMakeNothingAndAreSaid) {
  // 10 lies beyond the sum of the table's weights, so the search runs out of entries and returns
  // null after reporting it.
  EXPECT_EQ(PickWeightedEffect(kCartridgeEffects, 10.0f), nullptr);
  EXPECT_TRUE(Reported("No corresponding effect"));
  Matrix4 place;
  place.SetIdentity();
  EXPECT_EQ(CreateRandomEffectEntity(kEffectKindNone, place, Vector3()), nullptr);
  // Checked before kind 2 is tried, because the recorder is not cleared in between and would then
  // hold that kind's report.
  EXPECT_FALSE(Reported("Bad effect kind")) << "kind 0 is silent";
  EXPECT_EQ(CreateRandomEffectEntity(2, place, Vector3()), nullptr);
  EXPECT_TRUE(Reported("Bad effect kind"));
}

TEST(ThingStep, AContactCorrectionLeavesAtMostHalfAMetreASecondIntoTheContact) {
  struct Case {
    Vector3 offset;
    Vector3 speed;
    Vector3 want;
    float crash;
  };
  // The offset points out of the contact, and only the speed along it is changed. In the last case
  // the normal is (0.6, 0.8, 0), so a speed of (0, -10, 0) goes 8 m/s into the contact. Cutting
  // that to 0.5 adds 7.5 times the normal, (4.5, 6, 0), which gives (4.5, -4, 0). Speeds of 0.2
  // inwards or 2 outwards stay as they are. Both offsets of 0.5 m return 0.2, at 4 m/s as well as
  // at 10.
  const Case cases[] = {
      {{0, 0.02f, 0}, {0, -10, 0}, {0, -0.5f, 0}, 0.0f},
      {{0, 0.02f, 0}, {3, -10, 0}, {3, -0.5f, 0}, 0.0f},
      {{0, 0.02f, 0}, {0, -0.2f, 0}, {0, -0.2f, 0}, 0.0f},
      {{0, 0.02f, 0}, {0, 2, 0}, {0, 2, 0}, 0.0f},
      {{0, 0.5f, 0}, {0, -4, 0}, {0, -0.5f, 0}, 0.2f},
      {{0.3f, 0.4f, 0}, {0, -10, 0}, {4.5f, -4.0f, 0}, 0.2f},
  };
  for (const Case& c : cases) {
    // CorrectIntoContact changes the speed in place, so it works on a copy and the case keeps the
    // original for the comparison below.
    Vector3 speed = c.speed;
    EXPECT_NEAR(Thing::CorrectIntoContact(c.offset, speed), c.crash, 1e-5f);
    EXPECT_LT((speed - c.want).Size(), 1e-4f) << speed.x << "," << speed.y;
    const Vector3 normal = c.offset.Normalized();
    EXPECT_GE(normal.Dot(speed), std::min(-0.5f, normal.Dot(c.speed)) - 1e-4f);
  }
}

TEST(ThingStep, SpeedsFromAHundredAndMomentaAboveAThousandAreCut) {
  struct Case {
    Vector3 speed;
    Vector3 momentum;
    float wantSpeed;
    float wantMomentum;
  };
  // The two limits work differently. A speed above 100 is cut to 100, but a momentum above 1000 is
  // cut to 900, so 1000.5 ends lower than an untouched 1000. In the third case the momentum's size
  // is only just above 1000, and it is cut as well.
  const Case cases[] = {{{100, 0, 0}, {1000, 0, 0}, 100.0f, 1000.0f},
                        {{0, -150, 0}, {0, 0, 1000.5f}, 100.0f, 900.0f},
                        {{60, 80, 0}, {600, 800, 1}, 100.0f, 900.0f},
                        {{3, 4, 0}, {0, 0, 0}, 5.0f, 0.0f}};
  for (const Case& c : cases) {
    Vector3 speed = c.speed;
    Vector3 momentum = c.momentum;
    Thing::LimitMotion(speed, momentum);
    EXPECT_NEAR(speed.Size(), c.wantSpeed, 1e-3f);
    EXPECT_NEAR(momentum.Size(), c.wantMomentum, 1e-2f);
    EXPECT_GT(speed.Dot(c.speed), 0.0f) << "the direction is kept";
  }
  EXPECT_FLOAT_EQ(Thing::CrashDamage(0.5f, 2.0f), 4.0f);
  // A negative first argument gives no damage at all, not a negative amount.
  EXPECT_FLOAT_EQ(Thing::CrashDamage(-0.5f, 2.0f), 0.0f);
}

TEST_F(ThingTest, AThingOnLandRestsUnlessItSinks) {
  Thing& resting = Make<Thing>("Can");
  resting.SetObjectContact(false);
  resting.SetLandContact(true);
  Matrix4 place;
  place.SetIdentity();
  // The thing is 2 m up with its land contact set by hand, so if it still fell during the 2 s of
  // steps, its height would show it.
  place.position = Vector3(5, 2, 5);
  resting.CurrentState().SetTransform(place);
  for (int i = 0; i < 20; ++i) resting.Simulate(0.1f, 0);
  EXPECT_FALSE(resting.IsMoving());
  EXPECT_EQ(resting.GetVisualState().Position(), Vector3(5, 2, 5)) << "at rest it is not moved";
  EXPECT_FLOAT_EQ(resting.Submerged(), 0.0f);

  Thing& sinking = Make<Thing>("SinkingCan");
  sinking.SetObjectContact(false);
  sinking.SetLandContact(true);
  sinking.Simulate(0.1f, 0);
  EXPECT_TRUE(sinking.IsMoving()) << "a thing that sinks stays awake";
  // submergeSpeed 0.5 over a step of 0.1 s sinks it by 0.05.
  EXPECT_NEAR(sinking.Submerged(), 0.05f, 1e-6f);
}

TEST_F(ThingTest, AThingFallingOntoTheGroundAtTenMetresASecondLeavesAtMostHalfAMetreASecondIntoIt) {
  FlatGround ground;
  InstallObjectLandscape(&ground);
  Thing& crate = Make<Thing>("Crate");
  // Both contacts start cleared, so IsOnLand can only become true through the contact found in the
  // step itself.
  crate.SetObjectContact(false);
  crate.SetLandContact(false);
  Matrix4 place;
  place.SetIdentity();
  // Its underside 0.2 m into the ground, falling at 10 m/s.
  place.position = Vector3(10, 0.3f, 10);
  crate.SetTransform(place);
  crate.CurrentState().SetSpeed(Vector3(0, -10, 0));
  crate.Simulate(0.05f, 0);
  // ground is a local behind a global pointer, so it is taken out as soon as the step is done.
  InstallObjectLandscape(nullptr);
  EXPECT_TRUE(crate.IsOnLand());
  EXPECT_GE(crate.CurrentState().Speed().y, -0.5f - 1e-4f) << crate.CurrentState().Speed().y;
  EXPECT_TRUE(std::isfinite(crate.GetVisualState().Position().y));
}

TEST(ThingEffectLightStep, TheWindNearTheGroundBlendsTowardsAnUpwardPart) {
  const Vector3 wind(3, 0, 4);
  struct Case {
    float height;
    float wantY;
  };
  // 0.3 x |wind| = 1.5: half way at 0.35 m, beyond it below 0.2 m.
  const Case cases[] = {{0.6f, 0.0f}, {0.5f, 0.0f}, {0.35f, 0.75f}, {0.2f, 1.5f}, {0.05f, 2.25f}};
  // The upward part grows as (0.5 - height) / 0.3 times 1.5 and is zero from 0.5 m up. It is not
  // capped at the bottom: at 0.05 m the factor is 1.5, which gives 2.25.
  for (const Case& c : cases) {
    const Vector3 blown = ThingEffectLight::NearGroundWind(wind, c.height);
    EXPECT_NEAR(blown.y, c.wantY, 1e-4f) << c.height;
    EXPECT_FLOAT_EQ(blown.x, 3.0f);
  }
}

TEST(ThingEffectLightStep, DragThatWouldReverseTheMotionStopsItInstead) {
  struct Case {
    float drag;
    float speed;
    float want;
  };
  // The limit is the drag that stops the motion within the step, the speed divided by 0.1 s. At
  // speed 1 a drag of -50 is cut to -10, and at speed -2 a drag of 50 is cut to 20. A drag along
  // the motion, 5 at speed 1, is left alone, and so is any drag at speed 0.
  const Case cases[] = {{-50.0f, 1.0f, -10.0f}, {-5.0f, 1.0f, -5.0f}, {5.0f, 1.0f, 5.0f}, {50.0f, -2.0f, 20.0f},
                        {3.0f, 0.0f, 3.0f}};
  for (const Case& c : cases) {
    const float drag = ThingEffectLight::LimitDrag(c.drag, c.speed, 0.1f);
    EXPECT_FLOAT_EQ(drag, c.want) << c.drag << " " << c.speed;
    const float after = c.speed + drag * 0.1f;
    // A thing at rest has no direction to reverse, so the sign check would say nothing about it.
    if (c.speed != 0.0f) {
      EXPECT_GE(after * c.speed, -1e-6f) << "never reversed";
    }
  }
  // Adds a square, a linear and a constant part: 2 x 2 x 1 = 4, 2 x 0.5 = 1, and 0.25. The sum
  // takes the sign of the first argument.
  EXPECT_FLOAT_EQ(ThingEffectLight::AxisDrag(-2.0f, 1.0f, 0.5f, 0.25f), -4.0f - 1.0f - 0.25f);
  // At zero the constant part is dropped too; otherwise a thing at rest would still be given 0.25.
  EXPECT_FLOAT_EQ(ThingEffectLight::AxisDrag(0.0f, 1.0f, 0.5f, 0.25f), 0.0f);
}

TEST_F(ThingTest, AnAreaPlacesItsEffectThingRaisedByTheSpawnHeightAndBlownByTheWind) {
  ThingEffectLight& shell = Make<ThingEffectLight>("Shell");
  Matrix4 at;
  at.SetIdentity();
  at.position = Vector3(50, 10, 60);
  shell.SetTransform(at);
  AmbientController area;
  // The placing happens inside this call, so the shell needs its transform beforehand: the raise
  // is added to the height of 10 it already has.
  shell.SetAmbient(&area);
  EXPECT_EQ(shell.Area(), &area);
  // Kept as a copy, to compare with the position after the shell has left the area.
  const Vector3 placed = shell.GetVisualState().Position();
  EXPECT_FLOAT_EQ(placed.x, 50.0f);
  EXPECT_GE(placed.y, 10.0f) << "raised by 0 to 2 m";
  EXPECT_LE(placed.y, 12.0f);
  EXPECT_NEAR(shell.GetVisualState().Transform().orientation.Up().Size(), 1.0f, 1e-4f) << "only turned";
  EXPECT_EQ(shell.CurrentState().Speed(), Vector3(0, 0, 0)) << "no wind without a landscape";
  // The area is a local and goes before the shell, which the fixture keeps, so the shell must let
  // go of it here.
  shell.SetAmbient(nullptr);
  EXPECT_EQ(shell.Area(), nullptr);
  EXPECT_EQ(shell.GetVisualState().Position(), placed) << "leaving the area moves nothing";
}

TEST_F(ThingTest, AnEffectThingEndsWithItsTimeToLive) {
  ThingEffectLight& shell = Make<ThingEffectLight>("Shell");
  Matrix4 high;
  high.SetIdentity();
  // Starts 1000 m up, so that a fall of about 2 s does not bring it down to height 0 and its time
  // is what ends it.
  high.position = Vector3(0, 1000, 0);
  shell.CurrentState().SetTransform(high);
  EXPECT_FLOAT_EQ(shell.TimeToLive(), 2.0f);
  // Nine steps of 0.2 s make 1.8 s, still short of the 2 s it has to live.
  for (int i = 0; i < 9; ++i) shell.Simulate(0.2f, 0);
  EXPECT_FALSE(shell.IsMarkedDeleted());
  // Two more steps reach 2.2 s. The tenth alone would land on 2.0, where rounding could decide the
  // result either way.
  shell.Simulate(0.2f, 0);
  shell.Simulate(0.2f, 0);
  EXPECT_TRUE(shell.IsMarkedDeleted());
}

}  // namespace
}  // namespace thing_test

namespace thing_sound_test {
namespace {

// Hears everything and notes what it is asked to play, so the only thing that can hold a sound
// back is the crash's own timing.
class CountingScene final : public SoundScene {
 public:
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    names.emplace_back(start.name);
    volumes.push_back(start.volume);
    // No playing sound is handed back; the crash has to cope with a null result, and the attempt
    // still counts as its sound.
    return nullptr;
  }
  std::vector<std::string> names;
  std::vector<float> volumes;
};

TEST(ThingCrashSound, AtMostOneCrashSoundPlaysInThreeSecondsAndEveryCrashIsCleared) {
  CountingScene scene;
  InstallSoundScene(&scene);
  // Made from a null config entry, so the type reads no class and the test fills in the sounds it
  // needs.
  ThingType type{ParamEntryPtr()};
  type.soundLandCrash.name = RString("land.wss");
  type.soundLandCrash.volume = 2.0f;
  type.soundWaterCrash.name = RString("water.wss");
  ThingCrash crash;
  struct Step {
    int32_t kind;
    int64_t atMs;
  };
  // The land crash at 10000 plays, and the one at 11000 comes too soon. kNone at 14000 plays
  // nothing and does not start a new wait, so the water crash at 14500 is heard. The land crash at
  // 16000 is silent, 1.5 s after the water: both kinds share one wait.
  const Step steps[] = {{ThingCrash::kLand, 10000}, {ThingCrash::kLand, 11000}, {ThingCrash::kNone, 14000},
                        {ThingCrash::kWater, 14500}, {ThingCrash::kLand, 16000}};
  for (const Step& step : steps) {
    // The kind is set again for each step because Sound clears it, even when nothing is played.
    // The same crash object is used throughout, since it carries the time of the last sound.
    crash.kind = step.kind;
    crash.volume = 0.5f;
    crash.Sound(type, nullptr, Vector3(), Vector3(), Time(step.atMs));
    EXPECT_EQ(crash.kind, ThingCrash::kNone) << step.atMs;
  }
  InstallSoundScene(nullptr);
  EXPECT_EQ(scene.names, (std::vector<std::string>{"land.wss", "water.wss"}));
  ASSERT_FALSE(scene.volumes.empty());
  // The type's 2.0 times the crash's 0.5.
  EXPECT_FLOAT_EQ(scene.volumes[0], 1.0f) << "the crash's volume times the sound's";
}

}  // namespace
}  // namespace thing_sound_test
