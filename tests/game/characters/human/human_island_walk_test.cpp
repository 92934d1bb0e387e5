// A character on the animation graph on the sample island: the island's
// terrain in the physics world and the sample wall as a body of its
// model's geometry box. Moved by the graph's root motion through its
// controller, it walks over the ground and stops at the wall.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/characters/animphys/anim_phys_human_commands.h"
#include "game/characters/human/human_temp.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "objects/object_network.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_world.h"
#include "src/base_world/base_world.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/sample_structures.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/src/base_world/support/placed_entity.h"
#include "tests/support/source_tree.h"
#include "tools/model_builder/model_builder.h"
#include "tools/world_builder/world_description.h"

namespace human_island_walk_test {
namespace {

// Walks one character across the sample island with the full chain running: graph, root motion,
// character controller and physics world. The fixture builds the landscape from the world
// description with a server network installed, then gives it a physics world; the test adds the
// wall as a static box and steps the character towards it. Progress is measured along the wall's
// facing direction and height against the terrain surface. The landscape is shared by the world
// builder, the physics world and the character's controller, so setup and teardown both follow a
// strict order around it.
class WalkServer final : public ObjectNetwork {
 public:
  WalkServer() { InstallObjectNetwork(this); }
  ~WalkServer() override { InstallObjectNetwork(nullptr); }
  bool IsServer() const override { return true; }
  void CreateLocalObject(NetworkObject&) override {}
};

struct WalkScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

// The scene comes first among the bases, so it is ready before ManTypeTest is built and is
// destroyed after it.
class HumanIslandWalkTest : protected WalkScene, public man_type_test::ManTypeTest {
 protected:
  // The wall's model is entered and the landscape installed before BuildWorld, which places
  // objects on that landscape. A constructor cannot use ASSERT macros, which return from the
  // function, so a failed build is only recorded here.
  HumanIslandWalkTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    EnterSurvivorModel("test\\walking_survivor");
    UseMen(
        "class WalkingHuman: ManBase { simulation = \"humantemp\"; model = \"test\\walking_survivor\";"
        "  class ZRNAnimSys { graphName = \"player.agr\"; startNode = \"Player\";"
        "    defaultInstance = \"Anims/human/player.asi\"; meshObject = \"meshes/figure.xob\"; }; };");
    EnterStructure("wall");
    landscape_ = CreateLandscape(nullptr, nullptr);
    InstallLandscapeObjectSeams(landscape_.get());
    std::string error;
    const bool built = world_builder::BuildWorld(vorn::test::ReadSourceFile("data/sample/worlds/sampleisland.json"),
                                                 "sampleisland.json", *landscape_, built_, error);
    EXPECT_TRUE(built) << error;
    // The terrain's body takes the first material type.
    zrn::test::LoadTestMaterials(physics_);
    landscape_->InstallPhysicsWorld(physics_.CreateWorld(""));
  }
  // Undoes the setup while the landscape still exists: the wall body lets go of its controller
  // before its shape is destroyed, then the physics world, the installed pointers and the built
  // objects go, and the landscape last. The shape is null when a test placed no wall.
  ~HumanIslandWalkTest() override {
    if (wallShape_ != nullptr) {
      wallBody_.SetPhysicsController(nullptr);
      physics_.DestroyShape(wallShape_);
    }
    landscape_->ReleasePhysicsWorld();
    InstallLandscapeObjectSeams(nullptr);
    zrn::ForgetWorld(landscape_.get());
    built_.objects.reset();
    landscape_.reset();
  }

  // ASSERT_TRUE needs a function returning void and leaves only this one, so a missing model marks
  // the test failed but does not stop the constructor.
  void EnterStructure(const char* name) {
    Ref<LODShape> model = sample_structures::EnterSampleStructure(name);
    ASSERT_TRUE(model);
    models_.push_back(model);
  }

  const Object* Structure(const char* name) const {
    return sample_structures::FindSampleStructure(*landscape_, name);
  }

  // The wall's geometry box as a static body where the island placed it.
  Matrix4 PlaceWallBody() {
    const Object* const wall = Structure("wall");
    EXPECT_NE(wall, nullptr);
    if (wall == nullptr) return kIdentityMatrix4;
    const LODShape& model = *wall->GetShape();
    const Shape& geometry = *model.LevelShape(model.geometryLevel);
    const Vector3 size = geometry.BoxMaximum() - geometry.BoxMinimum();
    Matrix4 at = wall->GetTransform();
    // The centre is transformed with the wall's old position before the result replaces it; the
    // orientation stays the same.
    at.position = at.TransformPoint((geometry.BoxMaximum() + geometry.BoxMinimum()) * 0.5f);
    wallBody_.SetWorldTransform(at);
    wallShape_ = physics_.CreateBoxShape(size);
    zrn::GeometryElement element;
    element.shape = wallShape_;
    EXPECT_NE(landscape_->GetPhysicsWorld()->CreateStaticBody(&wallBody_, &element, 1), nullptr);
    wallHalfThickness_ = size.z * 0.5f;
    return at;
  }

  float Surface(const Vector3& at) const { return landscape_->SurfaceY(at.x, at.z); }

  // Declared first, so the network is installed before the constructor's body builds the world and
  // is removed only after the other members are gone.
  WalkServer server_;
  zrn::test::TestMaterialTypes materialTypes_;
  zrn::BulletManager physics_;
  LandscapeHandle landscape_;
  world_builder::BuiltWorld built_;
  zrn::test::PlacedEntity wallBody_;
  btCollisionShape* wallShape_ = nullptr;
  float wallHalfThickness_ = 0.0f;
};

TEST_F(HumanIslandWalkTest, AtMoveSpeedTwoItWalksOverTheGroundByTheGraphAndStopsAtTheWall) {
  const Matrix4 wall = PlaceWallBody();
  const Vector3 normal = wall.orientation.Direction();
  // Six metres before the wall's face, facing it.
  Vector3 start = wall.position - normal * 6.0f;
  // The wall's position is the middle of its box, so the height has to be taken from the ground
  // instead.
  start.y = Surface(start);
  Matrix4 placed = kIdentityMatrix4;
  placed.orientation.SetDirectionAndUp(normal, Vector3(0.0f, 1.0f, 0.0f));
  placed.position = start;

  Ref<HumanTemp> human(new HumanTemp(*static_cast<HumanType*>(BoundType("WalkingHuman")), true, CreationRecord{}));
  ASSERT_NE(human->Agent(), nullptr);
  // Placed before the controller is created, so that the controller is made for a character
  // already at the start.
  human->SetTransform(placed);
  ASSERT_TRUE(human->CreateCharacterController(*landscape_->GetPhysicsWorld(), landscape_.get()));
  ASSERT_NE(human->Agent()->Controller(), nullptr);
  gamelib::AnimPhysCommandHumanMove move(human->Agent());
  human->Agent()->SetMainCommand(&move);
  move.SetSpeedAndDirection(2.0f, 0.0f);

  // Only movement towards the wall counts; sliding sideways along it adds nothing.
  const auto along = [&] { return (human->GetTransform().position - start).Dot(normal); };
  float maxLift = 0.0f;
  float walkedInTwoSeconds = 0.0f;
  for (int frame = 0; frame < 150; ++frame) {
    human->StepCommands(0.1f, false);
    const Vector3 at = human->GetTransform().position;
    // The absolute value counts sinking into the ground as well as rising above it.
    maxLift = std::max(maxLift, std::fabs(at.y - Surface(at)));
    // Frame 19 is the twentieth step of 0.1 s, so two seconds have passed. All 150 steps make 15
    // seconds, enough to reach the wall and push against it.
    if (frame == 19) walkedInTwoSeconds = along();
  }
  EXPECT_GT(walkedInTwoSeconds, 1.0f) << "the graph's root motion carries it forward";
  const float reached = along();
  // The six metres run to the middle of the box, so its near face lies at 6 minus the half
  // thickness. With a half thickness of 0.1 the character must end between 4.9 and 5.9; the metre
  // of slack leaves room for its own body.
  EXPECT_GT(reached, 6.0f - wallHalfThickness_ - 1.0f) << "it came up to the wall";
  EXPECT_LT(reached, 6.0f - wallHalfThickness_) << "and did not pass into it";
  EXPECT_LT(maxLift, 0.3f) << "its feet stay on the island's ground";
  const float before = along();
  // One more second of walking against the wall shows that it has really stopped and is not
  // creeping through.
  for (int frame = 0; frame < 10; ++frame) human->StepCommands(0.1f, false);
  EXPECT_NEAR(along(), before, 0.05f) << "pressed against the wall it goes no further";
}

}  // namespace
}  // namespace human_island_walk_test
