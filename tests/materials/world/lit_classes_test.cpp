// The super, skin, multi-layer and simple PBR classes: the pixel constant
// blocks of each family and pass (specular normalisation, emissive rows,
// alpha reference, skin layers), their defaults and repairs, their rows,
// and the skinned forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/world/geometry_preparation.h"
#include "materials/world/lit_constants.h"
#include "materials/world/mat_multi.h"
#include "materials/world/mat_simple_pbr.h"
#include "materials/world/mat_skin.h"
#include "materials/world/mat_super.h"
#include "tests/materials/support/built_in_classes_fixture.h"
#include "tests/src/system/support/engine_log_capture.h"

namespace zrn {
namespace lit_classes_test {

// Checks the super, skin, multi-layer and simple PBR classes on two levels. Many tests call the
// constant filler directly through Fill and compare floats by row and column, which isolates the
// arithmetic. Others go through the registered classes, to see what a bind, a draw or shader
// creation leaves in the recording renderer, or what Make has repaired and logged. Material edits
// are passed to Make as a callback, so repairs and defaults apply to the edited material. The
// geometry hook one test installs lives outside the fixture, whose destructor takes it out again.
const MatWorldClass::Rows& W() {
  return MatWorldClass::WorldRows();
}
const MatGeneric::Rows& G() {
  return MatGeneric::GenericRows();
}

class LitClasses : public test::BuiltInClassesTest {
 protected:
  // Removes the DrawIndexed hook even when a test stops early on a failed assertion, so the next
  // test does not inherit it.
  ~LitClasses() override { InstallGeometryPreparation(nullptr); }

  MatGeneric& Class(const char* name) {
    // The cast is unchecked, so the name must belong to a class derived from MatGeneric.
    auto* const found = static_cast<MatGeneric*>(system_.FindClass(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  // The skin layer values are read and passed for all kinds, but only the skin blocks have room
  // for them: 240 against 176 bytes in pass 4, and 192 against 128 in pass 6, which is four rows
  // more.
  MaterialConstants Fill(LitClassKind kind, int32_t pass, const Material& m,
                         const WorldLighting& lighting = {}) {
    const SkinLayerValues skin = MatSkin::LayerValues(m);
    return FillLitConstants(kind, pass, m, lighting, {}, 0, &skin);
  }
};

void SetColour(Material& m, uint32_t row, float r, float g, float b, float a) {
  const float value[4] = {r, g, b, a};
  m.SetParamVector(row, value);
}

// Pairs the kind the filler switches on with the registered class name; the two must agree, or a
// material would be filled by the rules of another family.
struct Family {
  LitClassKind kind;
  const char* className;
};
constexpr Family kFamilies[] = {{LitClassKind::kSuper, "MatSuper"},
                                {LitClassKind::kSkin, "MatSkin"},
                                {LitClassKind::kMulti, "MatMulti"},
                                {LitClassKind::kSimplePbr, "MatSimplePBR"}};

// Sizes are whole rows of 16 bytes: 176 is eleven rows and 128 is eight. The multi-layer colour
// block stops after nine rows because its emissive goes into the ambient rows and needs no row 10.
// Zero means that the pass has no block.
TEST_F(LitClasses, EachFamilyAndPassHasItsBlockSize) {
  const struct {
    LitClassKind kind;
    const char* className;
    int32_t pass;
    uint32_t bytes;
  } cases[] = {
      {LitClassKind::kSuper, "MatSuper", 4, 176},
      {LitClassKind::kSuper, "MatSuper", 6, 128},
      {LitClassKind::kSuper, "MatSuper", 2, 0},
      {LitClassKind::kSkin, "MatSkin", 5, 240},
      {LitClassKind::kSkin, "MatSkin", 6, 192},
      {LitClassKind::kMulti, "MatMulti", 4, 144},
      {LitClassKind::kMulti, "MatMulti", 6, 128},
      {LitClassKind::kSimplePbr, "MatSimplePBR", 4, 176},
      {LitClassKind::kSimplePbr, "MatSimplePBR", 6, 128},
      {LitClassKind::kSkin, "MatSkin", 7, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Fill(c.kind, c.pass, Make(c.className)).bytes, c.bytes)
        << c.className << " pass " << c.pass;
  for (const Family& f : kFamilies) {
    // For MatSuper this alpha test turns the empty pass 2 block from the table above into one of
    // 32 bytes, two rows, with the reference in row 0 w.
    Material& tested = Make(f.className, [](Material& m) { m.SetParamFloat(G().alphaTest, 0.5f); });
    for (const int32_t pass : {1, 2, 3, 8})
      EXPECT_EQ(Fill(f.kind, pass, tested).bytes, 32u) << f.className << " pass " << pass;
  }
}

// At power 128 the normalisation is about 7.04. The view limit of 5 cuts it in the colour pass, so
// row 8 x is 2 * 5 = 10, while the per-light pass keeps it and row 7 x is 0.5 * 7.04 = 3.52. Power
// 2 gives 1000 / 8100, below the limit, so both passes use the same factor. A power of zero or
// less gives a factor of 1.
TEST_F(LitClasses, TheColourPassesLimitTheNormalisationByTheViewAndThePerLightPassBy1000000) {
  WorldLighting limited;
  limited.specularLimit = 5.0f;
  const float n128 = SpecularNormalisation(128.0f);
  ASSERT_NEAR(n128, 7.04f, 0.01f);
  const struct {
    float specularPow;
    float colour;  // row 8 x over 2 * SM * S * Lp * Lc
    float light;   // row 7 x over 0.5 * SM * S
  } cases[] = {
      {128.0f, 5.0f, n128},
      {2.0f, 1000.0f / 8100.0f, 1000.0f / 8100.0f},
      {0.0f, 1.0f, 1.0f},
      {-4.0f, 1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    for (const LitClassKind kind :
         {LitClassKind::kSuper, LitClassKind::kSkin, LitClassKind::kMulti}) {
      Material& m = Make(kind == LitClassKind::kSuper  ? "MatSuper"
                         : kind == LitClassKind::kSkin ? "MatSkin"
                                                       : "MatMulti",
                         [&](Material& m) { m.SetParamFloat(G().specularPow, c.specularPow); });
      SCOPED_TRACE(c.specularPow);
      EXPECT_NEAR(Fill(kind, 4, m, limited).Float(8, 0), 2 * c.colour, 2e-3);
      // Row 8 w carries the power as it was set, so -4 arrives as -4; only the factor treats it
      // specially.
      EXPECT_FLOAT_EQ(Fill(kind, 4, m, limited).Float(8, 3), c.specularPow);
      EXPECT_NEAR(Fill(kind, 6, m, limited).Float(7, 0), 0.5f * c.light, 2e-3);
    }
    Material& pbr =
        Make("MatSimplePBR", [&](Material& m) { m.SetParamFloat(G().specularPow, c.specularPow); });
    // Simple PBR must give the same 2 and 0.5 for every power in the table, including 128, where
    // the other families change.
    EXPECT_FLOAT_EQ(Fill(LitClassKind::kSimplePbr, 4, pbr, limited).Float(8, 0), 2.0f)
        << "no normalisation";
    EXPECT_FLOAT_EQ(Fill(LitClassKind::kSimplePbr, 6, pbr, limited).Float(7, 0), 0.5f);
  }
}

// An emissive alpha of 1 or more is the multiplier itself, and it also multiplies the alpha: {1,
// 0.5, 0, 2} becomes {2, 1, 0, 4}. Below 1 the lighting's multiplier, 3 here, takes its place, so
// {1, 0.5, 0, 0.5} becomes {3, 1.5, 0, 1.5}.
TEST_F(LitClasses, TheEmissiveRowTakesItsOwnAlphaFromOneOnElseTheLightingMultiplier) {
  WorldLighting lighting;
  for (float& e : lighting.emissive) e = 3.0f;
  for (float& a : lighting.ambient) a = 0.5f;
  const struct {
    float e[4];
    float row10[4];
  } cases[] = {
      {{1, 0.5f, 0, 2}, {2, 1, 0, 4}},
      {{1, 0.5f, 0, 0.5f}, {3, 1.5f, 0, 1.5f}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    for (const LitClassKind kind : {LitClassKind::kSuper, LitClassKind::kSkin}) {
      Material& m = Make(kind == LitClassKind::kSuper ? "MatSuper" : "MatSkin", [&](Material& m) {
        SetColour(m, W().emissive, c.e[0], c.e[1], c.e[2], c.e[3]);
      });
      const MaterialConstants block = Fill(kind, 4, m, lighting);
      for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(block.Float(10, i), c.row10[i]) << i;
      EXPECT_FLOAT_EQ(block.Float(3, 0), 0.5f) << "no emissive in the ambient row";
    }
  }
  // The multi-layer class adds it to both ambient rows before the colour.
  Material& multi = Make("MatMulti", [](Material& m) {
    SetColour(m, W().emissive, 0.2f, 0.2f, 0.2f, 2);
    SetColour(m, W().color, 0.5f, 0.5f, 0.5f, 1);
  });
  const MaterialConstants block = Fill(LitClassKind::kMulti, 4, multi, lighting);
  // The emissive adds 0.2 * 2 = 0.4 to the ambient 0.5, and the colour then halves the sum to
  // 0.45. Row 4 has no ambient of its own in this lighting, so it gets 0.5 * 0.4 = 0.2.
  EXPECT_FLOAT_EQ(block.Float(3, 0), 0.5f * (0.5f + 0.4f));
  EXPECT_FLOAT_EQ(block.Float(4, 0), 0.5f * 0.4f);
  Material& dim =
      Make("MatMulti", [](Material& m) { SetColour(m, W().emissive, 0.2f, 0.2f, 0.2f, 0.5f); });
  // An alpha of 0.5 is below 1, so the lighting's 3 is used: 0.2 * 3 = 0.6.
  EXPECT_FLOAT_EQ(Fill(LitClassKind::kMulti, 4, dim, lighting).Float(4, 0), 0.2f * 3.0f);
}

TEST_F(LitClasses, TheAlphaReferenceAndTheBlendSwitch) {
  const struct {
    float alphaTest;
    // Not a plain upper limit: 0.9985 is above 0.9980392 and is still sent unchanged, while 0.999
    // and 1 are lowered to it. The cut-over lies between 0.9985 and 0.999.
    float sent;
  } references[] = {{1.0f, 0.9980392f}, {0.999f, 0.9980392f}, {0.9985f, 0.9985f}, {0.5f, 0.5f}};
  for (const auto& c : references) {
    Material& m =
        Make("MatSkin", [&](Material& m) { m.SetParamFloat(G().alphaTest, c.alphaTest); });
    EXPECT_FLOAT_EQ(Fill(LitClassKind::kSkin, 4, m).Float(0, 3), c.sent) << c.alphaTest;
    // Row 0 z tells the shader whether the material blends: 100000 without blending, 1 with it.
    EXPECT_FLOAT_EQ(Fill(LitClassKind::kSkin, 4, m).Float(0, 2), 100000.0f) << "None";
  }
  for (const Family& f : kFamilies) {
    Material& m = Make(f.className, [](Material& m) {
      m.SetParamFloat(G().alphaTest, 0.5f);
      m.SetParamInt(G().blendMode, kBlendPremultiplied);
    });
    SCOPED_TRACE(f.className);
    // The multi-layer material is compared with its own group, so the translucent group is
    // required of the other three families only.
    ASSERT_EQ(m.SortGroup(), f.kind == LitClassKind::kMulti ? m.SortGroup() : kSortTranslucent);
    if (f.kind == LitClassKind::kMulti) continue;  // its alpha test is repaired away
    // A blended material uses a much stricter reference in pass 1 than the 0.5 it keeps in the
    // colour pass, so only nearly opaque texels pass there.
    EXPECT_FLOAT_EQ(Fill(f.kind, 1, m).Float(0, 3), 0.99607843f);
    EXPECT_FLOAT_EQ(Fill(f.kind, 4, m).Float(0, 3), 0.5f);
    EXPECT_FLOAT_EQ(Fill(f.kind, 4, m).Float(0, 2), 1.0f) << "blended";
  }
}

// The same four rows follow the shared part of both blocks, from row 11 in the colour pass and
// from row 8 in the per-light pass. A row added to the shared part moves them.
TEST_F(LitClasses, SkinBlocksEndWithTheLayerRows) {
  Material& plain = Make("MatSkin");
  const MaterialConstants colour = Fill(LitClassKind::kSkin, 4, plain);
  const std::vector<float> expected[] = {{0.6f, 0.8f, 1.0f, 1.0f},
                                         {0.2f, 0.4f, 0.4f, 1.0f},
                                         {1.6f, 0.8f, -0.3f, 0.7f},
                                         {1.3f, 0.65f, -0.7f, 0.3f}};
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(colour.Float(11 + r, i), expected[r][i]) << "colour row " << 11 + r;
      EXPECT_FLOAT_EQ(Fill(LitClassKind::kSkin, 6, plain).Float(8 + r, i), expected[r][i])
          << "light row " << 8 + r;
    }
  Material& rim = Make("MatSkin", [](Material& m) {
    m.SetParamFloat(MatSkin::SkinRows().epidermalRimDark, 0.25f);
    m.SetParamFloat(MatSkin::SkinRows().subdermalWeight, 0.9f);
  });
  // The rim value r is sent as -r and 1 - r. The default of 0.3 gives the -0.3 and 0.7 in the
  // table above, and 0.25 gives -0.25 and 0.75.
  EXPECT_FLOAT_EQ(Fill(LitClassKind::kSkin, 4, rim).Float(13, 2), -0.25f);
  EXPECT_FLOAT_EQ(Fill(LitClassKind::kSkin, 4, rim).Float(13, 3), 0.75f);
  EXPECT_FLOAT_EQ(Fill(LitClassKind::kSkin, 4, rim).Float(12, 2), 0.9f);
}

TEST_F(LitClasses, SimplePbrSendsTheColourUnscaledAndNoEmissive) {
  WorldLighting lighting;
  for (float& a : lighting.ambient) a = 0.5f;
  Material& m = Make("MatSimplePBR", [](Material& m) {
    SetColour(m, W().color, 0.5f, 0.5f, 0.5f, 1);
    SetColour(m, W().emissive, 1, 1, 1, 2);
  });
  const MaterialConstants block = Fill(LitClassKind::kSimplePbr, 4, m, lighting);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(block.Float(6, i), i == 3 ? 1.0f : 0.5f);
    // The block is as long as the MatSuper one, so row 10 exists and must be cleared, even though
    // this material has an emissive colour with multiplier 2.
    EXPECT_EQ(block.Float(10, i), 0.0f) << "row 10 is zeros";
  }
  EXPECT_EQ(block.Float(3, 3), 0.0f);
  // The material colour is 0.5, so a scaled ambient would show up here as 0.25.
  EXPECT_FLOAT_EQ(block.Float(3, 0), 0.5f) << "ambient not scaled by the colour";
  EXPECT_FLOAT_EQ(block.Float(5, 0), 1.0f);

  // Its texture slots name no row: a texture set by slot is not stored.
  const float odd[4] = {0.125f, 0.375f, 0.625f, 1};
  Texture* const texture = system_.GetColorTexture(odd, 0);
  for (uint32_t slot = 0; slot < 16; ++slot) {
    // Each of the sixteen calls gets a reference of its own, although none of them is expected to
    // store the texture.
    texture->AddRef();
    Class("MatSimplePBR").SetTextureSlot(m, texture, slot, 0);
  }
  for (uint32_t row = 0; row < m.ParamCount(); ++row) {
    const MaterialValue* const value = m.Value(row);
    // Only texture rows have entries worth comparing; rows without a value or of another type are
    // passed over.
    if (value == nullptr || value->type != kTypeTexture) continue;
    EXPECT_NE(value->entries.empty() ? nullptr : value->entries.front().texture, texture) << row;
  }
}

TEST_F(LitClasses, UnsetTexturesTakeTheEngineDefaults) {
  // Gives null for a row without a value or without entries, because front() on an empty vector is
  // undefined.
  const auto texture = [](const Material& m, uint32_t row) -> const Texture* {
    const MaterialValue* const value = m.Value(row);
    return value != nullptr && !value->entries.empty() ? value->entries.front().texture : nullptr;
  };
  Material& super = Make("MatSuper");
  // Colorization falls back to plain white, not to the default albedo texture.
  EXPECT_EQ(texture(super, MatSuper::SuperRows().colorizeMap),
            system_.VariableTexture(kMvWhiteTexture))
      << "an unset colorization leaves the colour unchanged";
  EXPECT_EQ(texture(super, MatSuper::SuperRows().normalMap),
            system_.VariableTexture(kMvDefNormalTex));
  EXPECT_EQ(texture(super, MatSuper::SuperRows().fresnelMap),
            system_.VariableTexture(kMvDefFresnelTex));
  Material& skin = Make("MatSkin");
  EXPECT_EQ(texture(skin, MatSkin::SkinRows().subdermalMaskMap),
            system_.VariableTexture(kMvDefAlbedoTex));
  Material& multi = Make("MatMulti");
  EXPECT_EQ(texture(multi, MatMulti::MultiRows().albedoMap[3]),
            system_.VariableTexture(kMvDefAlbedoTex));
  EXPECT_EQ(texture(multi, MatMulti::MultiRows().maskMap), system_.VariableTexture(kMvDefMaskTex));
  EXPECT_EQ(texture(multi, MatMulti::MultiRows().normalMap[2]),
            system_.VariableTexture(kMvDefNormalTex));
  Material& pbr = Make("MatSimplePBR");
  EXPECT_EQ(texture(pbr, MatSimplePBR::PbrRows().ambientMetalnessMap),
            system_.VariableTexture(kMvDefAmbMetTex));
  EXPECT_EQ(texture(pbr, MatSimplePBR::PbrRows().glossinessSpecularMap),
            system_.VariableTexture(kMvDefGsTex));
}

TEST_F(LitClasses, AMultiLayerMaterialAskingForAlphaTestIsRepairedWithOneWarning) {
  // The capture has to exist before Make, because the warning is logged while the material is
  // being set up.
  test::EngineLogCapture log;
  Material& asked = Make("MatMulti", [](Material& m) { m.SetParamFloat(G().alphaTest, 0.5f); });
  EXPECT_EQ(asked.GetParamFloat(G().alphaTest, -1), 0.0f);
  // Stops here unless there is exactly one line, as the checks below read Lines()[0].
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, 3u);
  EXPECT_EQ(log.Lines()[0].channel, 4u);
  EXPECT_NE(log.Lines()[0].text.find(asked.NameText()), std::string::npos) << log.Lines()[0].text;
  EXPECT_NE(log.Lines()[0].text.find("forces alpha test, disabling"), std::string::npos);
  // An explicit 0 must count as not asking for the alpha test: the line count stays at the 1 left
  // by the first material.
  Make("MatMulti", [](Material& m) { m.SetParamFloat(G().alphaTest, 0.0f); });
  EXPECT_EQ(log.Lines().size(), 1u) << "no alpha test, no warning";
}

TEST_F(LitClasses, RowsKeepTheirFileNamesAndOnlyTheirClassRewritesInheritedTooltips) {
  MaterialClass& skin = Class("MatSkin");
  // These strings are lookup keys for material files and have to match letter for letter,
  // SubdermaldWeight included. A tidied spelling would no longer find the row.
  for (const char* key : {"SubdermaldWeight", "UnscattererColor", "SubdermalMaskMap",
                          "HemisphereSpecLevel", "EnvReflMap"})
    EXPECT_GE(skin.FindParameterIndex(key), 0) << key;
  const auto tip = [&](const char* className, uint32_t row) {
    return Class(className).Parameter(row)->Description();
  };
  // rfind with position 0 only matches at the start, so this checks the beginning of the tooltip
  // and leaves the rest free.
  EXPECT_EQ(tip("MatSkin", W().albedoMap).rfind("albedo/epidermal texture", 0), 0u);
  EXPECT_EQ(tip("MatSkin", G().uvSrcAlbedoMap), "UV source of albedo and Subdermal map");
  // The rewritten row keeps everything else it had: name, choices, default.
  const MaterialVarDef& uvSource = *Class("MatSkin").Parameter(G().uvSrcAlbedoMap);
  EXPECT_EQ(uvSource.Name(), "UVSrcAlbedoMap");
  EXPECT_EQ(uvSource.Index(), static_cast<int16_t>(G().uvSrcAlbedoMap));
  ASSERT_EQ(uvSource.Choices().size(), 2u);
  EXPECT_STREQ(uvSource.Choices()[1].name, "UV set 1");
  EXPECT_EQ(uvSource.Choices()[1].value, 1);
  ASSERT_NE(uvSource.DefaultText(), nullptr);
  EXPECT_EQ(*uvSource.DefaultText(), "0");
  EXPECT_EQ(skin.FindParameterIndex("UVSrcAlbedoMap"), static_cast<int32_t>(G().uvSrcAlbedoMap));
  EXPECT_EQ(Class("MatSkin").Parameter(W().albedoMap)->Type(), kTypeTexture);
  EXPECT_EQ(Class("MatSkin").Parameter(W().albedoMap)->TextureKind(),
            Class("MatSuper").Parameter(W().albedoMap)->TextureKind());
  EXPECT_EQ(tip("MatMulti", G().uvSrcAlbedoMap), "UV source of first albedo and normal map");
  EXPECT_EQ(tip("MatSimplePBR", W().albedoMap),
            "Albedo (reflectance) map with possible alpha translucency channel");
  // Comparing two classes that do not rewrite this row shows that the changes made by MatSkin and
  // MatSimplePBR stay in those classes and do not reach the shared definition.
  EXPECT_EQ(tip("MatSuper", W().albedoMap), tip("MatBasic", W().albedoMap))
      << "other classes keep the generic tooltip";
  for (const char* key : {"AlbedoMap1", "MaskMap", "SMDIMap3", "NormalMap0", "UVSrcSMDI2Map"})
    EXPECT_GE(Class("MatMulti").FindParameterIndex(key), 0) << key;
  // The third SMDI map has a row, but there is no UV source row for it; the UV source row for the
  // second one does exist.
  EXPECT_LT(Class("MatMulti").FindParameterIndex("UVSrcSMDI3Map"), 0);
}

// Stands in for the geometry preparation and reports an indexed draw whatever it is given, so that
// the draw calls below do not depend on real geometry.
WorldDrawKind DrawIndexed(MaterialClass&, int32_t, int32_t, const MaterialGeometry&,
                          const MaterialDrawObject*, int32_t, const Material*) {
  return WorldDrawKind::kIndexed;
}

TEST_F(LitClasses, SkinnedFormsAnswerForTheirBaseAndDrawOneInstanceAtATime) {
  InstallGeometryPreparation(&DrawIndexed);
  const MaterialGeometry geometry;
  const struct {
    const char* skinned;
    const char* base;
  } cases[] = {{"MatSuperSkinned", "MatSuper"},
               {"MatSkinSkinned", "MatSkin"},
               {"MatMultiSkinned", "MatMulti"}};
  for (const auto& c : cases) {
    MatGeneric& skinned = Class(c.skinned);
    MatGeneric& base = Class(c.base);
    EXPECT_TRUE(skinned.IsKindOf(c.base)) << c.skinned;
    EXPECT_TRUE(skinned.IsKindOf("MatWorldClass"));
    EXPECT_FALSE(base.IsKindOf(c.skinned));
    EXPECT_FALSE(skinned.IsSelectable());
    EXPECT_TRUE(base.IsSelectable());
    // The skinned form has the creation bits of its base plus 0x4.
    EXPECT_EQ(skinned.CreationMask(), 0x804u);
    EXPECT_EQ(base.CreationMask(), 0x800u);
    Material& m = Make(c.base);
    renderer_.instanceCounts.clear();
    // The item is prepared before the draw on both classes, since DrawInstances relies on the draw
    // kind chosen there.
    skinned.PrepareMaterialItem(0, 4, nullptr, m, geometry);
    skinned.DrawInstances(0, geometry, nullptr, 3);
    // Three instances are asked for, yet no instanced draw may be recorded, because the skinned
    // form draws them one by one. The list also stays empty for the check on the base class.
    EXPECT_TRUE(renderer_.instanceCounts.empty()) << c.skinned;
    base.PrepareMaterialItem(0, 4, nullptr, m, geometry);
    base.DrawInstances(0, geometry, nullptr, 300);
    // The base class draws instanced in batches of at most 256, so 300 instances become 256 and
    // 44.
    EXPECT_EQ(renderer_.instanceCounts, (std::vector<uint32_t>{256, 44})) << c.base;
  }
  EXPECT_TRUE(Class("MatSimplePBR").IsSelectable());
  EXPECT_EQ(system_.FindClass("MatSimplePBRSkinned"), nullptr);
}

TEST_F(LitClasses, ABindSendsThePassBlockToPixelSlotZero) {
  for (const Family& f : kFamilies) {
    // A power of 0 makes the normalisation factor 1, so row 8 x is 2 for all four families and one
    // expected value serves them all.
    Material& m = Make(f.className, [](Material& m) { m.SetParamFloat(G().specularPow, 0); });
    renderer_.constants.clear();
    Class(f.className).BindMaterial(0, 4, m, nullptr);
    // The key is the shader stage and the slot, with stage 0 for the pixel shader.
    const auto sent = renderer_.constants.find({0u, 0u});
    ASSERT_NE(sent, renderer_.constants.end()) << f.className;
    EXPECT_EQ(sent->second.size() * 4, Fill(f.kind, 4, m).bytes) << f.className;
    // Row 8 begins at float 32. The shortest colour block, the multi-layer one, has 36 floats, so
    // the index is in range for each family.
    EXPECT_FLOAT_EQ(sent->second[8 * 4], 2.0f) << f.className;
    renderer_.constants.clear();
    Class(f.className).BindMaterial(0, 1, m, nullptr);
    EXPECT_TRUE(renderer_.constants.empty()) << "no alpha test, no depth block";
  }
}

TEST_F(LitClasses, ShaderSetsUseTheirClassSources) {
  // Super, skin and simple PBR share one vertex source and differ in the pixel source; only the
  // multi-layer class has a vertex source of its own.
  for (const auto& [className, vertex, pixel] :
       {std::tuple{"MatSuper", "world/vs_super", "world/ps_super"},
        std::tuple{"MatSkin", "world/vs_super", "world/ps_skin"},
        std::tuple{"MatMulti", "world/vs_multi", "world/ps_multi"},
        std::tuple{"MatSimplePBR", "world/vs_super", "world/ps_simplePBR"}}) {
    // Without this, a request made for an earlier class could satisfy the checks, as three of the
    // classes ask for the same vertex shaders.
    renderer_.requests.clear();
    Class(className).CreateShaders();
    const auto has = [&](const std::string& key) {
      return std::find(renderer_.requests.begin(), renderer_.requests.end(), key) !=
             renderer_.requests.end();
    };
    EXPECT_TRUE(has(std::string(pixel) + "/4")) << className;
    EXPECT_TRUE(has(std::string(pixel) + "/4 LIGHTS")) << className;
    EXPECT_TRUE(has(std::string(vertex) + "/3 DEF_NormalUV2 SKIN LIGHTS")) << className;
    EXPECT_TRUE(has(std::string(vertex) + "/3 DEF_Normal INST")) << className;
    // These classes always need a normal, so the basic vertex layout must not be requested for
    // them.
    EXPECT_FALSE(has(std::string(vertex) + "/3 DEF_Basic")) << className;
    EXPECT_NE(Class(className).Set(kDefNormal, kVariantPlain).depthWrite, nullptr);
  }
}

}  // namespace lit_classes_test
}  // namespace zrn
