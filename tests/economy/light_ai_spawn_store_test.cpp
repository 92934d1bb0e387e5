// The economy's store over the World gives a spawned light AI character
// its agent, in the group of an animal spawner when it has one.

#include <gtest/gtest.h>

#include "economy/infected_zone.h"
#include "economy/world_entity_store.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace light_ai_spawn_store_test {
namespace {

using light_ai_test::LightAITest;

TEST_F(LightAITest, TheEconomyStoreGivesASpawnedInfectedItsAgentAloneOrInItsGroup) {
  UseLightAIClasses();
  WorldEconomyEntityStore store;
  Ref<LightAI> infected = Make("Driven");
  store.InitialiseCharacter(*infected, nullptr);
  ASSERT_NE(infected->Agent(), nullptr);
  EXPECT_EQ(brains_.log.back(), "agent");

  Ref<LightAI> animal = Make("Driven");
  int group = 0;
  store.InitialiseCharacter(*animal, &group);
  ASSERT_NE(animal->Agent(), nullptr);
  EXPECT_EQ(brains_.log.back(), "agent in group");

  // Any other character is only placed again.
  Ref<man_test::TestMan> plain = man_test::MakeTestMan(TypeOf("Standing"));
  const size_t before = brains_.log.size();
  store.InitialiseCharacter(*plain, nullptr);
  EXPECT_EQ(brains_.log.size(), before);
}

TEST_F(LightAITest, TheEconomyStoreHandsAnInfectedTheZoneItWasSpawnedIn) {
  UseLightAIClasses();
  WorldEconomyEntityStore store;
  Ref<LightAI> infected = Make("Driven");
  store.InitialiseCharacter(*infected, nullptr);
  InfectedZone zone;
  zone.position = Vector3(560.0f, 0.0f, 480.0f);
  zone.radius = 25.0f;
  store.AssignInfectedZone(*infected, &zone);
  EXPECT_EQ(brains_.log.back(), "home zone 560 480 25");

  // No zone, or a character without agent, passes nothing on.
  const size_t before = brains_.log.size();
  store.AssignInfectedZone(*infected, nullptr);
  Ref<LightAI> standing = Make("Standing");
  store.AssignInfectedZone(*standing, &zone);
  EXPECT_EQ(brains_.log.size(), before);
}

}  // namespace
}  // namespace light_ai_spawn_store_test
