// The economy tells the infected from the animals by their network kinds:
// through the running World's view, its casts answer an infected as a
// zombie and a light AI character, an animal as an animal and a light AI
// character, and a plain character as neither.

#include <gtest/gtest.h>

#include "economy/economy_casts.h"
#include "economy/economy_world.h"
#include "bindings/commands/handlers/economy_mission_world.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace economy_mission_kinds_test {
namespace {

using light_ai_test::LightAITest;

constexpr const char* kDeer = R"(
  class Deer : ManBase { simulation = "animal"; };
)";

class EconomyKindsTest : public LightAITest {
 protected:
  EconomyKindsTest() : previous_(InstallEconomyWorld(&world_)) {}
  ~EconomyKindsTest() override { InstallEconomyWorld(previous_); }

  MissionEconomyWorld world_;
  IEconomyWorld* previous_;
};

TEST_F(EconomyKindsTest, TheInfectedAndTheAnimalsAreToldApartAndAPlainCharacterIsNeither) {
  UseLightAIClasses(kDeer);
  const Ref<LightAI> infected = Make("Driven");
  const Ref<LightAI> deer = Make("Deer");
  const Ref<man_test::TestMan> plain = man_test::MakeTestMan(TypeOf("Standing"));
  ASSERT_NE(infected, nullptr);
  ASSERT_NE(deer, nullptr);
  const struct {
    Entity* entity;
    bool zombie;
    bool animal;
    bool lightAI;
  } cases[] = {
      {infected.Get(), true, false, true},
      {deer.Get(), false, true, true},
      {plain.Get(), false, false, false},
  };
  for (const auto& each : cases) {
    const char* const name = each.entity->GetDebugName();
    EXPECT_EQ(world_.IsKindOf(*each.entity, EconomyEntityClass::kZombie), each.zombie) << name;
    EXPECT_EQ(world_.IsKindOf(*each.entity, EconomyEntityClass::kAnimal), each.animal) << name;
    EXPECT_EQ(world_.IsKindOf(*each.entity, EconomyEntityClass::kLightAI), each.lightAI) << name;
    EXPECT_TRUE(world_.IsKindOf(*each.entity, EconomyEntityClass::kEntityAI)) << name;
    EXPECT_EQ(CastToZombie(each.entity), each.zombie ? each.entity : nullptr) << name;
    EXPECT_EQ(CastToAnimal(each.entity), each.animal ? each.entity : nullptr) << name;
  }
}

}  // namespace
}  // namespace economy_mission_kinds_test
