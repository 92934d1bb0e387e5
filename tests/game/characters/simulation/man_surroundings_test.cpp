// What a character takes from the world around it and the small hooks of
// its body: the darkness and surroundings its trackers read (daylight in
// the open without lighting), the night in its presence to the AI, the
// view of its seat, the breath shake by its unit's ability, a moving
// body's contact, its placement at a new frame, the smoothing of its
// frame, the hand item's release, footprints near a camera, and the
// brain, controller and kind hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/view_pars.h"
#include "game/characters/simulation/man_surroundings.h"
#include "game/inventory/close_range_pars.h"
#include "game/inventory/inventory_item.h"
#include "objects/sound_scene.h"
#include "tests/entities/entity_fixtures.h"
#include "src/base_world/physics_controller.h"
#include "static_objects/marks.h"
#include "tests/static_objects/camera_track_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/objects/inert_object_landscape.h"

namespace man_surroundings_test {
namespace {

// UnitInVehicle answers from a plain flag, so a test can seat the character at will without
// building a vehicle or a crew.
class SurroundedMan final : public Man {
 public:
  explicit SurroundedMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  bool UnitInVehicle() const override { return seated; }
  bool seated = false;
};

// Dark east of x = 10, enclosed north of z = 5, night as set, a seat view
// when given, and every footprint a camera would see, kept.
class TestSurroundings final : public ManSurroundings {
 public:
  // The constructor keeps the surroundings that were installed before and the destructor puts them
  // back. A test can therefore make one halfway through its body: what comes before that line runs
  // without it, and the next test starts as this one did.
  TestSurroundings() : previous_(InstallManSurroundings(this)) {}
  ~TestSurroundings() override { InstallManSurroundings(previous_); }
  // The border is strict: x = 10 is still in full light and only a larger x gets the value of
  // light. The time is noted in a mutable field because the method is const.
  float LightLevel(const Vector3& position, float time) const override {
    lastTime = time;
    return position.x > 10.0f ? light : 1.0f;
  }
  float Enclosure(const Vector3& position) const override { return position.z > 5.0f ? 0.8f : 0.0f; }
  float NightValue() const override { return night; }
  const ViewPars* SeatView(const Man&) const override { return seatView; }
  bool SeesFootprints(const Vector3&) const override { return cameraNear; }
  // The model name is copied into a string of its own beside the mark, so tests compare the names
  // as text and in the order the marks were left.
  bool LeaveFootprint(const FootprintMark& mark) override {
    marks.push_back(mark);
    models.emplace_back(mark.model);
    return true;
  }

  float light = 0.25f;
  float night = 0.0f;
  // Borrowed: the test that sets it owns the view, and null means that the seat has none.
  const ViewPars* seatView = nullptr;
  bool cameraNear = false;
  // Starts at a value no test passes as a time, so a query that never came cannot look like one
  // that did.
  mutable float lastTime = -1.0f;
  std::vector<FootprintMark> marks;
  std::vector<std::string> models;

 private:
  ManSurroundings* previous_;
};

// A body that keeps what it is told, dynamic at a set velocity.
class RecordingBody final : public zrn::PhysicsController {
 public:
  bool IsDynamic() const override { return dynamic; }
  Vector3 GetVelocity() const override { return velocity; }
  // The squared speed along z comes first and the whole squared speed second, and the pairs below
  // keep that order.
  void OnMovingBodyContact(float speedZSquared, float speedSquared) override {
    contacts.push_back({speedZSquared, speedSquared});
  }
  void SetTransform(const Matrix4& transform) override { placed.push_back(transform); }
  bool dynamic = true;
  Vector3 velocity;
  std::vector<std::pair<float, float>> contacts;
  std::vector<Matrix4> placed;
};

class ManSurroundingsTest : public man_type_test::ManTypeTest {
 protected:
  ManSurroundingsTest() {
    // The path here must be the one the class below gives as its model. The escaped backslash and
    // the single one in the raw string spell the same path.
    EnterSurvivorModel("test\\surrounded_survivor");
    UseMen(R"(class Surrounded: ManBase { model = "test\surrounded_survivor"; };)", "",
           "class Stand: Default { aimPrecision = 2; };");
  }
  Ref<SurroundedMan> MakeMan() {
    // The cast is unchecked, so the name must be that of a character class declared in the
    // constructor's config.
    return Ref<SurroundedMan>(new SurroundedMan(*static_cast<ManType*>(BoundType("Surrounded"))));
  }
  // The man's own body; the man owns it.
  RecordingBody& GiveBody(::Man& man) {
    auto body = std::make_unique<RecordingBody>();
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // object where it is, so the reference holds for as long as the man keeps this body.
    RecordingBody& kept = *body;
    man.SetPhysicsController(std::move(body));
    return kept;
  }
};

TEST_F(ManSurroundingsTest, DarknessAndSurroundingsAreWhatTheTrackersReadAndDaylightInTheOpenWithout) {
  Ref<SurroundedMan> man = MakeMan();
  // This spot is both dark and enclosed by the rules of TestSurroundings, so the two zeros below
  // can only come from the defaults used while nothing is installed.
  man->ManState().SetPosition(Vector3(20.0f, 0.0f, 8.0f));
  EXPECT_EQ(man->GetDarkness(0.5f), 0.0f) << "no lighting: daylight";
  EXPECT_EQ(man->GetSurroundings(), 0.0f) << "and the open";
  TestSurroundings world;
  struct Case {
    const char* name;
    Vector3 at;
    float light;
    float darkness;
    float surroundings;
  };
  // Darkness is one minus the light level, never below zero: light 0.25 gives 0.75, and light 3
  // would give -2 but counts as 0. In the first case the 0.25 has no effect, because x = 0 lies on
  // the lit side.
  const Case cases[] = {
      {"in the light, in the open", Vector3(0, 0, 0), 0.25f, 0.0f, 0.0f},
      {"in a quarter light", Vector3(20, 0, 0), 0.25f, 0.75f, 0.0f},
      {"in the dark, enclosed", Vector3(20, 0, 8), 0.0f, 1.0f, 0.8f},
      {"a light level beyond full is full", Vector3(20, 0, 0), 3.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    world.light = c.light;
    // One man is moved through all the cases, so a reading kept from an earlier place would fail
    // the next case.
    man->ManState().SetPosition(c.at);
    EXPECT_FLOAT_EQ(man->GetDarkness(0.7f), c.darkness) << c.name;
    EXPECT_FLOAT_EQ(man->GetSurroundings(), c.surroundings) << c.name;
  }
  EXPECT_EQ(world.lastTime, 0.7f) << "the tracker is asked for the time given";
}

TEST_F(ManSurroundingsTest, TheNightScalesPresenceByTheTypesNightMultipliers) {
  TestSurroundings world;
  Ref<SurroundedMan> man = MakeMan();
  // The man stands still for all three readings, so the night value is the only thing the test
  // changes between them.
  man->ManState().SetSpeed(Vector3());
  const float day = man->GetPresenceInAI();
  // Both expectations below are products of this value. If it were zero they would hold whatever
  // the night did, so the test stops here.
  ASSERT_GT(day, 0.0f);
  world.night = 1.0f;
  EXPECT_NEAR(man->GetPresenceInAI(), day * 0.3f, 1e-6f) << "full night: the type's 0.3";
  world.night = 0.5f;
  // The multiplier runs linearly from 1 by day to 0.3 at full night: 1 - 0.5 * 0.7 = 0.65.
  EXPECT_NEAR(man->GetPresenceInAI(), day * 0.65f, 1e-6f) << "half way between 1 and 0.3";
}

TEST_F(ManSurroundingsTest, ASeatedCharacterTakesItsSeatsViewFromTheCrewLayerAndNoneWithout) {
  Ref<SurroundedMan> man = MakeMan();
  EXPECT_EQ(man->GetSeatView(), &man->Type().ViewPilot()) << "on foot, the type's own";
  // Once he is seated the type's own view no longer serves as a fallback. Null is a real answer
  // here, and a caller of GetSeatView has to expect it.
  man->seated = true;
  EXPECT_EQ(man->GetSeatView(), nullptr) << "no crew layer: no seat view";
  TestSurroundings world;
  ViewPars driver;
  world.seatView = &driver;
  EXPECT_EQ(man->GetSeatView(), &driver);
}

TEST_F(ManSurroundingsTest, TheBreathShakeIsDividedByTheUnitsAimingShakeAbilityAndOneForAPlayer) {
  Ref<SurroundedMan> man = MakeMan();
  // The shake is read in one known move, the Stand of the fixture's config, and the factor of 1
  // gives that move its full weight.
  man->ManState().movesState.primary.move = man->Type().moveType->GetMoveId("Stand");
  man->ManState().movesState.primaryFactor = 1.0f;
  man->Brain()->skill = 1.0f;
  // The reading at full ability is the yardstick, so the test does not depend on the numbers that
  // make up the shake itself.
  const float steady = man->GetBreathShakeFactor();
  ASSERT_GT(steady, 0.0f);
  man->Brain()->skill = 0.5f;
  EXPECT_NEAR(man->GetBreathShakeFactor(), 2.0f * steady, 1e-6f) << "half the ability, twice the shake";
  // The skill stays at 0.5 here, so the return to the steady value comes from the man being a
  // player's and not from a better brain.
  man->SetRemotePlayer(3);
  EXPECT_NEAR(man->GetBreathShakeFactor(), steady, 1e-6f) << "a player's unit has the full ability";
}

TEST_F(ManSurroundingsTest, ADynamicBodyRunningIntoTheCharacterFasterThanOneMetreASecondIsFelt) {
  Ref<SurroundedMan> man = MakeMan();
  Ref<SurroundedMan> other = MakeMan();
  man->EOnContact(other.Get(), nullptr);  // neither has a body: nothing to tell
  RecordingBody& body = GiveBody(*man);
  RecordingBody& otherBody = GiveBody(*other);
  struct Case {
    const char* name;
    Vector3 velocity;
    bool dynamic;
    bool felt;
  };
  // The first case reports 3 * 3 = 9 along z and 1 + 9 = 10 in all. A speed of exactly 1 is not
  // enough, since the limit must be passed. The static body has a speed that would be felt, so
  // only its being static keeps it silent.
  const Case cases[] = {
      {"3 m/s along z, 1 across", Vector3(1, 0, 3), true, true},
      {"exactly 1 m/s", Vector3(0, 0, 1), true, false},
      {"a static body", Vector3(0, 0, 5), false, false},
  };
  for (const Case& c : cases) {
    body.contacts.clear();
    otherBody.velocity = c.velocity;
    otherBody.dynamic = c.dynamic;
    man->EOnContact(other.Get(), nullptr);
    // This must stop the test on a wrong count, because the lines below read the first entry.
    ASSERT_EQ(body.contacts.size(), c.felt ? 1u : 0u) << c.name;
    if (c.felt) {
      EXPECT_FLOAT_EQ(body.contacts[0].first, c.velocity.z * c.velocity.z) << c.name;
      EXPECT_FLOAT_EQ(body.contacts[0].second, c.velocity.SquaredSize()) << c.name;
    }
  }
  body.contacts.clear();
  // His own body is given a speed well over the limit, so the silence that follows comes from the
  // man being refused as his own contact and not from a slow body.
  body.velocity = Vector3(0, 0, 5);
  man->EOnContact(man.Get(), nullptr);
  man->EOnContact(nullptr, nullptr);
  EXPECT_TRUE(body.contacts.empty()) << "neither itself nor nothing";
}

TEST_F(ManSurroundingsTest, APlacedCharacterTakesItsPointsAndItsBodyToTheNewFrame) {
  Ref<SurroundedMan> man = MakeMan();
  RecordingBody& body = GiveBody(*man);
  // Placing him at the origin first gives the aim point's offset from the character, which is
  // subtracted below. The test needs no knowledge of where the model puts that point.
  man->OnPlaced(kIdentityMatrix4, false);
  const Vector3 aimAtOrigin = man->ManState().aimPointPosition;
  // The new frame is moved but not turned, so the offset of each point stays the same and the
  // points shift by exactly the frame's position.
  Matrix4 frame = kIdentityMatrix4;
  frame.position = Vector3(10.0f, 2.0f, -4.0f);
  man->OnPlaced(frame, false);
  const ManVisualState& state = man->ManState();
  EXPECT_NEAR((state.aimPointPosition - aimAtOrigin - frame.position).Size(), 0.0f, 1e-4f) << "the aim point follows";
  // The survivor's eye (pilot) point is 0.2 m above its aim point.
  EXPECT_NEAR((state.pilotPointPosition - state.aimPointPosition - Vector3(0.0f, 0.2f, 0.0f)).Size(), 0.0f, 1e-4f);
  // The body is told at every placing, the one at the origin included, so the new frame is the
  // second entry.
  ASSERT_EQ(body.placed.size(), 2u);
  EXPECT_EQ(body.placed[1].position, frame.position) << "the body follows";
}

TEST_F(ManSurroundingsTest, FrameSmoothingBlendsTowardTheTargetWhileTheFactorClimbsByItsRate) {
  Ref<SurroundedMan> man = MakeMan();
  man->ManState().SetPosition(Vector3());
  // While smoothing is not active the step returns 0 and leaves the position alone, so a caller
  // can make the call without asking first.
  EXPECT_EQ(man->StepFrameSmoothing(), 0.0f) << "without an interpolator nothing moves";
  EXPECT_EQ(man->ManState().Position(), Vector3());
  // A reference, not a copy: the values set below go straight into the man.
  ManFrameSmoothing& smoothing = man->frameSmoothing;
  smoothing.active = true;
  smoothing.target = kIdentityMatrix4;
  smoothing.target.position = Vector3(10.0f, 0.0f, 0.0f);
  smoothing.factor = 0.5f;
  smoothing.targetFactor = 1.0f;
  smoothing.rate = 0.2f;
  struct Step {
    float x;
    float factor;
  };
  // Half way at 0.5, then 0.7 of what is left, then 0.9, then held at 1.
  const Step steps[] = {{5.0f, 0.7f}, {8.5f, 0.9f}, {9.85f, 1.0f}, {10.0f, 1.0f}};
  // Each step moves with the factor as it stood before the call and returns the raised one. From 5
  // the second step goes 5 + 0.7 * 5 = 8.5 and returns 0.9; the third goes 8.5 + 0.9 * 1.5 = 9.85
  // and returns 1, as 0.9 + 0.2 is held at the target factor.
  for (const Step& step : steps) {
    const float factor = man->StepFrameSmoothing();
    EXPECT_NEAR(man->ManState().Position().x, step.x, 1e-4f);
    EXPECT_NEAR(factor, step.factor, 1e-6f);
  }
}

TEST_F(ManSurroundingsTest, ReleasingTheHandItemLetsGoOfItAndKeepsAnotherOnItsWay) {
  Ref<SurroundedMan> man = MakeMan();
  // Plain characters serve as the items, since the test compares nothing but pointers.
  Ref<SurroundedMan> held = MakeMan();
  Ref<SurroundedMan> coming = MakeMan();
  man->SetItemInHands(held.Get());
  // Set after the held item, because taking an item in hands also makes it the one on its way, as
  // the last message of this test says. The other order would lose the second item.
  man->SetEntityTakenToHands(coming.Get());
  man->ReleaseHandItemIfAny();
  EXPECT_EQ(man->GetEntityInHands(), nullptr);
  EXPECT_EQ(man->GetEntityTakenToHands(), coming.Get()) << "the item on its way stays";
  // This form releases the entity it is given, wherever the man refers to it. Here the hands are
  // already empty and only the item on its way matches.
  man->ReleaseHandItem(coming.Get());
  EXPECT_EQ(man->GetEntityTakenToHands(), nullptr);
  man->SetItemInHands(held.Get());
  man->ReleaseHandItem(held.Get());
  EXPECT_EQ(man->GetEntityInHands(), nullptr);
  EXPECT_EQ(man->GetEntityTakenToHands(), nullptr) << "the held item was also the one on its way";
  man->ReleaseHandItemIfAny();  // empty hands: nothing
}

// An item of no type: one a cargo switches off.
class DarkInCargoItem final : public InventoryItem {
 public:
  using InventoryItem::InventoryItem;
};

TEST_F(ManSurroundingsTest, PuttingAwayAnItemThatACargoSwitchesOffSwitchesItOffAtOnce) {
  Ref<SurroundedMan> man = MakeMan();
  man->PutHandItemAway();  // empty hands: nothing
  Ref<DarkInCargoItem> lamp(new DarkInCargoItem(nullptr));
  // The rest of the test has meaning only for an item that a cargo switches off, so this is
  // checked first.
  ASSERT_TRUE(lamp->IsTurnOffInCargo());
  man->SetItemInHands(lamp.Get());
  man->PutHandItemAway();
  EXPECT_EQ(lamp->WantedSoundState(), InventoryItemSoundState::TurningOff);
  // The lamp is declared after the man and is therefore destroyed before him. Emptying the hands
  // here means he no longer refers to it by then.
  man->SetItemInHands(nullptr);
}

// A scene that keeps what it was asked to play.
class SwingScene final : public SoundScene {
 public:
  // A sound that never reports itself finished, so the man goes on holding it until the test drops
  // it.
  class Quiet final : public PlayingSound {
   public:
    bool IsFinished() const override { return false; }
    void SetMode(int32_t) override {}
    void MoveTo(const Vector3&, const Vector3&) override {}
    void Stop() override {}
  };
  SwingScene() { InstallSoundScene(this); }
  // This clears the scene and does not bring back an earlier one as TestSurroundings does, so two
  // of these must not be nested.
  ~SwingScene() override { InstallSoundScene(nullptr); }
  // Everything is audible at any distance, so a silent attack can only mean that no sound was
  // asked for.
  bool IsAudible(const Vector3&, float) const override { return true; }
  std::unique_ptr<PlayingSound> Play(const SoundStart& start) override {
    names.emplace_back(start.name);
    positions.push_back(start.position);
    return std::make_unique<Quiet>();
  }
  std::vector<std::string> names;
  std::vector<Vector3> positions;
};

TEST_F(ManSurroundingsTest, AnAttackWithAHeldItemSoundsItsSwingAboveTheCharacter) {
  ParamFile config;
  // The names form a chain: the action Swing lists the sound SwingA, whose class names the file.
  // The file name expected below shows that the whole chain was followed.
  entities_test::ParseConfig(config, R"(class CfgActionSounds { class Swing { sounds[] = {"SwingA"}; }; };
      class CfgSounds { class SwingA { sound[] = {"swing_a.wss", 1, 1, 30}; }; };)");
  SwingScene scene;
  Ref<SurroundedMan> man = MakeMan();
  man->ManState().SetPosition(Vector3(2.0f, 1.0f, 3.0f));
  man->PlayCloseRangeSound();
  EXPECT_TRUE(scene.names.empty()) << "no melee definition: no sound";
  Ref<CloseRangePars> definition(new CloseRangePars());
  definition->actionSounds = Ref<ActionSounds>(new ActionSounds("Swing", &config));
  // The field holds the definition as a bare RefCount, so its type does not say which kind of
  // object belongs there.
  man->meleeDefinition = Ref<RefCount>(definition.Get());
  man->PlayCloseRangeSound();
  ASSERT_EQ(scene.names, (std::vector<std::string>{"swing_a.wss"}));
  // The character stands at a height of 1, so the sound starts at 1 + 1.5 = 2.5, straight above
  // him.
  EXPECT_EQ(scene.positions[0], Vector3(2.0f, 2.5f, 3.0f)) << "1.5 m above the feet";
  EXPECT_NE(man->closeRangeSound, nullptr) << "held while it plays";
  man->closeRangeSound = nullptr;
}

TEST_F(ManSurroundingsTest, AStepLeavesTheFootsMarkOnlyForACameraNearBy) {
  vorn::test::InertObjectLandscape ground;
  InstallObjectLandscape(&ground);
  TestSurroundings world;
  Ref<SurroundedMan> man = MakeMan();
  man->ManState().SetPosition(Vector3(4.0f, 0.0f, 6.0f));
  // The pending step doubles as the foot: 1 is the right, 2 the left and 0 no step waiting.
  man->stepPending = 1;
  man->StepNoiseAndMarks();
  EXPECT_TRUE(world.marks.empty()) << "no camera near: no mark";
  // The step is used up even when no mark is left, so a camera that comes near later does not
  // bring out an old footprint.
  EXPECT_EQ(man->stepPending, 0) << "the step is done all the same";
  world.cameraNear = true;
  for (const uint8_t foot : {1, 2}) {
    man->stepPending = foot;
    man->StepNoiseAndMarks();
  }
  ASSERT_EQ(world.models, (std::vector<std::string>{"footStepR", "footStepL"}));
  // The survivor's step points lie 0.1 m to each side, on the ground.
  EXPECT_NEAR(world.marks[0].position.x, 3.9f, 1e-4f);
  // With the man at x = 4, the right foot's point is 4 - 0.1 = 3.9 and the left one's is 4 + 0.1 =
  // 4.1.
  EXPECT_NEAR(world.marks[1].position.x, 4.1f, 1e-4f);
  EXPECT_NEAR(world.marks[0].position.z, world.marks[1].position.z, 1e-6f);
  EXPECT_EQ(world.marks[0].position.y, 0.0f);
  EXPECT_NEAR((world.marks[0].orientation.Direction() - man->ManState().Orientation().Direction()).Size(), 0.0f, 1e-5f)
      << "facing as the character";
  EXPECT_EQ(world.marks[0].alpha, 0.5f);
  EXPECT_EQ(world.marks[0].lifetime, 10.0f);
  InstallObjectLandscape(nullptr);
}

// Without installed answers a step's footprint is a mark of the track
// scene, left only within 20 m of its camera; the server's scene has none.
TEST_F(ManSurroundingsTest, WithoutInstalledAnswersAStepLeavesAFadingMarkNearTheTrackScenesCamera) {
  vorn::test::InertObjectLandscape ground;
  InstallObjectLandscape(&ground);
  Ref<SurroundedMan> man = MakeMan();
  man->ManState().SetPosition(Vector3(4.0f, 0.0f, 6.0f));
  man->stepPending = 1;
  // Run before any scene with a camera exists, to show that a step passes without trouble there.
  man->StepNoiseAndMarks();
  EXPECT_FALSE(man->LeaveFootprint(true)) << "the server's scene has no camera";
  {
    // The scene is given the man's own shape, which the mark is then expected to carry. The block
    // ends its life before the landscape is taken away.
    vorn::test::CameraTrackScene scene(man->GetShape());
    // The man is at z = 6, so this camera is 27 - 6 = 21 m off, and the one at z = 25 is 19 m off.
    // The two lie on either side of the 20 m limit.
    scene.camera = Vector3(4.0f, 0.0f, 27.0f);
    EXPECT_FALSE(man->LeaveFootprint(true)) << "21 m away";
    EXPECT_TRUE(scene.world.empty());
    scene.camera = Vector3(4.0f, 0.0f, 25.0f);
    // True asks for the right foot and false for the left, as the two model names below show.
    ASSERT_TRUE(man->LeaveFootprint(true));
    ASSERT_TRUE(man->LeaveFootprint(false));
    EXPECT_EQ(scene.asked, (std::vector<std::string>{"footStepR", "footStepL"}));
    ASSERT_EQ(scene.world.size(), 2u);
    const auto& mark = static_cast<const Mark&>(*scene.world[0]);
    EXPECT_NEAR(mark.FutureVisualState().Position().x, 3.9f, 1e-4f) << "where the right foot stands";
    EXPECT_EQ(mark.Alpha(), 0.5f);
    EXPECT_EQ(mark.GetShape(), man->GetShape());
  }
  InstallObjectLandscape(nullptr);
}

TEST_F(ManSurroundingsTest, TheBrainTheControllerAndTheKindHooks) {
  Ref<SurroundedMan> man = MakeMan();
  // Null until the visitor is called, so a visit that never happens fails the comparison with the
  // brain.
  const PersonBrain* visited = nullptr;
  man->VisitBrain([&](PersonBrain& unit) { visited = &unit; });
  EXPECT_EQ(visited, man->Brain());
  man->SetControllerFlags(4, true);  // no controller: nothing to tell
  // Man::AllowsKind is static and needs no character. Of the kinds tried here only 1 is refused.
  for (const int32_t kind : {0, 2, 7}) EXPECT_TRUE(Man::AllowsKind(kind)) << kind;
  EXPECT_FALSE(Man::AllowsKind(1));
}

}  // namespace
}  // namespace man_surroundings_test
