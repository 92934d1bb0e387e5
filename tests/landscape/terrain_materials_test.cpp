#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "landscape/landscape.h"
#include "landscape/terrain_materials.h"
#include "tests/landscape/landscape_fixture.h"
#include "tests/support/recording_frame_functions.h"
#include "textures/tex_material.h"

namespace terrain_materials_test {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

Ref<TexMaterialType> Normal() { return Ref<TexMaterialType>(&TexMaterialTypeNormal::Instance()); }

Ref<TexMaterialType> ModelSpace(const Vector3& origin) {
  return Ref<TexMaterialType>(new TexMaterialTypeModelSpace(Normal(), origin));
}
Ref<TexMaterialType> SimpleTerrain(const Vector3& origin) {
  return Ref<TexMaterialType>(new TexMaterialTypeSimpleTerrain(Normal(), origin));
}

// A layered material whose layers the mask names hold textures.
Ref<TexMaterial> Layered(const char* name, int32_t shader, uint32_t layers) {
  Ref<TexMaterial> material = new TexMaterial(RString(name), MaterialType::Default);
  material->Load();
  material->pixelShaderId = shader;
  for (int layer = 0; layer < 6; ++layer) {
    if ((layers & (1u << layer)) == 0) continue;
    const int stage = 3 + 2 * layer;
    material->stages[stage].texture = new Texture(RString(("layer" + std::to_string(layer)).c_str()));
    material->stages[stage + 1].texture = new Texture(RString(("detail" + std::to_string(layer)).c_str()));
    material->stageCount = std::max(material->stageCount, stage + 1);
  }
  return material;
}

TEST(TerrainMaterialTypes, SameOriginAndBaseAreTheSameTypeOnlyWithinOneKind) {
  const Vector3 origin(100, 0, 200);
  const struct {
    const char* what;
    Ref<TexMaterialType> a;
    Ref<TexMaterialType> b;
    bool same;
  } cases[] = {
      {"model space, same origin", ModelSpace(origin), ModelSpace(origin), true},
      {"model space, other origin", ModelSpace(origin), ModelSpace({100, 0, 201}), false},
      {"simple terrain, same origin", SimpleTerrain(origin), SimpleTerrain(origin), true},
      {"model space against simple terrain", ModelSpace(origin), SimpleTerrain(origin), false},
      {"simple terrain against model space", SimpleTerrain(origin), ModelSpace(origin), false},
      {"normal against model space", Normal(), ModelSpace(origin), false},
      {"normal against itself", Normal(), Normal(), true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(test.a->IsSameAs(*test.b), test.same);
    EXPECT_EQ(test.b->IsSameAs(*test.a), test.same);
  }
}

TEST(TerrainMaterialTypes, AWorldPositionStageBecomesARelativeOneWithTheSameCoordinates) {
  Ref<TexMaterial> source = new TexMaterial(RString("segment.qwmat"), MaterialType::Default);
  source->Load();
  source->stageCount = 2;
  source->stages[1].transformIndex = 1;
  source->stages[2].transformIndex = 2;
  source->transforms[1].uvSource = UVSource::WorldPos;
  source->transforms[1].transform.SetRotationY(0.3f);
  source->transforms[1].transform.position = Vector3(0.5f, 0.0f, -2.0f);
  source->transforms[2].uvSource = UVSource::Tex;
  const Vector3 origin(350, 12, 725);
  const Ref<TexMaterial> shifted = GetDerivedMaterials().Request(*source, SimpleTerrain(origin));
  ASSERT_NE(shifted.Get(), source.Get());
  EXPECT_EQ(shifted->transforms[1].uvSource, UVSource::Pos);
  EXPECT_EQ(shifted->transforms[2].uvSource, UVSource::Tex);
  EXPECT_EQ(shifted->transforms[2].transform.position, source->transforms[2].transform.position);
  for (const Vector3& world : {Vector3(350, 12, 725), Vector3(362.5f, 3, 700), Vector3(0, 0, 0)}) {
    const Vector3 before = source->transforms[1].transform.TransformPoint(world);
    const Vector3 after = shifted->transforms[1].transform.TransformPoint(world - origin);
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.y, before.y, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
  }
  // The same segment asks again and gets the same material; the source
  // kept its own stages.
  EXPECT_EQ(GetDerivedMaterials().Request(*source, SimpleTerrain(origin)).Get(), shifted.Get());
  EXPECT_NE(GetDerivedMaterials().Request(*source, ModelSpace(origin)).Get(), shifted.Get());
  EXPECT_EQ(source->transforms[1].uvSource, UVSource::WorldPos);
}

TEST(TerrainMaterialMerge, LayersFillOnlyTheTargetsEmptyStagesAndAMaterialMergedIntoItselfStaysAsItWas) {
  const Ref<TexMaterial> target = Layered("a.qwmat", TerrainShaders::kTerrainX, 0b000101);
  const Ref<TexMaterial> source = Layered("b.qwmat", TerrainShaders::kTerrainX, 0b000110);
  Texture* const keptLayer0 = target->stages[3].texture.Get();
  MergeTerrainMaterial(*target, *source);
  EXPECT_EQ(target->stages[3].texture.Get(), keptLayer0);
  EXPECT_EQ(target->stages[5].texture.Get(), source->stages[5].texture.Get());
  EXPECT_EQ(target->LayerPresenceBits(), 0b000111u);
  EXPECT_EQ(target->stageCount, 8);

  const Ref<TexMaterial> self = Layered("c.qwmat", TerrainShaders::kTerrainSNX, 0b01011);
  std::vector<Texture*> before;
  for (const TexStage& stage : self->stages) before.push_back(stage.texture.Get());
  const int32_t count = self->stageCount;
  MergeTerrainMaterial(*self, *self);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(self->stages[i].texture.Get(), before[i]) << i;
  EXPECT_EQ(self->stageCount, count);
  EXPECT_EQ(self->pixelShaderId, TerrainShaders::kTerrainSNX);
}

class TerrainMaterialMergeReports : public vorn::test::LandscapeFixture {};

TEST_F(TerrainMaterialMergeReports, ASixLayerSourceIntoAFiveLayerTargetIsReportedAndStillMerged) {
  const Ref<TexMaterial> target = Layered("snx.qwmat", TerrainShaders::kTerrainSNX, 0b00001);
  const Ref<TexMaterial> source = Layered("x.qwmat", TerrainShaders::kTerrainX, 0b100000);
  RecordingFrameFunctions recorder;
  MergeTerrainMaterial(*target, *source);
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Stage count changing no longer supported"));
  EXPECT_EQ(target->stages[13].texture.Get(), source->stages[13].texture.Get());
  EXPECT_EQ(target->pixelShaderId, 25 + 63);
}

TEST(TerrainMaterialNames, TheTablesNameTheValuesTheTerrainTests) {
  EXPECT_STREQ(UVSourceName(UVSource::WorldPos), "WorldPos");
  EXPECT_STREQ(UVSourceName(UVSource::TexShoreAnim), "TexShoreAnim");
  EXPECT_EQ(UVSourceName(static_cast<UVSource>(9)), nullptr);
  EXPECT_STREQ(TerrainPixelShaderName(26), "Terrain1");
  EXPECT_STREQ(TerrainPixelShaderName(40), "Terrain15");
  EXPECT_STREQ(TerrainPixelShaderName(122), "TerrainSNX");
  EXPECT_EQ(TerrainPixelShaderName(41), nullptr);
}

class TerrainTextureEntryTest : public vorn::test::LandscapeFixture {};

TEST_F(TerrainTextureEntryTest, MaterialNamesInAnyCaseAreAcceptedAndOtherFilesReported) {
  Landscape& landscape = NewLandscape();
  landscape._worldName = "test.wrp";
  RecordingFrameFunctions recorder;
  landscape.SetTerrainTexture(2, "Island\\Data\\Field.QWMAT");
  const Scenery& scenery = landscape.GetScenery();
  ASSERT_EQ(scenery._textures.size(), 3u);
  ASSERT_NE(scenery._textures[2].material, nullptr);
  EXPECT_STREQ(scenery._textures[2].material->GetName().CStr(), "island\\data\\field.qwmat");
  // The mid-detail stage is set and the material draws the land's shadow.
  EXPECT_NE(scenery._textures[2].material->flagWord & TerrainShaders::kLandShadow, 0u);
  EXPECT_TRUE(recorder.Calls().empty());

  landscape.SetTerrainTexture(1, "island\\data\\field.pac");
  EXPECT_EQ(scenery._textures[1].material, nullptr);
  landscape.SetTerrainTexture(3, "noextension");
  EXPECT_EQ(scenery._textures[3].material, nullptr);
  // The reserved entry stays empty whatever it is given.
  landscape.SetTerrainTexture(0, "island\\data\\zero.qwmat");
  EXPECT_EQ(scenery._textures[0].material, nullptr);
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            (std::vector<std::string>{"kvmpas no longer expected on terrain - reexport test.wrp"}));
}

}  // namespace terrain_materials_test
