// Material types: their equality, the derived-material copy and the road
// and model-space conversions.

#include "textures/tex_material_type.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_frame_functions.h"
#include "textures/tex_material.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Checks how a material type decides equality and how it rewrites a material's shaders, stages and
// texture coordinate generators, either in place through Convert or on a copy made by the deriving
// constructor. Small factories supply the types and a material held in memory; a test then sets
// the fields it cares about and compares them after the conversion. The closing test goes through
// the global material bank, where equal types must lead to the same derived material.
Ref<TexMaterialType> ModelSpace(const Vector3& origin) {
  return new TexMaterialTypeModelSpace(NormalMaterialType(), origin);
}
// Takes the same base and origin as ModelSpace, so a pair made from one origin differs in class
// alone.
Ref<TexMaterialType> SimpleTerrain(const Vector3& origin) {
  return new TexMaterialTypeSimpleTerrain(NormalMaterialType(), origin);
}

// The request name is the same on each call, so two materials differ only in the shader and in
// what a test sets afterwards.
Ref<TexMaterial> Plain(PixelShaderID shader) {
  Ref<TexMaterial> material = new TexMaterial(MaterialRequest("plain.qwmat"), true);
  material->pixelShaderID = shader;
  return material;
}

// A stage without a texture gives an empty string, so a test can expect "nothing here" without
// following a null pointer.
std::string StageTexture(const TexMaterial& material, int stage) {
  const Texture* const texture = material.stages[static_cast<size_t>(stage)].texture.Get();
  return texture != nullptr ? texture->GetName().CStr() : "";
}

TEST(TexMaterialTypeTest, TypesAreEqualWithinOneClassWithEqualBasesAndOrigins) {
  const Vector3 origin(100, 0, 200);
  // A separately constructed road over the normal type equals the one from RoadMaterialType(), so
  // types compare by value, not by address. A road over a road does not: the base takes part in
  // the comparison.
  const struct {
    const char* what;
    Ref<TexMaterialType> a;
    Ref<TexMaterialType> b;
    bool equal;
  } cases[] = {
      {"normal, itself", NormalMaterialType(), NormalMaterialType(), true},
      {"normal, road", NormalMaterialType(), RoadMaterialType(), false},
      {"normal, model space", NormalMaterialType(), ModelSpace(origin), false},
      {"two roads over the normal type", RoadMaterialType(),
       new TexMaterialTypeRoad(NormalMaterialType()), true},
      {"roads over other bases", RoadMaterialType(), new TexMaterialTypeRoad(RoadMaterialType()),
       false},
      {"model space, same origin", ModelSpace(origin), ModelSpace(origin), true},
      {"model space, one coordinate off", ModelSpace(origin), ModelSpace({100, 0, 201}), false},
      {"simple terrain, same origin", SimpleTerrain(origin), SimpleTerrain(origin), true},
      {"model space and simple terrain", ModelSpace(origin), SimpleTerrain(origin), false},
  };
  for (const auto& c : cases) {
    // Equality is asked from both sides, because a check that looked only at its own class or base
    // could hold one way and fail the other.
    EXPECT_EQ(c.a->IsEqual(*c.b), c.equal) << c.what;
    EXPECT_EQ(c.b->IsEqual(*c.a), c.equal) << c.what;
  }
}

TEST(TexMaterialTypeTest, ADerivedMaterialCopiesAllButTheNextPassAndCustomData) {
  Ref<TexMaterial> base = Plain(PixelShaderID::NormalMap);
  base->surfaceInfo = &GetTextBank().NewSurfaceInfo("#asphalt");
  // The next pass and the custom data are set here so that the nulls found in the copy prove they
  // were dropped, not that they were empty from the start.
  base->nextPass = Plain(PixelShaderID::Normal);
  base->customData = new TexMaterial::CustomData;
  base->specularPower = 9;
  base->layerMask = 3;
  base->stages[1].texture = LoadTexture("data\\road_nohq.paa");
  // The type comes from the request and the fields from the base. The constructor also runs the
  // conversion, which is why the copy ends with the Road shader without a call to Convert.
  const Ref<TexMaterial> road(
      new TexMaterial(MaterialRequest("plain.qwmat", RoadMaterialType()), *base));
  EXPECT_EQ(road->surfaceInfo.Get(), base->surfaceInfo.Get());
  EXPECT_EQ(road->nextPass.Get(), nullptr);
  EXPECT_EQ(road->customData.Get(), nullptr);
  EXPECT_EQ(road->specularPower, 9.0f);
  EXPECT_EQ(road->layerMask, 3u);
  EXPECT_EQ(road->LoadState(), TexMaterial::kLoaded);
  // The same pointer, not an equal name: the copy shares the base's texture, and the road
  // conversion keeps a normal map already present in stage 1.
  EXPECT_EQ(road->stages[1].texture.Get(), base->stages[1].texture.Get());
  // Converted, the base unchanged.
  EXPECT_EQ(road->pixelShaderID, PixelShaderID::Road);
  EXPECT_EQ(base->pixelShaderID, PixelShaderID::NormalMap);
}

TEST(TexMaterialTypeTest, RoadConversionFillsTheStagesTheRoadShaderNeeds) {
  const Ref<TexMaterial> normal = Plain(PixelShaderID::Normal);
  normal->stages[0].texture = LoadTexture("data\\road_co.paa");
  RoadMaterialType()->Convert(*normal);
  // lastStage is an index and texGenCount a count, so 3 and 4 both describe stages 0 to 3.
  EXPECT_EQ(normal->lastStage, 3);
  EXPECT_EQ(normal->texGenCount, 4);
  // Missing stages get one-pixel procedural colours. The first, (0.5,0.5,1), is the usual encoding
  // of a normal that points straight out of the surface.
  EXPECT_EQ(StageTexture(*normal, 1), "#(argb,1,1,1)color(0.5,0.5,1,1)");
  EXPECT_EQ(StageTexture(*normal, 2), "#(argb,1,1,1)color(0.5,0.5,0.5,1)");
  EXPECT_EQ(StageTexture(*normal, 3), "#(argb,1,1,1)color(1,1,1,1)");
  for (int i = 1; i <= 3; ++i) {
    // Each filled stage reads the generator of its own index, and that generator passes the first
    // texture coordinates on unchanged.
    EXPECT_EQ(normal->stages[i].texGen, i);
    EXPECT_EQ(normal->stages[i].filter, TextureFilter::Trilinear);
    EXPECT_EQ(normal->texGens[i].uvSource, UVSource::Tex);
    EXPECT_TRUE(normal->texGens[i].uvTransform.IsIdentity());
  }
  EXPECT_EQ(normal->pixelShaderID, PixelShaderID::Road);
  EXPECT_EQ(normal->vertexShaderID, VertexShaderID::Terrain);

  const Ref<TexMaterial> specular = Plain(PixelShaderID::NormalMapSpecularMap);
  specular->stages[1].texture = LoadTexture("data\\road_nohq.paa");
  specular->stages[2].texture = LoadTexture("data\\road_smdi.paa");
  // A source other than the default marks generator 2. Convert moves the specular map from stage 2
  // to stage 3, and finding Tex1 on generator 3 shows that the coordinates moved with the texture.
  specular->texGens[2].uvSource = UVSource::Tex1;
  RoadMaterialType()->Convert(*specular);
  EXPECT_EQ(StageTexture(*specular, 1), "data\\road_nohq.paa");
  EXPECT_EQ(StageTexture(*specular, 3), "data\\road_smdi.paa");
  EXPECT_EQ(specular->stages[3].texGen, 3);
  EXPECT_EQ(specular->texGens[3].uvSource, UVSource::Tex1);
  // Stage 2, emptied by the move, is filled with the same grey as for a material that never had a
  // map there.
  EXPECT_EQ(StageTexture(*specular, 2), "#(argb,1,1,1)color(0.5,0.5,0.5,1)");
  EXPECT_EQ(specular->lastStage, 3);

  const Ref<TexMaterial> alpha = Plain(PixelShaderID::AlphaShadow);
  alpha->stages[0].texture = LoadTexture("data\\decal.paa");
  RoadMaterialType()->Convert(*alpha);
  // An alpha shadow takes its own branch: another road shader, the same vertex shader, and no
  // default textures, so lastStage stays 0.
  EXPECT_EQ(alpha->pixelShaderID, PixelShaderID::Road2Pass);
  EXPECT_EQ(alpha->vertexShaderID, VertexShaderID::Terrain);
  EXPECT_EQ(alpha->lastStage, 0);
  EXPECT_EQ(StageTexture(*alpha, 1), "");
}

TEST(TexMaterialTypeTest, AnUnsupportedRoadShaderIsReportedOnceAndStillBecomesRoad) {
  RecordingFrameFunctions log;
  const ReportLinesWhileSilenced reported;
  const Ref<TexMaterial> glass = Plain(PixelShaderID::Glass);
  RoadMaterialType()->Convert(*glass);
  // Comparing the whole list also rules out a second line from the same conversion.
  EXPECT_EQ(log.Texts(Slot::LstF),
            (std::vector<std::string>{"Warning: Pixel shader Glass not supported for roads."}));
  // The shader is replaced in spite of the warning, but the stages are not filled as they are for
  // Normal.
  EXPECT_EQ(glass->pixelShaderID, PixelShaderID::Road);
  EXPECT_EQ(StageTexture(*glass, 1), "");
}

TEST(TexMaterialTypeTest, ModelSpaceTurnsWorldPositionGeneratorsIntoRelativeOnes) {
  const Ref<TexMaterial> material = Plain(PixelShaderID::Normal);
  // Generators 0 to 2 are in use, so 1 and 2 are converted or examined and 4 lies outside.
  material->texGenCount = 3;
  material->texGens[1].uvSource = UVSource::WorldPos;
  material->texGens[2].uvSource = UVSource::Tex;
  material->texGens[2].uvTransform.position = Vector3(5, 5, 5);
  // Past the count: left alone.
  material->texGens[4].uvSource = UVSource::WorldPos;
  ModelSpace({100, 0, 50})->Convert(*material);
  EXPECT_EQ(material->texGens[1].uvSource, UVSource::Pos);
  // A world position is p + origin, so the transform must add the origin back. With no rotation
  // and a zero position that leaves (100, 0, 50) itself.
  EXPECT_EQ(material->texGens[1].uvTransform.position, Vector3(100, 0, 50));
  EXPECT_EQ(material->texGens[2].uvSource, UVSource::Tex);
  EXPECT_EQ(material->texGens[2].uvTransform.position, Vector3(5, 5, 5));
  EXPECT_EQ(material->texGens[4].uvSource, UVSource::WorldPos);

  // A rotated transform gives the same coordinates for p - origin.
  const Ref<TexMaterial> rotated = Plain(PixelShaderID::Normal);
  rotated->texGens[0].uvSource = UVSource::WorldPos;
  rotated->texGens[0].uvTransform.SetRotationY(0.3f);
  rotated->texGens[0].uvTransform.position = Vector3(0.5f, 0, -2);
  // Convert changes the transform in place, so the old one is copied first to compare against.
  const Matrix4 before = rotated->texGens[0].uvTransform;
  const Vector3 origin(350, 12, 725);
  SimpleTerrain(origin)->Convert(*rotated);
  // The first point is the origin, so p - origin is zero and only the position is tested. The
  // second gives (12.5, -9, -25), which also goes through the rotation.
  for (const Vector3& world : {Vector3(350, 12, 725), Vector3(362.5f, 3, 700)}) {
    const Vector3 a = before.TransformPoint(world);
    const Vector3 b = rotated->texGens[0].uvTransform.TransformPoint(world - origin);
    // Coordinates in the hundreds lose their last digits in float, and the two sides add them in a
    // different order, hence a tolerance.
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
  }
}

TEST(TexMaterialTypeTest, TheBankKeepsOneDerivedMaterialPerNameAndType) {
  const Ref<TexMaterial> plain = new TexMaterial(MaterialRequest("$plain"), true);
  const Ref<TexMaterial> road = GetMaterialBank().NewDerived(*plain, RoadMaterialType());
  EXPECT_NE(road.Get(), plain.Get());
  // The type passed here is a new object. The bank must match it by IsEqual, since a comparison of
  // addresses would create a second road material.
  EXPECT_EQ(
      GetMaterialBank().NewDerived(*plain, new TexMaterialTypeRoad(NormalMaterialType())).Get(),
      road.Get());
  const Ref<TexMaterial> segment = GetMaterialBank().NewDerived(*plain, SimpleTerrain({1, 2, 3}));
  EXPECT_EQ(GetMaterialBank().NewDerived(*plain, SimpleTerrain({1, 2, 3})).Get(), segment.Get());
  // The same name and origin under another class is another key, so it must not receive the
  // terrain's material.
  EXPECT_NE(GetMaterialBank().NewDerived(*plain, ModelSpace({1, 2, 3})).Get(), segment.Get());
}

}  // namespace
