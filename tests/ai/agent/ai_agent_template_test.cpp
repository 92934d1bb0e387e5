// Agent templates: one load per name, the fatal errors that leave a
// template invalid, the walks that pick the high-level behaviour and the
// target system, noise and path-agent parameters, and the error report.

#include "ai/agent/ai_agent_template.h"

#include "src/system/engine_log.h"
#include "tests/ai/agent/ai_agent_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace ai_agent_test {
namespace {

// Kept outside the fixture because the log sink below captures nothing and so cannot reach a
// member.
std::vector<std::string>& EngineLines() {
  static std::vector<std::string> lines;
  return lines;
}

class AiAgentTemplateTest : public AiAgentFixture {
 protected:
  // The sink is in place before the teams are loaded, so a line logged by that would count too.
  // Teams come before templates because a template turns its team name into an index: "Animals" is
  // second in the list and gets 1.
  AiAgentTemplateTest() {
    EngineLines().clear();
    previousSink_ = zrn::SetEngineLogSink([](uint32_t, uint32_t, const char* text) { EngineLines().push_back(text); });
    world_->LoadAIParams(Parse(kTeamsConfig));
  }
  // Puts the earlier sink back before the base class takes the world down.
  ~AiAgentTemplateTest() override { zrn::SetEngineLogSink(previousSink_); }

  // The outer class is the same every time, so templates are told apart by the name in the body
  // alone. The result is null when that name is refused.
  zrn::AIAgentTemplate* Load(const std::string& body) {
    Parse("class Creature { class AIAgentTemplate {\n" + body + "\n}; };");
    return world_->Templates().FromConfig(ClassAt("Creature/AIAgentTemplate"));
  }

  zrn::EngineLogSink previousSink_ = nullptr;
};

// A complete high-level class with both slots, for templates that are meant to load without
// errors.
constexpr const char* kZombieBody = R"(
  class BehaviourHLZombie { class SlotIdle { class BehaviourIdle {}; }; class SlotCalm { class BehaviourCalm {}; }; };
)";

TEST_F(AiAgentTemplateTest, TypesSharingANameShareTheTemplateOfTheFirst) {
  zrn::AIAgentTemplate* const first = Load(std::string("name = \"Wolf\"; teamName = \"Animals\"; HeadLookBoneName = \"head\";") + kZombieBody);
  // This body has another team, another bone and no high-level class. Had it been loaded, the
  // checks on the team, the bone or validity would fail.
  zrn::AIAgentTemplate* const second = Load("name = \"Wolf\"; teamName = \"Infected\"; HeadLookBoneName = \"neck\";");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first->valid);
  EXPECT_EQ(first->teamId, 1);
  EXPECT_EQ(first->headLookBoneName, "head");
  EXPECT_EQ(world_->Templates().Count(), 1u);
}

TEST_F(AiAgentTemplateTest, FatalErrorsLeaveTheTemplateInvalidAndAreNotRepeated) {
  struct Case {
    const char* body;
    const char* error;
  };
  // Loading stops at the first fatal error: "NoTeam" lacks a high-level class as well, yet just
  // the team is reported. The first body has no name at all and is still stored, so asking again
  // finds it.
  const Case cases[] = {
      {"teamName = \"Infected\";", "  Error loading AI Template -'name' missing."},
      {"name = \"NoTeam\";", "  Error loading AI Template -'teamName' missing."},
      {"name = \"NoHL\"; teamName = \"Infected\"; HeadLookBoneName = \"\";",
       "  Error loading AI Template - Hi Level behaviour is missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    zrn::AIAgentTemplate* const made = Load(c.body);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->valid);
    EXPECT_EQ(made->errors, std::vector<std::string>{c.error});
    EXPECT_EQ(made->hlData, nullptr);
    // Asked again by name, the stored template comes back without new errors.
    EXPECT_EQ(Load(c.body), made);
    EXPECT_EQ(made->errors.size(), 1u);
  }
}

TEST_F(AiAgentTemplateTest, AnErrorIsLoggedWithItsSourceAndStoredWithout) {
  zrn::AIAgentTemplate* const made = Load(R"(name = "Broken"; teamName = "Infected"; HeadLookBoneName = "";
    class BehaviourHLZombie { class SlotIdle { class BehaviourIdle {}; }; };)");
  ASSERT_NE(made, nullptr);
  // A missing slot is an error but not a fatal one, unlike a missing high-level class.
  EXPECT_TRUE(made->valid);
  const std::string error = " Error loading AI Template - Missing Calm Behaviour Slot.";
  EXPECT_EQ(made->errors, std::vector<std::string>{error});
  ASSERT_EQ(EngineLines().size(), 1u);
  EXPECT_EQ(EngineLines()[0].rfind(error + " File:", 0), 0u) << EngineLines()[0];
  // The logged line is the stored text followed by the source, which the template keeps in a field
  // of its own.
  EXPECT_EQ(EngineLines()[0], error + " File:" + made->errorSource);
}

TEST_F(AiAgentTemplateTest, TwoHighLevelClassesLoadTheFirstInRegistryOrderWithoutAnError) {
  // Both recorders have to exist before the load, or the notice about the second class would go
  // unrecorded.
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  zrn::AIAgentTemplate* const made = Load(std::string("name = \"Both\"; teamName = \"Infected\"; HeadLookBoneName = \"\";") +
                                          kZombieBody +
                                          "class BehaviourHLDeer { class SlotIdle { class BehaviourIdle {}; }; "
                                          "class SlotCalm { class BehaviourCalm {}; }; };");
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->hlData, nullptr);
  EXPECT_TRUE(made->errors.empty());
  const zrn::AIBehaviourHLRegistry& registry = world_->HighLevelBehaviours();
  // The expected name is read from the registry, so the test does not depend on whether Zombie or
  // Deer comes first there.
  const std::string first = registry.EntryAt(0)->name;
  EXPECT_EQ(made->hlData->typeId, registry.EntryAt(0)->id);
  const std::vector<std::string> lines = frames.Texts(vorn::test::Slot::LstF);
  // The choice is announced once in the report log and does not count as an error of the template.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("AI template Both"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("BehaviourHL" + first + " is used"), std::string::npos) << lines[0];
}

TEST_F(AiAgentTemplateTest, LengthRatioComesFromLengthRadiusOverRadiusAndIsAtLeastOne) {
  struct Case {
    const char* pathAgent;
    float radius;
    float lengthRatio;
    float height;
  };
  // 0.6 / 0.3 gives 2, while 0.15 / 0.3 gives 0.5 and is raised to 1. A missing or zero
  // lengthRadius also ends at 1, and so does a radius of 0, where there is nothing to divide by.
  // Values left out fall back to radius 0.3 and height 1.8.
  const Case cases[] = {
      {"radius = 0.3; lengthRadius = 0.6;", 0.3f, 2.0f, 1.8f},
      {"radius = 0.3; lengthRadius = 0.15;", 0.3f, 1.0f, 1.8f},
      {"radius = 0.5; height = 1.2;", 0.5f, 1.0f, 1.2f},
      {"lengthRadius = 0;", 0.3f, 1.0f, 1.8f},
      {"radius = 0; lengthRadius = 0.6;", 0.0f, 1.0f, 1.8f},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pathAgent);
    // The running number gives every case its own name; with a shared one, each later case would
    // get the first template back.
    zrn::AIAgentTemplate* const made = Load("name = \"Path" + std::to_string(n++) +
                                            "\"; teamName = \"Animals\"; HeadLookBoneName = \"\";" + kZombieBody +
                                            "class PathAgent { " + c.pathAgent + " };");
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->pathAgent.radius, c.radius);
    EXPECT_FLOAT_EQ(made->pathAgent.lengthRatio, c.lengthRatio);
    EXPECT_FLOAT_EQ(made->pathAgent.height, c.height);
  }
}

TEST_F(AiAgentTemplateTest, NoiseRangesAndTeamMultipliersIgnoringUnknownTeams) {
  // Two of the four ranges are set, so the 100 and 80 expected below are defaults. Team names
  // match whatever their case, as "players" finds "Players".
  zrn::AIAgentTemplate* const made = Load(std::string(R"(name = "Ears"; teamName = "Animals"; HeadLookBoneName = "";
    class NoiseSystemParams
    {
      rangeMin = 10; rangeShotMax = 300;
      class NoiseStrengthTeamMultipliers { Martians = 9; players = 0.5; Infected = 2; };
    };)") + kZombieBody);
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(made->noise.rangeMin, 10.0f);
  EXPECT_FLOAT_EQ(made->noise.rangeMax, 100.0f);
  EXPECT_FLOAT_EQ(made->noise.rangeShotMin, 80.0f);
  EXPECT_FLOAT_EQ(made->noise.rangeShotMax, 300.0f);
  EXPECT_FLOAT_EQ(made->noise.GetTeamMultiplier(world_->TeamIndex("Players")), 0.5f);
  EXPECT_FLOAT_EQ(made->noise.GetTeamMultiplier(world_->TeamIndex("Infected")), 2.0f);
  // A team without an entry, and the index -1 of an unknown team, leave the strength unchanged.
  EXPECT_FLOAT_EQ(made->noise.GetTeamMultiplier(world_->TeamIndex("Animals")), 1.0f);
  EXPECT_FLOAT_EQ(made->noise.GetTeamMultiplier(-1), 1.0f);
  // "Martians" is not in the team list, so its entry is dropped and two remain.
  EXPECT_EQ(made->noise.teamMultipliers.size(), 2u);
}

TEST_F(AiAgentTemplateTest, TargetSystemAndActivitiesLoadWhenConfigured) {
  zrn::AIAgentTemplate* const made = Load(std::string(R"(name = "Seer"; teamName = "Animals"; HeadLookBoneName = "";
    defaultGroupTemplateName = "Herd";
    class ActivityPath {}; class TargetSystemSimple {};)") + kZombieBody);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->targetSystemData, nullptr);
  EXPECT_EQ(made->targetSystemData->typeId, zrn::AINameId("Simple"));
  EXPECT_NE(made->ActivityData(zrn::AINameId("Path")), nullptr);
  // No ActivityIdleStand class was configured, so there is no data although the activity is
  // registered.
  EXPECT_EQ(made->ActivityData(zrn::AINameId("IdleStand")), nullptr);
  EXPECT_EQ(made->defaultGroupTemplateId, zrn::AINameId("Herd"));
  // The team "X" is not in the list, which gives the index -1 but no fatal error. A group template
  // that is not named is -1 as well.
  zrn::AIAgentTemplate* const plain = Load(std::string("name = \"Plain\"; teamName = \"X\"; HeadLookBoneName = \"\";") + kZombieBody);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->valid);
  EXPECT_EQ(plain->targetSystemData, nullptr);
  EXPECT_EQ(plain->teamId, -1);
  EXPECT_EQ(plain->defaultGroupTemplateId, -1);
}

// 255 bytes is the longest name taken. A longer one yields no template at all, where other fatal
// errors yield an invalid one.
TEST_F(AiAgentTemplateTest, ANameLongerThan255BytesIsRefused) {
  vorn::test::RecordingFrameFunctions frames;
  vorn::test::ReportLogOpen open;
  EXPECT_EQ(Load("name = \"" + std::string(256, 'n') + "\"; teamName = \"Infected\";"), nullptr);
  EXPECT_TRUE(frames.Contains(vorn::test::Slot::LstF, "256 bytes refused"));
  // This body has no high-level class, so the template is invalid, but it exists, and that is what
  // is checked.
  EXPECT_NE(Load("name = \"" + std::string(255, 'n') + "\"; teamName = \"Infected\";"), nullptr);
}

}  // namespace
}  // namespace ai_agent_test
