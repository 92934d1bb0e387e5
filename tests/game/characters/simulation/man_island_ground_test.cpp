// A character on the sample island: it walks along the bridge deck's
// roadway without dropping through it, wades off the coast into the sea
// and swims where it is deep enough, and climbs the sample house's ladder,
// taken through the house's ladder action, along the ladder's two points.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "game/characters/simulation/man_surroundings.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"
#include "objects/object_network.h"
#include "src/base_world/base_world.h"
#include "static_objects/building.h"
#include "static_objects/building_type.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/sample_structures.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"
#include "tools/world_builder/world_description.h"

namespace man_island_ground_test {
namespace {

// Installs itself as the process-wide object network while it lives and puts null back at the end,
// so one instance at a time is the rule. Answering true to IsServer makes the simulation run with
// the server's authority, and the empty CreateLocalObject keeps new entities from being announced
// anywhere.
class GroundIslandServer final : public ObjectNetwork {
 public:
  GroundIslandServer() { InstallObjectNetwork(this); }
  ~GroundIslandServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

// A character whose moves carry it by a set displacement each step and
// otherwise stay as the test sets them.
class GroundIslandMan final : public Man {
 public:
  explicit GroundIslandMan(ManType& type) : Man(type, true, CreationRecord{}) {}
  // The mass and its inverse are separate overrides and must stay reciprocal: 80 kg goes with 1/80
  // = 0.0125.
  float GetMass() const override { return 80.0f; }
  float GetInvMass() const override { return 1.0f / 80.0f; }
  // Writes all four outputs on each call, because the caller hands them over by reference. The
  // elapsed time is ignored, so the offsets are metres per step and not per second; a test that
  // changes the step length changes the speed. On the ladder both offsets stay zero, which leaves
  // the climb alone to move the character.
  bool AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float, int32_t) override {
    events = 0;
    offsetX = sideStep;
    offsetZ = forwardStep;
    turn = 0.0f;
    return false;
  }
  float forwardStep = 0.0f;
  float sideStep = 0.0f;
};

// The actions of the ladder and the moves that show them: climbing moves
// are ladder moves, the others are not.
constexpr const char* kLadderActions =
    "Stop = \"\"; Default = \"\"; Die = \"\"; Up = \"\"; Down = \"\"; LadderOnUp = \"\"; LadderOffTop = \"\";"
    " LadderOffBottom = \"\";";
// A requested action is turned into a move by the action map of the running move. From
// LadderStill, which uses LadderActions, Up gives LadderUp and LadderOffTop gives LadderTopOff;
// under GroundActions both would give Stand. The ladder tests therefore set LadderStill before
// they step.
constexpr const char* kLadderActionMaps = R"(
  class GroundActions: NoActions { upDegree = 10; Default = "Stand"; Stop = "Stand"; Up = "Stand"; Down = "Stand";
                                   LadderOnUp = "LadderStill"; LadderOffTop = "Stand"; LadderOffBottom = "Stand"; };
  class LadderActions: NoActions { upDegree = 10; Default = "LadderStill"; Stop = "LadderStill"; Up = "LadderUp";
                                   Down = "LadderDown"; LadderOnUp = "LadderStill"; LadderOffTop = "LadderTopOff";
                                   LadderOffBottom = "LadderBottomOff"; };)";
// LadderUp and LadderDown inherit both the map and onLadder = 1 from LadderStill. Stand and the
// two leaving moves derive from Default without onLadder, so running one of them means the
// character is no longer climbing.
constexpr const char* kLadderStates = R"(
  class Stand: Default { Actions = "GroundActions"; };
  class LadderStill: Default { Actions = "LadderActions"; onLadder = 1; };
  class LadderUp: LadderStill {};
  class LadderDown: LadderStill {};
  class LadderTopOff: Default { Actions = "GroundActions"; };
  class LadderBottomOff: Default { Actions = "GroundActions"; };)";
// The sample house's class, with the ladder its configuration gives.
constexpr const char* kSampleHouse = R"(
  class Land_house_small { scope = 1; simulation = "house"; model = "structures\house_small"; coefInside = 2;
                           coefInsideHeur = 0.25; windSockExist = 0; ladders[] = {{"ladder_bottom", "ladder_top"}}; };
  class Land_flat_ladder: Land_house_small { model = "test\flat_ladder"; ladders[] = {{"rung", "rung"}}; };)";
// A shed whose ladder's two points are one.
constexpr const char* kFlatLadderModel = R"({"levels": [
  {"resolution": 1, "boxes": [{"min": [-2, 0, -2], "max": [2, 2, 2]}]},
  {"resolution": "geometry", "boxes": [{"min": [-2, 0, -2], "max": [2, 2, 2], "selection": "component01"}],
   "properties": {"class": "house"}},
  {"resolution": "memory", "points": {"rung": [3, 1, 0]}}]})";

// Builds the whole setting in its constructor: models, then the config that names them, then the
// landscape filled from the sample world. Tests then place characters with MakeMan and houses with
// House, both of which bind their types from that config.
class ManIslandGroundTest : public man_type_test::ManTypeTest {
 protected:
  ManIslandGroundTest() {
    RegisterBuildingTypes();
    // The model names entered here must match the model entries of the classes below, or the types
    // bound later find no such shape in the bank.
    EnterSurvivorModel("test\\ground_survivor");
    for (const char* name : {"bridge_deck", "house_small"}) EnterStructure(name);
    EnterModel("test\\flat_ladder", kFlatLadderModel);
    const std::string classes =
        std::string("class GroundSurvivor: ManBase { model = \"test\\ground_survivor\"; armor = 1; };") + kSampleHouse;
    // ManBase has to come first inside CfgVehicles since GroundSurvivor derives from it, just as
    // Land_house_small precedes Land_flat_ladder.
    const std::string text = "class CfgVehicles {" + std::string(man_type_test::kManBase) + classes + "};" +
                             man_moves_test::ManMovesClassText(kLadderStates, "", "TestMoves", kLadderActions,
                                                               kLadderActionMaps);
    entities_test::ParseConfig(global_.Config(), text);
    bank_.SetConfig(&global_.Config());
    landscape_ = CreateLandscape(nullptr, nullptr);
    // The seams are in place before the world is built and are taken out again in the destructor
    // while the landscape still exists.
    InstallLandscapeObjectSeams(landscape_.get());
    std::string error;
    const bool built = world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                                                 "sampleisland.json", *landscape_, built_, error);
    // A fatal ASSERT returns from its function and cannot be used in a constructor, so a failed
    // build is recorded here and the test body still runs.
    EXPECT_TRUE(built) << error;
    Scenery& scenery = landscape_->GetScenery();
    // The cell bounds are brought up to date after the island's objects are placed, so that
    // lookups by cell take them in. Cells without an object list give null and are skipped.
    for (int z = 0; z < scenery._landRange; ++z) {
      for (int x = 0; x < scenery._landRange; ++x) {
        if (ObjectListFull* const list = landscape_->_objectGrid.Get(x, z)) list->RecomputeBounds();
      }
    }
  }
  // Releases from the dependants down: the houses first, then the seams, then the records about
  // this world while its address is still valid, then the built objects, and the landscape last.
  ~ManIslandGroundTest() override {
    houses_.clear();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    built_.objects.reset();
    landscape_.reset();
  }

  // Once for the island's objects and once for the entity types, which
  // ask the shape bank with their own flags.
  void EnterStructure(const char* name) {
    EnterStructureWithFlags(name, 0);
    EnterStructureWithFlags(name, 2);
  }
  void EnterStructureWithFlags(const char* name, int flags) {
    Ref<LODShape> model = sample_structures::EnterSampleStructure(name, flags);
    ASSERT_TRUE(model);
    models_.push_back(model);
  }

  Object* Structure(const char* name) const { return sample_structures::FindSampleStructure(*landscape_, name); }

  // A house of the class standing where the island's object stands.
  Building& House(const char* className, const Matrix4& at) {
    // The cast is unchecked, so className must name a class whose simulation is "house".
    auto* const type = static_cast<BuildingType*>(BoundType(className));
    EXPECT_NE(type, nullptr);
    type->AddShapeUse();
    // The size is read before the push, so the first house of a test gets number 40 and the second
    // 41, which keeps their creation records apart.
    houses_.push_back(Ref<Object>(type->CreateObject(true, CreationRecord{3, 40 + static_cast<int>(houses_.size())})));
    // The reference survives later growth of the vector, because the vector holds Refs and not the
    // buildings themselves. It is good until houses_ is cleared.
    Building& house = *static_cast<Building*>(houses_.back().Get());
    house.SetTransform(at);
    return house;
  }

  // The feet at the point.
  Ref<GroundIslandMan> MakeMan(const Vector3& feet) {
    Ref<GroundIslandMan> man(new GroundIslandMan(*static_cast<ManType*>(BoundType("GroundSurvivor"))));
    // The state's position is the model's origin, not the feet. Taking the contact offset away
    // here is the inverse of Feet, which adds it back.
    man->ManState().SetPosition(feet - man->GetLandContactOffset());
    // The object's transform is set once so the ground test starts from the right place, and again
    // afterwards to take over what the test changed in the state.
    man->SetTransform(man->ManState().Transform());
    man->GroundTest(man->ManState(), 0.0f, 0.0f, true);
    man->SetTransform(man->ManState().Transform());
    return man;
  }
  float Feet(const ::Man& man) const { return (man.ManState().Position() + man.GetLandContactOffset()).y; }
  int32_t MoveId(const ::Man& man, const char* name) const { return man.Type().moveType->GetMoveId(name); }

  // Where along the line from the island's centre (400, 400) toward +x the
  // sea over the seabed is that deep.
  Vector3 SeaDepthAt(float depth) const {
    const float sea = landscape_->GetSeaLevel();
    // Bisection needs water shallower than the wanted depth at the near end and deeper at the far
    // end. Dry land at the near end gives a negative depth, which counts as shallower.
    float near = 400.0f;
    float far = 780.0f;
    // The bracket is 380 m wide, so about 24 halvings bring it down to the spacing of floats at
    // this size; the remaining rounds change next to nothing.
    for (int i = 0; i < 60; ++i) {
      // The first middle is 590. If the water there is shallower than the wanted depth, the near
      // end moves out to 590, otherwise the far end moves in to it.
      const float middle = 0.5f * (near + far);
      (sea - landscape_->SurfaceY(middle, 400.0f) < depth ? near : far) = middle;
    }
    // The height is the seabed's and not the sea's, so a character made here stands on the bottom
    // with the water above its feet.
    return {near, landscape_->SurfaceY(near, 400.0f), 400.0f};
  }

  // Declared first so that it is destroyed after the landscape and the houses, which may still ask
  // for the network while they go.
  GroundIslandServer server_;
  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
  std::vector<Ref<Object>> houses_;
};

TEST_F(ManIslandGroundTest, AWalkAlongTheBridgeDeckStaysOnItsRoadwayAboveTheRoad) {
  const Object* const deck = Structure("bridge_deck");
  ASSERT_NE(deck, nullptr);
  const Vector3 middle = deck->GetVisualState().Position();
  // The query starts 3 m above the deck's own position, not from the terrain, so that it meets the
  // roadway and not the ground beneath.
  const float top = landscape_->RoadSurfaceY(Vector3(378.0f, middle.y + 3.0f, 470.0f), nullptr, nullptr, nullptr, 0,
                                             nullptr, nullptr);
  // Guards the walk against proving nothing: had the query returned the terrain, the character
  // would be walking on plain ground.
  ASSERT_GT(top - landscape_->SurfaceY(378.0f, 470.0f), 4.0f) << "the deck stands over the road";
  Ref<GroundIslandMan> man = MakeMan(Vector3(378.0f, top, 470.0f));
  ASSERT_TRUE(man->IsOnLand());
  EXPECT_EQ(man->groundObject.Get(), deck);
  man->sideStep = 0.1f;  // 2 m/s along the deck in 0.05 s steps
  // Forty steps of 0.1 m carry the character from x = 378 to 382 in two seconds. A fall stops the
  // test at once, since later steps would only repeat the failure.
  for (int i = 0; i < 40; ++i) {
    man->Simulate(0.05f, 0);
    ASSERT_FALSE(man->fallingFree) << "step " << i;
    EXPECT_EQ(man->groundObject.Get(), deck) << "step " << i;
  }
  EXPECT_NEAR(man->ManState().Position().x, 382.0f, 1e-2f) << "four metres along the deck";
  EXPECT_NEAR(Feet(*man), top, 0.05f) << "on the roadway, not through it";
}

TEST_F(ManIslandGroundTest, OffTheCoastTheCharacterSwimsFromItsDepthAndStandsAgainInTheShallows) {
  struct Case {
    const char* name;
    float depth;
    bool swimmingBefore;
    bool swimming;
  };
  // The depth at which swimming changes depends on the state before. A walker still wades at 1.2 m
  // and swims at 1.5 m, while a swimmer goes on at 0.9 m and stands at 0.6 m.
  const Case cases[] = {
      {"wading 1.2 m deep", 1.2f, false, false},
      {"1.5 m deep", 1.5f, false, true},
      {"a swimmer over 0.9 m", 0.9f, true, true},
      {"a swimmer over 0.6 m", 0.6f, true, false},
  };
  for (const Case& c : cases) {
    const Vector3 seabed = SeaDepthAt(c.depth);
    Ref<GroundIslandMan> man = MakeMan(seabed);
    // Set after MakeMan, whose own ground test may already have decided about swimming at this
    // depth.
    man->swimming = c.swimmingBefore;
    man->GroundTest(man->ManState(), 0.0f, 0.1f, true);
    EXPECT_TRUE(man->IsInWater()) << c.name;
    EXPECT_NEAR(man->waterDepth, c.depth, 0.05f) << c.name;
    EXPECT_EQ(man->swimming, c.swimming) << c.name;
  }
  // With legs broken a character never swims, however deep.
  Ref<GroundIslandMan> lame = MakeMan(SeaDepthAt(3.0f));
  // MakeMan tested the ground with whole legs in 3 m of water, so the flag is cleared before the
  // damage is set and the test repeated.
  lame->swimming = false;
  lame->SetDamageRaw(0.99f);
  lame->GroundTest(lame->ManState(), 0.0f, 0.1f, true);
  EXPECT_FALSE(lame->swimming);
}

class ManIslandLadderTest : public ManIslandGroundTest {
 protected:
  ManIslandLadderTest() {
    const Object* const sample = Structure("house_small");
    EXPECT_NE(sample, nullptr);
    // Leaves house_ null when the island has no such object, which is why the ladder tests begin
    // by asserting it.
    if (sample == nullptr) return;
    house_ = &House("Land_house_small", sample->GetVisualState().Transform());
    // Read after the house has its transform, because the points are compared with the character's
    // world position.
    top_ = house_->GetLadderPoint(0, true);
    bottom_ = house_->GetLadderPoint(0, false);
    man_ = MakeMan(bottom_ + Vector3(0.5f, 0.0f, 0.0f));
  }
  // The house's ladder action, as a person's user action performs it.
  void TakeFromBelow() {
    const Ref<ActionLadderPos> action(new ActionLadderPos(building_action::kLadderOnUp, house_, 0, 0));
    house_->PerformAction(*action, man_.Get());
  }

  Building* house_ = nullptr;
  Vector3 top_;
  Vector3 bottom_;
  Ref<GroundIslandMan> man_;
};

TEST_F(ManIslandLadderTest, ClimbingAtOneMetreASecondAdvancesByOneOverTheLadderLength) {
  ASSERT_NE(house_, nullptr);
  ASSERT_EQ(house_->LadderCount(), 1);
  TakeFromBelow();
  ASSERT_EQ(man_->ladderIndex, 0) << "the house's ladder action took the ladder";
  ASSERT_TRUE(man_->IsOnLadder(*house_, 0));
  EXPECT_EQ(man_->ladderPosition, 0.0f) << "from below";
  const float length = (top_ - bottom_).Size();
  ASSERT_NEAR(length, 3.24f, 0.01f) << "the sample house's ladder";
  // The step keeps the character on the ladder only while its running move is a ladder move, so
  // the move is set by hand here.
  man_->ManState().movesState.primary.move = MoveId(*man_, "LadderStill");
  man_->ladderClimbSpeed = 1.0f;
  man_->Simulate(1.0f, 0);
  // The position is a fraction of the ladder, 0 at the foot and 1 at the top. One metre on 3.24 m
  // gives about 0.309.
  EXPECT_NEAR(man_->ladderPosition, 1.0f / length, 1e-5f);
  EXPECT_EQ(man_->moveWanted, MoveId(*man_, "LadderUp"));
  const Vector3 on = bottom_ + (top_ - bottom_) * man_->ladderPosition;
  EXPECT_NEAR((man_->ManState().Position() - on).Size(), 0.0f, 1e-4f) << "on the line between the points";
}

TEST_F(ManIslandLadderTest, TheClimbPlaysItsActionBySpeedAndLeavesWithANonLadderMove) {
  ASSERT_NE(house_, nullptr);
  TakeFromBelow();
  ASSERT_EQ(man_->ladderIndex, 0);
  struct Case {
    const char* name;
    float position;
    float speed;
    const char* played;
    float after;
  };
  // One second at 1 m/s is about 0.309 of the ladder: 0.9 would become 1.21 and is held at 1, and
  // 0.1 would become -0.21 and is held at 0. A negative "after" means the position is not
  // compared.
  const Case cases[] = {
      {"up past the top", 0.9f, 1.0f, "LadderTopOff", 1.0f},
      {"0.05 m/s is a stop", 0.5f, 0.05f, "LadderStill", -1.0f},
      {"down past the foot", 0.1f, -1.0f, "LadderBottomOff", 0.0f},
      {"down", 0.5f, -0.5f, "LadderDown", -1.0f},
  };
  for (const Case& c : cases) {
    man_->ManState().movesState.primary.move = MoveId(*man_, "LadderStill");
    // Cleared so that a move wanted by the previous case cannot pass for this one's.
    man_->moveWanted = -1;
    man_->ladderPosition = c.position;
    man_->ladderClimbSpeed = c.speed;
    man_->Simulate(1.0f, 0);
    EXPECT_EQ(man_->moveWanted, MoveId(*man_, c.played)) << c.name;
    if (c.after >= 0.0f) {
      EXPECT_EQ(man_->ladderPosition, c.after) << c.name;
    }
    // Passing an end only asks for the leaving move; the ladder is held until a move that is no
    // ladder move is running.
    EXPECT_EQ(man_->ladderIndex, 0) << c.name;
  }
  // A move that is no ladder move takes the character off the ladder.
  man_->ManState().movesState.primary.move = MoveId(*man_, "Stand");
  man_->Simulate(0.1f, 0);
  EXPECT_EQ(man_->ladderIndex, -1);
  EXPECT_EQ(man_->ladderBuilding.Get(), nullptr);
  EXPECT_FALSE(man_->LadderStep(0.1f, 0)) << "off the ladder the normal movement runs";
}

TEST_F(ManIslandLadderTest, AUnitThatMayNotActLetsGoOfTheLadder) {
  ASSERT_NE(house_, nullptr);
  struct Case {
    const char* name;
    LifeState state;
    bool stays;
  };
  // Asleep and unconscious units can act; a life state of 4 or more cannot.
  const Case cases[] = {
      {"alive", LifeState::Alive, true},
      {"unconscious", LifeState::Unconscious, true},
      {"held from acting", static_cast<LifeState>(4), false},
  };
  for (const Case& c : cases) {
    TakeFromBelow();
    ASSERT_EQ(man_->ladderIndex, 0) << c.name;
    man_->Brain()->lifeState = static_cast<int32_t>(c.state);
    man_->ManState().movesState.primary.move = MoveId(*man_, "LadderStill");
    man_->moveWanted = -1;
    man_->ladderPosition = 0.5f;
    man_->ladderClimbSpeed = 0.0f;
    man_->Simulate(0.1f, 0);
    // Letting go happens within this one step, halfway up and at zero speed, and the leaving move
    // is the top's even though no end was reached.
    EXPECT_EQ(man_->ladderIndex == 0, c.stays) << c.name;
    EXPECT_EQ(man_->moveWanted, MoveId(*man_, c.stays ? "LadderStill" : "LadderTopOff")) << c.name;
    man_->Brain()->lifeState = static_cast<int32_t>(LifeState::Alive);
    // The next case takes the ladder afresh, so a character that held on is taken off first; one
    // that let go already has index -1.
    if (man_->ladderIndex >= 0) man_->LeaveLadder();
  }
}

class LadderPlayerInput final : public ManInput {
 public:
  bool Active(int32_t action) const override { return ValueOf(action) > 0.5f; }
  float Value(int32_t action) const override { return ValueOf(action); }
  bool Changed(int32_t) const override { return false; }
  // An action that is not listed reads as 0, and the first entry wins if one is listed twice.
  // Active needs more than 0.5, so the 0.6 used for "back" counts as active.
  float ValueOf(int32_t action) const {
    for (const auto& [key, value] : values) {
      if (key == action) return value;
    }
    return 0.0f;
  }
  std::vector<std::pair<int32_t, float>> values;
};

// The world's hook for the person-view action, counted.
class PersonViewCounter final : public ManSurroundings {
 public:
  // Installing returns the hooks that were there before, and the destructor puts them back.
  PersonViewCounter() : previous_(InstallManSurroundings(this)) {}
  ~PersonViewCounter() override { InstallManSurroundings(previous_); }
  void OnPersonViewAction(Man&) override { ++personViews; }
  int32_t personViews = 0;

 private:
  ManSurroundings* previous_;
};

TEST_F(ManIslandLadderTest, APlayerClimbsByItsInputAndAnAIByTheWayItTookTheLadder) {
  ASSERT_NE(house_, nullptr);
  TakeFromBelow();
  ASSERT_EQ(man_->ladderIndex, 0);
  // Filled with a non-zero value so that the clearing can be seen.
  man_->ManState().turnAndAim.fill(0.5f);
  // A null input selects the AI's way, checked before the character is given to a player below.
  man_->ProcessLadderInput(0.1f, nullptr);
  EXPECT_EQ(man_->ladderClimbSpeed, 1.0f) << "an AI climbs the way it took the ladder: up from below";
  for (const float value : man_->ManState().turnAndAim) EXPECT_EQ(value, 0.0f) << "its vehicle look is cleared";

  PersonViewCounter hooks;
  man_->SetRemotePlayer(2);
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, float>> input;
    float climb;
    float pan;
    int32_t personViews;
  };
  // Forward and back (0, 1) with fast and slow forward (4, 5), held to
  // [-1, 1]; the left look (80) pans the head a quarter turn; 61 is the
  // person-view action.
  const Case cases[] = {
      {"forward", {{0, 1.0f}}, 1.0f, 0.0f, 0},
      {"forward and fast", {{0, 1.0f}, {4, 1.0f}}, 1.0f, 0.0f, 0},
      {"back", {{1, 0.6f}}, -0.6f, 0.0f, 0},
      {"looking left", {{80, 1.0f}}, 0.0f, 1.5707964f, 0},
      {"the person view", {{61, 1.0f}}, 0.0f, 0.0f, 1},
  };
  for (const Case& c : cases) {
    LadderPlayerInput input;
    input.values = c.input;
    hooks.personViews = 0;
    man_->ProcessLadderInput(0.1f, &input);
    EXPECT_NEAR(man_->ladderClimbSpeed, c.climb, 1e-6f) << c.name;
    EXPECT_NEAR(man_->headYRotWantedPan, c.pan, 1e-6f) << c.name;
    EXPECT_EQ(hooks.personViews, c.personViews) << c.name;
  }
  // The gun and the look follow where the head is turned.
  LadderPlayerInput still;
  man_->headYRotWanted = 0.3f;
  man_->headXRotWanted = 0.1f;
  man_->ProcessLadderInput(0.1f, &still);
  EXPECT_NEAR(man_->gunYRotWanted, 0.3f, 1e-3f);
  EXPECT_NEAR(man_->gunXRotWanted, 0.1f, 1e-3f);
}

TEST_F(ManIslandLadderTest, ALadderWithoutLengthIsRefusedWithTheModelsName) {
  ASSERT_NE(house_, nullptr);
  // Both ends name the point "rung", so the length is 0 and a climb, which divides by the length,
  // would have no meaning.
  Building& flat = House("Land_flat_ladder", house_->GetVisualState().Transform());
  ASSERT_EQ(flat.LadderCount(), 1);
  // Calls TakeLadder directly to see its answer, where the other tests go through the house's
  // action.
  EXPECT_FALSE(man_->TakeLadder(flat, 0, false));
  EXPECT_EQ(man_->ladderIndex, -1);
  EXPECT_TRUE(Reported("flat_ladder"));
}

}  // namespace
}  // namespace man_island_ground_test
