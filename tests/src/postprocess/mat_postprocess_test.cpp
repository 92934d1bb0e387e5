// The post-process material classes: what they answer to, the shared
// shader set each reference of which is given back once, the down-size
// families, and the sample's material files read with no report.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/super_shader.h"
#include "src/postprocess/color_effects.h"
#include "src/postprocess/post_process_manager.h"
#include "src/system/streams.h"
#include "tests/src/postprocess/post_process_fixture.h"
#include "tests/src/system/support/engine_log_capture.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

using test::PostProcessFixture;

// Checks the material classes against a fake renderer that notes shader requests as text and
// counts releases, so what a class loads can be set against what it gives back. CountRequests
// takes a prefix, and rfind with position 0 matches at the start of a request and nowhere else.
// The last tests cover the down-size shader family's replacement and the parsing of sample files
// under a log capture.
size_t CountRequests(const std::vector<std::string>& requests, const std::string& prefix) {
  return static_cast<size_t>(
      std::count_if(requests.begin(), requests.end(),
                    [&](const std::string& r) { return r.rfind(prefix, 0) == 0; }));
}

TEST_F(PostProcessFixture, EachClassAnswersToItsEffectsNameAndTheBaseOnly) {
  for (const char* name :
       {"ChromAberEffect", "ColorGradingEffect", "ColorsEffect", "DepthOfFieldEffect",
        "DynamicBlurEffect", "FilmGrainEffect", "FXAAEffect", "RadialBlurEffect"}) {
    SCOPED_TRACE(name);
    MaterialClass* const found = system_.FindClass(name);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsKindOf(name));
    EXPECT_TRUE(found->IsKindOf("PostprocessEffect"));
    // A longer name that begins with a real one, so a comparison by prefix would be caught.
    EXPECT_FALSE(found->IsKindOf("ColorsEffect2"));
    EXPECT_FALSE(found->IsAbstract());
    EXPECT_FALSE(found->IsGeometryClass());
    // A filter without a name accepts the class; a named one must match.
    EXPECT_TRUE(found->MatchesFilter({nullptr, 0}));
    EXPECT_TRUE(found->MatchesFilter({name, 0}));
    EXPECT_FALSE(found->MatchesFilter({"MatBasic", 0}));
  }
  EXPECT_FALSE(system_.FindClass("FXAAEffect")->IsSelectable());
  EXPECT_TRUE(system_.FindClass("ColorsEffect")->IsSelectable());
}

TEST_F(PostProcessFixture, TheSharedShaderSetIsRequestedOnceEachAndGivenBackOnce) {
  {
    MatChromAber material(system_);
    // Drops requests made before this point, so the counts below belong to the two loads that
    // follow.
    renderer_.requests.clear();
    material.LoadSharedShaders(MatPostprocess::kSharedDeclaration |
                               MatPostprocess::kSharedDownsize | MatPostprocess::kSharedFilter |
                               MatPostprocess::kSharedScreenSpace);
    // 0x1ff has nine bits set, one for each of the nine vertex shaders counted below.
    material.LoadScreenVertexShaders(0x1ff);
    EXPECT_EQ(CountRequests(renderer_.requests, "postprocess/ps_Downsize/4"), 50u);
    EXPECT_EQ(CountRequests(renderer_.requests, "postprocess/ps_Filter/4"), 36u);
    EXPECT_EQ(CountRequests(renderer_.requests, "vs_screenspace/3"), 5u);
    EXPECT_EQ(CountRequests(renderer_.requests, "postprocess/vs_Screenspace2/3"), 9u);
    EXPECT_NE(std::find(renderer_.requests.begin(), renderer_.requests.end(),
                        "postprocess/ps_Downsize/4 A2R SAMP=8 CLAMP"),
              renderer_.requests.end());
    EXPECT_NE(material.DownsizeShader(4, 8, true), nullptr);
    EXPECT_EQ(material.DownsizeShader(0, 5, false), nullptr) << "no shader for 5 taps";
    EXPECT_EQ(material.FilterShader(19, false), nullptr);
    EXPECT_EQ(renderer_.declarations.back(), "POSITION0:6 BLENDINDICES0:41");
    // The counter is read first because the reload is measured as a difference.
    const int before = renderer_.shaderReleases;
    material.LoadSharedShaders(MatPostprocess::kSharedFilter);
    EXPECT_EQ(renderer_.shaderReleases - before, 36) << "a reload gives back what it replaced";
    // Starts the count again, so that after the scope closes it holds just what the destructor
    // gives back.
    renderer_.shaderReleases = 0;
  }
  // 100 in all. The filter set was loaded twice but counts once, since its first references went
  // back at the reload.
  EXPECT_EQ(renderer_.shaderReleases, 50 + 36 + 5 + 9);
}

TEST_F(PostProcessFixture, DownSizeShadersCountTheirTapsFromTheIndexAndReplaceTheirFamily) {
  DownSizeShaders shaders(system_);
  // The list of fixed defines ends with a null pointer.
  const char* const fixed[] = {"LUM", nullptr};
  ASSERT_TRUE(shaders.Create("postprocess/ps_GlowDownsize", 2, fixed));
  // This pointer is good until the next Create, which gives the family back; nothing may read it
  // after that.
  ISuperShader* const family = shaders.Family();
  ASSERT_EQ(family->Dimensions().size(), 2u);
  EXPECT_EQ(family->Dimensions()[0].name, "SAMP");
  EXPECT_EQ(family->Dimensions()[0].valueCount, 3u);
  EXPECT_EQ(family->Dimensions()[1].name, "CLAMP");
  ASSERT_EQ(family->FixedDefines().size(), 1u);
  EXPECT_EQ(family->FixedDefines()[0].name, "LUM");
  // Counted while the first family exists. An equal count after the second Create means one was
  // replaced, where a leak would show as one more.
  const size_t families = system_.SuperShaderCount();
  ASSERT_TRUE(shaders.Create("postprocess/ps_GlowDownsize", 0, nullptr));
  EXPECT_EQ(system_.SuperShaderCount(), families) << "the first family was given back";
}

TEST_F(PostProcessFixture, TheSamplesPostProcessFilesReadWithTheirClassAndNoReport) {
  // Has to exist before the first file is parsed, or its reports would be missed.
  test::EngineLogCapture log;
  for (const char* file : {"colors", "chromaber", "colorgrading", "filmgrainDistort", "radialblur",
                           "dynamicblur", "fxaa", "depthoffieldTest2"}) {
    SCOPED_TRACE(file);
    const std::string name = std::string("graphics/materials/postprocess/") + file + ".emat";
    const std::string text = vorn::test::ReadSourceFile("data/sample/source/engine_pack/" + name);
    // Ends the test here if a file cannot be read, so that an empty text is not mistaken for a
    // parser error.
    ASSERT_FALSE(text.empty());
    CBufferInputStream stream(text.data(), text.size());
    Material* const material =
        ParseMaterialFile(system_, ResourceName::FromName(name.c_str()), stream);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetClass(), nullptr);
    EXPECT_TRUE(material->GetClass()->IsKindOf("PostprocessEffect"));
    // The parser hands its caller a reference, which is given back here.
    material->Release();
  }
  // Each captured line becomes a failure of its own, so one run shows all reports and not just the
  // first.
  for (const std::string& line : log.Texts()) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace zrn
