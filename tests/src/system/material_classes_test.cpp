#include "src/system/material_classes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zrn {
namespace {

TEST(MaterialClassKinds, EachParticleClassAcceptsItselfAndItsBases) {
  const MatParticle particle;
  const MatParticleSprite sprite;
  const MatParticleStreak streak;
  const MatWorldClass world;
  const struct {
    const MaterialClass* materialClass;
    const char* name;
    bool accepted;
  } cases[] = {
      {&streak, "ParticleStreak", true},  {&streak, "ParticleSprite", true},
      {&streak, "Particle", true},        {&streak, "MatWorldClass", true},
      {&sprite, "ParticleStreak", false}, {&sprite, "ParticleSprite", true},
      {&sprite, "Particle", true},        {&particle, "ParticleSprite", false},
      {&particle, "Particle", true},      {&particle, "MatWorldClass", true},
      {&world, "Particle", false},        {&world, "MatWorldClass", true},
      {&streak, "particle", false},       {&sprite, "particle", false},
      {&particle, "particle", false},     {&streak, "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.materialClass->IsKindOf(std::string_view(c.name)), c.accepted)
        << c.materialClass->ClassName() << " asked for " << c.name;
  EXPECT_STREQ(sprite.ClassName(), "ParticleSprite");
  EXPECT_EQ(sprite.Description(), "Basic particle material");
  EXPECT_EQ(streak.Description(),
            "Particle material able to render streaks -> extended sprites to the direction of "
            "movement");
}

// A material whose parameters are constants, except one bound to a script
// variable.
class ScriptBoundMaterial final : public MaterialParameterValues {
 public:
  int32_t IntParameter(std::string_view name) const override {
    if (name == "TileU") return scriptVariables.at("tilesAcross");
    return name == "TileV" ? 2 : 0;
  }
  std::map<std::string, int32_t> scriptVariables{{"tilesAcross", 8}};
};

TEST(MaterialClassTiles, ParticleClassesAnswerTheMaterialsTiles) {
  ScriptBoundMaterial material;
  EXPECT_EQ(MatParticleStreak().GetTileCounts(material), (TileCounts{8, 2}));
  material.scriptVariables["tilesAcross"] = 3;
  EXPECT_EQ(MatParticleSprite().GetTileCounts(material), (TileCounts{3, 2}));
  EXPECT_EQ(MatWorldClass().GetTileCounts(material), (TileCounts{0, 0}));
}

TEST(MaterialClassRegistration, RegistersEveryBuiltInClassInOrder) {
  RecordingMaterialClassRegistry registry;
  RegisterMaterialClasses(registry);
  ASSERT_EQ(registry.Classes().size(), 58u);
  ASSERT_EQ(BuiltInMaterialClassNames().size(), 58u);
  EXPECT_EQ(registry.Classes().front()->Name(), "MatEngineCommon");
  EXPECT_EQ(registry.Classes().back()->Name(), "MatGaussImageFilter");
  const MaterialClass* const streak = registry.FindMaterialClass("ParticleStreak");
  ASSERT_NE(streak, nullptr);
  EXPECT_TRUE(streak->IsKindOf(std::string_view("ParticleSprite")));
  EXPECT_NE(registry.FindMaterialClass("Particle"), nullptr);
  EXPECT_NE(registry.FindMaterialClass("MatSMAA"), nullptr);
  EXPECT_EQ(registry.FindMaterialClass("MatNothing"), nullptr);
  // The widget material's row is made above the core: without its maker it
  // is not present.
  EXPECT_EQ(registry.Classes()[1], nullptr);
  EXPECT_EQ(MaterialClassesNotPresent(registry),
            (std::vector<std::string_view>{"MatWidgetCommon"}));
  // Registration order puts the three particle classes together.
  const auto& classes = registry.Classes();
  for (size_t i = 0; i + 2 < classes.size(); ++i) {
    if (classes[i] == nullptr || classes[i]->Name() != "Particle") continue;
    EXPECT_EQ(classes[i + 1]->Name(), "ParticleSprite");
    EXPECT_EQ(classes[i + 2]->Name(), "ParticleStreak");
  }
}

TEST(MaterialClassRegistration, KeepsAClassThatCouldNotBeMadeAsNull) {
  RecordingMaterialClassRegistry registry;
  registry.RegisterMaterialClass(nullptr);
  registry.RegisterMaterialClass(std::make_unique<MatParticle>());
  EXPECT_EQ(registry.Classes().size(), 2u);
  EXPECT_NE(registry.FindMaterialClass("Particle"), nullptr);
}

}  // namespace
}  // namespace zrn
