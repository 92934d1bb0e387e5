// One lens flare on a recording engine: its glare sprite with the glare
// texture of its view, the engine's flags passed through, the colour
// packed in bytes, and through optics the fifteen lens ghosts along the
// line through the screen centre; a flare too faint draws nothing.

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_sprites.h"
#include "scene/scene.h"
#include "tests/support/fixed_answer_engine.h"
#include "tests/world/global_config_text.h"
#include "textures/core_data.h"
#include "textures/texture.h"
#include "world/game_globals.h"

namespace {

class SpriteEngine final : public vorn::test::FixedAnswerEngine {
 public:
  SpriteEngine() : FixedAnswerEngine(1000, 800) {}
  void DrawInstancedSprites(int32_t, const void* instances, int32_t count, const Color&) override {
    const auto* const sprites = static_cast<const EngineSprite*>(instances);
    sprites_.insert(sprites_.end(), sprites, sprites + count);
  }
  void FlushDrawQueue() override { ++flushes; }

  std::vector<EngineSprite> sprites_;
  int flushes = 0;
};

class SceneFlaresTest : public ::testing::Test {
 protected:
  SceneFlaresTest() : scene_(&engine_, SceneSettingsFiles{}) {
    previousBank_ = InstallTextBank(&bank_);
    InitCoreData(true);
    Matrix4 placed;
    placed.SetIdentity();
    scene_.SetCameraTransform(placed, Vector3{});
    scene_.SetCameraPerspective(CameraPerspective{0.1f, 1000.0f, 1.0f, 0.8f, 0.0f});
  }
  ~SceneFlaresTest() override {
    ReleaseCoreData();
    InstallTextBank(previousBank_);
  }

  vorn::test::GlobalConfigText config_{
      R"(class CfgWorlds { eyeFlare = "core\eyeflare.paa"; maskTextureFlare = "core\mask_%02d.paa"; };)"};
  TextBankDummy bank_;
  AbstractTextBank* previousBank_ = nullptr;
  SpriteEngine engine_;
  Scene scene_;
};

TEST_F(SceneFlaresTest, AFlareDrawsItsGlareWithTheEnginesFlagsAndItsColourInBytes) {
  ASSERT_NE(CoreTexture(27), nullptr);
  // White at alpha 1: brightness 0.9, half of it at intensity 0.5.
  const float result = scene_.DrawFlare(Color(1, 1, 1, 1), 300.0f, 200.0f, false, 0.5f, 0.0f);
  EXPECT_FLOAT_EQ(result, 0.45f);
  ASSERT_EQ(engine_.sprites_.size(), 1u);
  const EngineSprite& glare = engine_.sprites_.front();
  EXPECT_EQ(glare.texture, CoreTexture(27));
  EXPECT_EQ(glare.flags, 575752u);
  EXPECT_FLOAT_EQ(glare.x, 300.0f);
  EXPECT_FLOAT_EQ(glare.y, 200.0f);
  // Alpha rint(0.9 x 255) = 230, the colour at half: 128.
  EXPECT_EQ(glare.color, 0xE6808080u);
  EXPECT_EQ(engine_.flushes, 1);
}

TEST_F(SceneFlaresTest, ThroughOpticsTheGlareChangesAndFifteenGhostsFollowTheLineThroughTheCentre) {
  scene_.DrawFlare(Color(1, 1, 1, 1), 300.0f, 200.0f, true, 1.0f, 1.0f);
  ASSERT_EQ(engine_.sprites_.size(), 16u);
  EXPECT_EQ(engine_.sprites_[0].texture, CoreTexture(28)) << "the optics' glare";
  for (size_t row = 1; row < engine_.sprites_.size(); ++row) {
    EXPECT_EQ(engine_.sprites_[row].texture, CoreTexture(28 + static_cast<int32_t>(row))) << row;
    EXPECT_EQ(engine_.sprites_[row].flags, 575752u);
  }
  // The first ghost at -0.3 of the way to the centre (500, 400), doubled:
  // 300 + 200 x 2 x -0.3 = 180; the last at 1.15: 300 + 200 x 2.3 = 760.
  EXPECT_FLOAT_EQ(engine_.sprites_[1].x, 180.0f);
  EXPECT_FLOAT_EQ(engine_.sprites_[1].y, 80.0f);
  EXPECT_FLOAT_EQ(engine_.sprites_[15].x, 760.0f);
  // Its intensity 0.9 x 0.3: colour bytes rint(0.27 x 255) = 69.
  EXPECT_EQ(engine_.sprites_[15].color & 0xFFu, 69u);
}

TEST_F(SceneFlaresTest, AFaintFlareDrawsNothingUnlessGhostsShowThroughOptics) {
  const struct {
    const char* what;
    bool optics;
    float ghosts;
    size_t sprites;
  } cases[] = {{"no optics", false, 1.0f, 0u},
               {"optics, ghosts too faint", true, 0.005f, 0u},
               {"optics with ghosts", true, 1.0f, 15u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.sprites_.clear();
    // Brightness 0.9 x 0.001 = 0.0009: too faint for a glare.
    const float result =
        scene_.DrawFlare(Color(1, 1, 1, 0.001f), 300.0f, 200.0f, c.optics, 1.0f, c.ghosts);
    EXPECT_NEAR(result, 0.0009f, 1e-7f);
    EXPECT_EQ(engine_.sprites_.size(), c.sprites);
  }
}

}  // namespace
