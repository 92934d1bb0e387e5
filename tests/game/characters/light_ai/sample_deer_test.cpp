// The sample deer as the sample configuration writes it: its graph files
// are what the animation builder makes of their descriptions; the deer is
// made on an animation-physics agent whose main command is its command
// controller, walks forward by the graph's root motion at the speed its
// entity controller asks (through the type's speed mapping) and stands
// when asked for none; in a physics world its body is the agent's
// controller, which sleep suspends; on the sample island it walks over the
// ground and stays on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/light_ai/animal.h"
#include "game/characters/light_ai/animal_command_controller.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "models/lod_shape.h"
#include "resources/meshes/mesh_object.h"
#include "landscape/landscape.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_character_ctrl.h"
#include "src/physics/physics_world.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/light_ai/light_ai_fixture.h"
#include "tests/game/characters/sample_island_ground.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/support/source_tree.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"
#include "tools/world_builder/world_description.h"

namespace sample_deer_test {
namespace {

namespace fs = std::filesystem;

const fs::path kDescriptions = "data/sample/source/animation";
const fs::path kPack = "data/sample/source/engine_pack";

TEST(SampleDeerGraphFilesTest, TheFilesAreWhatTheBuilderMakes) {
  zrn::animation_test::LogLines log;
  vorn::test::TempDir folder;
  const fs::path descriptions = vorn::test::SourceTree() / kDescriptions;
  const struct {
    const char* description;
    const char* file;
  } files[] = {
      {"animal_set.json", "Anims/animal/animal.ast"},
      {"animal_instance.json", "Anims/animal/animal.asi"},
  };
  for (const auto& each : files) {
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(
        vorn::test::ReadSourceFile(kDescriptions / each.description), descriptions.string(), error);
    ASSERT_FALSE(bytes.empty()) << each.description << ": " << error;
    EXPECT_EQ(bytes, vorn::test::ReadSourceFile(kPack / each.file)) << each.file;
    // The graph reads its template back from beside it.
    folder.Write(each.file, bytes);
  }
  std::string error;
  ASSERT_TRUE(anim_builder::BuildAnimationFile((descriptions / "animal_agent_graph.json").string(),
                                               (folder.Path() / "animal.agr").string(), error))
      << error;
  for (const char* file : {"animal.agr", "Anims/animal/animal_states.agr"})
    EXPECT_EQ(vorn::test::TempDir::Read(folder.Path() / file), vorn::test::ReadSourceFile(kPack / file)) << file;
}

struct DeerScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
};

class SampleDeerTest : protected DeerScene, public light_ai_test::LightAITest {
 protected:
  SampleDeerTest() {
    const std::string text = vorn::test::ReadSourceFile("data/sample/models/config.cpp");
    EXPECT_FALSE(text.empty());
    entities_test::ParseConfig(global_.Config(), vorn::test::WithoutLineComments(text));
    bank_.SetConfig(&global_.Config());
    EnterSurvivorModel("structures\\survivor_sample");
  }

  const AnimalType& DeerType() {
    const auto* const type = dynamic_cast<const AnimalType*>(&TypeOf("Deer_Sample"));
    EXPECT_NE(type, nullptr);
    return *type;
  }

  // A deer standing at the origin facing +z, its clips loaded.
  Ref<Animal> MakeDeer() {
    const AnimalType& type = DeerType();
    if (type.AgentType() != nullptr) scene.WaitForClips(*type.AgentType(), {"idle", "run", "walk"});
    Ref<LightAI> made = Make("Deer_Sample");
    Ref<Animal> deer(dynamic_cast<Animal*>(made.Get()));
    EXPECT_TRUE(deer);
    if (deer) deer->SetTransform(kIdentityMatrix4);
    return deer;
  }

  light_ai_test::RecordingLightAIController& ControllerOf(const Animal& deer) {
    return *static_cast<light_ai_test::RecordingLightAIController*>(deer.Controller());
  }

  static float Forward(const Animal& deer) { return deer.GetTransform().position.z; }

  static void Step(Animal& deer, float seconds) {
    for (float t = 0.0f; t < seconds; t += Animal::kAgentStepSeconds) deer.Simulate(Animal::kAgentStepSeconds, 0);
  }
};

TEST_F(SampleDeerTest, TheDeerIsMadeOnItsAgentDrivenByItsCommandController) {
  const AnimalType& type = DeerType();
  ASSERT_NE(type.AgentType(), nullptr);
  EXPECT_TRUE(type.AgentType()->CanMakeAgents()) << "animal.agr loads";
  ASSERT_NE(type.CommandConfig(), nullptr);
  EXPECT_EQ(type.CommandConfig()->movementSpeedMapping, (std::vector<float>{0.0f, 1.2f, 7.0f}));
  EXPECT_TRUE(type.CommandConfig()->useSpeedMapping);

  const Ref<Animal> deer = MakeDeer();
  ASSERT_TRUE(deer);
  ASSERT_NE(deer->PhysicsAgent(), nullptr);
  ASSERT_NE(deer->CommandController(), nullptr);
  EXPECT_EQ(deer->PhysicsAgent()->MainCommand(), deer->CommandController());
  EXPECT_EQ(deer->PhysicsAgent()->MainCommand()->GetCommandType(), AIAnimalCommandInputController::kCommandType);
  // Every name the controller writes is in the sample graph.
  const AnimalGraphBindings& bound = deer->CommandController()->Bindings();
  for (const uint16_t index :
       {bound.speed, bound.turn, bound.lookXAngle, bound.lookYAngle, bound.alertLevel, bound.behaviorAction})
    EXPECT_NE(index, gamelib::kAnimPhysNoVariable);
  for (const int32_t id : {bound.lookAtCommand, bound.deathCommand, bound.attackCommand, bound.attackSuccessCommand})
    EXPECT_NE(id, gamelib::kAnimPhysNoCommand);
  EXPECT_FLOAT_EQ(deer->SimulationPrecision(), Animal::kAgentStepSeconds);
  EXPECT_EQ(log.Count("doesn't exist"), 0u);
  // On the network it is an animal, never an infected; the sample's
  // infected is the other way round.
  EXPECT_TRUE(deer->IsKindOf(NetworkObjectKind::Animal));
  EXPECT_FALSE(deer->IsKindOf(NetworkObjectKind::Zombie));
  const Ref<LightAI> infected = Make("ZombieM_Sample");
  ASSERT_TRUE(infected);
  EXPECT_TRUE(infected->IsKindOf(NetworkObjectKind::Zombie));
  EXPECT_FALSE(infected->IsKindOf(NetworkObjectKind::Animal));
}

TEST_F(SampleDeerTest, ItWalksAndRunsForwardAtTheSpeedItsControllerAsksAndStandsWithout) {
  const Ref<Animal> deer = MakeDeer();
  ASSERT_TRUE(deer);
  ASSERT_NE(deer->PhysicsAgent(), nullptr);
  light_ai_test::RecordingLightAIController& controller = ControllerOf(*deer);

  Step(*deer, 1.0f);
  EXPECT_NEAR(Forward(*deer), 0.0f, 0.01f) << "asked for no speed, it stands";

  const struct {
    float asked;
    float graphSpeed;
    float metresPerSecond;
  } cases[] = {{1.2f, 1.0f, 1.2f}, {7.0f, 2.0f, 7.0f}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.asked);
    controller.speed = each.asked;
    // Past the graph's blend into the move.
    Step(*deer, 1.0f);
    const gamelib::AnimPhysAgent& agent = *deer->PhysicsAgent();
    EXPECT_FLOAT_EQ(agent.GetFloatVariable(deer->CommandController()->Bindings().speed), each.graphSpeed);
    const float before = Forward(*deer);
    Step(*deer, 1.0f);
    EXPECT_NEAR(Forward(*deer) - before, each.metresPerSecond, each.metresPerSecond * 0.1f);
    EXPECT_NEAR(deer->GetTransform().position.x, 0.0f, 0.01f) << "straight ahead";
    EXPECT_EQ(deer->ManState().pilotPointPosition, deer->GetTransform().position + Vector3(0.0f, 1.0f, 0.0f));
  }

  // Asleep it neither steps nor moves.
  deer->FallAsleep();
  const float asleep = Forward(*deer);
  Step(*deer, 0.5f);
  EXPECT_EQ(Forward(*deer), asleep);
}

TEST_F(SampleDeerTest, ItsBonesAnswerFromTheGraphsPoseOnItsMeshWhereverItStands) {
  const Ref<Animal> deer = MakeDeer();
  ASSERT_TRUE(deer);
  ASSERT_NE(deer->PhysicsAgent(), nullptr);
  Matrix4 placed = kIdentityMatrix4;
  placed.orientation.SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  placed.position = Vector3(30.0f, 5.0f, 40.0f);
  deer->SetTransform(placed);
  Step(*deer, 0.1f);
  const Matrix4 own = deer->GetTransform();
  EXPECT_EQ(deer->GetBoneTransform(-1).position, own.position);
  EXPECT_EQ(deer->GetBoneTransform(-1).orientation.Up(), own.orientation.Up()) << "no exchanged axes";

  const zrn::MeshObject* const mesh = DeerType().AgentType()->GetMeshObject();
  ASSERT_NE(mesh, nullptr);
  const int32_t head = mesh->FindIndex("head");
  ASSERT_GE(head, 0);
  // The figure's head stands some 1.5 to 2 m above the feet, in the world.
  const Vector3 headAt = deer->GetBoneTransform(head).position;
  EXPECT_NEAR(headAt.x, own.position.x, 0.5f);
  EXPECT_NEAR(headAt.z, own.position.z, 0.5f);
  EXPECT_GT(headAt.y, own.position.y + 1.2f);
  EXPECT_LT(headAt.y, own.position.y + 2.2f);
  EXPECT_EQ(deer->GetBoneTransform(static_cast<int32_t>(mesh->BoneCount())).position, own.position)
      << "a bone the mesh lacks answers the deer itself";

  // The model's levels are skinned from the same pose.
  const LODShape* const model = deer->GetShape();
  ASSERT_NE(model, nullptr);
  int32_t skinned = -1;
  for (int32_t level = 0; level < model->levelCount && skinned < 0; ++level)
    if (const_cast<LODShape*>(model)->AnimatedView().LevelBones(level) != nullptr) skinned = level;
  ASSERT_GE(skinned, 0);
  AutoArray<Matrix4> matrices;
  ASSERT_TRUE(deer->AnimateBones(matrices, *model, skinned));
  EXPECT_EQ(matrices.Size(), const_cast<LODShape*>(model)->AnimatedView().LevelBones(skinned)->BoneListSize());
}

TEST_F(SampleDeerTest, InAPhysicsWorldItsBodyIsTheAgentsControllerWhichCarriesIt) {
  zrn::BulletManager physics;
  const std::unique_ptr<zrn::PhysicsWorld> world = physics.CreateWorld("");
  ASSERT_NE(world, nullptr);
  const Ref<Animal> deer = MakeDeer();
  ASSERT_TRUE(deer);
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(3.0f, 5.0f, 4.0f);
  deer->SetTransform(placed);
  ASSERT_TRUE(deer->CreateAgentPhysics(*world, nullptr));
  zrn::PhysicsCharacterCtrl* const body = deer->PhysicsAgent()->Controller();
  ASSERT_NE(body, nullptr);
  // The character's controller is the agent's, so that sleep suspends it.
  EXPECT_EQ(deer->characterController, body);
  EXPECT_EQ(deer->GetTransform().position, placed.position);
  // A world without ground: it sets off ahead, and the controller, which
  // finds no ground under it, says where it is.
  ControllerOf(*deer).speed = 1.2f;
  Step(*deer, 2.0f);
  EXPECT_GT(deer->GetTransform().position.z, placed.position.z);
  EXPECT_EQ(body->GetTransform().position, deer->GetTransform().position);
}

// The deer on the sample island's ground, its body placed by the physics
// set-up its creator runs once it stands where it was put.
class SampleDeerIslandTest : public SampleDeerTest {
 protected:
  float Surface(const Vector3& at) const { return island_.Surface(at); }

  SampleIslandGround island_;
};

TEST_F(SampleDeerIslandTest, PlacedWhereTheMissionPutsItItWalksOverTheGroundAndStaysOnIt) {
  const Ref<Animal> deer = MakeDeer();
  ASSERT_TRUE(deer);
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(300.0f, 0.0f, 450.0f);
  placed.position.y = Surface(placed.position);
  deer->SetTransform(placed);
  // What a creator runs once the character stands (a spawner or a script).
  deer->CreateAIAgent();
  ASSERT_NE(deer->PhysicsAgent()->Controller(), nullptr) << "its body is in the island's physics world";
  float farthestOff = 0.0f;
  for (const float speed : {0.0f, 1.2f, 7.0f}) {
    ControllerOf(*deer).speed = speed;
    for (int frame = 0; frame < 120; ++frame) {
      deer->Simulate(Animal::kAgentStepSeconds, 0);
      island_.landscape->GetPhysicsWorld()->Advance(Animal::kAgentStepSeconds);
      const Vector3 at = deer->GetTransform().position;
      farthestOff = std::max(farthestOff, std::fabs(at.y - Surface(at)));
    }
  }
  EXPECT_GT(deer->GetTransform().position.z - placed.position.z, 8.0f) << "it walked, then ran, ahead";
  EXPECT_LT(farthestOff, 0.3f) << "its feet stay on the island's ground";
}

TEST_F(SampleDeerIslandTest, PutDownAboveTheGroundItFallsAndWalksOnTheGround) {
  const Ref<Animal> deer = MakeDeer();
  ASSERT_TRUE(deer);
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(300.0f, 0.0f, 450.0f);
  const float ground = Surface(placed.position);
  placed.position.y = ground + 3.0f;
  deer->SetTransform(placed);
  deer->CreateAIAgent();
  ASSERT_NE(deer->PhysicsAgent()->Controller(), nullptr);
  const auto step = [&](int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      deer->Simulate(Animal::kAgentStepSeconds, 0);
      island_.landscape->GetPhysicsWorld()->Advance(Animal::kAgentStepSeconds);
    }
  };
  // A fall from 3 m speeds up: it is down within a second.
  step(60);
  const float fallen = deer->GetTransform().position.y - ground;
  EXPECT_LT(fallen, 0.45f) << "it came down to within its step of the ground";
  EXPECT_GT(fallen, -0.05f) << "and not through it";
  // Its first steps take it onto the ground.
  ControllerOf(*deer).speed = 1.2f;
  step(60);
  const Vector3 at = deer->GetTransform().position;
  EXPECT_NEAR(at.y, Surface(at), 0.3f);
}

}  // namespace
}  // namespace sample_deer_test
