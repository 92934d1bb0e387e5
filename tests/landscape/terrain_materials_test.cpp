/*
 * Checks how terrain materials are merged and how a Landscape fills its terrain texture entries
 * from file names. The merge tests build materials in memory from a bit mask of layers and compare
 * texture pointers stage by stage, so a copied or replaced texture shows. The entry test passes
 * names to SetTerrainTexture and reads the result from the scenery and the recorded messages.
 */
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

// A layered material whose layers the mask names hold textures.
Ref<TexMaterial> Layered(const char* name, PixelShaderID shader, uint32_t layers) {
  Ref<TexMaterial> material = new TexMaterial(MaterialRequest(name), true);
  material->pixelShaderID = shader;
  for (int layer = 0; layer < 6; ++layer) {
    if ((layers & (1u << layer)) == 0) continue;
    // Each layer takes two stages in a row, starting at 3: layer 0 has 3 and 4, layer 5 has 13 and
    // 14. lastStage ends as the highest stage filled, so mask 0b000101 gives 8.
    const int stage = 3 + 2 * layer;
    material->stages[stage].texture = new Texture(RString(("layer" + std::to_string(layer)).c_str()));
    material->stages[stage + 1].texture = new Texture(RString(("detail" + std::to_string(layer)).c_str()));
    material->lastStage = std::max(material->lastStage, stage + 1);
  }
  return material;
}

TEST(TerrainMaterialMerge, LayersFillOnlyTheTargetsEmptyStagesAndAMaterialMergedIntoItselfStaysAsItWas) {
  const Ref<TexMaterial> target = Layered("a.qwmat", PixelShaderID::TerrainX, 0b000101);
  const Ref<TexMaterial> source = Layered("b.qwmat", PixelShaderID::TerrainX, 0b000110);
  Texture* const keptLayer0 = target->stages[3].texture.Get();
  MergeTerrainMaterial(*target, *source);
  EXPECT_EQ(target->stages[3].texture.Get(), keptLayer0);
  EXPECT_EQ(target->stages[5].texture.Get(), source->stages[5].texture.Get());
  // Layers 0 and 2 of the target and 1 and 2 of the source join to 0, 1 and 2. Layer 2 already
  // reached stage 8, so lastStage does not grow.
  EXPECT_EQ(target->LayerPresenceBits(), 0b000111u);
  EXPECT_EQ(target->lastStage, 8);

  const Ref<TexMaterial> self = Layered("c.qwmat", PixelShaderID::TerrainSNX, 0b01011);
  std::vector<Texture*> before;
  for (const TexStageInfo& stage : self->stages) before.push_back(stage.texture.Get());
  const int32_t count = self->lastStage;
  // Source and target are one object here, so the merge reads stages it may also write. The
  // pointers, the count and the shader saved beforehand must all survive.
  MergeTerrainMaterial(*self, *self);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(self->stages[i].texture.Get(), before[i]) << i;
  EXPECT_EQ(self->lastStage, count);
  EXPECT_EQ(self->pixelShaderID, PixelShaderID::TerrainSNX);
}

class TerrainMaterialMergeReports : public vorn::test::LandscapeFixture {};

TEST_F(TerrainMaterialMergeReports, ASixLayerSourceIntoAFiveLayerTargetIsReportedAndStillMerged) {
  const Ref<TexMaterial> target = Layered("snx.qwmat", PixelShaderID::TerrainSNX, 0b00001);
  const Ref<TexMaterial> source = Layered("x.qwmat", PixelShaderID::TerrainX, 0b100000);
  RecordingFrameFunctions recorder;
  MergeTerrainMaterial(*target, *source);
  EXPECT_TRUE(recorder.Contains(Slot::LstF, "Stage count changing no longer supported"));
  // Stage 13 is the first stage of layer 5, which the target lacked: the message does not stop the
  // merge.
  EXPECT_EQ(target->stages[13].texture.Get(), source->stages[13].texture.Get());
  EXPECT_EQ(static_cast<int32_t>(target->pixelShaderID), 25 + 63);
}

class TerrainTextureEntryTest : public vorn::test::LandscapeFixture {};

TEST_F(TerrainTextureEntryTest, MaterialNamesInAnyCaseAreAcceptedAndOtherFilesReported) {
  Landscape& landscape = NewLandscape();
  landscape._worldName = "test.wrp";
  RecordingFrameFunctions recorder;
  landscape.SetTerrainTexture(2, "Island\\Data\\Field.QWMAT");
  const Scenery& scenery = landscape.GetScenery();
  // Setting entry 2 of an empty list grows it to three entries. Entries are read through the
  // scenery each time because a later call may grow the list and move them.
  ASSERT_EQ(scenery._textures.size(), 3u);
  ASSERT_NE(scenery._textures[2].material, nullptr);
  EXPECT_STREQ(scenery._textures[2].material->GetName().CStr(), "island\\data\\field.qwmat");
  // The mid-detail stage is set and the material draws the land's shadow.
  EXPECT_NE(scenery._textures[2].material->renderFlags & RenderFlagBit(RenderFlag::LandShadow), 0u);
  // The material's file is not there: its own line, nothing else.
  for (const std::string& line : recorder.Texts(Slot::LstF)) {
    EXPECT_EQ(line, "Cannot load material file island\\data\\field.qwmat");
  }
  // Drops the lines about the missing file, so the comparison at the end covers just the three
  // calls that follow.
  recorder.Clear();

  landscape.SetTerrainTexture(1, "island\\data\\field.pac");
  EXPECT_EQ(scenery._textures[1].material, nullptr);
  landscape.SetTerrainTexture(3, "noextension");
  EXPECT_EQ(scenery._textures[3].material, nullptr);
  // The reserved entry stays empty whatever it is given.
  landscape.SetTerrainTexture(0, "island\\data\\zero.qwmat");
  EXPECT_EQ(scenery._textures[0].material, nullptr);
  // One line in all is expected from those three calls, though none of them leaves a material. It
  // names the world set at the start of the test.
  EXPECT_EQ(recorder.Texts(Slot::LstF),
            (std::vector<std::string>{"kvmpas no longer expected on terrain - reexport test.wrp"}));
}

}  // namespace terrain_materials_test
