// Material definitions: their keys and defaults, the two stage layouts, the
// normalisation of shader families and compact terrain shaders, and files
// read from the data root.

#include <gtest/gtest.h>

#include <string>

#include "banks/fileserver/file_server.h"
#include "tests/app/scoped_current_folder.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"
#include "tests/world/global_config_text.h"
#include "textures/tex_material.h"

namespace {

using vorn::test::GlobalConfigText;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

// Each test's definitions as classes of "CfgMaterials", read at once by
// their "#" names.
class MaterialFileTest : public ::testing::Test {
 protected:
  // As a frame ends: the file server lets the requests of the materials
  // go, then every unused material leaves the cache.
  void TearDown() override {
    TheFileServer().WaitAllRequests();
    TheFileServer().Update();
    // The test body's own Refs ended with its locals before TearDown ran, so they no longer keep a
    // bank material in use here.
    GetMaterialBank().FreeAll();
  }

  // Wraps the body as class M and asks for "#m", so class names match without regard to case. The
  // material reads its class in the constructor, which is why a later Read may replace the
  // configuration while materials from earlier calls stay usable.
  Ref<TexMaterial> Read(const std::string& body) {
    // The old text clears the configuration as it goes: first.
    config_.reset();
    // Assigning alone would build the new text before unique_ptr destroyed the old one, and the
    // old one's clearing would then wipe the new classes.
    config_ = std::make_unique<GlobalConfigText>("class CfgMaterials { class M {" + body + "}; };");
    // A fresh material each time: never the bank's.
    return new TexMaterial(MaterialRequest("#m"), false);
  }

  // Members are destroyed in reverse order of declaration: config_ goes first, while log_ still
  // records.
  const ReportLinesWhileSilenced reported_;
  RecordingFrameFunctions log_;
  std::unique_ptr<GlobalConfigText> config_;
};

TEST_F(MaterialFileTest, AClassWithOnlyAShaderHasEveryOtherDefault) {
  const Ref<TexMaterial> m = Read(R"(pixelShaderID = "NormalMap";)");
  EXPECT_EQ(m->LoadState(), TexMaterial::kLoaded);
  EXPECT_EQ(m->pixelShaderID, PixelShaderID::NormalMap);
  EXPECT_EQ(m->ambient, Color(1, 1, 1, 1));
  EXPECT_EQ(m->emmisive, Color(0, 0, 0, 1));
  EXPECT_EQ(m->plantWind, Color(0, 0, 0.3f, 0.99f));
  EXPECT_EQ(m->fogMode, FogMode::Fog);
  EXPECT_EQ(m->mainLight, MainLight::Sun);
  EXPECT_EQ(m->vertexShaderID, VertexShaderID::Basic);
  // lastStage is an index and texGenCount a count, so 0 and 1 both describe stage 0 with generator
  // 0 and nothing above them.
  EXPECT_EQ(m->lastStage, 0);
  EXPECT_EQ(m->texGenCount, 1);
  EXPECT_FALSE(m->filtersResolved);
  EXPECT_EQ(m->GetSurfaceInfo(), nullptr);
}

TEST_F(MaterialFileTest, KeysReadIntoTheirFields) {
  // "normalmap" in lower case must still find NormalMap. aisFlag and stage15 have no expectation
  // of their own; the other keys must read correctly with them present.
  const Ref<TexMaterial> m = Read(R"(
    ambient[] = {0.5, 0.25, 1, 1}; specular[] = {1, 0, 0, 1}; specularPower = 40;
    vertexShaderID = "normalmap"; mainLight = "Sky"; fogMode = "FogAlpha"; surfaceInfo = "#grass";
    aisFlag = 1; class stage15 { texture = "x.paa"; };)");
  EXPECT_EQ(m->ambient, Color(0.5f, 0.25f, 1, 1));
  EXPECT_EQ(m->specular, Color(1, 0, 0, 1));
  EXPECT_EQ(m->specularPower, 40.0f);
  EXPECT_EQ(m->vertexShaderID, VertexShaderID::NormalMap);
  EXPECT_EQ(m->mainLight, MainLight::Sky);
  EXPECT_EQ(m->fogMode, FogMode::FogAlpha);
  ASSERT_NE(m->GetSurfaceInfo(), nullptr);
  EXPECT_STREQ(m->GetSurfaceInfo()->name.CStr(), "#grass");
}

TEST_F(MaterialFileTest, CurrentLayoutStagesDefaultToTheirOwnGeneratorUpToSeven) {
  // This text has texGen classes, while the old-layout test below has none and puts uvSource
  // inside the stage instead.
  const Ref<TexMaterial> m = Read(R"(
    class texGen0 { uvSource = "tex"; };
    class texGen3 { uvSource = "WorldPos"; class uvTransform { aside[] = {2,0,0}; up[] = {0,2,0}; dir[] = {0,0,1}; pos[] = {0,0,0}; }; };
    class stage1 { texture = "a.paa"; };
    class stage2 { texture = "b.paa"; texGen = 3; };
    class stage12 { texture = "c.paa"; };)");
  EXPECT_EQ(m->stages[1].texGen, 1);
  EXPECT_EQ(m->stages[2].texGen, 3);
  // The default generator is the stage's own number capped at 7, the last of the eight: stage 1
  // gets 1, stage 12 gets 7. Stage 2 would get 2 but names 3 itself.
  EXPECT_EQ(m->stages[12].texGen, 7);
  EXPECT_EQ(m->texGens[3].uvSource, UVSource::WorldPos);
  // Element (0, 0) comes from the first number of aside.
  EXPECT_FLOAT_EQ(m->texGens[3].uvTransform.orientation(0, 0), 2.0f);
  // A generator class that is missing has no source.
  EXPECT_EQ(m->texGens[1].uvSource, UVSource::None);
  // Stage 12 is the highest one given, and it uses generator 7, so eight generators (0 to 7) are
  // in use.
  EXPECT_EQ(m->lastStage, 12);
  EXPECT_EQ(m->texGenCount, 8);
}

TEST_F(MaterialFileTest, OldLayoutStagesHoldTheirGeneratorsKeys) {
  const Ref<TexMaterial> m =
      Read(R"(class stage2 { texture = "data\rock.paa"; uvSource = "Tex1"; };)");
  ASSERT_NE(m->stages[2].texture.Get(), nullptr);
  EXPECT_STREQ(m->stages[2].texture->GetName().CStr(), "data\\rock.paa");
  EXPECT_EQ(m->stages[2].texGen, 2);
  // The uvSource written inside stage2 lands in generator 2, the one with the stage's own number.
  EXPECT_EQ(m->texGens[2].uvSource, UVSource::Tex1);
  // Stage 9 is not in the text at all, yet it still gets its capped default generator.
  EXPECT_EQ(m->stages[9].texGen, 7);
}

TEST_F(MaterialFileTest, StageTexturesAreLowerCasedWithTgaAndPngReadAsPaa) {
  const Ref<TexMaterial> tga = Read(R"(class stage1 { texture = "data\rock_co.tga"; };)");
  const Ref<TexMaterial> png = Read(R"(class stage1 { texture = "data\Rock_CO.PNG"; };)");
  ASSERT_NE(tga->stages[1].texture.Get(), nullptr);
  EXPECT_STREQ(tga->stages[1].texture->GetName().CStr(), "data\\rock_co.paa");
  // Both spellings come to data\rock_co.paa, so the same texture object is shared. Equal pointers
  // show that case and extension are settled before the texture is looked up.
  EXPECT_EQ(png->stages[1].texture.Get(), tga->stages[1].texture.Get());
  // Outside the data: not loaded.
  const Ref<TexMaterial> outside = Read(R"(class stage1 { texture = "..\secret.paa"; };)");
  EXPECT_EQ(outside->stages[1].texture.Get(), nullptr);
}

TEST_F(MaterialFileTest, RenderFlagsSetTheirBitsAndReportUnknownNamesOnce) {
  const Ref<TexMaterial> m = Read(R"(renderFlags[] = {"NoZWrite", "NoSuchFlag", "addblend"};)");
  // NoZWrite is bit 1 and AddBlend bit 6, giving 2 + 64 = 66. The unknown name between them adds
  // no bit and does not stop the reading of the names after it.
  EXPECT_EQ(m->renderFlags, (1u << 1) | (1u << 6));
  // Lines are counted because Contains would also pass if the flag were reported twice.
  int reports = 0;
  for (const std::string& line : log_.Texts(Slot::LstF))
    reports += line == "Unknown flag NoSuchFlag" ? 1 : 0;
  EXPECT_EQ(reports, 1);
}

TEST_F(MaterialFileTest, UnknownNamesReadAsTheKeysDefaults) {
  const Ref<TexMaterial> m = Read(R"(pixelShaderID = "Terrain16"; mainLight = "Moon";
    class texGen0 {}; class stage1 { texture = "a.paa"; filter = "Anizotropic32"; texGen = 9; };)");
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Unknown enum value Anizotropic32"));
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Unknown enum value Terrain16"));
  // The fallback belongs to the key: an unknown filter becomes Anizotropic, an unknown shader
  // Normal and an unknown light Sun. The material still counts as loaded.
  EXPECT_EQ(m->stages[1].filter, TextureFilter::Anizotropic);
  EXPECT_EQ(m->pixelShaderID, PixelShaderID::Normal);
  EXPECT_EQ(m->mainLight, MainLight::Sun);
  // A generator index past the eight: the stage's own, with a line.
  EXPECT_EQ(m->stages[1].texGen, 1);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Material #m stage 1: texGen 9"));
  EXPECT_EQ(m->LoadState(), TexMaterial::kLoaded);
}

TEST_F(MaterialFileTest, ShaderFamiliesGetTheirGeneratedStages) {
  const Ref<TexMaterial> grass = Read(R"(pixelShaderID = "Grass";
    class stage1 { texture = "g1.paa"; }; class stage2 { texture = "g2.paa"; };)");
  // The text names no filters; the shader family sets them. It also fills the stage after the last
  // one given with a generated texture, which moves lastStage from 2 to 3 for Grass and from 3 to
  // 4 for TreeAdv.
  EXPECT_EQ(grass->stages[1].filter, TextureFilter::Trilinear);
  EXPECT_EQ(grass->stages[2].filter, TextureFilter::Trilinear);
  ASSERT_NE(grass->stages[3].texture.Get(), nullptr);
  EXPECT_STREQ(grass->stages[3].texture->GetName().CStr(), "#(argb,8,8,3)color(1,1,1,1,dt)");
  EXPECT_EQ(grass->stages[3].filter, TextureFilter::Point);
  EXPECT_EQ(grass->lastStage, 3);

  const Ref<TexMaterial> tree =
      Read(R"(pixelShaderID = "TreeAdv"; class stage3 { texture = "t3.paa"; };)");
  EXPECT_EQ(tree->stages[3].filter, TextureFilter::Linear);
  ASSERT_NE(tree->stages[4].texture.Get(), nullptr);
  EXPECT_STREQ(tree->stages[4].texture->GetName().CStr(), "#(argb,8,8,3)color(0,0,0,1,dt)");
  EXPECT_EQ(tree->lastStage, 4);

  // Super: stages 8 and 9 filled, lastStage 9; a stage without coordinates
  // gets Tex, reported except for stage 0.
  const Ref<TexMaterial> super = Read(R"(pixelShaderID = "Super";
    class texGen0 { uvSource = "None"; }; class stage0 { texture = "s0.paa"; };
    class stage2 { texture = "s2.paa"; texGen = 2; };)");
  EXPECT_EQ(super->lastStage, 9);
  EXPECT_NE(super->stages[8].texture.Get(), nullptr);
  EXPECT_EQ(super->texGens[0].uvSource, UVSource::Tex);
  // Stage 2 points at generator 2, which has no class and so starts with source None. It is
  // corrected to Tex and reported, while stage 0's explicit None is corrected silently.
  EXPECT_EQ(super->texGens[2].uvSource, UVSource::Tex);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Bad uvSource None in #m stage 2 (Super, tex s2.paa)"));
  EXPECT_FALSE(log_.Contains(Slot::LstF, "Bad uvSource None in #m stage 0"));
}

TEST_F(MaterialFileTest, CompactTerrainShadersBecomeTheLayeredOnes) {
  // Terrain5: layers 0 and 2, three stages each from stage 3 on.
  const Ref<TexMaterial> m = Read(R"(pixelShaderID = "Terrain5"; class texGen0 {};
    class stage0 { texture = "s0.paa"; }; class stage1 { texture = "s1.paa"; }; class stage2 { texture = "s2.paa"; };
    class stage3 { texture = "l0a.paa"; }; class stage4 { texture = "l0b.paa"; }; class stage5 { texture = "l0c.paa"; };
    class stage6 { texture = "l2a.paa"; }; class stage7 { texture = "l2b.paa"; }; class stage8 { texture = "l2c.paa"; };)");
  // Gives an empty string for a stage without a texture, so filled and emptied stages can be
  // checked the same way.
  const auto name = [&](int stage) {
    const Texture* const t = m->stages[static_cast<size_t>(stage)].texture.Get();
    return std::string(t != nullptr ? t->GetName().CStr() : "");
  };
  EXPECT_EQ(m->pixelShaderID, PixelShaderID::TerrainX);
  // 5 is binary 101: bits 0 and 2, the two layers present.
  EXPECT_EQ(m->layerMask, 5u);
  // Layer n takes stages 3 + 2n and 4 + 2n, so 14 is the second stage of layer 5.
  EXPECT_EQ(m->lastStage, 14);
  EXPECT_EQ(name(2), "s2.paa");
  EXPECT_EQ(name(3), "l0a.paa");
  EXPECT_EQ(name(4), "l0b.paa");
  // Of each compact layer's three textures only the first two are kept: l0c.paa and l2c.paa appear
  // nowhere. Layer 2 moves from stages 6 and 7 to 7 and 8, and the stages of the absent layer 1, 5
  // and 6, end up empty.
  EXPECT_EQ(name(5), "");
  EXPECT_EQ(name(6), "");
  EXPECT_EQ(name(7), "l2a.paa");
  EXPECT_EQ(name(8), "l2b.paa");
  EXPECT_EQ(name(9), "");
  EXPECT_EQ(name(10), "");
  // The emptied stage uses generator 0, not its own number 5.
  EXPECT_EQ(m->stages[5].texGen, 0);

  // TerrainX: the mask from the layers' second stages, n = (9 - 2) / 2.
  const Ref<TexMaterial> x = Read(R"(pixelShaderID = "TerrainX"; class texGen0 {};
    class stage4 { texture = "a.paa"; }; class stage8 { texture = "b.paa"; }; class stage9 { texture = "c.paa"; };)");
  EXPECT_EQ(x->lastStage, 9);
  // Three layers are looked at, with second stages 4, 6 and 8. Stages 4 and 8 have textures, which
  // gives 1 + 4 = 5. Stage 9 is only the first stage of layer 3, so it adds no bit.
  EXPECT_EQ(x->layerMask, 5u);
  EXPECT_EQ(x->pixelShaderID, PixelShaderID::TerrainX);
}

TEST_F(MaterialFileTest, AMissingClassOrAnArchiveErrorGivesTheDefaults) {
  // Read always names its class M, so the text is replaced by hand here, in the same order: old
  // one out first.
  config_.reset();
  config_ = std::make_unique<GlobalConfigText>(
      "class CfgMaterials { class Broken { ambient[] = {1, 2}; }; };");
  const Ref<TexMaterial> broken = new TexMaterial(MaterialRequest("#broken"), false);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Error while loading material Broken"));
  // Two numbers are too few for a colour. The whole default is kept, not the two values that were
  // read.
  EXPECT_EQ(broken->ambient, Color(1, 1, 1, 1));
  const Ref<TexMaterial> missing = new TexMaterial(MaterialRequest("#none"), false);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Material #none not found in CfgMaterials"));
  EXPECT_EQ(missing->LoadState(), TexMaterial::kLoaded);
}

// Files in a data root of their own.
class MaterialFileOnDiskTest : public MaterialFileTest {
 protected:
  // Must be declared before dataRoot_, which is built from its path. On destruction the current
  // folder is restored first and the folder removed after; TearDown has already finished the file
  // requests by then.
  const vorn::test::TempDir folder_;
  const vorn::test::ScopedCurrentFolder dataRoot_{folder_.Path()};
};

TEST_F(MaterialFileOnDiskTest, AFileIsReadAtItsFirstQueryOnce) {
  // "Once" is no known flag, so every read of the file reports it, and the number of lines is the
  // number of reads.
  folder_.Write(
      "stone.qwmat",
      R"(pixelShaderID = "NormalMap"; renderFlags[] = {"Once"}; surfaceInfo = "#stone";)");
  const Ref<TexMaterial> m = GetMaterialBank().Request("stone.qwmat");
  // Asking for the load state does not read the file; the shader getter on the next line does.
  EXPECT_EQ(m->LoadState(), TexMaterial::kNotRead);
  EXPECT_EQ(m->GetPixelShaderID(), PixelShaderID::NormalMap);
  m->Load();
  m->RequestDone(nullptr, false);
  int reads = 0;
  for (const std::string& line : log_.Texts(Slot::LstF))
    reads += line == "Unknown flag Once" ? 1 : 0;
  EXPECT_EQ(reads, 1) << "read once: one unknown flag";
  ASSERT_NE(m->GetSurfaceInfo(), nullptr);
  EXPECT_STREQ(m->GetSurfaceInfo()->name.CStr(), "#stone");
}

TEST_F(MaterialFileOnDiskTest, BadFilesGiveTheDefaultsWithALine) {
  struct Case {
    const char* file;
    std::string text;
    const char* line;
  };
  // The first and third texts begin with a valid key, so a partial read would show in the shader
  // or in specularPower. The third is 18 characters of text plus 1 MiB of spaces.
  const Case cases[] = {
      {"syntax.qwmat", "pixelShaderID = \"NormalMap\"; class {",
       "Material syntax.qwmat load failed"},
      {"empty.qwmat", "", "Material empty.qwmat load failed"},
      {"huge.qwmat", "specularPower = 1;" + std::string(1u << 20, ' '),
       "Material huge.qwmat is larger than"},
  };
  for (const Case& c : cases) {
    folder_.Write(c.file, c.text);
    const Ref<TexMaterial> m = GetMaterialBank().Request(c.file);
    // The getter has to come first, since it triggers the read. specularPower below is a plain
    // field and would show its initial value without any file having been opened.
    EXPECT_EQ(m->GetPixelShaderID(), PixelShaderID::Normal) << c.file;
    EXPECT_EQ(m->specularPower, 0.0f) << c.file;
    EXPECT_EQ(m->LoadState(), TexMaterial::kLoaded) << c.file;
    EXPECT_TRUE(log_.Contains(Slot::LstF, c.line)) << c.file;
  }
}

TEST_F(MaterialFileOnDiskTest, AMaterialNamingItselfAsItsNextPassLoadsOnceWithoutALoop) {
  // The next pass is spelled in another case than the file asked for, so the loop must be found
  // with case ignored.
  folder_.Write("self.qwmat", R"(nextPass = "SELF.qwmat"; renderFlags[] = {"Once"};)");
  folder_.Write("a.qwmat", R"(nextPass = "b.qwmat";)");
  folder_.Write("b.qwmat", R"(nextPass = "a.qwmat";)");
  const Ref<TexMaterial> self = GetMaterialBank().Request("self.qwmat");
  self->Load();
  EXPECT_EQ(self->nextPass.Get(), nullptr);
  int reads = 0;
  for (const std::string& line : log_.Texts(Slot::LstF))
    reads += line == "Unknown flag Once" ? 1 : 0;
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(
      log_.Contains(Slot::LstF, "Material self.qwmat: next pass SELF.qwmat would make a loop"));
  // Two files naming each other: the second link is refused.
  const Ref<TexMaterial> a = GetMaterialBank().Request("a.qwmat");
  a->Load();
  ASSERT_NE(a->nextPass.Get(), nullptr);
  // b.qwmat has to be read before its link can be judged; otherwise the null below could simply
  // mean that the file was not read yet.
  a->nextPass->Load();
  EXPECT_EQ(a->nextPass->nextPass.Get(), nullptr);
}

TEST_F(MaterialFileOnDiskTest, NamesOutsideTheDataAreNotOpened) {
  folder_.Write("inside.qwmat", "specularPower = 3;");
  for (const char* name : {"/etc/passwd", "..\\inside.qwmat", "c:\\x.qwmat"}) {
    const Ref<TexMaterial> m = GetMaterialBank().Request(name);
    // A usable name stays at kNotRead until the first query, but a refused one is already kLoaded
    // when Request returns.
    EXPECT_EQ(m->LoadState(), TexMaterial::kLoaded) << name;
    EXPECT_TRUE(log_.Contains(Slot::LstF, std::string("Cannot load material file ") + name))
        << name;
  }
}

}  // namespace
