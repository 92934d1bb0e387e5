// The sample wolf and its pack as the sample configuration writes them:
// the wolf's template loads whole with the pack animals' classes, and the
// pack's template is a pack with a day to follow.

#include <gtest/gtest.h>

#include <string>

#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "ai/behaviours/predators_group.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "tests/support/source_tree.h"

namespace sample_wolf_test {
namespace {

class SampleWolfTest : public ::testing::Test {
 protected:
  // The constructor registers the type names before either test loads a configuration, so the
  // templates can be resolved against them.
  SampleWolfTest() {
    for (const char* activity : {"IdleStand", "Path"}) world_.RegisterType(AiRegistry::kActivity, activity);
    for (const char* behaviour : {"Calm", "GoToTarget", "Hunt", "Siege", "Fireplace"})
      world_.RegisterType(AiRegistry::kBehaviour, behaviour);
    world_.RegisterType(AiRegistry::kHighLevelBehaviour, "Predator");
    world_.RegisterType(AiRegistry::kGroupBehaviour, "Predators");
    world_.RegisterType(AiRegistry::kTargetSystem, "AmbientLife");
  }
  zrn::AIWorld world_;
};

TEST_F(SampleWolfTest, TheWolfsTemplateLoadsEverySlotOfAPackAnimal) {
  ParamFile models;
  // The sample files are read from the source tree, so editing them can change these results
  // without any code changing.
  ASSERT_EQ(models.Parse((vorn::test::SourceTree() / "data/sample/models/config.cpp").string().c_str()), LSOK);
  const ParamEntryPtr templateClass = models.FindClassByPath("CfgVehicles/Wolf_Sample/AIAgentTemplate");
  ASSERT_TRUE(templateClass);
  const zrn::AIAgentTemplate* const wolf = world_.Templates().FromConfig(*templateClass);
  ASSERT_NE(wolf, nullptr);
  // The first stored error becomes the failure message; the list is empty for a valid template,
  // hence the test before front().
  EXPECT_TRUE(wolf->valid) << (wolf->errors.empty() ? "" : wolf->errors.front());
  // The cast gives null when the template holds another kind of high-level data, so the assertion
  // checks the type as well as the presence.
  const auto* const hl = dynamic_cast<const zrn::AIBehaviourHLPredatorData*>(wolf->hlData.get());
  ASSERT_NE(hl, nullptr);
  // A slot or alert level added to the sample wolf must be counted here too.
  EXPECT_EQ(hl->slots.size(), 8u);
  EXPECT_EQ(hl->alertSystemParams.levels.size(), 3u);
}

TEST_F(SampleWolfTest, ThePacksTemplateIsAPackWithADay) {
  ParamFile bin;
  ASSERT_EQ(bin.Parse((vorn::test::SourceTree() / "data/sample/source/bin/config.cpp").string().c_str()), LSOK);
  world_.LoadAIParams(bin);
  // Casting a null pointer gives null again, so one assertion covers both an unknown pack name and
  // a template of another type.
  const auto* const pack = dynamic_cast<const zrn::BehaviourGroupPredatorsData*>(
      world_.FindGroupTemplate(zrn::AINameId("SampleWolfPack")));
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(pack->schedule.size(), 3u);
  EXPECT_FLOAT_EQ(pack->preyAttractionRange, 40.0f);
  // The two teams must not be friends, which the loaded configuration decides.
  EXPECT_FALSE(world_.IsFriend(world_.TeamIndex("Predators"), world_.TeamIndex("Animals")));
}

}  // namespace
}  // namespace sample_wolf_test
