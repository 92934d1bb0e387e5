// The sample's glow, god-rays, rain and sun-mask materials read with their
// classes and no report, with the values the effects draw from: the named
// tone mapping, and the sun-mask material the god rays and the rain name.

#include <gtest/gtest.h>

#include <string>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "src/postprocess/glow_effect.h"
#include "src/postprocess/god_rays_effect.h"
#include "src/postprocess/rain_effect.h"
#include "src/system/streams.h"
#include "tests/src/postprocess/post_process_fixture.h"
#include "tests/src/system/support/engine_log_capture.h"
#include "tests/support/source_tree.h"

namespace zrn {
namespace {

constexpr const char* kSunMaskFile = "graphics/materials/postprocess/sunmask.emat";

class SunEffectSamples : public test::PostProcessFixture {
 protected:
  // Parses a sample file under the name the engine would load it by, so that references between
  // materials compare equal. The caller owns one use of the returned material and has to release
  // it.
  Material* Read(const char* file) {
    const std::string name = std::string("graphics/materials/postprocess/") + file;
    const std::string text = vorn::test::ReadSourceFile("data/sample/source/engine_pack/" + name);
    EXPECT_FALSE(text.empty()) << name;
    CBufferInputStream stream(text.data(), text.size());
    return ParseMaterialFile(system_, ResourceName::FromName(name.c_str()), stream);
  }
};

TEST_F(SunEffectSamples, ReadWithTheirClassesAndTheValuesTheEffectsUse) {
  // The capture starts before the first file is read, since the parser's reports are what it is
  // there to catch.
  test::EngineLogCapture log;
  Material* const glow = Read("glow.emat");
  Material* const rays = Read("godrayssun.emat");
  Material* const rain = Read("rain.emat");
  Material* const mask = Read("sunmask.emat");
  ASSERT_TRUE(glow != nullptr && rays != nullptr && rain != nullptr && mask != nullptr);
  EXPECT_TRUE(glow->GetClass()->IsKindOf("GlowEffect"));
  EXPECT_TRUE(rays->GetClass()->IsKindOf("GodRaysEffect"));
  EXPECT_TRUE(rain->GetClass()->IsKindOf("RainEffect"));
  EXPECT_TRUE(mask->GetClass()->IsKindOf("SunMaskEffect"));
  // The fallback of -1 keeps a missing row from passing as a real tone mapping.
  EXPECT_EQ(glow->GetParamInt(MatGlow::kToneMapping, -1), 2) << "Filmic";
  EXPECT_NE(glow->GetParamBool(MatGlow::kHDR), 0);
  // Both materials must name the same mask file, as the effects share one mask and its material.
  EXPECT_STREQ(rays->GetParamResource(MatGodRays::kSunMaskMat).Name(), kSunMaskFile);
  EXPECT_STREQ(rain->GetParamResource(MatRain::kSunMaskMat).Name(), kSunMaskFile);
  EffectRef effect = manager_.GetEffect("RainEffect");
  EXPECT_TRUE(effect->IsActive(0, nullptr, nullptr, rain));
  for (Material* material : {glow, rays, rain, mask}) material->Release();
  // Any captured line fails the test and is shown with its text. The check comes after the
  // releases, so reports made while the materials go away count too.
  for (const std::string& line : log.Texts()) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace zrn
