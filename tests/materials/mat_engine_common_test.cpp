// The engine-common material class: found by its own name only, its
// declarations made at registration, its shaders and families made in
// order, every family precompiled, and each reference released once.

#include "materials/mat_engine_common.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/system/engine_events.h"
#include "tests/materials/support/fake_material_renderer.h"

namespace zrn {
namespace {

using test::CountedShader;
using test::FakeMaterialRenderer;

// The request keys ("name/kind defines") of the single shaders, and the
// number of requests each family name made.
struct Requests {
  std::vector<std::string> singles;
  std::map<std::string, int> perFamily;
};

// Files a request under a family when its key begins with the family's name and a slash. The slash
// keeps a longer name with the same start out of the count, and a key that matches no family, such
// as "ps_color/4", goes to the singles in the order it was requested.
Requests Split(const std::vector<std::string>& requests) {
  static const char* const kFamilies[] = {"world/vs_shapes",  "world/ps_shapes",
                                          "ps_copycolor",     "ps_gpudepth2linear",
                                          "ps_shadowcombine", "ps_lightshadowcombine"};
  Requests split;
  for (const std::string& key : requests) {
    bool family = false;
    for (const char* familyName : kFamilies)
      if (key.rfind(std::string(familyName) + "/", 0) == 0) {
        ++split.perFamily[familyName];
        family = true;
      }
    if (!family) split.singles.push_back(key);
  }
  return split;
}

// Registers one MatEngineCommon with a system that draws through the fake renderer. The member
// order matters: renderer_ is declared before system_, so the system is destroyed first and can
// still give its shaders back to a live renderer.
class EngineCommonTest : public ::testing::Test {
 protected:
  EngineCommonTest() : system_(std::make_unique<IMaterialSystem>(&renderer_, nullptr, false)) {
    auto made = std::make_unique<MatEngineCommon>(*system_);
    // The raw pointer is taken before the move, because made is empty afterwards. The system owns
    // the class from then on, so common_ is valid only while system_ lives.
    common_ = made.get();
    EXPECT_TRUE(system_->RegisterClass(std::move(made)));
  }
  FakeMaterialRenderer renderer_;
  std::unique_ptr<IMaterialSystem> system_;
  MatEngineCommon* common_ = nullptr;
};

TEST_F(EngineCommonTest, IsFoundByItsOwnNameOnlyAndServesNoMaterial) {
  EXPECT_EQ(system_->FindClass("__EngineCommon__"), common_);
  EXPECT_EQ(system_->FindClass("MatEngineCommon"), nullptr);
  EXPECT_EQ(system_->FindClass("__enginecommon__"), nullptr) << "the name is exact";
  EXPECT_FALSE(common_->IsKindOf(static_cast<const char*>(nullptr)));
  // An empty filter asks for nothing in particular, which makes a null answer the strongest check
  // that this class is not offered to materials.
  EXPECT_EQ(system_->FindClassFor(MaterialFilter{}, nullptr), nullptr)
      << "no material is ever given this class";
  EXPECT_TRUE(common_->IsGeometryClass());
  EXPECT_FALSE(common_->IsSelectable());
}

TEST_F(EngineCommonTest, RegistrationMakesTheDeclarationsInTheirOrder) {
  EXPECT_EQ(renderer_.declarations,
            (std::vector<std::string>{
                "POSITION0:6", "POSITION0:6 NORMAL0:6", "POSITION0:6 COLOR0:28",
                "POSITION0:6 NORMAL0:6 COLOR0:28", "POSITION0:6", "POSITION0:16 TEXCOORD0:16",
                "POSITION0:6 BLENDINDICES0:41", "POSITION0:16 POSITION1:6 NORMAL0:6"}));
  // The expected handles are one-based places in the list above: 4 is the fourth declaration made
  // and 8 is the last. This leaves 0 free to mean that there is no declaration, as the test
  // without a renderer expects.
  EXPECT_EQ(common_->GetDeclaration(MatEngineCommon::kShape3), 4u);
  EXPECT_EQ(common_->GetDeclaration(MatEngineCommon::kShadowCombine), 8u);
  EXPECT_EQ(common_->LightShadowCombineDeclaration(), 8u) << "one declaration kept twice";
}

TEST_F(EngineCommonTest, ShadersAreMadeInOrderAndEveryFamilyIsPrecompiled) {
  common_->CreateShaders();
  const Requests requests = Split(renderer_.requests);
  // The vector comparison fixes the order as well as the set. ps_color appears twice because the
  // RT_CLEAR define makes it a separate shader with a key of its own.
  EXPECT_EQ(
      requests.singles,
      (std::vector<std::string>{"ps_color/4", "vs_widget/3 XDEPTH TEXTURE",
                                "vs_screenspace/3 OUT_TEX=1", "vs_shadowCombine/3",
                                "vs_lightShadowCombine/3", "vs_rtclear/3", "ps_color/4 RT_CLEAR"}));
  // The whole map is compared, so a family that was never requested fails as a missing entry. The
  // counts add up to 8 + 2 + 8 + 5 + 40 + 40 = 103 requests, and with the seven singles to 110.
  EXPECT_EQ(requests.perFamily, (std::map<std::string, int>{{"world/vs_shapes", 8},
                                                            {"world/ps_shapes", 2},
                                                            {"ps_copycolor", 8},
                                                            {"ps_gpudepth2linear", 5},
                                                            {"ps_shadowcombine", 40},
                                                            {"ps_lightshadowcombine", 40}}));
  ISuperShader* const shadows = common_->GetFamily(MatEngineCommon::kShadowCombinePixel);
  ASSERT_NE(shadows, nullptr);
  // The variant index is a sum of weighted choices: 2 + 5 + 20 = 27, which lies inside the 40
  // variants counted above. The checks that follow read the defines out of the variant's key, so a
  // change in the weights or in their order shows up here.
  const auto* const variant =
      static_cast<const CountedShader*>(shadows->GetVariant(2 + 5 * 1 + 20));
  ASSERT_NE(variant, nullptr);
  EXPECT_NE(variant->key.find("MSAA=2"), std::string::npos) << variant->key;
  EXPECT_NE(variant->key.find("SHMAP_ONECHANNEL"), std::string::npos) << variant->key;
  const auto* const clear =
      static_cast<const CountedShader*>(common_->GetShader(MatEngineCommon::kClearPixel));
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->key, "ps_color/4 RT_CLEAR");
}

TEST_F(EngineCommonTest, AReloadReplacesEveryShaderAndEachIsReleasedOnce) {
  common_->CreateShaders();
  // Kept only to compare addresses after the reload. By then this shader has been released, so it
  // must not be dereferenced.
  RendererShader* const firstClear = common_->GetShader(MatEngineCommon::kClearVertex);
  const size_t madeFirst = renderer_.requests.size();
  EXPECT_EQ(renderer_.shaderReleases, 0);

  system_->OnEvent(ReloadShadersEvent());
  // The families are shared with themselves and compiled already: only the
  // seven single shaders are asked for again, and the seven before go.
  EXPECT_EQ(renderer_.requests.size(), madeFirst + 7);
  EXPECT_EQ(renderer_.shaderReleases, 7);
  EXPECT_NE(common_->GetShader(MatEngineCommon::kClearVertex), firstClear);
  // The reload takes the family again, so a count of 2 here would mean that the reference from the
  // first CreateShaders was still held.
  EXPECT_EQ(common_->GetFamily(MatEngineCommon::kCopyColor)->RefCount(), 1)
      << "the previous family reference was given back";

  // Destroying the system destroys the class too, so common_ dangles from here on and only the
  // renderer's counters may be read. They should agree at 117: 110 shaders from the first creation
  // and 7 from the reload.
  system_.reset();
  EXPECT_EQ(renderer_.shaderReleases, static_cast<int>(renderer_.requests.size()))
      << "every shader made is released exactly once";
}

TEST(EngineCommonWithoutRenderer, RegistersAndMakesFamiliesWithoutShaders) {
  // The first argument is the renderer. With none, registration and shader creation must still run
  // through and leave empty handles behind.
  IMaterialSystem system(nullptr, nullptr, false);
  auto made = std::make_unique<MatEngineCommon>(system);
  MatEngineCommon* const common = made.get();
  ASSERT_TRUE(system.RegisterClass(std::move(made)));
  common->CreateShaders();
  EXPECT_EQ(common->GetDeclaration(MatEngineCommon::kShape0), 0u);
  EXPECT_EQ(common->GetShader(MatEngineCommon::kColorPixel), nullptr);
  // The family object exists even without a renderer, and only its variants are null. Code that
  // uses a family therefore has to test the variant as well as the family.
  ASSERT_NE(common->GetFamily(MatEngineCommon::kShapesVertex), nullptr);
  EXPECT_EQ(common->GetFamily(MatEngineCommon::kShapesVertex)->GetVariant(0), nullptr);
}

}  // namespace
}  // namespace zrn
