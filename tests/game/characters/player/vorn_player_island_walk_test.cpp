// A player walking forward by its input on the sample island's ground, the
// island's terrain a body of the physics world.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/characters/input_actions.h"
#include "game/characters/player/vorn_player.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "landscape/landscape.h"
#include "network/manager/network_input.h"
#include "src/base_world/base_world.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_character_ctrl.h"
#include "src/physics/physics_world.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"
#include "tests/game/characters/player/walking_player_world.h"
#include "tests/game/characters/sample_island_ground.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/support/source_tree.h"
#include "tools/world_builder/world_description.h"

namespace vorn_player_island_walk_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

using walking_player_test::WalkingPlayerWorld;

struct WalkScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

class VornPlayerIslandWalkTest : protected WalkScene, public man_type_test::ManTypeTest {
 protected:
  VornPlayerIslandWalkTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    EnterSurvivorModel("test\\island_player");
    UseMen(
        "class IslandPlayer: ManBase { simulation = \"vornplayer\"; model = \"test\\island_player\";"
        "  class ZRNAnimSys { graphName = \"player.agr\"; startNode = \"Player\";"
        "    defaultInstance = \"Anims/human/player.asi\"; meshObject = \"meshes/figure.xob\"; }; };");
  }
  float Surface(const Vector3& at) const { return island_.Surface(at); }

  WalkingPlayerWorld walking_;
  SampleIslandGround island_;
};

// Each full step runs the player's input and commands and then the physics
// world, as a server frame does. On the island's ground the body neither
// sinks through it nor bounces: it rises and falls only as the slope it
// climbs. Its controller's box is as wide as the model's geometry (arms
// out), so on uneven ground it stands on the highest point under that
// footprint, which may be half a metre over the terrain under its centre.
TEST_F(VornPlayerIslandWalkTest, WalkingTenSecondsItStaysOnTheTerrainWithoutBouncing) {
  Vector3 start(400.0f, 0.0f, 400.0f);
  start.y = Surface(start);
  Matrix4 placed = kIdentityMatrix4;
  placed.position = start;
  Ref<VornPlayer> player(new VornPlayer(*static_cast<HumanType*>(BoundType("IslandPlayer")), true, CreationRecord{},
                                        nullptr));
  ASSERT_NE(player->Agent(), nullptr);
  player->SetTransform(placed);
  ASSERT_TRUE(player->CreateCharacterController(*island_.landscape->GetPhysicsWorld(), island_.landscape.get()));
  ASSERT_NE(player->Agent()->Controller(), nullptr);
  player->SetRemotePlayer(2);

  float highestLift = 0.0f;
  float risenAndFallen = 0.0f;
  Vector3 before = player->GetTransform().position;
  for (int frame = 0; frame < 600; ++frame) {
    player->Step(kFrame, true);
    island_.landscape->GetPhysicsWorld()->Advance(kFrame);
    const Vector3 at = player->GetTransform().position;
    ASSERT_GT(at.y, Surface(at) - 0.05f) << "it sank under the terrain at frame " << frame;
    highestLift = std::max(highestLift, at.y - Surface(at));
    risenAndFallen += std::fabs(at.y - before.y);
    before = at;
  }
  const Vector3 end = player->GetTransform().position;
  EXPECT_GT(std::hypot(end.x - start.x, end.z - start.z), 20.0f) << "its input walks it forward";
  EXPECT_LT(highestLift, 0.75f) << "no higher over the terrain than its footprint's half width";
  EXPECT_LT(risenAndFallen, std::fabs(end.y - start.y) + 1.0f) << "it rose and fell " << risenAndFallen << " m";
}

}  // namespace
}  // namespace vorn_player_island_walk_test
