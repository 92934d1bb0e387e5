// A light's visible shape: the light flags on the model and its levels, and
// level 0 glowing white through one unlit material while the other levels
// keep theirs.

#include <gtest/gtest.h>

#include <string>

#include "models/lod_shape.h"
#include "models/shape.h"
#include "textures/material_enums.h"
#include "textures/tex_material.h"
#include "tools/model_builder/model_builder.h"

namespace light_shape_test {
namespace {

// Tests compare under this mask, so other bits that a model or level carries do not matter.
constexpr uint32_t kLightShapeFlags = 0x8028C930u;

// Two levels, the first of two boxes of two textures (two sections).
constexpr const char* kLamp = R"({
  "levels": [
    {"resolution": 1.0, "texture": "data\\glass.pac", "boxes": [
      {"min": [0, 0, 0], "max": [1, 1, 1]},
      {"min": [1, 0, 0], "max": [2, 1, 1], "texture": "data\\rim.pac"}]},
    {"resolution": 2.0, "texture": "data\\glass.pac", "boxes": [
      {"min": [0, 0, 0], "max": [2, 1, 1]}]}
  ]
})";

// A failed build is only noted here, because the ASSERT macros cannot be used in a function that
// returns a value. Callers check the reference themselves before they use it.
Ref<LODShape> Lamp() {
  std::string error;
  Ref<LODShape> model = model_builder::BuildModel(kLamp, "lamp.p3d", error);
  EXPECT_TRUE(model) << error;
  return model;
}

TEST(LightShapeTest, LevelZeroGlowsByModeThroughOneUnlitMaterial) {
  const struct {
    int32_t mode;
    float glow;
  } cases[] = {{1, 1.0f}, {0, 0.005f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each mode gets a model of its own, as SetupLightShape replaces the materials of the model it
    // is called on.
    const Ref<LODShape> model = Lamp();
    ASSERT_TRUE(model);
    // With a single section the check that all sections share one material would prove nothing.
    ASSERT_GE(model->LevelShape(0)->Sections().Size(), 2);
    model->SetupLightShape(c.mode);
    const Shape& level = *model->LevelShape(0);
    const TexMaterial* const shared = level.Sections()[0].material.Get();
    ASSERT_NE(shared, nullptr);
    for (const ShapeSection& section : level.Sections()) EXPECT_EQ(section.material.Get(), shared);
    EXPECT_FLOAT_EQ(shared->emmisive.r, c.glow);
    EXPECT_FLOAT_EQ(shared->emmisive.g, c.glow);
    EXPECT_FLOAT_EQ(shared->emmisive.b, c.glow);
    EXPECT_FLOAT_EQ(shared->emmisive.a, 1.0f);
    // Ambient and diffuse are zero in alpha too, unlike the glow, whose alpha is 1.
    for (const Color& dark : {shared->ambient, shared->diffuse}) {
      EXPECT_EQ(dark.r, 0.0f);
      EXPECT_EQ(dark.g, 0.0f);
      EXPECT_EQ(dark.b, 0.0f);
      EXPECT_EQ(dark.a, 0.0f);
    }
    EXPECT_EQ(shared->mainLight, MainLight::None);
    EXPECT_EQ(shared->fogMode, FogMode::Alpha);
    // The sections have a new material, so no vertex declaration may still count as chosen for the
    // level.
    EXPECT_FALSE(level.vertexDeclarationChosen);
  }
}

TEST(LightShapeTest, FlagsReachTheModelAndEveryLevelButOnlyLevelZeroChangesMaterial) {
  const Ref<LODShape> model = Lamp();
  ASSERT_TRUE(model);
  // Level 1's material is remembered by address, and the level's section goes on holding it, so
  // the pointer stays good for both comparisons.
  const TexMaterial* const before = model->LevelShape(1)->Sections()[0].material.Get();
  model->SetupLightShape(1);
  EXPECT_EQ(model->special & kLightShapeFlags, kLightShapeFlags);
  for (int32_t index = 0; index < model->LevelCount(); ++index)
    EXPECT_EQ(model->LevelShape(index)->special & kLightShapeFlags, kLightShapeFlags) << index;
  EXPECT_EQ(model->LevelShape(1)->Sections()[0].material.Get(), before);
  // The first boxes of both levels name the same texture, yet level 0 must end up with another
  // material object than level 1.
  EXPECT_NE(model->LevelShape(0)->Sections()[0].material.Get(), before);
}

// Without levels the call leaves even the model's own flags alone.
TEST(LightShapeTest, AModelWithoutLevelsTakesNoFlags) {
  const Ref<LODShape> model(new LODShape());
  const uint32_t before = model->special;
  model->SetupLightShape(1);
  EXPECT_EQ(model->special, before);
  EXPECT_EQ(model->LevelCount(), 0);
}

}  // namespace
}  // namespace light_shape_test
