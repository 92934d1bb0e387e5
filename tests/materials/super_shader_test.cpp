// Shader families: dimensions and strides, variant indices and the defines
// each is compiled with, equality and sharing through the material system.

#include "materials/super_shader.h"

#include <gtest/gtest.h>

#include "materials/material_system.h"
#include "tests/materials/support/fake_material_renderer.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace {

using test::CountedShader;
using test::FakeMaterialRenderer;

// Each test gets its own renderer and system, so request and release counts start at zero. The
// renderer is declared before the system because the system is built with its address and has to
// be destroyed first.
class ShaderFamilies : public ::testing::Test {
 protected:
  ShaderFamilies() : system_(&renderer_, nullptr, false) {}
  FakeMaterialRenderer renderer_;
  IMaterialSystem system_;
};

TEST_F(ShaderFamilies, CountersAndSwitchesGiveStridesAndIndexedVariants) {
  // A text of the form NAME[n] is a counter with n values, and a bare name is a switch with two.
  // The array ends at the null entry. Here that gives 5 * 4 * 2 = 40 variants.
  const char* const dimensions[] = {"MSAA[5]", "CASCADES[4]", "SHMAP_ONECHANNEL", nullptr};
  ISuperShader* const family =
      system_.CreateSuperShader("ps_shadowCombine", 4, dimensions, nullptr);
  EXPECT_EQ(family->Name(), "ps_shadowcombine");
  // A stride is the product of the value counts before it, so the first dimension varies fastest:
  // 1, then 5, then 5 * 4 = 20.
  EXPECT_EQ(family->Stride(0), 1);
  EXPECT_EQ(family->Stride(1), 5);
  EXPECT_EQ(family->Stride(2), 20);
  EXPECT_EQ(family->VariantCount(), 40u);
  family->Precompile();
  EXPECT_EQ(renderer_.requests.size(), 40u);
  EXPECT_FALSE(renderer_.precompiling) << "only for the duration of the call";
  // 27 = 2 * 1 + 1 * 5 + 1 * 20, hence MSAA 2, CASCADES 1 and the switch on. The cast holds
  // because the fake renderer makes only CountedShader objects.
  auto* const variant = static_cast<CountedShader*>(family->GetVariant(27));
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->key, "ps_shadowcombine/4 MSAA=2 CASCADES=1 SHMAP_ONECHANNEL");
  EXPECT_EQ(static_cast<CountedShader*>(family->GetVariant(0))->key,
            "ps_shadowcombine/4 MSAA=0 CASCADES=0")
      << "a counter says 0, a switch off says nothing";
  family->Release();
  EXPECT_EQ(renderer_.shaderReleases, 40) << "each variant released once";
  EXPECT_EQ(system_.SuperShaderCount(), 0u);
}

TEST_F(ShaderFamilies, CompilingUpToMaximaSkipsCompiledVariants) {
  const char* const dimensions[] = {"A", "N[3]", nullptr};
  const char* const defines[] = {"Z=1", "B", nullptr};
  ISuperShader* const family = system_.CreateSuperShader("vs_x", 3, dimensions, defines);
  // The seven numbers are the highest value wanted per dimension. A may reach 1 and N stays at 0,
  // which leaves indices 0 and 1 to compile.
  family->CompileVariants({1, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(renderer_.requests.size(), 2u);
  EXPECT_EQ(renderer_.requests[1], "vs_x/3 B Z=1 A N=0") << "fixed defines first, sorted";
  // N has stride 2, so index 2 is A off with N=1, above the maximum just given. A variant not
  // compiled yet reads as null and is not compiled on demand.
  EXPECT_EQ(family->GetVariant(2), nullptr);
  family->Precompile();
  EXPECT_EQ(renderer_.requests.size(), 6u) << "the two compiled ones are not asked again";
  family->Release();
}

TEST_F(ShaderFamilies, DimensionTextsEdgeCases) {
  const char* const none[] = {nullptr};
  ISuperShader* const plain = system_.CreateSuperShader("ps_plain", 4, none, nullptr);
  EXPECT_EQ(plain->VariantCount(), 1u);
  plain->Precompile();
  EXPECT_EQ(renderer_.requests, (std::vector<std::string>{"ps_plain/4"}));

  // A counter of 0 is raised to one value, which keeps the product of counts from becoming zero. A
  // bracket with no number behind it makes no counter, so the whole text names a switch. Together
  // that is 1 * 2 = 2 variants.
  const char* const odd[] = {"X[0]", "Y[", nullptr};
  ISuperShader* const family = system_.CreateSuperShader("ps_odd", 4, odd, nullptr);
  ASSERT_EQ(family->Dimensions().size(), 2u);
  EXPECT_TRUE(family->Dimensions()[0].counter);
  EXPECT_EQ(family->Dimensions()[0].valueCount, 1u);
  EXPECT_EQ(family->Dimensions()[0].name, "X");
  EXPECT_FALSE(family->Dimensions()[1].counter);
  EXPECT_EQ(family->Dimensions()[1].name, "Y[");
  EXPECT_EQ(family->VariantCount(), 2u);
  plain->Release();
  family->Release();
}

TEST_F(ShaderFamilies, EqualFamiliesAreSharedAcrossLetterCaseAndDefineOrder) {
  const char* const dimensions[] = {"A", "B[2]", nullptr};
  const char* const defines[] = {"X=1", "Y", nullptr};
  // Sorting and dropping the second Y turns this list into the same two defines as the one above,
  // which is why both calls find one family.
  const char* const reordered[] = {"Y", "X=1", "Y", nullptr};
  ISuperShader* const first = system_.CreateSuperShader("World/PS_Generic", 4, dimensions, defines);
  ISuperShader* const second =
      system_.CreateSuperShader("world/ps_generic", 4, dimensions, reordered);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->RefCount(), 2);
  EXPECT_EQ(first->FixedDefines().size(), 2u) << "the repeated define is not added again";

  const char* const swapped[] = {"B[2]", "A", nullptr};
  // Order is part of a family's identity because it decides what an index means: index 1 is A
  // switched on in the first family but B=1 in this one.
  ISuperShader* const other = system_.CreateSuperShader("world/ps_generic", 4, swapped, defines);
  EXPECT_NE(other, first) << "dimension order matters";
  ISuperShader* const vertex =
      system_.CreateSuperShader("world/ps_generic", 3, dimensions, defines);
  EXPECT_NE(vertex, first);
  EXPECT_EQ(system_.SuperShaderCount(), 3u);
  // The first two pointers are the same object, so it is released twice here, matching its count
  // of 2. Each create call needs its own release.
  for (ISuperShader* family : {first, second, other, vertex}) family->Release();
  EXPECT_EQ(system_.SuperShaderCount(), 0u);
}

TEST_F(ShaderFamilies, MoreThanSevenDimensionsAreRefusedWithOneLine) {
  test::EngineLogCapture log;
  const char* const dimensions[] = {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", nullptr};
  ISuperShader* const family = system_.CreateSuperShader("ps_many", 4, dimensions, nullptr);
  EXPECT_EQ(family->Dimensions().size(), 7u);
  EXPECT_EQ(family->VariantCount(), 128u);
  int lines = 0;
  // Only lines naming the family are counted, each adding 0 or 1. Two dimensions too many must
  // still give a single line.
  for (const std::string& line : log.Texts()) lines += line.find("ps_many") != std::string::npos;
  EXPECT_EQ(lines, 1);
  family->Release();
}

TEST(DefineOrder, NamesThenValuesWithNoValueFirstAndShorterListsFirst) {
  const DefinePair a{"A", false, ""};
  const DefinePair a1{"A", true, "1"};
  const DefinePair a2{"A", true, "2"};
  const DefinePair b{"B", false, ""};
  EXPECT_LT(CompareDefines(a, a1), 0);
  EXPECT_LT(CompareDefines(a1, a2), 0);
  EXPECT_LT(CompareDefines(a2, b), 0);
  EXPECT_EQ(CompareDefines(a1, a1), 0);
  // Length decides before content: {b} comes first although b sorts after a.
  EXPECT_LT(CompareDefineLists({b}, {a, a1}), 0) << "fewer pairs first";
  // With equal lengths the first differing pair decides. Both lists start with a, then b sorts
  // after a2.
  EXPECT_GT(CompareDefineLists({a, b}, {a, a2}), 0);
  EXPECT_EQ(CompareDefineLists({}, {}), 0);
  EXPECT_EQ(ShaderTextHash(nullptr), 0);
  // The hash multiplies the running value by 37 and adds the next character: 97 * 37 + 98 = 3687
  // for "ab". A null text hashes to 0.
  EXPECT_EQ(ShaderTextHash("ab"), 'a' * 37 + 'b');
}

}  // namespace
}  // namespace zrn
