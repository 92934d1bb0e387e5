/*
 * Checks how a level asks its textures for detail, counts what is still to load, turns ready and
 * hands out usage classes. Most cases build a one-triangle level with OneSectionLevel, put a
 * ReadinessTexture on its section or on a material stage, call one of the level's texture methods
 * and read the outcome from the texture itself. Needs follow one rule throughout: an area divided
 * by the squared distance, so an area of 6 at 100 gives 0.06. The texture bank is shared by the
 * whole process, so the fixture drains its requests around each case.
 */
#include <gtest/gtest.h>

#include "models/shape.h"
#include "models/shape_draw_object.h"
#include "tests/models/level_builder.h"
#include "textures/tex_material.h"

namespace {

// A texture whose readiness the test sets; it notes MakeReady and the usage
// class it was given.
class ReadinessTexture final : public Texture {
 public:
  // Every instance has the same path, so the tests tell textures apart by object alone.
  explicit ReadinessTexture(bool isReady = true)
      : Texture(RString("data\\t_co.paa")), ready(isReady) {}
  // Plain state that a test may also turn back off, which the case on remembered readiness relies
  // on.
  bool IsReady() const override { return ready; }
  // Counts calls even on a texture that is ready already, so an expected 1 also rules out a second
  // call.
  void MakeReady() override {
    ++madeReady;
    ready = true;
  }
  void SetUsageClass(int32_t usage) override { usageClass = usage; }
  bool ready;
  int32_t madeReady = 0;
  // 0 is also what shaders without a usage class are expected to give, so it does not tell an
  // unmarked texture from one marked 0.
  int32_t usageClass = 0;
};

Ref<TexMaterial> LoadedMaterial(PixelShaderID shader = PixelShaderID::Normal) {
  const Ref<TexMaterial> material(new TexMaterial(MaterialRequest(RString()), true));
  material->Load();
  // Set after Load, so the caller's shader stands whatever Load left there.
  material->pixelShaderID = shader;
  return material;
}

// A stage of the material with its own coordinate generator.
void SetStage(TexMaterial& material, int32_t stage, Texture* texture, UVSource source,
              float uScale = 1.0f) {
  // Only ever raised, so stages can be set in any order: stage 2 and then stage 0 leaves 2.
  material.lastStage = std::max(material.lastStage, stage);
  material.stages[static_cast<size_t>(stage)].texture = texture;
  // Generator and stage share an index, so the source and scale of one stage never change
  // another's.
  material.stages[static_cast<size_t>(stage)].texGen = stage;
  material.texGens[static_cast<size_t>(stage)].uvSource = source;
  // Only the first axis is scaled. A scale of 2 halves the area the stage asks for.
  material.texGens[static_cast<size_t>(stage)].uvTransform.SetScale(uScale, 1.0f, 1.0f);
}

// A level of one triangle in one section of the surface and areas given.
Ref<Shape> OneSectionLevel(Texture* texture, TexMaterial* material, float area0 = 2.0f,
                           float area1 = 2.0f, uint32_t special = 0) {
  Ref<Shape> level(new Shape);
  models_test::LevelBuilder builder(*level);
  builder.UpwardTriangle();
  PolyProperties surface = models_test::Surface(texture, material, special);
  // Entry 0 serves stages that read the coordinate set Tex, entry 1 those that read Tex1. A
  // section's own texture goes by entry 0.
  surface.areaOverTex[0] = area0;
  surface.areaOverTex[1] = area1;
  builder.Close(surface, true);
  return level;
}

class ShapeTextures : public ::testing::Test {
 protected:
  // Drained before the test as well as after it, so requests queued by other tests in the same run
  // do not reach this one.
  void SetUp() override { GetTextBank().DrainRequests(); }
  void TearDown() override { GetTextBank().DrainRequests(); }
};

TEST_F(ShapeTextures, SectionsAskTheirAreaOverTheDistanceWithAFloorOf1Point5) {
  struct Case {
    float area;
    float need;  // at a squared distance of 100
  };
  // The need is max(area, 1.5) / 100. Areas 1.2 and 0 are both raised to 1.5 and give 0.015, 1.5
  // sits on the floor, and 6 passes unchanged as 0.06.
  const Case cases[] = {{1.2f, 0.015f}, {0.0f, 0.015f}, {1.5f, 0.015f}, {6.0f, 0.06f}};
  for (const Case& c : cases) {
    const Ref<ReadinessTexture> texture(new ReadinessTexture);
    const Ref<Shape> level = OneSectionLevel(texture.Get(), nullptr, c.area);
    level->PrepareTextures(100.0f, nullptr, 0, false);
    EXPECT_FLOAT_EQ(texture->DrawNeed(), c.need) << c.area;
    // Each round has a new texture and level, and starts with no requests of the round before.
    GetTextBank().DrainRequests();
  }
}

TEST_F(ShapeTextures, StagesAskByTheirCoordinateScaleAndSetAndWithoutAScaleTheTopLevel) {
  const Ref<ReadinessTexture> first(new ReadinessTexture);
  const Ref<ReadinessTexture> second(new ReadinessTexture);
  // Not ready on purpose of the checks below: a stage without a coordinate scale is made ready and
  // asked its top level, where a section's texture that is not ready is passed over.
  const Ref<ReadinessTexture> unscaled(new ReadinessTexture(false));
  const Ref<TexMaterial> material = LoadedMaterial();
  SetStage(*material, 0, first.Get(), UVSource::Tex, 2.0f);
  SetStage(*material, 1, second.Get(), UVSource::Tex1);
  SetStage(*material, 2, unscaled.Get(), UVSource::WorldNorm);
  const Ref<Shape> level = OneSectionLevel(nullptr, material.Get(), 3.0f, 8.0f);

  level->PrepareTextures(100.0f, nullptr, 0, false);
  // Area 3 of set 0, halved by the scale of 2, is 1.5, and over 100 that is 0.015. The second
  // stage reads set 1 at scale 1: 8 / 100 = 0.08.
  EXPECT_FLOAT_EQ(first->DrawNeed(), 3.0f / 200.0f);
  EXPECT_FLOAT_EQ(second->DrawNeed(), 8.0f / 100.0f);
  EXPECT_EQ(unscaled->madeReady, 1);
  EXPECT_TRUE(unscaled->TopLevelWanted());

  // At full resolution the stage without a scale is still asked its top
  // level, and the others are asked the whole texture too.
  const Ref<ReadinessTexture> later(new ReadinessTexture);
  // A fresh texture, so that a wanted top level can only come from the next call and not from the
  // one above.
  material->stages[2].texture = later.Get();
  level->PrepareTextures(100.0f, nullptr, 0x800000, false);
  EXPECT_TRUE(later->TopLevelWanted());
  EXPECT_TRUE(first->TopLevelWanted());

  // Only the sections' own textures: no stage is asked.
  const Ref<ReadinessTexture> untouched(new ReadinessTexture);
  material->stages[0].texture = untouched.Get();
  // At a squared distance of 1 this stage would record 3 / 2 / 1 = 1.5 if it were asked, so a need
  // of 0 shows it was skipped.
  level->PrepareTextures(1.0f, nullptr, 0, true);
  EXPECT_EQ(untouched->DrawNeed(), 0.0f);
  EXPECT_FALSE(untouched->IsQueued());
}

TEST_F(ShapeTextures, ATextureNotReadyIsNotAsked) {
  const Ref<ReadinessTexture> texture(new ReadinessTexture(false));
  const Ref<Shape> level = OneSectionLevel(texture.Get(), nullptr);
  // A ready texture would record 2 / 4 = 0.5 here, from the default area of 2.
  level->PrepareTextures(4.0f, nullptr, 0, false);
  EXPECT_EQ(texture->DrawNeed(), 0.0f);
  EXPECT_FALSE(texture->IsQueued());
}

TEST_F(ShapeTextures, TheTextureListAsksEachEntryUnlessTheObjectCarriesItsOwnSections) {
  const Ref<ReadinessTexture> own(new ReadinessTexture);
  const Ref<ReadinessTexture> stage(new ReadinessTexture);
  const Ref<Shape> level = OneSectionLevel(own.Get(), nullptr, 9.0f);
  level->texelDensities.Record(own.Get(), 0.5f, false);
  // Splits the list: the first entry belongs to the section's own texture, the second to a stage.
  // A call limited to the sections' textures stops after the first.
  level->texelDensities.sectionTextureEntries = 1;
  level->texelDensities.Record(stage.Get(), 2.0f, false);
  level->texelDensities.computed = true;

  level->PrepareTextures(10.0f, nullptr, 0, true);
  // 0.5 / 10 can only come from the list. The section's area of 9 would give 0.9, and the floor of
  // 1.5 would give 0.15.
  EXPECT_FLOAT_EQ(own->DrawNeed(), 0.05f);  // the entry's area, no floor
  EXPECT_EQ(stage->DrawNeed(), 0.0f);
  level->PrepareTextures(10.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(stage->DrawNeed(), 0.2f);

  // The object's own surfaces are asked instead of the list.
  const Ref<ReadinessTexture> copied(new ReadinessTexture);
  AutoArray<PolyProperties> copy;
  PolyProperties surface = models_test::Surface(copied.Get());
  surface.areaOverTex[0] = 4.0f;
  copy.Add(surface);
  ShapeDrawObject object;
  // The object points at the local array, which has to live through the PrepareTextures call. Its
  // area of 4 gives 4 / 10 = 0.4.
  object.sections = &copy;
  level->PrepareTextures(10.0f, &object, 0, false);
  EXPECT_FLOAT_EQ(copied->DrawNeed(), 0.4f);
  EXPECT_FLOAT_EQ(own->DrawNeed(), 0.05f);
}

TEST_F(ShapeTextures, PreloadCountsTheTexturesNotLoadedWellEnough) {
  const Ref<ReadinessTexture> loaded(new ReadinessTexture);
  // The first value is compared with the need. Both entries ask 1 / 1 = 1, so 4 is more than
  // enough and the other texture's 1 is just enough.
  loaded->SetDetails(4.0f, 4.0f);
  const Ref<ReadinessTexture> other(new ReadinessTexture);
  other->SetDetails(1.0f, 1.0f);
  const Ref<Shape> level = OneSectionLevel(loaded.Get(), nullptr);
  level->texelDensities.Record(loaded.Get(), 1.0f, false);
  level->texelDensities.Record(other.Get(), 1.0f, false);
  level->texelDensities.computed = true;
  float fraction = 0.0f;
  EXPECT_EQ(level->PreloadTexturesLeft(1.0f, nullptr, false, &fraction), 0);
  EXPECT_EQ(fraction, 1.0f);

  other->ready = false;
  EXPECT_GE(level->PreloadTexturesLeft(1.0f, nullptr, false, &fraction), 1);
  // The fraction is that of the worst texture and not an average: one texture that is not ready
  // brings it to 0 although the other is fully loaded.
  EXPECT_EQ(fraction, 0.0f);

  // Half the asked detail loaded: one left at half.
  other->ready = true;
  other->SetDetails(0.5f, 4.0f);
  EXPECT_EQ(level->PreloadTexturesLeft(1.0f, nullptr, false, &fraction), 1);
  // 0.5 loaded of 1 asked. An average with the other texture's full share would be 0.75.
  EXPECT_FLOAT_EQ(fraction, 0.5f);
}

TEST_F(ShapeTextures, PreloadWithoutAListAsksTheSectionsAndTheirMaterials) {
  const Ref<ReadinessTexture> texture(new ReadinessTexture);
  // More than the section's default area of 2 asks for at a distance of 1, so nothing is left.
  texture->SetDetails(8.0f, 8.0f);
  const Ref<TexMaterial> material = LoadedMaterial();
  const Ref<Shape> level = OneSectionLevel(texture.Get(), material.Get());
  float fraction = 0.0f;
  EXPECT_EQ(level->PreloadTexturesLeft(1.0f, nullptr, true, &fraction), 0);
  EXPECT_EQ(fraction, 1.0f);

  // A material not read yet is not ready.
  const Ref<TexMaterial> unread(new TexMaterial(MaterialRequest("data\\unread.rvmat"), false));
  unread->loadState.store(TexMaterial::kNotRead);
  level->Sections()[0].material = unread;
  // The section's texture is still loaded well enough, so the one left is the material itself.
  EXPECT_EQ(level->PreloadTexturesLeft(1.0f, nullptr, false, &fraction), 1);
  EXPECT_EQ(fraction, 0.0f);
}

TEST_F(ShapeTextures, ReadinessOnceTrueStaysTrueWithoutLookingAgain) {
  const Ref<ReadinessTexture> texture(new ReadinessTexture(false));
  const Ref<ReadinessTexture> stage(new ReadinessTexture);
  const Ref<TexMaterial> material = LoadedMaterial();
  SetStage(*material, 0, stage.Get(), UVSource::Tex);
  const Ref<Shape> level = OneSectionLevel(texture.Get(), material.Get());
  EXPECT_FALSE(level->MakeTexturesReady());
  texture->ready = true;
  stage->ready = false;
  // The texture is ready now but the stage is not, and either alone holds the level back. A false
  // answer is not remembered, so each call looks again until one succeeds.
  EXPECT_FALSE(level->MakeTexturesReady());
  stage->ready = true;
  EXPECT_TRUE(level->MakeTexturesReady());
  texture->ready = false;
  // The true answer was kept in the level, so a texture that drops out later no longer changes it.
  EXPECT_TRUE(level->MakeTexturesReady());

  // Forcing makes ready what is not and sets the flag.
  const Ref<ReadinessTexture> waiting(new ReadinessTexture(false));
  // A new level with a flag of its own. The shared material's stage is ready at this point, so
  // only the section's texture has to be made ready.
  const Ref<Shape> forced = OneSectionLevel(waiting.Get(), material.Get());
  forced->ForceTexturesReady();
  EXPECT_EQ(waiting->madeReady, 1);
  EXPECT_TRUE(forced->texturesReady);
  forced->ForceTexturesReady();
  EXPECT_EQ(waiting->madeReady, 1);
}

TEST_F(ShapeTextures, SeeThroughAndGrassMaterialsMarkTheirTextures) {
  struct Case {
    PixelShaderID shader;
    int32_t usage;
  };
  // The class goes by the exact shader, not by a family of names: NormalMapThrough gives 100 while
  // NormalMapThroughLowEnd gives 0.
  const Case cases[] = {{PixelShaderID::Tree, 100},
                        {PixelShaderID::NormalMapThrough, 100},
                        {PixelShaderID::TreeSN, 100},
                        {PixelShaderID::Grass, 200},
                        {PixelShaderID::GrassAToC, 200},
                        {PixelShaderID::Normal, 0},
                        {PixelShaderID::NormalMapThroughLowEnd, 0}};
  for (const Case& c : cases) {
    const Ref<ReadinessTexture> texture(new ReadinessTexture);
    const Ref<ReadinessTexture> stage(new ReadinessTexture);
    const Ref<TexMaterial> material = LoadedMaterial(c.shader);
    // Stage 1 raises lastStage, so the marking has to walk past stage 0 to reach this texture.
    SetStage(*material, 1, stage.Get(), UVSource::Tex);
    const Ref<Shape> level = OneSectionLevel(texture.Get(), material.Get());
    level->MarkTextureUsage();
    EXPECT_EQ(texture->usageClass, c.usage) << static_cast<int>(c.shader);
    EXPECT_EQ(stage->usageClass, c.usage) << static_cast<int>(c.shader);
  }
}

}  // namespace
