/*
 * Checks how names become shared textures, and how a material answers for its shaders, stages and
 * terrain layers. The bank tests load the same name in several casings, then swap the bank behind
 * LoadTexture and put the old one back. The material tests write the public fields of a
 * TexMaterial and query it, so each answer has to follow the fields as they stand at that call.
 * Several of them store indices or enum values outside the tables on purpose, since queries must
 * answer those with a default.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "textures/tex_material.h"
#include "textures/texture.h"

namespace {

TEST(TextBankTest, OneSharedTextureForEveryCasingOfAName) {
  TextBankDummy bank;
  const Ref<Texture> first = bank.Load("Data\\Wood_CO.paa");
  const Ref<Texture> second = bank.Load("data\\wood_co.PAA");
  ASSERT_NE(first.Get(), nullptr);
  EXPECT_EQ(first.Get(), second.Get());
  // The name is kept in lower case whichever casing was asked for first, so one spelling stands
  // for all.
  EXPECT_STREQ(first->GetName().CStr(), "data\\wood_co.paa");
  EXPECT_NE(bank.Load("data\\stone_co.paa").Get(), first.Get());
  // An empty or null name gives a null Ref and no texture, so callers must test the result before
  // using it.
  EXPECT_EQ(bank.Load("").Get(), nullptr);
  EXPECT_EQ(bank.Load(nullptr).Get(), nullptr);
}

TEST(TextBankTest, TheServersTexturesAnswerAsOpaqueWhiteWithoutSize) {
  const Ref<Texture> texture = LoadTexture("data\\server_answers.paa");
  ASSERT_NE(texture.Get(), nullptr);
  EXPECT_FALSE(texture->HasAlpha());
  EXPECT_FALSE(texture->IsTransparent());
  EXPECT_EQ(texture->AverageColor(), Color(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(texture->AnimatedParent(), nullptr);
  EXPECT_EQ(texture->Width(), 0);
  EXPECT_EQ(texture->Height(), 0);
  // The file is missing: no source, the unknown format.
  EXPECT_EQ(texture->PixelFormat(), 11);
  // No surface class matches: the default surface.
  EXPECT_EQ(texture->Surface(), &DefaultSurface());
  // Nothing is expected afterwards; the call only has to return.
  texture->SetUsageClass(100);
}

// InstallTextBank returns the bank it replaces. The test hands that one back before its own local
// bank goes away, as LoadTexture would otherwise keep asking a destroyed object.
TEST(TextBankTest, LoadTextureAsksTheInstalledBankUntilItIsRemoved) {
  class CountingBank final : public AbstractTextBank {
   public:
    Ref<Texture> Load(const char* name) override {
      ++requests;
      // Makes a new texture on every request and shares none, so its result can be told from the
      // one of the other bank.
      return new TextureDummy(RString(name));
    }
    int requests = 0;
  };
  CountingBank bank;
  AbstractTextBank* const previous = InstallTextBank(&bank);
  const Ref<Texture> counted = LoadTexture("a.paa");
  EXPECT_EQ(bank.requests, 1);
  InstallTextBank(previous);
  const Ref<Texture> shared = LoadTexture("a.paa");
  EXPECT_EQ(bank.requests, 1);
  // Both textures are still held here, so different addresses prove different objects although the
  // names are equal.
  EXPECT_NE(counted.Get(), shared.Get());
}

TEST(TexMaterialTest, ShaderQueriesReadTheDefinitionFirstAndAnswerTheDefaultOutsideTheTables) {
  // Not read yet, with no file: read at the first query, as the defaults.
  TexMaterial material(MaterialRequest("m.rvmat"), true);
  // Puts the material back to unread, so that the next query has to read the definition before it
  // answers.
  material.loadState = TexMaterial::kNotRead;
  // A value the reading must overwrite: if the query answered from the field first, it would give
  // Glass instead of Basic.
  material.vertexShaderID = VertexShaderID::Glass;
  EXPECT_EQ(material.GetVertexShaderID(), VertexShaderID::Basic);
  EXPECT_EQ(material.LoadState(), TexMaterial::kLoaded);
  // Values past both ends of the tables: 99 and 9 lie above, INT32_MIN and -1 below. A check of
  // the upper end alone would let the negative ones index before the table.
  material.vertexShaderID = static_cast<VertexShaderID>(99);
  material.pixelShaderID = static_cast<PixelShaderID>(INT32_MIN);
  material.mainLight = static_cast<MainLight>(9);
  material.fogMode = static_cast<FogMode>(-1);
  EXPECT_EQ(material.GetVertexShaderID(), VertexShaderID::Basic);
  EXPECT_EQ(material.GetPixelShaderID(), PixelShaderID::Normal);
  EXPECT_EQ(material.GetMainLight(), MainLight::Sun);
  EXPECT_EQ(material.GetFogMode(), FogMode::Fog);
}

TEST(TexMaterialTest, AlphaShadersAreExactlyTheBlendingPixelShaders) {
  const int32_t alpha[] = {1, 3, 58, 60, 61, 107, 108, 109, 114, 115, 116, 117, 120, 129};
  // These lie right beside the blending values, where a range check would go wrong: 59 between 58
  // and 60, 106 and 110 around 107 to 109, 118 and 119 between 117 and 120, 128 and 130 around
  // 129.
  const int32_t opaque[] = {0, 2, 4, 59, 62, 106, 110, 113, 118, 119, 121, 128, 130, -1};
  TexMaterial material(MaterialRequest("shader.rvmat"), true);
  for (const int32_t shader : alpha) {
    material.pixelShaderID = static_cast<PixelShaderID>(shader);
    EXPECT_TRUE(material.IsAlphaShader()) << shader;
  }
  for (const int32_t shader : opaque) {
    material.pixelShaderID = static_cast<PixelShaderID>(shader);
    EXPECT_FALSE(material.IsAlphaShader()) << shader;
  }
}

TEST(TexMaterialTest, AStageReadsItsSourceAndDeterminantsThroughItsTransform) {
  TexMaterial material(MaterialRequest("stages.rvmat"), true);
  // A stage holds only an index into texGens; source and transform are read from the entry it
  // names, here entry 1 for stage 2.
  material.stages[2].texGen = 1;
  material.texGens[1].uvSource = UVSource::Tex1;
  material.texGens[1].uvTransform.orientation.SetScale(2.0f, 3.0f, 4.0f);
  EXPECT_EQ(material.StageUVSource(2), UVSource::Tex1);
  // The two-dimensional determinant takes the first two scales, 2 * 3 = 6, and the
  // three-dimensional one all of them, 2 * 3 * 4 = 24.
  EXPECT_FLOAT_EQ(material.StageUVDeterminant2(2), 6.0f);
  EXPECT_FLOAT_EQ(material.StageUVDeterminant3(2), 24.0f);
  // A transform index outside the table reads as no source.
  material.stages[3].texGen = TexMaterial::kTexGenCount;
  EXPECT_EQ(material.StageUVSource(3), UVSource::None);
  EXPECT_EQ(material.StageUVDeterminant2(3), 0.0f);
  // Stage 0 was not touched, so it shows the defaults: source Tex and a transform of determinant
  // 1.
  EXPECT_EQ(material.StageUVSource(0), UVSource::Tex);
  EXPECT_FLOAT_EQ(material.StageUVDeterminant2(0), 1.0f);
}

TEST(TexMaterialTest, TerrainLayersArePresentWhereTheirStagesHoldTextures) {
  Ref<TexMaterial> material = new TexMaterial(MaterialRequest("terrain"), true);
  // Layer n has its texture at stage 3 + 2n, so the sixth layer, n = 5, takes stages 13 and 14.
  material->lastStage = 14;
  const Ref<Texture> layer(new Texture("layer"));
  material->stages[3 + 2 * 1].texture = layer;
  material->stages[3 + 2 * 2].texture = layer;
  material->stages[3 + 2 * 5].texture = layer;
  // The second stage of a layer does not make it present.
  material->stages[4].texture = layer;
  material->pixelShaderID = PixelShaderID::TerrainX;
  EXPECT_EQ(material->TerrainLayerCount(), 6);
  // Bit n stands for layer n: layers 1, 2 and 5 give 2 + 4 + 32 = 0b100110.
  EXPECT_EQ(material->LayerPresenceBits(), 0b100110u);
  EXPECT_EQ(material->LayerTexture(5), layer.Get());
  EXPECT_EQ(material->LayerTexture(-1), nullptr);
  EXPECT_EQ(material->LayerTexture(6), nullptr);
  // Five layers: the sixth does not count.
  material->pixelShaderID = PixelShaderID::TerrainSNX;
  EXPECT_EQ(material->LayerPresenceBits(), 0b000110u);

  // The mask stage is the first that takes world positions.
  EXPECT_EQ(material->MaskStage(), -1);
  // Generator 3 is about to take world positions. Left on it, stage 3 would be found before stage
  // 7 in the last check of MaskStage.
  material->stages[3].texGen = 0;  // its own generator by default
  material->stages[2].texGen = 3;
  material->texGens[3].uvSource = UVSource::WorldPos;
  material->texGens[3].uvTransform.position = Vector3(0.5f, 0.25f, 0);
  material->stages[7].texGen = 3;
  EXPECT_EQ(material->MaskStage(), 2);
  EXPECT_EQ(material->StageTransform(2).position, Vector3(0.5f, 0.25f, 0));
  // An index outside the table makes the search pass over stage 2 and go on to 7, and the stage's
  // transform is then the identity.
  material->stages[2].texGen = 99;
  EXPECT_EQ(material->MaskStage(), 7);
  EXPECT_TRUE(material->StageTransform(2).IsIdentity());
}

}  // namespace
