// What other layers ask a material: a face's surface and physics material,
// the stage texture, coordinate scales, lit colours, vertex needs, the
// through-lit shaders, texture readiness and the stage filters; and the
// physics material a surface's name gives.

#include "textures/material_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/physics/bullet_manager.h"
#include "src/physics/physics_material.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/world/global_config_text.h"
#include "textures/env_texture_source.h"
#include "textures/surface_physics_material.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace {

using vorn::test::GlobalConfigText;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// The file patterns tie textures to surfaces: "data\metal_plate.paa" matches "metal_*" and so
// belongs to Metal, which the bank knows as "#metal".
constexpr const char* kQuerySurfaces = R"(
class CfgSurfaces {
  class Grass { files = "gr_*"; rough = 0; dust = 0; soundEnviron = "grass"; impact = "x"; isWater = 0; friction = 0.7; restitution = 0.1; };
  class Metal { files = "metal_*"; rough = 0; dust = 0; soundEnviron = "metal"; impact = "x"; isWater = 0; friction = 0.3; restitution = 0.4; };
};
)";

// A material ready with its defaults, of no file.
Ref<TexMaterial> ReadyMaterial(const char* name = "$query") {
  return new TexMaterial(MaterialRequest(name), true);
}

// A texture of a chosen usage class that notes how it was asked.
class ClassTexture final : public Texture {
 public:
  // The usage class and the readiness are fixed at construction, so a test can steer both the
  // filter choice and the answer of PrepareTextures.
  explicit ClassTexture(int32_t usageClass, bool ready = true)
      : Texture(RString("class")), usageClass_(usageClass), ready_(ready) {}
  int32_t UsageClass() const override { return usageClass_; }
  bool ReadyForArea(float scale, float area, bool flag) override {
    lastScale = scale;
    lastArea = area;
    lastFlag = flag;
    ++asked;
    return ready_;
  }
  // The start values are ones no test passes, so a texture that was never asked cannot look like
  // one asked correctly.
  float lastScale = -100.0f;
  float lastArea = -100.0f;
  bool lastFlag = false;
  int asked = 0;

 private:
  int32_t usageClass_;
  bool ready_;
};

// Installs a bank that knows the two surfaces above. config_ is declared before bank_, so the
// classes are there when InitSurfaces runs.
class FaceQueryTest : public ::testing::Test {
 protected:
  FaceQueryTest() : config_(kQuerySurfaces) {
    bank_.InitSurfaces();
    previous_ = InstallTextBank(&bank_);
  }
  // Puts the earlier bank back before bank_ is destroyed with the other members.
  ~FaceQueryTest() override { InstallTextBank(previous_); }

  GlobalConfigText config_;
  TextBankDummy bank_;
  AbstractTextBank* previous_ = nullptr;
};

TEST_F(FaceQueryTest, AMaterialsSurfaceWinsOverItsTexturesAndNeitherGivesTheDefault) {
  const Ref<Texture> metal = bank_.Load("data\\metal_plate.paa");
  const Ref<TexMaterial> grassy = ReadyMaterial();
  grassy->surfaceInfo = &bank_.NewSurfaceInfo("#grass");
  const Ref<TexMaterial> bare = ReadyMaterial("$bare");
  // The first two rows show the material's surface winning with or without a texture. In the third
  // the material has no surface of its own, so the question passes on to the texture. The last has
  // nothing to ask and gets the nameless default.
  const struct {
    TexMaterial* material;
    const Texture* texture;
    const char* surface;
  } cases[] = {
      {grassy.Get(), metal.Get(), "#grass"},
      {grassy.Get(), nullptr, "#grass"},
      {bare.Get(), metal.Get(), "#metal"},
      {nullptr, metal.Get(), "#metal"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(FaceSurfaceInfo(c.material, c.texture).name.CStr(), c.surface) << c.surface;
  // Compares addresses: the answer is the shared default object, not merely another surface with
  // an empty name.
  EXPECT_EQ(&FaceSurfaceInfo(nullptr, nullptr), &DefaultSurface());
  // A texture that knows no surface falls to the default.
  const Ref<Texture> unknown = new Texture(RString("x"));
  EXPECT_EQ(&FaceSurfaceInfo(nullptr, unknown.Get()), &DefaultSurface());
}

TEST_F(FaceQueryTest, APhysicsMaterialComesFromTheMaterialTheTextureOrTheManagersDefault) {
  zrn::BulletManager manager;
  // FacePhysicsMaterial takes no manager, so the one that supplies its default has to be
  // registered globally first.
  manager.RegisterGlobal();
  SurfaceInfo& grass = bank_.NewSurfaceInfo("#grass");
  // A surface has a physics material once it is bound; the lookups below hand back the bound
  // pointer and are compared with it.
  grass.BindPhysicsMaterial(manager, grass.name.CStr());
  SurfaceInfo& metalSurface = bank_.NewSurfaceInfo("#metal");
  metalSurface.BindPhysicsMaterial(manager, metalSurface.name.CStr());
  ASSERT_NE(grass.physicsMaterial, nullptr);
  ASSERT_NE(metalSurface.physicsMaterial, nullptr);
  const Ref<Texture> metal = bank_.Load("data\\metal_plate.paa");
  const Ref<Texture> unknown = new Texture(RString("x"));
  const Ref<TexMaterial> grassy = ReadyMaterial();
  grassy->surfaceInfo = &grass;
  zrn::PhysicsMaterial* const fallback = manager.GetDefaultMaterial();
  // The manager's answer carries a reference that the caller must give back. The pointer is used
  // afterwards for comparison alone, so no reference is kept.
  if (fallback != nullptr) fallback->Release();
  EXPECT_EQ(FacePhysicsMaterial(grassy.Get(), metal.Get()), grass.physicsMaterial);
  EXPECT_EQ(FacePhysicsMaterial(nullptr, metal.Get()), metalSurface.physicsMaterial);
  // The two empty cases differ. A texture that knows no surface falls to the default surface,
  // which has no physics material bound here, and gives null; no texture at all gives the
  // manager's default. Callers have to be ready for null.
  EXPECT_EQ(FacePhysicsMaterial(nullptr, unknown.Get()), nullptr);
  EXPECT_EQ(FacePhysicsMaterial(nullptr, nullptr), fallback);
}

TEST_F(FaceQueryTest, ASurfacesNameGivesARegisteredMaterialOnceOrTheDefaultWithALine) {
  zrn::BulletManager manager;
  const Ref<zrn::PhysicsMaterial> grass = SurfacePhysicsMaterial(manager, "#grass");
  ASSERT_TRUE(grass);
  EXPECT_EQ(grass->Name(), "#grass");
  // The second request returns the same object, so faces with one surface share one material
  // instead of each making its own.
  EXPECT_EQ(SurfacePhysicsMaterial(manager, "#grass").Get(), grass.Get());
  const ReportLinesWhileSilenced lines;
  RecordingFrameFunctions log;
  zrn::PhysicsMaterial* const fallback = manager.GetDefaultMaterial();
  if (fallback != nullptr) fallback->Release();
  // An undefined surface class, a file that is not there and a path leading out of the data all
  // end the same way: the default material and one error line each, hence the three below.
  for (const char* missing : {"#nothing", "data\\no_file.bisurf", "..\\outside.bisurf"}) {
    EXPECT_EQ(SurfacePhysicsMaterial(manager, missing).Get(), fallback) << missing;
  }
  EXPECT_EQ(log.Texts(Slot::ErrF).size(), 3u);
  EXPECT_TRUE(log.Contains(Slot::ErrF, "Cannot load material file #nothing"));
  // The base name is what follows the last backslash, without the last extension: "a\b\c.d.e"
  // becomes "c.d". A name with neither stays whole, and so does "#grass" with its mark.
  const struct {
    const char* name;
    const char* base;
  } bases[] = {{"#grass", "#grass"},
               {"data\\mud.bisurf", "mud"},
               {"a\\b\\c.d.e", "c.d"},
               {"plain", "plain"}};
  for (const auto& b : bases) EXPECT_EQ(SurfaceMaterialBaseName(b.name), b.base);
}

TEST(StageTextureTest, AStageShowingTheWorldsMapTakesItOnlyWhenTheWorldHasOne) {
  // Static, so that the lambda below can read it without a capture and the test can change the
  // source's answer between checks.
  static Texture* worldMap = nullptr;
  const Ref<Texture> own = new Texture(RString("own"));
  const Ref<Texture> world = new Texture(RString("world"));
  TexStageInfo stage;
  stage.texture = own;
  const EnvTextureSource previous = InstallEnvTextureSource([]() { return worldMap; });
  EXPECT_EQ(stage.GetTexture(), own.Get());
  stage.useWorldEnvMap = true;
  // The stage now wants the world's map and a source is installed, but the source answers null, so
  // the stage's own texture stands in.
  EXPECT_EQ(stage.GetTexture(), own.Get());
  worldMap = world.Get();
  EXPECT_EQ(stage.GetTexture(), world.Get());
  // Having no source at all must work like a source without a map.
  InstallEnvTextureSource(nullptr);
  EXPECT_EQ(stage.GetTexture(), own.Get());
  InstallEnvTextureSource(previous);
  // world is released when the test ends, so the static pointer must not keep its address.
  worldMap = nullptr;
}

TEST(UVScaleTest, TheScaleFollowsTheSourceAndTheTransformsDeterminant) {
  // Texture coordinates scale by the determinant without its sign: (-3, 1, 1) gives 3. Positions
  // use its two-thirds power, as an area does to a volume: (2, 2, 2) has determinant 8 and gives
  // 4. Sources with no meaningful scale answer -1, which callers must not multiply by.
  const struct {
    UVSource source;
    float sx, sy, sz;
    float scale;
  } cases[] = {
      {UVSource::Tex, 1, 1, 1, 1.0f},      {UVSource::Tex, 2, 1, 1, 2.0f},
      {UVSource::Tex1, -3, 1, 1, 3.0f},    {UVSource::Pos, 2, 2, 2, 4.0f},
      {UVSource::WorldPos, 1, 1, 1, 1.0f}, {UVSource::None, 1, 1, 1, -1.0f},
      {UVSource::Norm, 2, 2, 2, -1.0f},
  };
  for (const auto& c : cases) {
    TexGenInfo generator;
    generator.uvSource = c.source;
    generator.uvTransform.SetScale(c.sx, c.sy, c.sz);
    EXPECT_NEAR(generator.GetUVScale(), c.scale, 1e-5f)
        << static_cast<int>(c.source) << " " << c.sx;
  }
}

TEST(CombineColorsTest, AGlowingMaterialDecidesAloneAnotherModulatesTheBase) {
  MaterialColors base;
  base.diffuse = Color(1, 1, 1, 1);
  base.ambient = Color(0.5f, 0.5f, 0.5f, 1);
  base.specular = Color(0.1f, 0.1f, 0.1f, 0.3f);
  base.carried = 77;
  base.specularPower = 10;
  const Ref<TexMaterial> dull = ReadyMaterial();
  // Black with alpha 1: the alpha does not make a material glow, the colour does.
  dull->emmisive = Color(0, 0, 0, 1);
  dull->diffuse = Color(0.5f, 0.5f, 0.5f, 1);
  dull->specular = Color(0.2f, 0.2f, 0.2f, 0.9f);
  dull->specularPower = 2.7f;
  MaterialColors out;
  dull->CombineColors(out, base);
  // The diffuse colours multiply, 1 by 0.5. The specular colours add, 0.1 and 0.2, but the
  // specular alpha is not summed and stays at the material's 0.9.
  EXPECT_FLOAT_EQ(out.diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(out.diffuse.a, 1.0f);
  EXPECT_FLOAT_EQ(out.ambient.g, 0.5f);
  EXPECT_FLOAT_EQ(out.specular.r, 0.3f);
  EXPECT_FLOAT_EQ(out.specular.a, 0.9f);
  EXPECT_EQ(out.carried, 77);
  // 10 from the base and 2.7 from the material make 12.7, and the fraction is dropped.
  EXPECT_EQ(out.specularPower, 12);
  const Ref<TexMaterial> glowing = ReadyMaterial("$glow");
  glowing->emmisive = Color(1, 0, 0, 1);
  glowing->diffuse = Color(0.5f, 0.5f, 0.5f, 1);
  glowing->specularPower = 3.9f;
  // out still holds the first material's result, so the zero in carried below shows that the
  // glowing path overwrites it and does not skip it.
  glowing->CombineColors(out, base);
  EXPECT_FLOAT_EQ(out.emmisive.r, 1.0f);
  EXPECT_FLOAT_EQ(out.diffuse.r, 0.5f);
  // The base's ambient of 0.5 has no part in this; nor has its power of 10, as the material's 3.9
  // alone gives 3.
  EXPECT_FLOAT_EQ(out.ambient.r, 1.0f);
  EXPECT_EQ(out.carried, 0);
  EXPECT_EQ(out.specularPower, 3);
}

TEST(VertexNeedsTest, TheShaderGivesTheSetAndASecondCoordinateSetInUseAddsEight) {
  // The first two rows differ in the generator count alone. With two generators the Tex1 source is
  // in use and 7 becomes 15; with one, the same setting lies outside the count and adds nothing.
  // Dummy3 needs nothing itself, so its 8 is the addition alone.
  const struct {
    VertexShaderID shader;
    int32_t generators;
    bool tex1;
    int32_t needs;
  } cases[] = {
      {VertexShaderID::Basic, 2, true, 15},           {VertexShaderID::Basic, 1, true, 7},
      {VertexShaderID::NormalMap, 1, false, 39},      {VertexShaderID::Terrain, 1, false, 2087},
      {VertexShaderID::Sprite, 1, false, 4},          {VertexShaderID::Point, 1, false, 261},
      {VertexShaderID::ShadowVolume, 1, false, 64},   {VertexShaderID::SkyClouds, 1, false, 512},
      {VertexShaderID::SkyCloudsCPU, 1, false, 1024}, {VertexShaderID::Dummy2, 1, false, 0},
      {VertexShaderID::Dummy3, 2, true, 8},
  };
  for (const auto& c : cases) {
    const Ref<TexMaterial> material = ReadyMaterial();
    material->vertexShaderID = c.shader;
    material->texGenCount = c.generators;
    // Set whatever the count is, so that a row can have a second-set generator which is not in
    // use.
    if (c.tex1) material->texGens[1].uvSource = UVSource::Tex1;
    EXPECT_EQ(material->GetVertexNeeds(), c.needs) << static_cast<int>(c.shader);
  }
}

TEST(ThroughLitTest, OnlyTheLeafAndHairShadersLightThrough) {
  // The names are no guide: NormalDXTA lights through, while TreeAToC and Grass do not. A new
  // shader therefore has to be decided for explicitly.
  const struct {
    PixelShaderID shader;
    bool through;
  } cases[] = {
      {PixelShaderID::Tree, true},      {PixelShaderID::TreeAdvTrunkSimple, true},
      {PixelShaderID::SuperHair, true}, {PixelShaderID::NormalDXTA, true},
      {PixelShaderID::Normal, false},   {PixelShaderID::Super, false},
      {PixelShaderID::Grass, false},    {PixelShaderID::TreeAToC, false},
  };
  for (const auto& c : cases) {
    const Ref<TexMaterial> material = ReadyMaterial();
    material->pixelShaderID = c.shader;
    EXPECT_EQ(material->IsThroughLit(), c.through) << static_cast<int>(c.shader);
  }
}

TEST(ResolveFiltersTest, TheShaderAndEachTexturesClassChooseTheFilter) {
  // Under one shader the filter depends on the texture's class: Road gives class 0 Anizotropic16
  // and class 2 Anizotropic8. Road2Pass gives those same classes Trilinear, so the shader has its
  // say as well. The last row holds two classes that fall to Trilinear under Normal.
  const struct {
    PixelShaderID shader;
    int32_t colourClass;
    int32_t normalClass;
    TextureFilter colour;
    TextureFilter normal;
  } cases[] = {
      {PixelShaderID::Road, 0, 2, TextureFilter::Anizotropic16, TextureFilter::Anizotropic8},
      {PixelShaderID::Road2Pass, 0, 2, TextureFilter::Trilinear, TextureFilter::Trilinear},
      {PixelShaderID::Tree, 0, 4, TextureFilter::Anizotropic2, TextureFilter::Trilinear},
      {PixelShaderID::Normal, 1, 11, TextureFilter::Anizotropic4, TextureFilter::Anizotropic2},
      {PixelShaderID::Normal, -1, 6, TextureFilter::Trilinear, TextureFilter::Trilinear},
  };
  for (const auto& c : cases) {
    const Ref<TexMaterial> material = ReadyMaterial();
    material->pixelShaderID = c.shader;
    material->lastStage = 2;
    material->stages[0].texture = new ClassTexture(c.colourClass);
    material->stages[1].texture = new ClassTexture(c.normalClass);
    // Cleared so that the true checked below must come from this call.
    material->filtersResolved = false;
    material->ResolveFilters();
    EXPECT_EQ(material->stages[0].filter, c.colour) << static_cast<int>(c.shader);
    EXPECT_EQ(material->stages[1].filter, c.normal) << static_cast<int>(c.shader);
    // A later stage without texture keeps the default.
    EXPECT_EQ(material->stages[2].filter, TextureFilter::Anizotropic);
    EXPECT_TRUE(material->filtersResolved);
  }
}

TEST(ResolveFiltersTest, TerrainShadersSetTheirStagesWhateverTheyWereAndOthersKeepAChosenOne) {
  const Ref<TexMaterial> terrain = ReadyMaterial();
  terrain->pixelShaderID = PixelShaderID::TerrainX;
  terrain->lastStage = 5;
  // Point stands for a filter somebody chose, which the terrain shader overrides and an ordinary
  // one would keep.
  for (TexStageInfo& stage : terrain->stages) stage.filter = TextureFilter::Point;
  terrain->ResolveFilters();
  EXPECT_EQ(terrain->stages[0].filter, TextureFilter::Anizotropic8);
  // Runs to stage 6 although lastStage is 5: the terrain shader sets a fixed range of stages.
  // Stage 7, still Point, marks its end.
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(terrain->stages[static_cast<size_t>(i)].filter, TextureFilter::Anizotropic4) << i;
  EXPECT_EQ(terrain->stages[7].filter, TextureFilter::Point);
  const Ref<TexMaterial> chosen = ReadyMaterial("$chosen");
  chosen->stages[0].filter = TextureFilter::Linear;
  chosen->stages[0].texture = new ClassTexture(0);
  chosen->ResolveFilters();
  // A texture of class 0 would otherwise have its filter picked by the resolver; here the filter
  // set beforehand stays.
  EXPECT_EQ(chosen->stages[0].filter, TextureFilter::Linear);
  // An empty first stage takes Anizotropic4.
  const Ref<TexMaterial> empty = ReadyMaterial("$empty");
  empty->ResolveFilters();
  EXPECT_EQ(empty->stages[0].filter, TextureFilter::Anizotropic4);
}

TEST(PrepareTexturesTest, AMaterialNotReadAnswersNotReadyWithoutReadingIt) {
  const Ref<TexMaterial> unread = new TexMaterial(MaterialRequest("data\\never_read.rvmat"), false);
  // Puts the material explicitly in the unread state, which must be unchanged at the end: asking
  // whether textures are ready may not start a read.
  unread->loadState.store(TexMaterial::kNotRead);
  // A start value other than 0, so that the zero below must have been written by the call.
  float result = 5.0f;
  EXPECT_FALSE(unread->PrepareTextures(1.0f, 1.0f, 1.0f, &result));
  EXPECT_EQ(result, 0.0f);
  EXPECT_EQ(unread->LoadState(), TexMaterial::kNotRead);
}

TEST(PrepareTexturesTest, EachStageIsAskedByItsSourceAndTheFiltersResolveOnceAllAreReady) {
  const Ref<TexMaterial> material = ReadyMaterial();
  material->pixelShaderID = PixelShaderID::Multi;
  material->lastStage = 2;
  // Three stages with one generator each, covering the sources Tex, Tex1 and Pos.
  material->texGenCount = 3;
  // The stages take these over below; the plain pointers stay valid for the checks as long as
  // material holds the textures.
  auto* const colour = new ClassTexture(0);
  auto* const second = new ClassTexture(0);
  auto* const world = new ClassTexture(0);
  material->stages[0].texture = colour;
  material->stages[1].texture = second;
  material->stages[1].texGen = 1;
  material->texGens[1].uvSource = UVSource::Tex1;
  material->texGens[1].uvTransform.SetScale(2, 1, 1);
  material->stages[2].texture = world;
  material->stages[2].texGen = 2;
  material->texGens[2].uvSource = UVSource::Pos;
  material->filtersResolved = false;
  float result = 1.0f;
  EXPECT_TRUE(material->PrepareTextures(0.25f, 0.5f, 3.0f, &result));
  // The scale asked for is the third argument times the generator's own scale: 3 by 1 here, and 3
  // by 2 for the second stage.
  EXPECT_FLOAT_EQ(colour->lastScale, 3.0f);
  // The first argument is the area for the first coordinate set and the second argument for Tex1,
  // which also raises the flag. A stage fed by positions belongs to neither set and is asked with
  // an area of 1.
  EXPECT_FLOAT_EQ(colour->lastArea, 0.25f);
  EXPECT_FALSE(colour->lastFlag);
  EXPECT_FLOAT_EQ(second->lastScale, 6.0f);
  EXPECT_FLOAT_EQ(second->lastArea, 0.5f);
  EXPECT_TRUE(second->lastFlag);
  EXPECT_FLOAT_EQ(world->lastArea, 1.0f);
  EXPECT_TRUE(material->filtersResolved);
  // A texture not ready makes the answer false and the result 0.
  const Ref<TexMaterial> waiting = ReadyMaterial("$waiting");
  waiting->stages[0].texture = new ClassTexture(0, false);
  waiting->filtersResolved = false;
  EXPECT_FALSE(waiting->PrepareTextures(1.0f, 1.0f, 1.0f, &result));
  EXPECT_EQ(result, 0.0f);
  // The filters stay unresolved while a texture is missing, so a later call can still choose them
  // once everything is ready.
  EXPECT_FALSE(waiting->filtersResolved);
}

}  // namespace
