// A player character's own camera stack: cameras come from the installed
// factory by id, an id it cannot make keeps the current camera, and the
// result falls back to the character's own camera without one.
#include <gtest/gtest.h>

#include <memory>

#include "game/characters/player/vorn_player.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace vorn_player_camera_step_test {
namespace {

constexpr const char* kCameraStepClasses = R"(
    class CameraPlayer: ManBase { simulation = "vornplayer"; model = "test\graph_player"; };
)";

// A camera that puts its id into the field of view.
class FovIdCamera final : public VornPlayerCamera {
 public:
  using VornPlayerCamera::VornPlayerCamera;
  void OnUpdate(float, SCameraResult& result) override { result.fov = static_cast<float>(Id()); }
};

// Makes cameras of the ids 0 to 9 only.
class TenCameraFactory final : public VornPlayerCameraFactory {
 public:
  std::unique_ptr<VornPlayerCamera> MakeCamera(VornPlayer& player, int32_t id) override {
    lastPlayer = &player;
    if (id < 0 || id > 9) return nullptr;
    return std::make_unique<FovIdCamera>(id);
  }
  VornPlayer* lastPlayer = nullptr;
};

struct CameraStepScene {
  zrn::animation_test::LogLines log;
  gamelib::anim_phys_test::AnimPhysSampleScene scene;
  gamelib::AnimPhysAgentType warm;
};

class VornPlayerCameraStepTest : protected CameraStepScene, public man_type_test::ManTypeTest {
 protected:
  VornPlayerCameraStepTest() {
    EXPECT_TRUE(scene.LoadPlayerType(warm));
    EnterSurvivorModel("test\\graph_player");
    UseMen(kCameraStepClasses);
    InstallVornPlayerCameraFactory(&factory_);
  }
  ~VornPlayerCameraStepTest() override { InstallVornPlayerCameraFactory(nullptr); }

  Ref<VornPlayer> MakePlayer() {
    return Ref<VornPlayer>(
        new VornPlayer(*static_cast<HumanType*>(BoundType("CameraPlayer")), true, CreationRecord{}, nullptr));
  }

  TenCameraFactory factory_;
};

TEST_F(VornPlayerCameraStepTest, CamerasComeFromTheFactoryAndAnUnknownIdKeepsTheCurrentOne) {
  Ref<VornPlayer> player = MakePlayer();
  EXPECT_EQ(player->GetCurrentCamera(), nullptr);
  ASSERT_TRUE(player->PushCamera(1, 0.0f));
  EXPECT_EQ(factory_.lastPlayer, player.Get());
  EXPECT_FALSE(player->PushCamera(42, 0.0f)) << "no camera is registered under 42";
  ASSERT_NE(player->GetCurrentCamera(), nullptr);
  EXPECT_EQ(player->GetCurrentCamera()->Id(), 1);
  player->UpdateCameraStack(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(player->CameraResult().fov, 1.0f);

  ASSERT_TRUE(player->PushCamera(2, 0.3f));
  EXPECT_EQ(player->CameraStack().Count(), 2);
  player->ClearCameras();
  EXPECT_EQ(player->GetCurrentCamera(), nullptr);
}

TEST_F(VornPlayerCameraStepTest, WithoutCameraTheResultIsTheCharactersOwnCamera) {
  Ref<VornPlayer> player = MakePlayer();
  player->UpdateCameraStack(1.0f / 60.0f);
  EXPECT_EQ(player->CameraResult().transform, player->GetCameraTransform(0));
}

}  // namespace
}  // namespace vorn_player_camera_step_test
