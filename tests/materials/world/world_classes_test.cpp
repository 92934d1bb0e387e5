// The world and generic material classes: the defaults and flags their rows
// give a material, the depth state and depth-write variant of each pass, the
// fog cache and rows, the light constants, the filters and features of the
// object classes, the shader sets they build, and instanced draws in batches.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "materials/world/geometry_preparation.h"
#include "materials/world/mat_object_classes.h"
#include "tests/materials/support/built_in_classes_fixture.h"

namespace zrn {
namespace {

// Tests take classes by name, build materials with `Make` and compare flags, chosen states and the
// fake renderer's records. The geometry preparation step and the fog cache are not members of the
// fixture, so they outlast a test and need to be put back or reset by hand.
class WorldClasses : public test::BuiltInClassesTest {
 protected:
  // The step is installed through a free function and not through the fixture. It is removed after
  // each test because the instancing test begins by showing that nothing is drawn without one.
  ~WorldClasses() override { InstallGeometryPreparation(nullptr); }

  // Every class is handed out as a `MatGeneric`, so only names of that family may be asked for. A
  // missing class is reported with its name before the reference is formed.
  MatGeneric& Class(const char* name) {
    auto* const found = static_cast<MatGeneric*>(system_.FindClass(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
};

const MatWorldClass::Rows& W() {
  return MatWorldClass::WorldRows();
}
const MatGeneric::Rows& G() {
  return MatGeneric::GenericRows();
}

// The two depth rows are kept a second time as bits of the material's flags. The four combinations
// show that each bit follows its own row and not the other one.
TEST_F(WorldClasses, TheDepthRowsAreMirroredInTheFlagsAndUnsetRowsTakeTheirDefaults) {
  const struct {
    bool zEnable, zWrite;
    uint32_t expected;
  } cases[] = {
      {true, false, kWorldZEnableFlag},
      {false, true, kWorldZWriteFlag},
      {true, true, kWorldZEnableFlag | kWorldZWriteFlag},
      {false, false, 0},
  };
  for (const auto& c : cases) {
    Material& m = Make("MatBasic", [&](Material& m) {
      m.SetParamBool(W().zEnable, c.zEnable);
      m.SetParamBool(W().zWrite, c.zWrite);
    });
    // Masked to the two depth bits, because a basic material carries other flags as well, such as
    // `kGenericMaterialFlag`.
    EXPECT_EQ(m.GetFlags() & (kWorldZEnableFlag | kWorldZWriteFlag), c.expected)
        << c.zEnable << c.zWrite;
  }
  Material& plain = Make("MatBasic");
  EXPECT_EQ(plain.GetFlags() & (kWorldZEnableFlag | kWorldZWriteFlag),
            kWorldZEnableFlag | kWorldZWriteFlag)
      << "both default to true";
  EXPECT_NE(plain.GetFlags() & kGenericMaterialFlag, 0u);
  EXPECT_EQ(plain.GetFlags() & kGenericAlphaTestFlag, 0u);
  EXPECT_FLOAT_EQ(plain.GetParamFloat(G().specularPow, 0), 128.0f);
  EXPECT_EQ(plain.GetParamInt(G().blendMode, -1), kBlendOff);
  EXPECT_EQ(plain.GetParamInt(G().variant, -1), 0);
  float colour[4];
  // A fallback of -1 is none of the expected colours, so a row without a default would show up
  // instead of matching by chance.
  const float none[4] = {-1, -1, -1, -1};
  plain.GetParamColor(colour, G().thirdHidden, none);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 1, 1, 1}));
  plain.GetParamColor(colour, G().firstHidden, none);
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 0}));
  float uv[16];
  plain.GetParamMatrix(uv, G().uvMatrix[2]);
  // The default is no plain scale: that would have 1/1024 at elements 0, 5 and 10, while here the
  // third one stands at element 8 and element 10 is 0.
  EXPECT_FLOAT_EQ(uv[0], 1.0f / 1024);
  EXPECT_FLOAT_EQ(uv[5], 1.0f / 1024);
  EXPECT_FLOAT_EQ(uv[8], 1.0f / 1024);
  EXPECT_FLOAT_EQ(uv[10], 0.0f);
}

// The alpha test reference sets the flag and the blend mode chooses the sort group. A `MatNormal`
// without a blend mode stays in the opaque group.
TEST_F(WorldClasses, AlphaTestAndBlendModeSetTheFlagAndTheSortGroup) {
  Material& tested = Make("MatBasic", [](Material& m) {
    m.SetParamFloat(G().alphaTest, 0.5f);
    m.SetParamInt(G().blendMode, kBlendPremultiplied);
  });
  EXPECT_NE(tested.GetFlags() & kGenericAlphaTestFlag, 0u);
  EXPECT_EQ(tested.SortGroup(), kSortTranslucent);
  EXPECT_EQ(Make("MatNormal").SortGroup(), kSortOpaque);
}

TEST_F(WorldClasses, ACommonMaterialNeverTestsDepthInColourPasses) {
  // The row is set to true on purpose: `MatCommon` has to replace a value that was given, not just
  // supply a default for a missing one.
  Material& common = Make("MatCommon", [](Material& m) { m.SetParamBool(W().zEnable, 1); });
  EXPECT_EQ(common.GetParamBool(W().zEnable), 0) << "the file's ZEnable is overridden";
  EXPECT_EQ(common.GetFlags() & kGenericMaterialFlag, 0u);
  // In pass 4 the common material still writes its depth, it only skips the comparison. Passes 5
  // and 6 neither test nor write.
  EXPECT_EQ(MatGeneric::DepthFor(4, common), WorldDepth::kAlwaysWrite);
  EXPECT_EQ(MatGeneric::DepthFor(5, common), WorldDepth::kOff);
  EXPECT_EQ(MatGeneric::DepthFor(6, common), WorldDepth::kOff);
}

// The choice depends on the pass, the blend mode and the write row together. In pass 5 an opaque
// material that writes depth is drawn where the depth is equal, which presumes that its own depth
// is already there. Translucent and non-writing materials leave no such depth, so they fall back
// to a plain test.
TEST_F(WorldClasses, EachPassChoosesItsDepthState) {
  Material& opaque = Make("MatBasic");
  Material& translucent =
      Make("MatBasic", [](Material& m) { m.SetParamInt(G().blendMode, kBlendAdd); });
  Material& noWrite = Make("MatBasic", [](Material& m) { m.SetParamBool(W().zWrite, 0); });
  const struct {
    Material* material;
    int32_t pass;
    WorldDepth expected;
  } cases[] = {
      {&opaque, 1, WorldDepth::kTestWrite}, {&opaque, 4, WorldDepth::kTestWrite},
      {&opaque, 5, WorldDepth::kEqual},     {&translucent, 5, WorldDepth::kTest},
      {&noWrite, 4, WorldDepth::kTest},     {&noWrite, 5, WorldDepth::kTest},
      {&opaque, 6, WorldDepth::kTest},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatGeneric::DepthFor(c.pass, *c.material), c.expected) << "pass " << c.pass;
}

TEST_F(WorldClasses, TheDepthPixelVariantSumsTheWeightsOfItsSwitches) {
  MatGeneric& basic = Class("MatBasic");
  // The shaders have to be created first; the variant numbers below are built from the strides of
  // the depth pixel shader.
  basic.CreateShaders();
  const ISuperShader* const depth = basic.DepthPixelShader();
  ASSERT_NE(depth, nullptr);
  ASSERT_EQ(depth->Dimensions().size(), 3u);
  // The stride of a dimension is what its switch adds to the variant number. Pass 1 with an alpha
  // test adds both, pass 2 leaves out the linear depth, and a material without an alpha test
  // leaves out the second.
  const uint32_t linear = static_cast<uint32_t>(depth->Stride(0));
  const uint32_t alpha = static_cast<uint32_t>(depth->Stride(1));
  Material& tested = Make("MatBasic", [](Material& m) { m.SetParamFloat(G().alphaTest, 0.5f); });
  Material& plain = Make("MatBasic");
  EXPECT_EQ(basic.DepthPixelVariant(1, tested), linear + alpha);
  EXPECT_EQ(basic.DepthPixelVariant(2, tested), alpha);
  EXPECT_EQ(basic.DepthPixelVariant(1, plain), linear);
  EXPECT_EQ(basic.DepthPixelVariant(4, tested), 0u) << "colour passes use no depth variant";
}

// `TakeFogRefill` asks and remembers in one call: a true answer also stores the blend mode, so the
// order of the calls below matters.
TEST_F(WorldClasses, TheFogIsRefilledOnlyWhenTheBlendStateChangesBetweenColourPasses) {
  MatGeneric& basic = Class("MatBasic");
  // The cache is static and may still hold the blend mode of an earlier test, so it is emptied
  // first.
  basic.ResetRenderState(0);
  // The refused call must not store its blend mode either. If it did, the same mode in pass 4 on
  // the next line would already count as filled.
  EXPECT_FALSE(MatWorldClass::TakeFogRefill(1, kBlendOff)) << "depth passes draw no fog";
  EXPECT_TRUE(MatWorldClass::TakeFogRefill(4, kBlendOff));
  EXPECT_FALSE(MatWorldClass::TakeFogRefill(5, kBlendOff)) << "same blend: one fill for two draws";
  EXPECT_TRUE(MatWorldClass::TakeFogRefill(4, kBlendAdd));
  basic.ResetRenderState(0);
  EXPECT_TRUE(MatWorldClass::TakeFogRefill(4, kBlendAdd)) << "a reset forgets the cache";
  // The fake renderer keeps the last instance count it was given. The reset restores 1, so a later
  // plain draw does not repeat its geometry.
  EXPECT_EQ(renderer_.instances, 1u) << "a reset puts the instance count back to 1";
}

TEST(WorldLightRows, AtMostEightOfEachKindAndSpotLightsFollowEveryPointLight) {
  // Twelve lights with x = 1 to 12: the first ten are point lights and the last two spot lights.
  // The x value identifies a light again in the filled arrays.
  std::vector<WorldLightSource> sources(12);
  for (size_t i = 0; i < sources.size(); ++i) {
    sources[i].position[0] = static_cast<float>(i + 1);
    sources[i].range = 10.0f;
    sources[i].colour[0] = 1.0f;
  }
  // Two edge cases: a light without range, whose inverse would be a division by zero, and a spot
  // light with a cone cosine of 1, whose inner and outer edge would coincide.
  sources[0].range = 0.0f;
  sources[10].coneCosine = 1.0f;
  // The list wants pointers. They are taken after `sources` has its final size, since growing the
  // vector would leave them dangling.
  std::vector<const WorldLightSource*> pointers;
  for (const WorldLightSource& s : sources) pointers.push_back(&s);
  WorldLightList list;
  list.pointCount = 10;
  list.spotCount = 2;
  // One more than can be kept. The count of leading lights is cut to 8 together with the point
  // lights, otherwise it would reach past the filled rows.
  list.leadingPoint = 9;
  list.lights = pointers.data();
  const float eye[3] = {0.5f, 0, 0};
  // A point light takes 8 floats and a spot light 12, with room for eight of each. Element 8 + 3
  // is thus the fourth float of the second point light.
  float points[8 * 8] = {};
  float spots[8 * 12] = {};
  const WorldLightCounts counts = FillLightConstants(list, eye, 2.0f, points, spots);
  EXPECT_EQ(counts.point, 8u);
  EXPECT_EQ(counts.spot, 2u);
  EXPECT_EQ(counts.leadingPoint, 8u);
  EXPECT_FLOAT_EQ(points[0], 0.5f) << "relative to the eye";
  EXPECT_EQ(points[3], 0.0f) << "range 0: inverse range 0";
  EXPECT_FLOAT_EQ(points[8 + 3], 0.1f);
  EXPECT_FLOAT_EQ(points[4], 2.0f) << "colour times the light scale";
  // The spot lights start at index 10 of the list, behind all the point lights given and not
  // behind the eight kept. Light 11 has x = 11, and 11 - 0.5 = 10.5.
  EXPECT_FLOAT_EQ(spots[0], 10.5f) << "the first spot light is the list's eleventh light";
  EXPECT_FLOAT_EQ(spots[12], 11.5f);
  // The scale is 1 / (1 - 0.99) = 100 and the offset is -0.99 * 100 = -99. Together they map a
  // cosine of 0.99 to 0 and a cosine of 1 to 1.
  EXPECT_NEAR(spots[7], 100.0f, 1e-3) << "cone 1.0 is taken as 0.99";
  EXPECT_NEAR(spots[11], -99.0f, 1e-3);
}

TEST_F(WorldClasses, FiltersFindSkinnedClassesOnlyWithTheSkinnedFlag) {
  // A null name puts no condition on the class name, so the flag alone decides.
  const MaterialFilter skinned{nullptr, kSkinnedCreationFlag};
  const MaterialFilter empty{"", 0};
  const MaterialFilter named{"MatBasic", 0};
  EXPECT_TRUE(Class("MatBasicSkinned").MatchesFilter(skinned));
  EXPECT_FALSE(Class("MatBasic").MatchesFilter(skinned));
  EXPECT_TRUE(Class("MatBasic").MatchesFilter(empty));
  EXPECT_TRUE(Class("MatBasic").MatchesFilter(named));
  EXPECT_FALSE(Class("MatNormal").MatchesFilter(named));
  EXPECT_FALSE(Class("MatBasicSkinned").MatchesFilter(MaterialFilter{nullptr, 0x08}));
  EXPECT_TRUE(Class("MatCommon").HasFeature(0x800));
  EXPECT_FALSE(Class("MatBasic").HasFeature(0x800));
  EXPECT_TRUE(Class("MatNormalSkinned").HasFeature(kSkinnedCreationFlag));
  EXPECT_TRUE(Class("MatNormalSkinned").IsKindOf("MatNormal"));
  EXPECT_TRUE(Class("MatCommon").IsKindOf("MatWorldClass"));
  EXPECT_FALSE(Class("MatCommon").IsKindOf("MatBasic"));
  // This limit is the batch size that the instanced draws further down are split by.
  EXPECT_EQ(Class("MatBasic").GetMaxInstances(), 256u);
}

// A set counts as built if it has all four parts: the declaration, the unlit and lit shaders and
// the depth shader. The rows marked false name formats or variants that the class does not
// support; for them at least one part must be absent.
TEST_F(WorldClasses, EachClassBuildsItsShaderSets) {
  // The sets are filled by `CreateShaders`, so it has to run for every class in the table before
  // `Set` is asked.
  for (const char* name : {"MatCommon", "MatBasic", "MatNormal"}) Class(name).CreateShaders();
  const struct {
    const char* name;
    uint32_t format, variant;
    bool built;
  } cases[] = {
      {"MatCommon", kDefPoint, kVariantPlain, true},
      {"MatCommon", kDefPoint, kVariantSkinned, false},
      {"MatCommon", kDefNormalCustom, kVariantPlain, true},
      {"MatBasic", kDefBasic, kVariantInstanced, true},
      {"MatBasic", kDefPoint, kVariantPlain, false},
      {"MatNormal", kDefNormalUV2, kVariantSkinned, true},
      {"MatNormal", kDefBasic, kVariantPlain, false},
  };
  for (const auto& c : cases) {
    const ShaderSet& set = Class(c.name).Set(c.format, c.variant);
    EXPECT_EQ(set.declaration != 0 && set.unlit != nullptr && set.lit != nullptr &&
                  set.depthWrite != nullptr,
              c.built)
        << c.name << " " << c.format << "/" << c.variant;
  }
  // Searches the vertex declarations the fake renderer recorded as text. The whole text has to
  // match, so the order of the elements counts too.
  const auto has = [&](const std::string& text) {
    return std::any_of(renderer_.declarations.begin(), renderer_.declarations.end(),
                       [&](const std::string& d) { return d == text; });
  };
  EXPECT_TRUE(has("POSITION0:6 NORMAL0:24 TEXCOORD0:38 BLENDWEIGHT0:28 BLENDINDICES0:28"))
      << "a skinned basic vertex";
  EXPECT_TRUE(has("POSITION0:6 TEXCOORD0:38 COLOR0:28"));
}

// A preparation step that touches nothing and reports every geometry as ready for an indexed draw.
// That lets the tests use an empty geometry.
WorldDrawKind DrawIndexed(MaterialClass&, int32_t, int32_t, const MaterialGeometry&,
                          const MaterialDrawObject*, int32_t, const Material*) {
  return WorldDrawKind::kIndexed;
}

// 600 instances at 256 per batch make 256 + 256 + 88, thus three draws. A skinned class does not
// batch: three instances are three draws, and no instance count is set.
TEST_F(WorldClasses, InstancesDrawInBatchesOf256AndSkinnedOnesOneByOne) {
  Material& material = Make("MatBasic");
  const MaterialGeometry geometry;
  MatGeneric& basic = Class("MatBasic");
  basic.PrepareMaterialItem(0, 4, nullptr, material, geometry);
  basic.DrawInstances(0, geometry, nullptr, 600);
  EXPECT_TRUE(renderer_.instanceCounts.empty()) << "nothing is drawn without a preparation step";
  EXPECT_EQ(renderer_.draws, 0);

  InstallGeometryPreparation(&DrawIndexed);
  // The item is prepared again because the step runs during the preparation; installing it does
  // not change an item prepared before.
  basic.PrepareMaterialItem(0, 4, nullptr, material, geometry);
  basic.DrawInstances(0, geometry, nullptr, 600);
  EXPECT_EQ(renderer_.instanceCounts, (std::vector<uint32_t>{256, 256, 88}));
  EXPECT_EQ(renderer_.draws, 3);

  // The instance counts are cleared but the draw counter is not, so the skinned draws bring it
  // from 3 to 6.
  renderer_.instanceCounts.clear();
  MatGeneric& skinned = Class("MatBasicSkinned");
  skinned.PrepareMaterialItem(0, 4, nullptr, material, geometry);
  skinned.DrawInstances(0, geometry, nullptr, 3);
  EXPECT_TRUE(renderer_.instanceCounts.empty());
  EXPECT_EQ(renderer_.draws, 6);
}

// Carries nothing but the flags given to it, so a test decides which switches the material class
// sees on the object.
class ScissoredObject final : public MaterialDrawObject {
 public:
  explicit ScissoredObject(uint32_t flags) : flags_(flags) {}
  uint32_t DrawFlags() const override { return flags_; }

 private:
  uint32_t flags_;
};

TEST_F(WorldClasses, AnObjectWithoutTheScissorFlagAfterOneWithItTurnsTheScissorOff) {
  InstallGeometryPreparation(&DrawIndexed);
  Material& material = Make("MatBasic");
  const MaterialGeometry geometry;
  // The first object has the scissor bit 0x80 and the second has no flag at all.
  const ScissoredObject with(0x80), without(0);
  MatGeneric& basic = Class("MatBasic");
  basic.PrepareMaterialItem(0, 4, &with, material, geometry);
  EXPECT_EQ(renderer_.RenderState(0, 17), 1u);
  // The second item must write the 0 itself. The render state stays as it was from one item to the
  // next, so skipping the write would cut this object to the first one's rectangle.
  basic.PrepareMaterialItem(0, 4, &without, material, geometry);
  EXPECT_EQ(renderer_.RenderState(0, 17), 0u);
}

// What a texture slot means depends on the variant: slot 2 is the SMDI map in variant 0 but the
// detail map in variant 1. The answer -1 stands for no row, both for a slot the variant does not
// use and for a variant outside the table, negative ones included.
TEST_F(WorldClasses, NormalTextureSlotsFollowTheHiddenVariantAndIgnoreOneOutsideTheTable) {
  auto& normal = static_cast<MatNormal&>(Class("MatNormal"));
  const auto& n = MatNormal::NormalRows();
  const struct {
    int32_t variant;
    uint32_t slot;
    int32_t row;
  } cases[] = {
      {0, 2, static_cast<int32_t>(n.smdiMap)},
      {1, 2, static_cast<int32_t>(n.detailMap)},
      {2, 3, static_cast<int32_t>(n.asMap)},
      {3, 5, static_cast<int32_t>(n.smdiMap)},
      {0, 3, -1},
      {4, 0, -1},
      {-1, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(normal.VariantSlotRow(c.variant, c.slot), c.row) << c.variant << "/" << c.slot;
  EXPECT_EQ(normal.VariantSlotRole(2, 3), 4) << "ambient shadow";

  // Gives null for an absent value, an empty entry list and an entry without a texture alike, so a
  // cleared map can be compared in one step.
  const auto smdiOf = [&](const Material& m) -> const Texture* {
    const MaterialValue* const value = m.Value(n.smdiMap);
    return value != nullptr && !value->entries.empty() ? value->entries[0].texture : nullptr;
  };
  // The default must not be null, otherwise "left alone" and "cleared" would look the same below.
  ASSERT_NE(normal.DefaultSmdi(), nullptr);
  // Variant 7 is outside the table, yet the material still gets the default SMDI map when it is
  // made.
  Material& outside = Make("MatNormal", [](Material& m) { m.SetParamInt(G().variant, 7); });
  Material& inside = Make("MatNormal");
  ASSERT_EQ(smdiOf(outside), normal.DefaultSmdi());
  normal.SetTextureSlot(outside, nullptr, 2, 0);
  EXPECT_EQ(smdiOf(outside), normal.DefaultSmdi()) << "variant 7 sets nothing";
  // The same call on variant 0 does clear the map. This shows that the material above kept its
  // texture because of its variant and not because a null texture is ignored.
  normal.SetTextureSlot(inside, nullptr, 2, 0);
  EXPECT_EQ(smdiOf(inside), nullptr) << "variant 0's slot 2 is the SMDI map";
}

}  // namespace
}  // namespace zrn
