// A player character's own camera stack: cameras come from the installed
// factory by id, an id it cannot make keeps the current camera, and the
// result falls back to the character's own camera without one. The camera
// step pushes what "CameraHandler" answers, and pulls a camera behind its
// pivot in front of a wall.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "game/characters/player/vorn_player.h"
#include "landscape/landscape.h"
#include "tools/model_builder/model_builder.h"
#include "tests/animation/animation_test_log.h"
#include "tests/game/characters/animphys/anim_phys_test_scene.h"
#include "tests/game/characters/man/man_type_fixture.h"

namespace vorn_player_camera_step_test {
namespace {

constexpr const char* kCameraStepClasses = R"(
    class CameraPlayer: ManBase { simulation = "vornplayer"; model = "test\graph_player";
      class ZRNAnimSys { graphName = "player.agr"; startNode = "Player"; defaultInstance = "Anims/human/player.asi";
                         meshObject = "meshes/figure.xob"; }; };
)";

// A camera that puts its id into the field of view.
class FovIdCamera final : public VornPlayerCamera {
 public:
  using VornPlayerCamera::VornPlayerCamera;
  void OnUpdate(float, SCameraResult& result) override { result.fov = static_cast<float>(Id()); }
};

// A camera 2 m behind a pivot 1.5 m above the character's feet, looking
// along the character's direction.
class BehindCamera final : public VornPlayerCamera {
 public:
  using VornPlayerCamera::VornPlayerCamera;
  void OnUpdate(float, SCameraResult& result) override {
    result.transform = kIdentityMatrix4;
    result.transform.position = Vector3(0.0f, 1.5f, 0.0f);
    result.distance = 2.0f;
    result.fov = static_cast<float>(Id());
  }
};

// The script's "CameraHandler": the id it is told, none while unset.
class AnsweringCalls final : public VornPlayerScriptCalls {
 public:
  std::optional<int32_t> CallCameraHandler(VornPlayer&, int32_t, float) override {
    ++calls;
    return answer;
  }
  std::optional<int32_t> answer;
  int calls = 0;
};

// Makes cameras of the ids 0 to 9 only.
class TenCameraFactory final : public VornPlayerCameraFactory {
 public:
  std::unique_ptr<VornPlayerCamera> MakeCamera(VornPlayer& player, int32_t id) override {
    lastPlayer = &player;
    if (id < 0 || id > 9) return nullptr;
    if (behind) return std::make_unique<BehindCamera>(id);
    return std::make_unique<FovIdCamera>(id);
  }
  VornPlayer* lastPlayer = nullptr;
  bool behind = false;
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
  ~VornPlayerCameraStepTest() override {
    InstallVornPlayerCameraFactory(nullptr);
    InstallVornPlayerScriptCalls(nullptr);
    if (landscape_) zrn::ForgetWorld(landscape_.get());
  }

  Ref<VornPlayer> MakePlayer() {
    return Ref<VornPlayer>(
        new VornPlayer(*static_cast<HumanType*>(BoundType("CameraPlayer")), true, CreationRecord{}, nullptr));
  }

  TenCameraFactory factory_;
  AnsweringCalls calls_;
  LandscapeHandle landscape_;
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

// The handler's answer decides the pushes: a first camera at once, the
// same id keeps its camera, another blends in over 0.3 s, a forced step
// pushes again; no answer changes nothing.
TEST_F(VornPlayerCameraStepTest, TheCameraStepPushesWhatTheHandlerAnswers) {
  Ref<VornPlayer> player = MakePlayer();
  ASSERT_NE(player->MainCommand(), nullptr);
  InstallVornPlayerScriptCalls(&calls_);
  constexpr float kDt = 1.0f / 60.0f;
  player->UpdateCamera(kDt, false);
  EXPECT_EQ(player->GetCurrentCamera(), nullptr) << "no answer, no camera";
  calls_.answer = 3;
  player->UpdateCamera(kDt, false);
  ASSERT_NE(player->GetCurrentCamera(), nullptr);
  EXPECT_EQ(player->GetCurrentCamera()->Id(), 3);
  EXPECT_FLOAT_EQ(player->CameraResult().fov, 3.0f) << "the stack filled the result";
  const VornPlayerCamera* const first = player->GetCurrentCamera();
  player->UpdateCamera(kDt, false);
  EXPECT_EQ(player->GetCurrentCamera(), first) << "the same id keeps its camera";
  EXPECT_EQ(player->CameraStack().Count(), 1);

  calls_.answer = 4;
  player->UpdateCamera(kDt, false);
  ASSERT_EQ(player->CameraStack().Count(), 2);
  EXPECT_NEAR(player->CameraStack().RemainingAt(1), VornPlayer::kCameraBlendSeconds - kDt, 1e-5f);
  player->UpdateCamera(kDt, true);
  EXPECT_EQ(player->CameraStack().Count(), 3) << "forced, the same id is pushed again";

  calls_.answer = 42;
  player->UpdateCamera(kDt, false);
  EXPECT_EQ(player->GetCurrentCamera()->Id(), 4) << "an id without a camera keeps the current one";
  EXPECT_EQ(calls_.calls, 6) << "asked once per step";
}

// A camera behind its pivot with a wall between: pulled in front of the
// wall; without the wall it keeps its distance.
TEST_F(VornPlayerCameraStepTest, ACameraBehindItsPivotIsPulledInFrontOfAWall) {
  landscape_ = CreateLandscape(nullptr, nullptr);
  ASSERT_TRUE(landscape_->SetDimensions(32, 32, 32, 32, 50.0f));
  Ref<VornPlayer> player = MakePlayer();
  Matrix4 placed = kIdentityMatrix4;
  placed.position = Vector3(400.0f, 0.0f, 400.0f);
  player->SetTransform(placed);
  factory_.behind = true;
  calls_.answer = 1;
  InstallVornPlayerScriptCalls(&calls_);
  player->UpdateCamera(1.0f / 60.0f, false);
  EXPECT_FLOAT_EQ(player->CameraResult().distance, 2.0f) << "nothing between";

  // A wall across the view 1 m behind the character: its near face at
  // 0.85 m.
  std::string error;
  const Ref<LODShape> wall = model_builder::BuildModel(
      R"({"levels": [{"resolution": "geometry", "boxes": [{"min": [-3, 0, -0.15], "max": [3, 3, 0.15],
          "selection": "component01"}]}, {"resolution": "viewgeometry", "boxes": [{"min": [-3, 0, -0.15],
          "max": [3, 3, 0.15], "selection": "component01"}]}]})",
      "camera_wall", error);
  ASSERT_TRUE(wall) << error;
  const Ref<Object> built = landscape_->CreateObjectFromShape({400.0f, 0.0f, 399.0f}, 0.0f, wall.Get());
  ASSERT_TRUE(built);
  player->UpdateCamera(1.0f / 60.0f, false);
  EXPECT_GT(player->CameraResult().distance, 0.3f);
  EXPECT_LT(player->CameraResult().distance, 1.0f) << "in front of the wall";
  landscape_->RemoveObject(*built);
}

}  // namespace
}  // namespace vorn_player_camera_step_test
