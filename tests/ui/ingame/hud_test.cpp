// The HUD step and the HUD drawing of an in-process unit on a recording
// engine: the free group camera's limits, zoom and dive, the throw cursor's
// fade, the units that get no step, the menu keys of the step, the markers
// behind the camera and near the centre, the damage and blink colours and
// the target information by difficulty and side.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "engine/camera.h"
#include "engine/fonts/font.h"
#include "entities/action_classes.h"
#include "entities/person.h"
#include "entities/target.h"
#include "input/input.h"
#include "input/user_action_table.h"
#include "objects/object_actions.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/fixed_answer_engine.h"
#include "tests/ui/ingame/in_game_ui_fixtures.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "textures/texture.h"
#include "ui/ingame/in_game_ui.h"
#include "ui/ingame/in_game_ui_world.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_brain.h"
#include "unitai/unit_crew_brains.h"

namespace hud_test {
namespace {

// Steps and draws an InGameUI against doubles that the tests fill by hand and read back. The world
// double answers the UI's questions about keys, camera, player, difficulty and damage, and the
// engine double keeps the quads and texts that drawing produces. Both sit in global slots, so the
// fixture installs them before it builds the UI and restores the previous ones afterwards. Keys
// stay as set until a test replaces them and the game clock moves only when a test moves it, so a
// test that needs the menu filled runs several steps and advances the clock between them.
struct DrawnQuad {
  const Texture* texture;
  Rect2D rect;
  uint32_t color;
};

class RecordingEngine final : public vorn::test::FixedAnswerEngine {
 public:
  // The 1000 by 750 screen has the same proportions as the 1 to 0.75 view given to the fixture's
  // camera, and the marker test's edge check counts in these pixels.
  RecordingEngine() : FixedAnswerEngine(1000, 750) {}
  // Of the corner colours only the first is kept, so a quad shaded differently at its corners
  // would not be noticed here.
  void Draw2DFull(const Draw2DFullParams& params, const Rect2D& rect, const Rect2D&) override {
    quads.push_back({params.texture, rect, params.colors[0]});
  }
  void DrawTextScaled(const PixelPoint&, const Rect2D&, const TextAttributes& attributes,
                      const char* text) override {
    texts.emplace_back(text);
    textColors.push_back(attributes.color);
  }
  void Clear() {
    quads.clear();
    texts.clear();
    textColors.clear();
  }
  std::vector<DrawnQuad> quads;
  std::vector<std::string> texts;
  std::vector<uint32_t> textColors;
};

// Held values and this frame's presses by user-action name.
class ScriptedInput final : public ActionQueries {
 public:
  float GetAction(int32_t action, bool, bool) override { return Value(held, action); }
  bool GetActionDown(int32_t action, bool, bool) override { return Value(pressed, action) > 0.0f; }
  bool GetActionUp(int32_t, bool, bool) override { return false; }
  // The two directions cancel out: with both held at 1 the axis reads 0.
  float GetAxis(int32_t, int32_t positive, int32_t negative, bool, bool) override {
    return Value(held, positive) - Value(held, negative);
  }
  std::map<std::string, float> held;
  std::map<std::string, float> pressed;

 private:
  // Tests write keys by name while the UI asks by number, so each name is looked up until one
  // gives the number asked for. An action that is not in the map reads 0, which means not held and
  // not pressed.
  static float Value(const std::map<std::string, float>& values, int32_t action) {
    for (const auto& [name, value] : values)
      if (FindUserAction(name.c_str()) == action) return value;
    return 0.0f;
  }
};

class HudWorld final : public InGameUIWorld, public ActionManagerWorld {
 public:
  // One object fills both slots, so the UI and the action manager see the same unit and camera.
  // Each displaced world is kept for the destructor.
  HudWorld()
      : previousUI_(InstallInGameUIWorld(this)),
        previousManager_(InstallActionManagerWorld(this)) {}
  ~HudWorld() override {
    InstallInGameUIWorld(previousUI_);
    InstallActionManagerWorld(previousManager_);
  }
  ActionQueries& Input() const override { return input; }
  const Object* PlayerEntity() const override { return player; }
  AIBrain* CameraUnit() const override { return unit; }
  std::optional<Matrix4> SceneCamera() const override { return kIdentityMatrix4; }
  // A flag is on when its name is in the map; the stored bool is not read.
  bool DifficultyFlag(const char* name) const override { return flags.count(name) > 0; }
  int32_t DifficultyIndex() const override { return difficulty; }
  bool WeaponCanAim(const AIBrain&, WorldCameraType) const override { return true; }
  bool ConnectionLost() const override { return lost; }
  RString TargetName(const Target&) const override { return RString("Bob"); }
  int32_t ConnectionLostValue(const Object*) const override { return 7; }
  // A part without an entry counts as undamaged, so a test lists only the parts it wants coloured.
  float PartDamage(const Object&, int32_t part) const override {
    const auto found = damage.find(part);
    return found != damage.end() ? found->second : 0.0f;
  }
  std::map<int32_t, float> damage;
  // Only the connection text can be set by a test. Any other id comes back as itself, which keeps
  // drawn texts independent of a string table.
  RString Localize(const char* id) const override {
    return std::string(id) == "STR_MP_NO_MESSAGE" ? RString(lostText.c_str()) : RString(id);
  }
  std::string lostText;

  // Input() is const but has to hand out a reference that can be changed, hence mutable.
  mutable ScriptedInput input;
  const Object* player = nullptr;
  AIBrain* unit = nullptr;
  std::map<std::string, bool> flags;
  int32_t difficulty = 0;
  bool lost = false;

 private:
  const InGameUIWorld* previousUI_;
  const ActionManagerWorld* previousManager_;
};

// A target record of an object on a side.
class SideTarget final : public Target {
 public:
  SideTarget(Object* object, int32_t side) : Target(ObjectLink(object)), side_(side) {}
  EntityType* GetType() const override { return nullptr; }
  Vector3 GetSpeed() const override { return {}; }
  bool IsVanishedOrDestroyed() const override { return false; }
  bool IsDestroyed() const override { return false; }
  bool IsVanished() const override { return false; }
  int32_t GetSide() const override { return side_; }
  Time GetLastSeen() const override { return Time(0); }
  // The record reports no distance and no position of its own. The distance drawn for a target
  // must therefore come from the linked object.
  float DistanceTo(const Vector3&) const override { return 0.0f; }
  float DistanceSquaredTo(const Vector3&) const override { return 0.0f; }
  Vector3 GetPosition() const override { return {}; }
  Vector3 GetDirection() const override { return {}; }
  bool IsKindOf(const EntityType*) const override { return false; }
  void SetPosition(const Vector3&) override {}
  float GetSize() const override { return 1.0f; }
  Vector3 GetAimPoint() const override { return {}; }
  Vector3 GetAimPointFor(bool) const override { return {}; }
  Vector3 GetAimPointAlt() const override { return {}; }
  bool IsKnownAlive() const override { return true; }
  bool IsExact() const override { return true; }
  LSError SaveRef(ParamArchive&) const override { return LSOK; }

 private:
  int32_t side_;
};

// A person that offers one shown action of its own.
class OfferingPerson final : public Person {
 public:
  explicit OfferingPerson(EntityAIType* type) : Person(nullptr, type, CreationRecord{}) {}
  void GetActions(const ActionCollector& collect, EntityAI*) override {
    // A new action object is made for every gathering, so the menu has to recognise the same
    // action from frame to frame by its content; by address its age would never reach 0.1 s.
    // showWindow and hideOnUse keep the defaults of UIAction, and the key test relies on them: the
    // menu does not open by itself and closes after use.
    UIAction entry(Ref<Action>(new ActionBasic(5, this)));
    entry.show = true;
    entry.priority = 1.0f;
    entry.shortcut = shortcut;
    collect(entry);
  }
  void PerformAction(const Action& action, EntityAI*) override { ++performed; }
  int32_t shortcut = -1;
  int performed = 0;
};

class HudTest : public vehicles_test::VehicleTest {
 protected:
  // The brain factory precedes the persons, whose units come from it, and the engine is installed
  // before the UI is built. The cursor values are changed before the config text is parsed, since
  // later changes to the map would not reach the UI.
  HudTest() : previousBrains_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    previousEngine_ = InstallDrawingEngine(&engine_);
    UseVehicles("");
    person_ = Ref<Person>(new OfferingPerson(PlainType("PersonBase")));
    target_ = MakePerson();
    Matrix4 ahead = kIdentityMatrix4;
    ahead.position = Vector3(0.0f, 0.0f, 10.0f);
    target_->Move(ahead);
    world_.unit = UnitOfPerson(*person_);
    world_.player = person_.Get();
    auto classes = in_game_ui_fixtures::MandatoryClasses();
    // The fade speed of 2 per second and the mission fade of 0.2 are the numbers behind the
    // expected values in the throw cursor and marker tests.
    classes["Cursor"]["throwCursorFadeSpeed"] = "2";
    classes["Cursor"]["missionFade"] = "0.2";
    config_ = std::make_unique<ParamFile>();
    entities_test::ParseConfig(*config_, in_game_ui_fixtures::ConfigText(classes));
    ui_ = std::make_unique<InGameUI>(*config_, nullptr);
    camera_.SetTransform(kIdentityMatrix4);
    camera_.SetPerspective(1.0f, 1000.0f, 1.0f, 0.75f, 1.0f, 1.0f, 1.0f);
    camera_.Adjust(&engine_);
  }
  ~HudTest() override {
    // The UI is destroyed first, while the engine it was built with is still installed; the world
    // double is a member and outlives this body.
    ui_.reset();
    InstallDrawingEngine(previousEngine_);
    InstallPersonBrainFactory(previousBrains_);
  }
  MarkerStyle Marker(bool keepOnEdge, bool fade) const {
    MarkerStyle style;
    style.texture = ui_->Config().cursor.mission.Get();
    style.width = 0.02f;
    style.height = 0.03f;
    style.sizeScale = -1.0f;
    // The colour is fully opaque, so the alpha read from a drawn quad is the fade alone.
    style.color = PackedColor(0xFF336699u);
    style.keepOnEdge = keepOnEdge;
    style.fadeNearCentre = fade;
    return style;
  }

  PersonBrainFactory previousBrains_;
  RecordingEngine engine_;
  Engine* previousEngine_ = nullptr;
  HudWorld world_;
  Ref<Person> person_;
  Ref<Person> target_;
  std::unique_ptr<ParamFile> config_;
  std::unique_ptr<InGameUI> ui_;
  Camera camera_;
};

TEST_F(HudTest, ACursorPushedPastItsLimitTurnsTheGroupCameraByHalfTheExcess) {
  InGameUI::FreeCamera& free = ui_->FreeCameraState();
  // The limit is 0.75, so an offset of 1.0 exceeds it by 0.25. The step puts the offset back to
  // 0.75 and turns the heading by half of that, -0.125.
  free.offsetX = 1.0f;
  ui_->SimulateHUD(camera_, WorldCameraType::kGroup, 0.02f);
  EXPECT_FLOAT_EQ(free.offsetX, 0.75f);
  EXPECT_FLOAT_EQ(free.heading, -0.125f);
  free.offsetY = -5.0f;
  for (int i = 0; i < 10; ++i) {
    // Each step pulls the offset back to its limit, so it has to be pushed out again before every
    // step for the dive to keep growing until it stops.
    free.offsetY = -5.0f;
    ui_->SimulateHUD(camera_, WorldCameraType::kGroup, 0.02f);
  }
  EXPECT_FLOAT_EQ(free.dive, -1.2566371f) << "the dive stops at -72 degrees";
  // Outside the group camera nothing of the free camera moves.
  free.offsetX = 2.0f;
  ui_->SimulateHUD(camera_, WorldCameraType::kInternal, 0.02f);
  EXPECT_FLOAT_EQ(free.offsetX, 2.0f);
  EXPECT_FLOAT_EQ(free.heading, -0.125f);
}

TEST_F(HudTest, ZoomKeysHeldEndExactlyAtTheLimits) {
  ui_->SetCameraType(WorldCameraType::kGroup);
  struct Case {
    const char* key;
    float limit;
  };
  for (const Case& c : {Case{"ZoomOut", 4.0f}, Case{"ZoomIn", 0.25f}}) {
    world_.input.held = {{c.key, 1.0f}};
    // Forty steps of 0.1 s hold the key for 4 s, long enough to run into the limit. The second
    // case starts from the 4.0 the first one left and crosses the whole range. The comparison is
    // exact because the zoom must be set to the limit and not merely come near it.
    for (int i = 0; i < 40; ++i) ui_->CamGroupActions(0.1f);
    EXPECT_EQ(ui_->FreeCameraState().zoom, c.limit) << c.key;
  }
  // The assignment replaces the whole map, which also releases the zoom key.
  world_.input.held = {{"LookLeft", 1.0f}, {"AimRight", 1.0f}};
  ui_->CamGroupActions(0.5f);
  EXPECT_FLOAT_EQ(ui_->FreeCameraState().heading, 0.5f);
  EXPECT_FLOAT_EQ(ui_->FreeCameraState().offsetX, 1.5f) << "the step's limits come later";
  ui_->SetCameraType(WorldCameraType::kInternal);
  ui_->CamGroupActions(0.5f);
  EXPECT_FLOAT_EQ(ui_->FreeCameraState().heading, 0.5f) << "only the group camera";
}

TEST_F(HudTest, TheThrowCursorFadesBackToOne) {
  // At a speed of 2, a quarter of a second takes off 0.5: 1.7 becomes 1.2. The next step would
  // give 0.7 and is stopped at 1, and a scale that starts below 1, such as 0.8, goes straight to
  // 1.
  ui_->ThrowCursorScale() = 1.7f;
  ui_->FadeThrowCursor(0.25f);
  EXPECT_FLOAT_EQ(ui_->ThrowCursorScale(), 1.2f);
  ui_->FadeThrowCursor(0.25f);
  EXPECT_EQ(ui_->ThrowCursorScale(), 1.0f);
  ui_->ThrowCursorScale() = 0.8f;
  ui_->FadeThrowCursor(0.25f);
  EXPECT_EQ(ui_->ThrowCursorScale(), 1.0f);
}

TEST_F(HudTest, AnUnconsciousOrDeadUnitGetsNoStep) {
  for (const int32_t life : {1, 4}) {
    world_.unit->SetLifeState(life);
    // The offset lies past its limit and a key is pressed, so a step that ran in part would show
    // in the camera or in the menu.
    ui_->FreeCameraState().offsetX = 1.0f;
    world_.input.pressed = {{"Action", 1.0f}};
    ui_->SimulateHUD(camera_, WorldCameraType::kGroup, 0.02f);
    EXPECT_FLOAT_EQ(ui_->FreeCameraState().offsetX, 1.0f) << life;
    EXPECT_FALSE(ui_->Menu().IsUp()) << life;
  }
  // The offset of 1.0 is still there from the loop. That the same call now cuts it to 0.75 shows
  // that the life state alone had held the step back.
  world_.unit->SetLifeState(0);
  ui_->SimulateHUD(camera_, WorldCameraType::kGroup, 0.02f);
  EXPECT_FLOAT_EQ(ui_->FreeCameraState().offsetX, 0.75f);
}

TEST_F(HudTest, NextActionOnAHiddenMenuOpensItWithoutMovingTheSelection) {
  world_.input.pressed = {};
  // The steps see the clock at 0, 60 and 120 ms from the first one, so at the third the action has
  // been offered longer than the 0.1 s for which the menu holds entries back.
  for (int i = 0; i < 3; ++i) {
    ui_->SimulateHUD(camera_, WorldCameraType::kInternal, 0.05f);
    GlobalGameTime = GlobalGameTime.AddMilliseconds(60);
  }
  ASSERT_GE(ui_->Menu().GetSelectedIndex(), 0) << "the person's own action is listed";
  ui_->Menu().Hide();
  world_.input.pressed = {{"NextAction", 1.0f}};
  ui_->SimulateHUD(camera_, WorldCameraType::kInternal, 0.05f);
  EXPECT_TRUE(ui_->Menu().IsVisible());
  // The key press is used up by opening the menu; moving on as well would have left an action
  // selected.
  EXPECT_EQ(ui_->Menu().Selected(), nullptr);
  // The fixture does not reset the clock, so a test that moves it puts it back itself.
  GlobalGameTime = Time(0);
}

TEST_F(HudTest, TheActionKeyPerformsTheSelectionUnlessTheConnectionIsLost) {
  auto& offering = static_cast<OfferingPerson&>(*person_);
  // Each frame replaces the pressed keys, so a press lasts one frame, and the 60 ms that follow
  // make three frames enough to list the action.
  const auto frame = [&](std::map<std::string, float> pressed) {
    world_.input.pressed = std::move(pressed);
    ui_->SimulateHUD(camera_, WorldCameraType::kInternal, 0.05f);
    GlobalGameTime = GlobalGameTime.AddMilliseconds(60);
  };
  for (int i = 0; i < 3; ++i) frame({});
  ASSERT_FALSE(ui_->Menu().IsUp());
  frame({{"Action", 1.0f}});
  EXPECT_TRUE(ui_->Menu().IsVisible()) << "the first press opens the list";
  EXPECT_EQ(offering.performed, 0);
  world_.lost = true;
  // The list is already open from the first press, so the lost connection is the only thing that
  // can stop this one. The same press performs the action once the connection is back.
  frame({{"Action", 1.0f}});
  EXPECT_EQ(offering.performed, 0) << "refused while the connection is lost";
  world_.lost = false;
  frame({{"Action", 1.0f}});
  EXPECT_EQ(offering.performed, 1);
  EXPECT_FALSE(ui_->Menu().IsUp()) << "hidden on use";
  // A shortcut performs its entry whatever the switches and the connection.
  offering.shortcut = FindUserAction("Help");
  world_.lost = true;
  // The entries gathered from here on carry the shortcut, and three frames without a key give them
  // time to be listed before Help is pressed.
  for (int i = 0; i < 3; ++i) frame({});
  frame({{"Help", 1.0f}});
  EXPECT_EQ(offering.performed, 2);
  GlobalGameTime = Time(0);
}

TEST_F(HudTest, TheConnectionLostTextTakesOneNumberAndNothingElseFromItsFormat) {
  world_.lost = true;
  struct Case {
    std::string format;
    std::string drawn;
  };
  // In the second case the first %d takes the 7 and %% becomes a single percent sign, while %s, %n
  // and the second %d are drawn as they stand. A plain printf call would look for arguments that
  // nobody passed. The third case shows that a text of 300 characters is cut to 255.
  const std::vector<Case> cases{{"No message for %d s", "No message for 7 s"},
                                {"%s %n %d%% %d", "%s %n 7% %d"},
                                {std::string(300, 'x'), std::string(255, 'x')}};
  for (const Case& c : cases) {
    world_.lostText = c.format;
    engine_.Clear();
    // While the connection is lost DrawHUD returns false, and the message is the only text it
    // draws.
    EXPECT_FALSE(ui_->DrawHUD(camera_, WorldCameraType::kInternal));
    ASSERT_EQ(engine_.texts.size(), 1u) << c.format;
    EXPECT_EQ(engine_.texts[0], c.drawn);
  }
}

TEST_F(HudTest, AMarkerBehindTheCameraIsAnArrowAtTheEdgeOnlyWhenKept) {
  const Vector3 behind(0.0f, 0.0f, -5.0f);
  ui_->DrawMarker(camera_, behind, Marker(false, false));
  EXPECT_TRUE(engine_.quads.empty());
  ui_->DrawMarker(camera_, behind, Marker(true, false));
  ASSERT_EQ(engine_.quads.size(), 1u);
  EXPECT_NE(engine_.quads[0].texture, ui_->Config().cursor.mission.Get()) << "the arrow instead";
  const Rect2D& at = engine_.quads[0].rect;
  // The point is straight behind the camera, with no lean to left or right, so either side edge is
  // accepted. The right one is at 1000 pixels, with one pixel allowed for rounding.
  EXPECT_TRUE(at.x == 0.0f || at.x + at.w >= 999.0f) << "on a side edge at " << at.x;
  engine_.Clear();
  // The same style without keepOnEdge is drawn with its own texture once the point is in front, so
  // it was the place and not the style that suppressed the first marker.
  ui_->DrawMarker(camera_, Vector3(0.0f, 0.0f, 5.0f), Marker(false, false));
  ASSERT_EQ(engine_.quads.size(), 1u);
  EXPECT_EQ(engine_.quads[0].texture, ui_->Config().cursor.mission.Get());
}

TEST_F(HudTest, MarkersFadeNearTheScreenCentre) {
  struct Case {
    const char* name;
    Vector3 point;
    uint32_t alpha;
  };
  // At the centre the mission fade of 0.2 applies in full: 0.2 * 255 is 51. The other point, at
  // 0.95 of its depth to the side and 0.7 up, is still inside the 1 by 0.75 view but far enough
  // out to stay opaque.
  for (const Case& c : {Case{"centre", Vector3(0.0f, 0.0f, 10.0f), 51u},
                        Case{"corner", Vector3(-9.5f, 7.0f, 10.0f), 255u}}) {
    engine_.Clear();
    ui_->DrawMarker(camera_, c.point, Marker(false, true));
    ASSERT_EQ(engine_.quads.size(), 1u) << c.name;
    EXPECT_EQ(engine_.quads[0].color >> 24, c.alpha) << c.name;
    // The fade may change only the top byte; the red, green and blue of the marker stay as given.
    EXPECT_EQ(engine_.quads[0].color & 0xFFFFFFu, 0x336699u) << c.name;
  }
}

TEST_F(HudTest, DamageAndBlinkColoursBlendByTheirRules) {
  // "color" green, "colorHalfDammage" yellow, "colorFullDammage" red.
  EXPECT_EQ(ui_->DamageColor(0.05f).value, 0xFF00FF00u);
  // Halfway between green and yellow the red part is half of 255, rounded to 0x80, while green
  // stays full. Halfway from yellow to red it is the green part that has dropped to 0x80.
  EXPECT_EQ(ui_->DamageColor(0.25f).value, 0xFF80FF00u) << "halfway to yellow";
  EXPECT_EQ(ui_->DamageColor(0.65f).value, 0xFFFF8000u) << "halfway to red";
  EXPECT_EQ(ui_->DamageColor(0.9f).value, 0xFFFF0000u);
  const PackedColor a(0xFF102030u);
  const PackedColor b(0x80405060u);
  // The two colours differ in alpha too, and each comes back whole, so the blink switches between
  // them without mixing. 3.25 gives the same as 0.25 because only the place within the period
  // counts.
  EXPECT_EQ(BlinkColor(a, b, 0.25f).value, a.value);
  EXPECT_EQ(BlinkColor(a, b, 0.75f).value, b.value);
  EXPECT_EQ(BlinkColor(a, b, 3.25f).value, a.value) << "every period alike";
}

TEST_F(HudTest, TheVehicleStatusColoursEachImageByItsPartsDamage) {
  // The damages are picked from the colour test above, so each colour tells its part: 0.25 on part
  // 2 shows on the right track and 0.65 on part 3 on the left one. Part 4 has no entry, and the
  // images expected in green have no damage to show.
  world_.damage = {{1, 0.9f}, {2, 0.25f}, {3, 0.65f}, {5, 0.9f}};
  ui_->DrawVehicleStatus(camera_, *world_.unit);
  const TankDirectionConfig& tank = ui_->Config().tankDirection;
  struct Case {
    const Texture* image;
    uint32_t color;
  };
  // Hull, engine, left and right track, turret, gun, observer turret.
  const std::vector<Case> expected{
      {tank.hull.Get(), 0xFF00FF00u},      {tank.engine.Get(), 0xFFFF0000u},
      {tank.leftTrack.Get(), 0xFFFF8000u}, {tank.rightTrack.Get(), 0xFF80FF00u},
      {tank.turret.Get(), 0xFF00FF00u},    {tank.gun.Get(), 0xFFFF0000u},
      {tank.obsTurret.Get(), 0xFF00FF00u}};
  // Style 2 draws no shadow: one quad an image.
  ASSERT_EQ(engine_.quads.size(), expected.size());
  // The quads are compared by index, so the order in which the images are drawn is part of what is
  // checked. The size check above must abort on failure, or this loop could read past the end.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(engine_.quads[i].texture, expected[i].image) << i;
    EXPECT_EQ(engine_.quads[i].color, expected[i].color) << i;
  }
  EXPECT_LT(engine_.quads[6].rect.w, engine_.quads[0].rect.w) << "the observer's smaller square";
}

TEST_F(HudTest, TargetInformationFollowsTheDifficultyAndTheSide) {
  world_.flags = {{"HUD", true}, {"EnemyTag", true}, {"FriendlyTag", true}};
  struct Case {
    const char* name;
    int32_t side;
    int32_t difficulty;
    bool info;
  };
  // Against the first case each of the others changes one value, the difficulty or the side, so
  // either one alone is enough to suppress the information.
  for (const Case& c : {Case{"an enemy at difficulty 0", 0, 0, true},
                        Case{"difficulty 2", 0, 2, false}, Case{"side 3", 3, 0, false}}) {
    SideTarget record(target_.Get(), c.side);
    ui_->SetCursorObject(&record);
    world_.difficulty = c.difficulty;
    engine_.Clear();
    EXPECT_TRUE(ui_->DrawCursorAndTarget(camera_, WorldCameraType::kInternal, *world_.unit))
        << c.name;
    // The sprite is expected in every case: what the difficulty and the side take away is the
    // text, not the cursor.
    EXPECT_EQ(engine_.quads.size(), 1u) << c.name << ": the cursor sprite is drawn";
    if (c.info) {
      ASSERT_EQ(engine_.texts.size(), 2u) << c.name;
      // The target person was placed 10 m ahead of the camera by the fixture.
      EXPECT_EQ(engine_.texts[0], "10 m");
      EXPECT_EQ(engine_.texts[1], "Bob");
      EXPECT_EQ(engine_.textColors[1], side_colors::kOther) << "neither friend nor enemy";
    } else {
      EXPECT_TRUE(engine_.texts.empty()) << c.name;
    }
    // The record is local to this pass of the loop, so the UI lets go of it before it is
    // destroyed.
    ui_->SetCursorObject(nullptr);
  }
}

}  // namespace
}  // namespace hud_test
