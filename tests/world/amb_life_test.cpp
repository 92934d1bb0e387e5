/*
 * Runs the ambient life of a World from config text to creatures around a camera. Loading turns
 * member classes into areas, Init fills them, Simulate refills them in small steps, and Clear lets
 * their creatures go. An area's current cost ties these together: a spawn adds its species' cost,
 * a deletion takes it back, and the budget expression bounds it. The fixture swaps the
 * process-wide input, services, client and environment sources for recording doubles, which have
 * to be installed before an area is loaded. Random numbers come from a queue, so a spawn's species
 * and place can be worked out by hand.
 */
#include "world/amb_life.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "static_objects/effect_things.h"
#include "static_objects/thing.h"
#include "tests/entities/type_model_fixtures.h"
#include "tests/world/global_config_text.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/world/report_lines.h"
#include "tests/world/world_on_landscape.h"
#include "tests/world/world_fixture.h"
#include "world/environment_values.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_input.h"
#include "world/world_preload_checks.h"

namespace vorn::test {
namespace {

// A creature of a given type.
class Creature final : public Entity {
 public:
  explicit Creature(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {}
};

Ref<EntityType> NewType() { return Ref<EntityType>(new EntityType(ParamEntryPtr(), 0)); }

// Types by name ("Missing" cannot be made), creatures kept alive here,
// random numbers from a queue (0.5 once it runs dry) and the ground at 7 m.
class RecordingAmbLife final : public AmbLifeServices {
 public:
  // Hands out one type per name, so a species loaded twice shares its type and a test can compare
  // it with the entry in types. "Missing" gives null, the case of a type that cannot be made.
  Ref<EntityType> CreateType(const char* className) override {
    const std::string name(className);
    if (name == "Missing") return nullptr;
    Ref<EntityType>& type = types[name];
    if (type == nullptr) type = NewType();
    return type;
  }
  // Notes the distance before answering, so the list also counts attempts that end without a
  // creature.
  bool IsReadyAtDistance(EntityType&, float distance) override {
    distances.push_back(distance);
    return ready;
  }
  float SurfaceYAboveWater(World&, float, float) override { return 7.0f; }
  // The limit is compared with the size of made, so emptying that list also makes room for new
  // creatures. The list holds the strong reference; the caller gets a bare pointer that stays
  // valid as long as the list keeps it.
  Entity* CreateEntityAt(World&, EntityType& type, const Matrix4& transform) override {
    if (static_cast<int>(made.size()) >= limit) return nullptr;
    Ref<Creature> creature(new Creature(&type));
    creature->SetTransform(transform);
    made.push_back(creature);
    return creature.Get();
  }
  // Counts a draw even when the queue is empty, so a test can tell that no number was asked for.
  float Random() override {
    ++draws;
    if (randoms.empty()) return 0.5f;
    const float next = randoms.front();
    randoms.pop_front();
    return next;
  }

  std::map<std::string, Ref<EntityType>> types;
  std::deque<float> randoms;
  std::vector<float> distances;
  std::vector<Ref<Creature>> made;
  bool ready = true;
  int limit = 1000;
  int draws = 0;
};

class GameClient final : public ClientPreloadServices {
 public:
  // With this client installed, areas are loaded; with none they are not, as the first test shows.
  bool IsDedicatedServer() override { return false; }
};

// The night as the test sets it, the one surrounding the budgets read.
class NightSource final : public EnvironmentSources {
 public:
  float Night() const override { return night; }
  float night = 1.0f;
};

// An input whose numbered debug switches are pressed by the test.
class SwitchInput final : public WorldInput {
 public:
  bool GetCheat(int32_t number, bool reset) override {
    looks.emplace_back(number, reset);
    // The answer is taken before the reset erases the switch, so a press is reported once to a
    // caller that resets and stays set for one that only looks.
    const bool pressed = this->pressed.count(number) != 0;
    if (reset) this->pressed.erase(number);
    return pressed;
  }
  std::set<int32_t> pressed;
  std::vector<std::pair<int32_t, bool>> looks;
};

class AmbLifeTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, and the saved pointers come last,
  // so every double already exists when its address is installed.
  AmbLifeTest()
      : previousInput_(InstallWorldInput(&input_)),
        previousServices_(InstallAmbLifeServices(&services_)),
        previousClient_(InstallClientPreloadServices(&client_)),
        previousSources_(InstallEnvironmentSources(&night_)) {
    TheGameGlobals().environmentDisabled = false;
    TheGameGlobals().abundantLife = false;
  }
  ~AmbLifeTest() override {
    // The creatures in services_ are destroyed before world_, which is declared earlier. Clearing
    // first cuts their links to the areas while both sides are still alive.
    manager_.Clear();
    InstallEnvironmentSources(previousSources_);
    InstallClientPreloadServices(previousClient_);
    InstallAmbLifeServices(previousServices_);
    InstallWorldInput(previousInput_);
    // These flags are global and the tests change them, directly or through the debug switch, so
    // they are set back for whatever runs next.
    TheGameGlobals().environmentDisabled = false;
    TheGameGlobals().abundantLife = false;
  }

  // The areas of "class Ambient { <text> };".
  void Load(const std::string& areas) {
    // The old config is destroyed before the new one is built. Assignment alone would construct
    // the new one first and run the old destructor after it.
    config_.reset();
    config_ = std::make_unique<GlobalConfigText>("class Ambient {" + areas + "};");
    manager_.Load(*GlobalConfig().FindEntry("Ambient"));
  }
  // The cast is unchecked and the reference lasts until the next Load or Clear, so tests fetch the
  // area again after loading.
  AmbLifeArea& Area(int index = 0) { return static_cast<AmbLifeArea&>(*manager_.Areas()[static_cast<size_t>(index)]); }

  SwitchInput input_;
  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  RecordingAmbLife services_;
  GameClient client_;
  NightSource night_;
  AmbLifeManager& manager_ = world_.AmbLife();
  std::unique_ptr<GlobalConfigText> config_;
  const Vector3 camera_{100.0f, 3.0f, 200.0f};

 private:
  WorldInput* previousInput_;
  AmbLifeServices* previousServices_;
  ClientPreloadServices* previousClient_;
  EnvironmentSources* previousSources_;
};

// At the default night of 1 the budget is 10. A first draw up to 0.3 chooses the Crow, a larger
// one the Gull, whose own probability is not subtracted because it is the last.
constexpr const char* kTwoSpecies =
    "class Birds { radius = 100; cost = \"Night * 10\";"
    "  class Species { class Crow { cost = 1; probability = \"0.3\"; };"
    "                  class Gull { cost = 2; probability = \"0.7\"; }; }; };";

TEST_F(AmbLifeTest, TheServerLoadsNoArea) {
  InstallClientPreloadServices(nullptr);
  Load(kTwoSpecies);
  EXPECT_TRUE(manager_.Areas().empty());
  EXPECT_EQ(manager_.FindArea("Birds"), nullptr);
  InstallClientPreloadServices(&client_);
}

TEST_F(AmbLifeTest, AreasAreTheMemberClassesWithoutAPositionFoundInAnyCase) {
  Load(std::string(kTwoSpecies) +
       "class Placed { radius = 5; cost = \"1\"; position[] = {1, 2}; };"
       "class Base { position[] = {1, 2}; }; class Derived : Base { radius = 5; cost = \"1\"; };"
       "value = 3; class Fish { radius = 20; cost = \"2\"; };");
  // Six members are given and two remain: Placed, Base and Derived have a position, and value is
  // no class.
  ASSERT_EQ(manager_.Areas().size(), 2u);
  EXPECT_EQ(manager_.FindArea("birds"), manager_.Areas()[0].Get());
  EXPECT_EQ(manager_.FindArea("FISH"), manager_.Areas()[1].Get());
  EXPECT_EQ(manager_.FindArea("Placed"), nullptr);
  EXPECT_EQ(manager_.FindArea("Derived"), nullptr) << "a position inherited counts";
  EXPECT_EQ(manager_.FindArea(nullptr), nullptr);
  const AmbLifeArea& birds = Area();
  EXPECT_EQ(birds.Radius(), 100.0f);
  ASSERT_EQ(birds.Species().size(), 2u);
  EXPECT_EQ(birds.Species()[1].cost, 2.0f);
  EXPECT_EQ(birds.Species()[1].type, services_.types["Gull"]);
  manager_.Clear();
  EXPECT_TRUE(manager_.Areas().empty());
}

TEST_F(AmbLifeTest, BadExpressionsAndTypesAreReportedAndTheAreaStays) {
  const ReportLines report;
  Load("class Birds { radius = 10; cost = \"Night *\";"
       "  class Species { class Missing { cost = 1; probability = \"1\"; };"
       "                  class Crow { cost = 1; probability = \"(\"; }; }; };");
  ASSERT_EQ(manager_.Areas().size(), 1u);
  EXPECT_TRUE(ReportLines::Has(report.Lines(), "Bad expression in "));
  EXPECT_TRUE(ReportLines::Has(report.Lines(), "Birds.cost"));
  EXPECT_TRUE(ReportLines::Has(report.Lines(), "Crow.probability"));
  EXPECT_TRUE(ReportLines::Has(report.Lines(), "Missing/: Cannot create ambient entity type Missing"));
  const AmbLifeArea& area = Area();
  // The species without a type keeps its place with a null type, so the indices still match the
  // config. A spawn that chooses it makes nothing.
  EXPECT_EQ(area.Species().size(), 2u);
  EXPECT_EQ(area.Species()[0].type, nullptr);
  EXPECT_EQ(area.Budget(camera_), 0.0f) << "a cost that does not compile gives nothing";
}

TEST_F(AmbLifeTest, ProbabilityVariablesAreCollectedOnce) {
  Load("class Birds { radius = 10; cost = \"1\";"
       "  class Species { class A { cost = 1; probability = \"Night\"; };"
       "                  class B { cost = 1; probability = \"Night * Rain\"; };"
       "                  class C { cost = 1; probability = \"Sea + Night\"; }; }; };");
  // Night occurs in all three expressions but is expected once. The comparison includes the order,
  // here that of first appearance.
  EXPECT_EQ(Area().UsedVariables(), (std::vector<int>{kEnvNight, kEnvRain, kEnvSea}));
}

// The model is never ready, so the choice stays where the walk put it.
TEST_F(AmbLifeTest, TheSpeciesWalkSubtractsEachButTheLast) {
  struct Case {
    const char* species;
    float r;
    int chosen;
  };
  // The walk takes each probability from r and stops once r is no longer above 0; the last species
  // takes what is left. For example, 0.5 - 0.3 = 0.2 moves on to B, while 0.2 - 0.3 is negative
  // and stays at A. In the last case 0.9 - 0.1 - 0.1 = 0.7 reaches C although its probability is
  // 0.
  const Case cases[] = {
      {"", 0.5f, -1},
      {"class A { cost = 1; probability = \"0\"; };", 0.99f, 0},
      {"class A { cost = 1; probability = \"0.3\"; }; class B { cost = 1; probability = \"0.7\"; };", 0.5f, 1},
      {"class A { cost = 1; probability = \"0.3\"; }; class B { cost = 1; probability = \"0.7\"; };", 0.2f, 0},
      // r reaching exactly 0 stops the walk.
      {"class A { cost = 1; probability = \"0.5\"; }; class B { cost = 1; probability = \"0.5\"; };", 0.5f, 0},
      {"class A { cost = 1; probability = \"0.1\"; }; class B { cost = 1; probability = \"0.1\"; };"
       "class C { cost = 1; probability = \"0\"; };",
       0.9f, 2},
  };
  // A successful spawn would set the choice back to -1, so the model is held unready to keep the
  // choice readable.
  services_.ready = false;
  for (const Case& c : cases) {
    Load(std::string("class Birds { radius = 10; cost = \"5\"; class Species {") + c.species + "}; };");
    services_.randoms = {c.r};
    services_.draws = 0;
    EXPECT_FALSE(Area().SpawnOne(camera_, true, 5.0f));
    EXPECT_EQ(Area().ChosenSpecies(), c.chosen) << c.species << " r " << c.r;
    EXPECT_EQ(services_.draws, c.chosen < 0 ? 0 : 1) << "no species draws nothing";
  }
}

TEST_F(AmbLifeTest, ASpawnPlacesTheCreatureOnTheGroundAtTheEdgeOrInsideTheDisc) {
  Load(kTwoSpecies);
  AmbLifeArea& area = Area();
  // Crow; at the edge; a quarter turn: straight along +x.
  services_.randoms = {0.1f, 0.25f};
  // The draw of 0.1 is below the Crow's 0.3. At the edge no draw is spent on the distance, so the
  // second number is the angle: x = 100 + 100 and z stays 200.
  ASSERT_TRUE(area.SpawnOne(camera_, true, 10.0f));
  ASSERT_EQ(services_.made.size(), 1u);
  const Vector3 atEdge = services_.made[0]->GetTransform().position;
  EXPECT_NEAR(atEdge.x, 200.0f, 1e-3f);
  EXPECT_EQ(atEdge.y, 7.0f);
  EXPECT_NEAR(atEdge.z, 200.0f, 1e-3f);
  EXPECT_EQ(services_.made[0]->Ambient(), &area);
  EXPECT_EQ(services_.made[0]->GetEntityType(), services_.types["Crow"].Get());
  EXPECT_EQ(area.CurrentCost(), 1.0f);
  // A spawn uses up the choice, so the next one draws a species afresh.
  EXPECT_EQ(area.ChosenSpecies(), -1);
  // Gull; inside: sqrt(0.25) of the radius; no turn: along +z.
  services_.randoms = {0.9f, 0.25f, 0.0f};
  // Inside the disc there are three draws: species, distance, angle. 0.9 - 0.3 leaves 0.6, so the
  // Gull is chosen, and sqrt(0.25) * 100 = 50 puts it at z 250. The square root spreads creatures
  // evenly over the disc's area; the plain number would crowd them at the centre.
  ASSERT_TRUE(area.SpawnOne(camera_, false, 10.0f));
  const Vector3 inside = services_.made[1]->GetTransform().position;
  EXPECT_NEAR(inside.x, 100.0f, 1e-3f);
  EXPECT_NEAR(inside.z, 250.0f, 1e-3f);
  EXPECT_EQ(services_.distances, (std::vector<float>{100.0f, 50.0f}));
  EXPECT_EQ(area.CurrentCost(), 3.0f);
}

TEST_F(AmbLifeTest, ASpawnMakesNothingPastTheBudgetWithoutATypeOrWhileTheEnvironmentIsOff) {
  Load("class Birds { radius = 10; cost = \"3\";"
       "  class Species { class Missing { cost = 1; probability = \"0.5\"; };"
       "                  class Gull { cost = 2; probability = \"0.5\"; }; }; };");
  AmbLifeArea& area = Area();
  // 0.7 - 0.5 = 0.2 is still above 0, so the walk passes the first species and ends at the Gull,
  // index 1.
  services_.randoms = {0.7f};
  EXPECT_FALSE(area.SpawnOne(camera_, true, 1.5f)) << "the gull costs more than the budget";
  EXPECT_EQ(area.ChosenSpecies(), 1) << "the choice waits";
  // The waiting Gull is made without another species draw, since its cost of 2 fits into 3. The
  // queue is empty by now, so the angle is the default 0.5.
  EXPECT_TRUE(area.SpawnOne(camera_, true, 3.0f));
  services_.randoms = {0.1f};
  EXPECT_FALSE(area.SpawnOne(camera_, true, 3.0f));
  EXPECT_EQ(area.ChosenSpecies(), -1) << "a species without a type is dropped";
  TheGameGlobals().environmentDisabled = true;
  services_.draws = 0;
  // The budget of 100 would allow a spawn, and the count of 0 draws shows that the disabled
  // environment is noticed before a species is chosen.
  EXPECT_FALSE(area.SpawnOne(camera_, true, 100.0f));
  EXPECT_EQ(services_.draws, 0);
  EXPECT_EQ(services_.made.size(), 1u);
}

TEST_F(AmbLifeTest, TheFirstFillUsesTheBudgetAndStopsAtTheFirstSpawnThatMakesNothing) {
  Load("class Birds { radius = 10; cost = \"Night * 10\";"
       "  class Species { class Crow { cost = 1; probability = \"1\"; }; }; };");
  manager_.Init(camera_);
  // Night 1 gives a budget of 10, and at a cost of 1 that makes ten creatures in one call, unlike
  // the refill with its cap of three.
  EXPECT_EQ(services_.made.size(), 10u);
  EXPECT_EQ(Area().CurrentCost(), 10.0f);

  Load("class Birds { radius = 10; cost = \"Night * 10\";"
       "  class Species { class Crow { cost = 1; probability = \"1\"; }; }; };");
  // The limit counts what is in made, so the ten creatures of the first fill must go before a
  // limit of 4 means four new ones.
  services_.made.clear();
  services_.limit = 4;
  services_.distances.clear();
  manager_.Init(camera_);
  EXPECT_EQ(services_.made.size(), 4u);
  // The fifth attempt gets as far as the readiness question and then receives null from the
  // creation.
  EXPECT_EQ(services_.distances.size(), 5u) << "one failed spawn, then no more";

  services_.made.clear();
  services_.limit = 1000;
  // The limit is lifted and four creatures leave room in a budget of 10, so the unplaced camera is
  // what holds the spawns back.
  manager_.Init(UnsetAmbientCamera());
  manager_.Init({-FLT_MAX, -FLT_MAX, -FLT_MAX});
  EXPECT_TRUE(services_.made.empty()) << "a camera not placed spawns nothing";
}

TEST_F(AmbLifeTest, TheRefillRunsPastATenthOfASecondAtTheEdgeAndSpawnsAtMostThree) {
  Load("class Birds { radius = 10; cost = \"Night * 10\";"
       "  class Species { class Crow { cost = 1; probability = \"1\"; }; }; };");
  // Two steps of 0.05 s add up to the period without passing it; the third brings the sum to 0.15
  // s and sets off the refill.
  for (int step = 0; step < 2; ++step) manager_.Simulate(camera_, 0.05f);
  EXPECT_TRUE(services_.made.empty()) << "0.1 s is not past the period";
  manager_.Simulate(camera_, 0.05f);
  EXPECT_EQ(services_.made.size(), 3u);
  EXPECT_EQ(services_.distances, (std::vector<float>{10.0f, 10.0f, 10.0f}));
  // 0.2 s covers the period twice, yet one call makes one refill: three more creatures, six in
  // all.
  manager_.Simulate(camera_, 0.2f);
  EXPECT_EQ(services_.made.size(), 6u);
}

TEST_F(AmbLifeTest, TheDebugSwitchTogglesAbundantLifeWithItsMessage) {
  Load("class Birds { radius = 10; cost = \"Night\"; };");
  RecordingFrameFunctions recorder;
  EXPECT_EQ(Area().Budget(camera_), 1.0f);
  // Switch 2 is pressed as well, to show that the manager looks at number 1 alone. The steps last
  // 0 s, so the switch is read in every call and not just when a refill is due.
  input_.pressed = {2, 1};
  manager_.Simulate(camera_, 0.0f);
  // Abundant life multiplies the budget by ten: Night gives 1, then 10.
  EXPECT_EQ(Area().Budget(camera_), 10.0f);
  EXPECT_EQ(input_.looks, (std::vector<std::pair<int32_t, bool>>{{1, true}})) << "switch 1, cleared by the look";
  manager_.Simulate(camera_, 0.0f);
  EXPECT_EQ(Area().Budget(camera_), 10.0f) << "the switch was read and reset";
  input_.pressed.insert(1);
  manager_.Simulate(camera_, 0.0f);
  EXPECT_EQ(Area().Budget(camera_), 1.0f);
  std::vector<std::string> messages;
  // The recorder may hold other frame calls too, so the engine texts are picked out and written as
  // level and text for one ordered comparison.
  for (const RecordedCall& call : recorder.Calls()) {
    if (call.slot == Slot::EngineText) messages.push_back(std::to_string(call.level) + " " + call.text);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"500 A lot of life On", "500 A lot of life Off"}));
}

TEST_F(AmbLifeTest, ACreatureIsInsideStrictlyWithinATenthPastTheRadius) {
  Load("class Birds { radius = 100; cost = \"1\"; };");
  const AmbLifeArea& area = Area();
  struct Case {
    Vector3 offset;
    bool inside;
  };
  // The bound is 100 * 1.1 = 110 and is itself outside. Height is left out, so 5000 m above the
  // camera still counts as inside. On the diagonal 77 gives about 108.9 and 78 about 110.3, which
  // shows that a circle is measured and not a square.
  const Case cases[] = {{{0.0f, 0.0f, 0.0f}, true},      {{0.0f, 5000.0f, 0.0f}, true},
                        {{109.99f, 0.0f, 0.0f}, true},   {{110.0f, 0.0f, 0.0f}, false},
                        {{0.0f, 0.0f, -110.0f}, false},  {{77.0f, 0.0f, 77.0f}, true},
                        {{78.0f, 0.0f, 78.0f}, false}};
  Ref<Creature> creature(new Creature(NewType().Get()));
  for (const Case& c : cases) {
    creature->SetTransform(Matrix4{kIdentityMatrix3, camera_ + c.offset});
    EXPECT_EQ(area.IsInside(camera_, *creature), c.inside) << c.offset.x << " " << c.offset.z;
  }
  TheGameGlobals().environmentDisabled = true;
  creature->SetTransform(Matrix4{kIdentityMatrix3, camera_});
  EXPECT_FALSE(area.IsInside(camera_, *creature));
}

TEST_F(AmbLifeTest, TheLeaveFactorFollowsTheSurplusOfTheLastRefill) {
  Load("class Birds { radius = 100; cost = \"Night * 10\";"
       "  class Species { class Gull { cost = 2; probability = \"1\"; }; }; };");
  AmbLifeArea& area = Area();
  Ref<Creature> away(new Creature(NewType().Get()));
  const auto factorAt = [&](float distance) {
    away->SetTransform(Matrix4{kIdentityMatrix3, camera_ + Vector3{distance, 0.0f, 0.0f}});
    return area.GetLeaveFactor(camera_, *away);
  };
  // One Gull is allowed, so the current cost stays at 2 through the whole test and the budget
  // alone changes the surplus.
  services_.limit = 1;
  manager_.Init(camera_);
  ASSERT_EQ(area.CurrentCost(), 2.0f);
  EXPECT_EQ(factorAt(50.0f), 0.0f) << "no surplus";
  // Budget 1 for a cost of 2: a surplus of half the cost.
  night_.night = 0.1f;
  // The factor uses the surplus stored by the last refill, so each change of the night is followed
  // by one.
  area.Refill(camera_, true, 3);
  EXPECT_EQ(area.Surplus(), 1.0f);
  // With a surplus of half the cost the factor is the square of the distance's share of the
  // radius: 0.5 * 0.5 = 0.25 and 0.2 * 0.2 = 0.04. Past the radius it is held at 1.
  EXPECT_NEAR(factorAt(50.0f), 0.25f, 1e-6f);
  EXPECT_NEAR(factorAt(20.0f), 0.04f, 1e-6f);
  EXPECT_EQ(factorAt(150.0f), 1.0f);
  // Budget 0: the surplus is the whole cost.
  night_.night = 0.0f;
  area.Refill(camera_, true, 3);
  for (const float distance : {0.0f, 10.0f, 99.0f, 500.0f}) EXPECT_EQ(factorAt(distance), 1.0f) << distance;
  // The creature's controller answers the same for the camera object.
  night_.night = 0.1f;
  area.Refill(camera_, true, 3);
  Ref<Creature> cameraObject(new Creature(NewType().Get()));
  cameraObject->SetTransform(Matrix4{kIdentityMatrix3, camera_});
  away->SetTransform(Matrix4{kIdentityMatrix3, camera_ + Vector3{50.0f, 0.0f, 0.0f}});
  AmbientController& controller = area;
  // The interface takes the camera as an object and uses its position; without a camera object
  // nothing is asked to leave.
  EXPECT_NEAR(controller.LeaveFactor(*away, cameraObject.Get()), 0.25f, 1e-6f);
  EXPECT_EQ(controller.LeaveFactor(*away, nullptr), 0.0f);
  // A surplus below a thousandth of the cost is none.
  night_.night = 0.19999f;
  // The budget is 1.9999 against a cost of 2. The surplus of 0.0001 is below 0.002, a thousandth
  // of the cost, and so counts as none.
  area.Refill(camera_, true, 3);
  EXPECT_GT(area.Surplus(), 0.0f);
  EXPECT_EQ(factorAt(50.0f), 0.0f);
}

TEST_F(AmbLifeTest, ADeletedCreatureGivesBackItsSpeciesCost) {
  Load(kTwoSpecies);
  AmbLifeArea& area = Area();
  services_.randoms = {0.9f, 0.5f};
  ASSERT_TRUE(area.SpawnOne(camera_, true, 10.0f));
  Ref<Creature> gull = services_.made.back();
  EXPECT_EQ(area.CurrentCost(), 2.0f);
  // The entity's own deletion reaches the area once.
  gull->SetDelete();
  // The deletion finds the area through the creature's ambient link and then cuts that link, which
  // is why the second SetDelete does not subtract the 2 again.
  EXPECT_EQ(area.CurrentCost(), 0.0f);
  EXPECT_TRUE(gull->HasNoAmbient());
  gull->SetDelete();
  EXPECT_EQ(area.CurrentCost(), 0.0f);
  Ref<Creature> stranger(new Creature(NewType().Get()));
  // Called directly, the area does not ask whether it made the entity. A type that matches no
  // species costs 1, which takes the current cost from 0 to -1.
  EXPECT_EQ(area.OnEntityDeleted(camera_, *stranger), 1.0f) << "a type of no species";
  EXPECT_EQ(area.CurrentCost(), -1.0f);
}

TEST_F(AmbLifeTest, AClearedAreaLetsGoOfItsCreatures) {
  Load(kTwoSpecies);
  manager_.Init(camera_);
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(services_.made.empty());
  manager_.Clear();
  for (const Ref<Creature>& creature : services_.made) EXPECT_TRUE(creature->HasNoAmbient());
  // Stepped and deleted later, they reach no freed area.
  services_.made.front()->SetDelete();
}

TEST_F(AmbLifeTest, TheAreaWritesItsName) {
  Load(kTwoSpecies);
  ParamArchiveSave save(1);
  ParamArchive saved;
  // The area writes into a subclass of its own, the form from which LoadAmbLifeAreaRef then reads
  // the reference.
  ASSERT_TRUE(save.OpenSubclass("ambient", saved));
  ASSERT_EQ(Area().Serialize(saved), LSOK);
  // A saved creature's reference names the area again.
  EXPECT_EQ(LoadAmbLifeAreaRef(saved), manager_.FindArea("Birds"));
  manager_.Clear();
  // The saved reference is a name looked up at load time, so the same archive gives null once the
  // area is gone, not a pointer to the old one.
  EXPECT_EQ(LoadAmbLifeAreaRef(saved), nullptr);
}

TEST_F(AmbLifeTest, TheWorldFrameStepsTheManagerAndACleanUpEmptiesIt) {
  Load(kTwoSpecies);
  const WorldOnLandscape landscape(world_);
  seams_.host.gameClient = true;
  RunFrame(world_, 0.05f);
  ASSERT_TRUE(world_.SimulatesThisFrame());
  // Each Simulate looks at the debug switch once, so a single look means the frame stepped the
  // manager once.
  EXPECT_EQ(input_.looks.size(), 1u);
  world_.Reset();
  EXPECT_TRUE(manager_.Areas().empty());
}

// The World's own way of making a creature: an ambient effect thing is
// made as every effect entity is and placed by its area.
class KeptEffects final : public EffectEntityWorld {
 public:
  // The two lists keep the entities alive and record which of the two ways the effect entity was
  // handed over.
  void AddCloudlet(Entity& entity) override { cloudlets.emplace_back(&entity); }
  void AddVehicle(Entity& entity) override { vehicles.emplace_back(&entity); }
  std::vector<Ref<Entity>> cloudlets;
  std::vector<Ref<Entity>> vehicles;
};

// The bank's types, a half for every draw and the ground at 7 m; the
// creature is made by the services' own creation.
class BankAmbLife final : public AmbLifeServices {
 public:
  // Readiness and creation are not overridden here, so those of AmbLifeServices itself run; the
  // earlier double replaced both.
  explicit BankAmbLife(EntityType* firefly) : firefly_(firefly) {}
  Ref<EntityType> CreateType(const char*) override { return Ref<EntityType>(firefly_); }
  float SurfaceYAboveWater(World&, float, float) override { return 7.0f; }
  float Random() override { return 0.5f; }

 private:
  EntityType* firefly_;
};

class AmbientEffectThingTest : public entities_test::TypeModelTest {
 protected:
  AmbientEffectThingTest() : previousEffects_(InstallEffectEntityWorld(&effects_)) {
    RegisterThingTypes();
    // The three heights are equal, so the spawn height is 1.5 whatever number is drawn.
    UseConfig(
        "class CfgVehicles { class Firefly { scope = 2; simulation = \"thingeffect\"; model = \"\"; submerged = 0;"
        " submergeSpeed = 0; timetolive = 20; disappearAtContact = 0; airFriction2[] = {0, 0, 0};"
        " airFriction1[] = {0, 0, 0}; airFriction0[] = {0, 0, 0}; airRotation = 0; gravityFactor = 0;"
        " minHeight = 1.5; avgHeight = 1.5; maxHeight = 1.5; }; };");
  }
  ~AmbientEffectThingTest() override { InstallEffectEntityWorld(previousEffects_); }

  KeptEffects effects_;
  EffectEntityWorld* previousEffects_;
};

TEST_F(AmbientEffectThingTest, ASpawnedEffectThingIsLitKeptAmongTheCloudletsAndPlacedByItsArea) {
  EntityType* const firefly = BoundType("Firefly");
  ASSERT_NE(firefly, nullptr);
  BankAmbLife services(firefly);
  AmbLifeServices* const previousServices = InstallAmbLifeServices(&services);
  WorldSeams seams;
  World world(nullptr, false, &seams.clock);
  const GlobalConfigText config(
      "class Ambient { class Fireflies { radius = 10; cost = \"5\";"
      "  class Species { class Firefly { cost = 1; probability = \"1\"; }; }; }; };");
  // The area is built directly and held by this reference, not by the world's manager, so the test
  // decides how long it lives.
  const Ref<AmbLifeArea> area(new AmbLifeArea(world, *GlobalConfig().FindEntry("Ambient")->FindEntry("Fireflies")));
  // At the edge, half a turn round: straight along -z.
  const bool spawned = area->SpawnOne(Vector3(100.0f, 3.0f, 200.0f), true, 5.0f);
  // The services are a local object, and a failing ASSERT returns from the test at once. The
  // previous ones therefore go back before the first check on the result.
  InstallAmbLifeServices(previousServices);
  ASSERT_TRUE(spawned);
  ASSERT_EQ(effects_.cloudlets.size(), 1u);
  EXPECT_TRUE(effects_.vehicles.empty());
  // The cast gives null for any other kind of entity, so the check after it also proves the kind
  // of thing that was made.
  ThingEffectLight* const light = CastToThingEffectLight(effects_.cloudlets[0].Get());
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(light->IsLit());
  EXPECT_EQ(light->Ambient(), area.Get());
  EXPECT_EQ(light->GetEntityType(), firefly);
  // Raised from the ground by the type's spawn height, still in the air.
  const Vector3 at = light->GetVisualState().Position();
  EXPECT_NEAR(at.x, 100.0f, 1e-3f);
  // The ground at 7 plus the spawn height of 1.5 gives 8.5. Half a turn at the radius of 10 takes
  // z from 200 to 190.
  EXPECT_NEAR(at.y, 8.5f, 1e-4f);
  EXPECT_NEAR(at.z, 190.0f, 1e-3f);
  EXPECT_EQ(area->CurrentCost(), 1.0f);
  // The light stays in the fixture's effects_ after the test body ends, while the area and the
  // world are locals, so its link to the area is cut here.
  light->SetAmbient(nullptr);
}

}  // namespace
}  // namespace vorn::test
