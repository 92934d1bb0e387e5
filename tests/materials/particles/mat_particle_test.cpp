// The particle classes: their defaults and flags, the blend choices and the
// order they sort in, the constant rows the particle shaders read, the
// variants a bind selects, the passes they draw in, and which class a
// particle effect's request finds.

#include "materials/particles/mat_particle.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/system/streams.h"
#include "tests/materials/support/built_in_classes_fixture.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

// The built-in classes with the particle shaders made, as a shader reload
// makes them.
class ParticleClasses : public test::BuiltInClassesTest {
 protected:
  // The variants and vertex declarations checked below exist only once the shaders are made, so
  // both classes do this before a test starts.
  ParticleClasses() {
    Sprite().CreateShaders();
    Streak().CreateShaders();
  }

  const MatParticle::Rows& rows = MatParticle::ParticleRows();
  const MatParticle::Blends& blends = MatParticle::BlendValues();

  // The cast is unchecked and holds only as long as the class registered under this name is a
  // MatParticle. The streak below uses the same type.
  MatParticle& Sprite() { return static_cast<MatParticle&>(*system_.FindClass("ParticleSprite")); }
  MatParticle& Streak() { return static_cast<MatParticle&>(*system_.FindClass("ParticleStreak")); }
  // The normal map is set inside the callback, so that it is part of the material's setup and not
  // a later change.
  Material& WithNormalMap(const char* className) {
    return Make(className, [&](Material& m) {
      const ResourceName names[] = {ResourceName::FromName("p/n.edds")};
      m.SetParamTextureNames(rows.normalMap, names, 1, 0);
    });
  }
  // Puts the file's header in front, so the body has to start with the class name. A failed parse
  // returns null and adds nothing to made_.
  Material* ParseFile(const std::string& body, const char* name) {
    const std::string text = "material \"p\" : " + body;
    CBufferInputStream stream(text.data(), text.size());
    Material* const material = ParseMaterialFile(system_, ResourceName::FromName(name), stream);
    if (material != nullptr) made_.push_back(material);
    return material;
  }
};

// The setup asks for the opposite of what particles allow, so the checks show which requests the
// class overrides and which it honours.
TEST_F(ParticleClasses, DefaultsNeverWriteDepthAndSortTranslucentOutsideThePerLightPass) {
  Material& material = Make("ParticleSprite", [&](Material& m) {
    m.SetParamBool(MatWorldClass::WorldRows().zWrite, 1);
    m.SetParamBool(MatWorldClass::WorldRows().zEnable, 0);
    m.SetFlags(m.GetFlags() | kGenericMaterialFlag);
    // All sixteen passes are asked for, so the one bit found cleared afterwards was cleared by the
    // class. It is bit 6, the same pass the sprite refuses to bind further down.
    m.SetPassMask(0xFFFF);
  });
  EXPECT_EQ(material.GetFlags() & kWorldZWriteFlag, 0u) << "particles never write depth";
  EXPECT_EQ(material.GetFlags() & kWorldZEnableFlag, 0u) << "ZEnable false clears the test";
  EXPECT_EQ(material.GetFlags() & kGenericMaterialFlag, 0u);
  EXPECT_EQ(material.SortGroup(), 4);
  EXPECT_EQ(material.PassMask() & (1u << 6), 0u);
  EXPECT_NE(material.PassMask() & (1u << 5), 0u) << "the other passes stay";
  EXPECT_EQ(MatParticle::DepthFor(material), WorldDepth::kOff);

  // No setup at all, so each value read below was put there by the class.
  Material& plain = Make("ParticleSprite");
  EXPECT_NE(plain.GetFlags() & kWorldZEnableFlag, 0u);
  EXPECT_EQ(MatParticle::DepthFor(plain), WorldDepth::kTest) << "tested, not written";
  EXPECT_EQ(plain.GetParamInt(rows.blendMode, -99), blends.alpha) << "alpha blend by default";
  EXPECT_EQ(plain.GetParamInt(rows.tileU, -99), 1);
  EXPECT_FLOAT_EQ(plain.GetParamFloat(rows.cameraBlendFar, -99), 1.0f);
  EXPECT_FLOAT_EQ(plain.GetParamFloat(rows.scaleY, -99), 1.0f);
  EXPECT_EQ(plain.Value(rows.alphaTest), nullptr) << "its default text is not applied";
  EXPECT_EQ(plain.Value(rows.softness), nullptr);
  // A null record means the default was held back. The scale matters only to soft particles, so it
  // appears once a softness is set, as the next material shows.
  EXPECT_EQ(plain.Value(rows.depthScale), nullptr) << "defaulted only with a softness";
  Material& soft =
      Make("ParticleSprite", [&](Material& m) { m.SetParamFloat(rows.softness, 0.5f); });
  EXPECT_NE(soft.Value(rows.depthScale), nullptr);
}

// Tile counts are corrected after parsing, without a report, so a file with 0 or negative tiles
// still loads.
TEST_F(ParticleClasses, AFileWithTilesBelowOneAndAChoiceOfBlendReadsBack) {
  test::EngineLogCapture log;
  Material* const smoke = ParseFile(
      "ParticleSprite\n{\nTileU 0\nTileV -3\nBlendMode ColorModulate\n}\n", "p/smoke.emat");
  ASSERT_NE(smoke, nullptr);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
  smoke->Prepare();
  int32_t columns = 0, rowsDown = 0;
  // Both 0 and -3 come back as 1, after which dividing by the counts is possible.
  Sprite().GetSpriteFrames(*smoke, columns, rowsDown);
  EXPECT_EQ(columns, 1) << "raised to 1: the shape row never divides by 0";
  EXPECT_EQ(rowsDown, 1);
  EXPECT_EQ(smoke->GetParamInt(rows.blendMode, -99), blends.modulate);

  Material* const sheet = ParseFile("ParticleStreak\n{\nTileU 4\nTileV 2\n}\n", "p/sheet.emat");
  ASSERT_NE(sheet, nullptr);
  sheet->Prepare();
  Streak().GetSpriteFrames(*sheet, columns, rowsDown);
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(rowsDown, 2);
  const ParticleConstants shape = Streak().ShapeConstants(*sheet, {}, false);
  // For a sheet of 4 by 2 the row holds 1/4 and 1/2, the size of one frame in texture space, then
  // the 4 columns and the 4 * 2 = 8 frames.
  EXPECT_FLOAT_EQ(shape.rows[1][0], 0.25f);
  EXPECT_FLOAT_EQ(shape.rows[1][1], 0.5f);
  EXPECT_FLOAT_EQ(shape.rows[1][2], 4.0f);
  EXPECT_FLOAT_EQ(shape.rows[1][3], 8.0f);
}

// The alpha-test flag and the colour row's threshold.
TEST_F(ParticleClasses, AlphaTestIsOnOnlyForASetNonZeroValue) {
  // Unset and 0 act alike: no flag, and a threshold of 1/255. A value of 128 sets the flag and
  // becomes 128/255.
  struct Case {
    const char* name;
    bool set;
    int32_t value;
    bool flagged;
    float threshold;
  } const cases[] = {
      {"unset", false, 0, false, 1.0f / 255},
      {"zero", true, 0, false, 1.0f / 255},
      {"128", true, 128, true, 128.0f / 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Material& material = Make("ParticleSprite", [&](Material& m) {
      // Left out entirely for the unset case, so the material has no record, which is not the same
      // as a stored 0.
      if (c.set) m.SetParamInt(rows.alphaTest, c.value);
    });
    EXPECT_EQ((material.GetFlags() & kParticleAlphaTestFlag) != 0, c.flagged);
    EXPECT_FLOAT_EQ(Sprite().ColorConstants(material, {}, true).rows[2][3], c.threshold);
  }
}

// The fade is a line, k * distance + offset, that is 0 at the near end and 1 at the far end.
// Keeping the ends at least one unit apart keeps k at 1 or less and avoids a division by 0.
TEST_F(ParticleClasses, TheCameraFadeSpansAtLeastOneUnitBeyondTheNearFade) {
  // The near plane is added to both distances, which is why a near fade of 0 still starts at 0.5.
  system_.SetVariableFloat(kMvNearPlane, 0.5f);
  struct Case {
    // First case: k = 1 / (4.5 - 0.5) = 0.25 and offset = -0.5 * 0.25 = -0.125. Second: near' is
    // 2.5 and far' would be 3.0, so it is raised to 3.5, which gives k = 1 and offset = -2.5.
    float nearFade, farFade, k, offset;
  } const cases[] = {
      {0.0f, 4.0f, 0.25f, -0.125f},  // near' 0.5, far' 4.5
      {2.0f, 2.5f, 1.0f, -2.5f},     // far' below near' + 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.farFade);
    Material& material = Make("ParticleSprite", [&](Material& m) {
      m.SetParamFloat(rows.cameraBlendNear, c.nearFade);
      m.SetParamFloat(rows.cameraBlendFar, c.farFade);
      m.SetParamFloat(rows.lightScale, 0.25f);
    });
    const ParticleConstants shape = Sprite().ShapeConstants(material, {}, true);
    EXPECT_FLOAT_EQ(shape.rows[0][0], c.k);
    EXPECT_FLOAT_EQ(shape.rows[0][1], c.offset);
    // The light scale is stored as 1 - 0.25.
    EXPECT_FLOAT_EQ(shape.rows[0][2], 0.75f);
    EXPECT_FLOAT_EQ(shape.rows[0][3], 256.0f);
  }
}

// The same normal map and lighting go to both classes. The sprite gets larger constants that carry
// the light, while the streak ignores the map in its constants and in its choice of shaders.
TEST_F(ParticleClasses, ANormalMapLightsOnlyTheSprite) {
  ParticleLighting lighting;
  lighting.mainColour[0] = 0.5f;
  // The two ambient colours differ, so a result shows which of them was used.
  for (int c = 0; c < 4; ++c) lighting.ambientA[c] = 0.25f, lighting.ambientB[c] = 0.75f;
  Material& lit = WithNormalMap("ParticleSprite");
  lit.SetParamFloat(rows.bidirLightScale, 0.25f);
  const ParticleConstants spriteShape = Sprite().ShapeConstants(lit, lighting, true);
  // A row is 16 bytes: five rows with a normal map, against three without one and two for a streak
  // below. The size has to follow the map, since the extra rows are there for lighting.
  EXPECT_EQ(spriteShape.bytes, 80u);
  EXPECT_FLOAT_EQ(spriteShape.rows[4][0], 0.75f) << "no emissive, white ambient x B";
  const ParticleConstants spriteColour = Sprite().ColorConstants(lit, lighting, true);
  EXPECT_FLOAT_EQ(spriteColour.rows[0][0], 0.5f);
  EXPECT_FLOAT_EQ(spriteColour.rows[0][3], 0.25f);
  EXPECT_FLOAT_EQ(spriteColour.rows[1][3], 0.75f);

  EXPECT_EQ(Sprite().ShapeConstants(Make("ParticleSprite"), lighting, true).bytes, 48u);
  Material& streak = WithNormalMap("ParticleStreak");
  EXPECT_EQ(Streak().ShapeConstants(streak, lighting, false).bytes, 32u);
  const ParticleConstants streakColour = Streak().ColorConstants(streak, lighting, false);
  EXPECT_FLOAT_EQ(streakColour.rows[0][3], 0.0f);
  EXPECT_FLOAT_EQ(streakColour.rows[1][3], 0.0f);
  // The variants are those of the last bind, so the bind has to come first and succeed.
  ASSERT_EQ(Streak().BindMaterial(0, 5, streak, nullptr), 1);
  EXPECT_EQ(Streak().BoundVertexVariant(), 0u) << "a streak has no NRM variant";
  EXPECT_EQ(Streak().BoundPixelVariant(), 0u);
}

// A variant's number is the sum of the strides of its switches that are on, so 0 means none. Using
// Stride instead of fixed numbers keeps the test valid if a switch gets more values.
TEST_F(ParticleClasses, ABindSelectsTheVariantsOfItsSwitches) {
  MatParticle& sprite = Sprite();
  const ISuperShader& vertex = *sprite.VertexFamily();
  const ISuperShader& pixel = *sprite.PixelFamily();
  ASSERT_EQ(vertex.Dimensions().size(), 3u);
  ASSERT_EQ(pixel.Dimensions().size(), 4u);
  // Ties index 1 to the blend switch. Without this check a reordered list would make the Stride(1)
  // below mean something else.
  ASSERT_EQ(pixel.Dimensions()[1].name, "MODULATE");
  // SPRITE is the same for all variants of this family, so it is a fixed define and takes no part
  // in the numbering.
  ASSERT_EQ(vertex.FixedDefines().size(), 1u);
  EXPECT_EQ(vertex.FixedDefines()[0].name, "SPRITE");

  EXPECT_EQ(sprite.BindMaterial(0, 4, Make("ParticleSprite"), nullptr), 1);
  EXPECT_EQ(sprite.BoundPixelVariant(), 0u) << "alpha blend selects no switch";

  Material& modulated =
      Make("ParticleSprite", [&](Material& m) { m.SetParamInt(rows.blendMode, blends.modulate); });
  sprite.BindMaterial(0, 4, modulated, nullptr);
  EXPECT_EQ(sprite.BoundPixelVariant(), static_cast<uint32_t>(pixel.Stride(1)));

  Material& soft = WithNormalMap("ParticleSprite");
  soft.SetParamFloat(rows.softness, 0.5f);
  // With a normal map, a softness and received shadows, all three vertex switches are on. Of the
  // four pixel switches MODULATE stays off, because the blend is still alpha.
  soft.SetFlags(soft.GetFlags() | kMatReceiveShadow);
  sprite.BindMaterial(0, 5, soft, nullptr);
  EXPECT_EQ(sprite.BoundVertexVariant(),
            static_cast<uint32_t>(vertex.Stride(0) + vertex.Stride(1) + vertex.Stride(2)));
  EXPECT_EQ(sprite.BoundPixelVariant(),
            static_cast<uint32_t>(pixel.Stride(0) + pixel.Stride(2) + pixel.Stride(3)));
}

// A bind returns 0 to say that the pass is not drawn, and then it must not have touched the
// renderer, or the state of the previous draw would be lost for nothing.
TEST_F(ParticleClasses, OnlyTheColourPassesDrawParticles) {
  Material& material = Make("ParticleSprite");
  MatParticle& sprite = Sprite();
  // The class the sprite builds on, bound directly to show where the two differ.
  const MaterialClass& base = *system_.FindClass("Particle");
  for (const int32_t pass : {1, 2, 3, 8}) {
    SCOPED_TRACE(pass);
    // Read anew for each pass, so a write is blamed on the pass that made it.
    const size_t writes = renderer_.samplerWrites;
    const uint32_t depth = renderer_.depthState;
    EXPECT_EQ(sprite.BindMaterial(0, pass, material, nullptr), 0);
    EXPECT_EQ(const_cast<MaterialClass&>(base).BindMaterial(0, pass, material, nullptr), 0);
    EXPECT_EQ(renderer_.samplerWrites, writes) << "nothing bound";
    EXPECT_EQ(renderer_.depthState, depth);
  }
  // The base accepts pass 6 and the sprite refuses it, in line with bit 6 missing from the
  // sprite's pass mask.
  EXPECT_EQ(const_cast<MaterialClass&>(base).BindMaterial(0, 6, material, nullptr), 1);
  EXPECT_EQ(sprite.BindMaterial(0, 6, material, nullptr), 0);
  EXPECT_EQ(sprite.BindMaterial(0, 4, material, nullptr), 1);
  // The depth state was left alone by the refused passes and is set by the first one the sprite
  // accepts: tested, not written.
  EXPECT_EQ(renderer_.depthState, renderer_.DepthTestState());
}

TEST_F(ParticleClasses, AdditiveSortsBeforeModulateBeforeAlphaThenBySoftness) {
  // The return type is spelled out because a lambda would otherwise return a copy of the material
  // instead of the one Make set up.
  const auto blended = [&](int32_t blend, float softness) -> Material& {
    return Make("ParticleSprite", [&](Material& m) {
      m.SetParamInt(rows.blendMode, blend);
      m.SetParamFloat(rows.softness, softness);
    });
  };
  Material& add = blended(blends.addAlpha, 0.0f);
  Material& modulate = blended(blends.modulate, 0.0f);
  Material& alpha = blended(blends.alpha, 0.0f);
  Material& softer = blended(blends.alpha, 1.0f);
  const MatParticle& sprite = Sprite();
  // A negative result sorts first. Additive comes before modulate and modulate before alpha, and
  // the swapped call below checks that the sign turns with the arguments.
  EXPECT_LT(sprite.CompareMaterials(add, modulate), 0);
  EXPECT_LT(sprite.CompareMaterials(modulate, alpha), 0);
  EXPECT_GT(sprite.CompareMaterials(alpha, add), 0);
  // The blends are equal here, so the softness decides. Only a difference is asked for, not which
  // of the two comes first.
  EXPECT_NE(sprite.CompareMaterials(alpha, softer), 0) << "then by softness";
  EXPECT_EQ(sprite.CompareMaterials(alpha, alpha), 0);
  // A blend value outside the known choices gets rank 0 instead of failing.
  EXPECT_EQ(MatParticle::BlendRank(12345), 0);
}

TEST_F(ParticleClasses, AnEffectsRequestFindsTheSpriteOrTheStreak) {
  // The request has no class name, so the flags alone decide. Each of the two requests has to lead
  // to exactly one class.
  EXPECT_EQ(system_.FindClassFor({nullptr, kParticleSpriteRequest}, nullptr),
            system_.FindClass("ParticleSprite"));
  EXPECT_EQ(system_.FindClassFor({nullptr, kParticleStreakRequest}, nullptr),
            system_.FindClass("ParticleStreak"));
  const MaterialClass& streak = *system_.FindClass("ParticleStreak");
  // A name in the filter must be the class's own. The streak counts as a kind of ParticleSprite
  // below, yet a filter with that name turns it away even though the request flag fits.
  EXPECT_FALSE(streak.MatchesFilter({"ParticleSprite", kParticleStreakRequest}));
  EXPECT_TRUE(streak.HasFeature(0x10));
  EXPECT_FALSE(streak.HasFeature(0x08));
  EXPECT_TRUE(streak.IsKindOf("ParticleSprite"));
  EXPECT_TRUE(streak.IsKindOf("MatWorldClass"));
  // The common base stays out of these lookups, so an effect can't be given the class that has no
  // particle shape of its own.
  EXPECT_FALSE(system_.FindClass("Particle")->MatchesFilter({nullptr, 0x30}));
}

// The declarations were recorded when the fixture made the shaders. The two layouts differ only in
// where TEXCOORD0 starts, so mixing them up would make one class read the other's data.
TEST_F(ParticleClasses, TheDeclarationStepsTheParticleStreamPerInstance) {
  ASSERT_GE(renderer_.declarations.size(), 2u);
  bool sprite = false, streak = false;
  for (const std::string& layout : renderer_.declarations) {
    // Gathered with |= over the whole list, so the order and any other declarations do not matter.
    sprite |= layout == "BLENDINDICES0:38 POSITION0:2@1i TEXCOORD0:16@1i";
    streak |= layout == "BLENDINDICES0:38 POSITION0:2@1i TEXCOORD0:2@1i";
  }
  EXPECT_TRUE(sprite);
  EXPECT_TRUE(streak);
  const ParticleConstants texel = MatParticle::TexelConstants();
  // This is 1.5 / 256.
  EXPECT_FLOAT_EQ(texel.rows[0][1], 0.005859375f);
  const ParticleConstants emitter = MatParticle::EmitterConstants(511, 2.0f, 3.0f);
  // Emitters come in pages of 256: 511 is slot 255 and 260 is slot 4. The coordinate is slot * 3 /
  // 256, so slot 4 gives 12 / 256, while slot 255 would give 765 / 256 and is held at 0.9999.
  EXPECT_FLOAT_EQ(emitter.rows[0][0], 0.9999f) << "slot 255 of its page, kept below 1";
  EXPECT_FLOAT_EQ(MatParticle::EmitterConstants(256 + 4, 1, 1).rows[0][0], 12.0f / 256);
}

}  // namespace
}  // namespace zrn
