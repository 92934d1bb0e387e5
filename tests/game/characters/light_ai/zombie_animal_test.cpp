// The two light AI characters of the game: the infected, whose bones
// answer with their up and direction exchanged, and the animals, whose type
// may name the newer animation system and the settings of its command
// controller. Each is told apart from the other by its own network kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/matrix4.h"
#include "game/characters/light_ai/animal.h"
#include "game/characters/light_ai/zombie.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/man/test_man.h"

namespace {

using light_ai_test::LightAITest;

// Four ways to write the controller settings: Deer gives them all, Boar has the class but leaves
// it empty, Hare has no such class, and Broken puts texts where numbers belong.
constexpr const char* kAnimalClasses = R"(
  class Deer : ManBase { simulation = "animal";
    class CommandInputController { movementSpeedMapping[] = {0, 2, 5}; useSpeedMapping = 1;
      lookAtFilterTimeout = 0.5; lookAtFilterSpeed = 2; };
  };
  class Boar : ManBase { simulation = "animal"; class CommandInputController {}; };
  class Hare : ManBase { simulation = "animal"; };
  class Broken : ManBase { simulation = "animal";
    class CommandInputController { movementSpeedMapping[] = {0, "fast", 3}; lookAtFilterTimeout = "slow"; };
  };
)";

TEST_F(LightAITest, AnInfectedIsAZombieWhoseBonesExchangeUpAndDirection) {
  UseLightAIClasses();
  const Ref<LightAI> infected = Make("Driven");
  // Both the character and its type are checked, since either could be of the wrong class while
  // the other is right.
  ASSERT_NE(dynamic_cast<Zombie*>(infected.Get()), nullptr);
  EXPECT_NE(dynamic_cast<ZombieType*>(&TypeOf("Driven")), nullptr);
  Matrix4 placed;
  placed.SetIdentity();
  // Faces the character along +x with up along +y, so the two axes differ and an exchange shows:
  // the bone should answer up along +x and direction along +y.
  placed.orientation.SetUpAndDirection(Vector3(0, 1, 0), Vector3(1, 0, 0));
  placed.position = Vector3(10, 2, 30);
  infected->SetTransform(placed);
  const Matrix4 own = infected->GetTransform();
  // Index -1 names no bone of the skeleton, so the answer is built from the character's own
  // transform, still with the axes exchanged.
  const Matrix4 bone = infected->GetBoneTransform(-1);
  EXPECT_EQ(bone.position, own.position);
  // Aside keeps its sign while the other two axes trade places, so the result is a mirrored basis
  // and not a pure rotation. Code that takes a quaternion from it has to allow for that.
  EXPECT_EQ(bone.orientation.Aside(), own.orientation.Aside());
  EXPECT_EQ(bone.orientation.Up(), own.orientation.Direction());
  EXPECT_EQ(bone.orientation.Direction(), own.orientation.Up());
  // Through the base too: the graph's functions ask the light AI character.
  const LightAI& asLightAI = *infected;
  EXPECT_EQ(asLightAI.GetBoneTransform(-1).orientation.Up(), own.orientation.Direction());
  EXPECT_EQ(infected->DebugColour(), Color(0.8f, 0.0f, 0.0f, 1.0f));
}

TEST_F(LightAITest, AnAnimalTypeReadsItsCommandControllerSettings) {
  UseLightAIClasses(kAnimalClasses);
  const auto* const deer = dynamic_cast<const AnimalType*>(&TypeOf("Deer"));
  ASSERT_NE(deer, nullptr);
  ASSERT_NE(deer->CommandConfig(), nullptr);
  EXPECT_EQ(deer->CommandConfig()->movementSpeedMapping, (std::vector<float>{0.0f, 2.0f, 5.0f}));
  EXPECT_TRUE(deer->CommandConfig()->useSpeedMapping);
  EXPECT_FLOAT_EQ(deer->CommandConfig()->lookAtFilterTimeout, 0.5f);
  EXPECT_FLOAT_EQ(deer->CommandConfig()->lookAtFilterSpeed, 2.0f);

  const auto* const boar = dynamic_cast<const AnimalType*>(&TypeOf("Boar"));
  ASSERT_NE(boar, nullptr);
  // An empty class still yields settings, filled with the defaults checked below; only a type
  // without the class, such as Hare, answers null.
  ASSERT_NE(boar->CommandConfig(), nullptr);
  EXPECT_TRUE(boar->CommandConfig()->movementSpeedMapping.empty());
  EXPECT_FALSE(boar->CommandConfig()->useSpeedMapping);
  EXPECT_FLOAT_EQ(boar->CommandConfig()->lookAtFilterTimeout, 0.2f);
  EXPECT_FLOAT_EQ(boar->CommandConfig()->lookAtFilterSpeed, 3.1415927f);

  // Texts where numbers belong read as 0, never as garbage.
  const auto* const broken = dynamic_cast<const AnimalType*>(&TypeOf("Broken"));
  ASSERT_NE(broken, nullptr);
  ASSERT_NE(broken->CommandConfig(), nullptr);
  // The text in the middle keeps its place in the list. Were it dropped, the 3 would slide from
  // index 2 to index 1 and stand for another step of the mapping.
  EXPECT_EQ(broken->CommandConfig()->movementSpeedMapping.size(), 3u);
  EXPECT_FLOAT_EQ(broken->CommandConfig()->movementSpeedMapping[2], 3.0f);
}

TEST_F(LightAITest, AnAnimalWithoutAnAnimationSystemIsAPlainLightAICharacter) {
  UseLightAIClasses(kAnimalClasses);
  const auto* const hare = dynamic_cast<const AnimalType*>(&TypeOf("Hare"));
  ASSERT_NE(hare, nullptr);
  // Neither an agent type nor settings exist here, yet Make must still produce an Animal, so code
  // that uses these two pointers has to expect null.
  EXPECT_EQ(hare->AgentType(), nullptr);
  EXPECT_EQ(hare->CommandConfig(), nullptr);
  const Ref<LightAI> animal = Make("Hare");
  ASSERT_NE(dynamic_cast<Animal*>(animal.Get()), nullptr);
  EXPECT_EQ(animal->DebugColour(), Color(0.8f, 0.8f, 0.0f, 1.0f));
  const Matrix4 own = animal->GetTransform();
  EXPECT_EQ(animal->GetBoneTransform(-1).orientation.Up(), own.orientation.Up()) << "no exchanged axes";
}

TEST_F(LightAITest, TheInfectedAndTheAnimalsEachAnswerTheirOwnKindAndTheLightAIChain) {
  // Driven is not among the classes passed in, so the fixture's own classes stay available beside
  // them.
  UseLightAIClasses(kAnimalClasses);
  const Ref<LightAI> infected = Make("Driven");
  const Ref<LightAI> deer = Make("Deer");
  ASSERT_NE(infected, nullptr);
  ASSERT_NE(deer, nullptr);
  // The first two rows tell the characters apart, the next four are kinds both share, and the last
  // two are kinds neither has, which would catch an IsKindOf that says yes to everything.
  const struct {
    NetworkObjectKind kind;
    bool infected;
    bool animal;
  } cases[] = {
      {NetworkObjectKind::Zombie, true, false},   {NetworkObjectKind::Animal, false, true},
      {NetworkObjectKind::LightAI, true, true},   {NetworkObjectKind::Man, true, true},
      {NetworkObjectKind::Person, true, true},    {NetworkObjectKind::EntityAI, true, true},
      {NetworkObjectKind::VornPlayer, false, false}, {NetworkObjectKind::TankOrCar, false, false},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(infected->IsKindOf(each.kind), each.infected) << static_cast<int>(each.kind);
    EXPECT_EQ(deer->IsKindOf(each.kind), each.animal) << static_cast<int>(each.kind);
  }
  // A plain character of the chain is neither.
  const Ref<man_test::TestMan> plain = man_test::MakeTestMan(TypeOf("Standing"));
  EXPECT_FALSE(plain->IsKindOf(NetworkObjectKind::Zombie));
  EXPECT_FALSE(plain->IsKindOf(NetworkObjectKind::Animal));
}

}  // namespace
