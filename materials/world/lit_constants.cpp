/*
 * Turns a material's terms and the view's lighting into the pixel constant rows of one pass.
 * FillLitConstants reads the terms once, picks a depth, colour or light block by pass number, and
 * the block writers append their rows through a single ConstantRowWriter. The order of the writes
 * is the layout the shader reads, so adding or dropping a row shifts those after it. Nothing is
 * kept between calls.
 */
#include "materials/world/lit_constants.h"

#include <algorithm>
#include <array>

#include "materials/material.h"
#include "materials/world/mat_generic.h"

namespace zrn {
namespace {

using LitColour = std::array<float, 4>;

// 254.5 / 255, halfway between the two highest 8-bit alpha values: a full alpha still passes, 254
// no longer does.
constexpr float kLitAlphaCeiling = 0.9980392f;
// 254 / 255, the lowest reference WriteDepthBlock uses for an alpha-tested translucent material.
constexpr float kLitTranslucentDepthAlpha = 0.99607843f;
constexpr float kLitNoLimit = 1000000.0f;

using LitTerms = MaterialTerms;

// Multi and shore blocks have no emissive row of their own. WriteColourBlock adds ePrime to both
// ambient rows, which is where their emissive light gets in; super and skin write it separately in
// WriteEmissive.
bool CarriesEmissiveInAmbient(LitClassKind kind) {
  return kind == LitClassKind::kMulti || kind == LitClassKind::kShore;
}

LitTerms TermsOf(LitClassKind kind, const Material& material, const WorldLighting& l,
                 float timeSeconds) {
  return ReadMaterialTerms(material, l, timeSeconds, CarriesEmissiveInAmbient(kind),
                           &LitAlphaReference);
}

void WriteLitHead(ConstantRowWriter& out, const LitTerms& t, float r) {
  WriteTermsHead(out, t, r);
}

bool WritesDepthBlock(LitClassKind kind, const Material& material) {
  // Grass tests alpha in every depth pass; the others only when asked.
  return kind == LitClassKind::kGrass || (material.GetFlags() & kGenericAlphaTestFlag) != 0;
}

// The head is the whole depth block. An alpha-tested translucent material with a test of 0.5 is
// raised to 0.99607843, so just its nearly opaque pixels reach the depth buffer; a test of 1 stays
// above that and then becomes 0.9980392. Grass without the flag keeps its own value.
void WriteDepthBlock(ConstantRowWriter& out, const LitTerms& t, const Material& material) {
  float alpha = material.GetParamFloat(MatGeneric::GenericRows().alphaTest, 0.0f);
  if ((material.GetFlags() & kGenericAlphaTestFlag) != 0 &&
      material.SortGroup() == kSortTranslucent)
    alpha = std::max(alpha, kLitTranslucentDepthAlpha);
  WriteLitHead(out, t, LitAlphaReference(alpha));
}

// The colour rows' specular normalisation: limited by the view, or none.
float ColourNormalisation(LitClassKind kind, const LitTerms& t, const WorldLighting& l) {
  if (kind == LitClassKind::kGrass || kind == LitClassKind::kRoad) return 1.0f;
  return LimitedSpecularNormalisation(t.sp, l.specularLimit);
}

void WriteSkinRows(ConstantRowWriter& out, const SkinLayerValues& v) {
  out.Floats(v.unscatteredColour[0], v.unscatteredColour[1], v.unscatteredColour[2],
             v.unscatteredColour[3]);
  out.Floats(v.unscatteredWeight, v.epidermalWeight, v.subdermalWeight, v.hemisphereSpecLevel);
  // The rim darkening goes out negated and as its complement: 0.3 is written as -0.3 and 0.7.
  out.Floats(v.epidermalMul, v.epidermalAdd, -v.epidermalRimDark, 1.0f - v.epidermalRimDark);
  out.Floats(v.subdermalMul, v.subdermalAdd, -v.subdermalRimDark, 1.0f - v.subdermalRimDark);
}

// Half the sun's diffuse plus the ambient, halved again: a sun of 2 and an ambient of 1 give a
// factor of 1, leaving the specular colour times its multiplier.
void WriteSpecularFill(ConstantRowWriter& out, const LitTerms& t, const WorldLighting& l) {
  float row[4];
  for (int i = 0; i < 4; ++i)
    row[i] = t.s[i] * t.sm * 0.5f * (0.5f * l.sunDiffuse[i] + l.ambient[i]);
  out.Floats(row[0], row[1], row[2], row[3]);
}

void WriteEmissive(ConstantRowWriter& out, const LitTerms& t, const WorldLighting& l) {
  const LitColour& e = t.e;
  // From 1 upwards the emissive's fourth component is its own intensity and the view's emissive
  // scale is ignored: (0.5, 0.5, 0.5, 2) is written as (1, 1, 1, 4). Below 1 the view's scale
  // applies to each component.
  if (e[3] >= 1.0f)
    out.Floats(e[0] * e[3], e[1] * e[3], e[2] * e[3], e[3] * e[3]);
  else
    out.Floats(e[0] * l.emissive[0], e[1] * l.emissive[1], e[2] * l.emissive[2],
               e[3] * l.emissive[3]);
}

// The kinds share the leading rows and stop at different points: shore after the h1 row, multi and
// road after the specular row, grass after one skipped row. Super goes on with specular fill and
// emissive, and skin adds its four layer rows when it was given values.
void WriteColourBlock(ConstantRowWriter& out, LitClassKind kind, const LitTerms& t,
                      const WorldLighting& l, const SkinLayerValues* skin) {
  WriteLitHead(out, t, t.r);
  out.Floats(-l.sunDirection[0], -l.sunDirection[1], -l.sunDirection[2], 0);
  float r5[3];
  float r3[3], r4[3];
  for (int i = 0; i < 3; ++i) {
    r3[i] = t.k[i] * (t.a[i] * l.ambient[i] + t.ePrime[i]);
    r4[i] = t.k[i] * (l.ambient2[i] + t.ePrime[i]);
    r5[i] = t.k[i] * t.d[i] * l.sunDiffuse[i];
  }
  out.Floats(r3[0], r3[1], r3[2], 1);
  out.Floats(r4[0], r4[1], r4[2], t.k[3] * l.ambient2[3]);
  out.Floats(r5[0], r5[1], r5[2], t.d[3]);
  out.Floats(t.k[0] * t.h1[0] * l.sunDiffuse[0], t.k[1] * t.h1[1] * l.sunDiffuse[1],
             t.k[2] * t.h1[2] * l.sunDiffuse[2], t.k[3] * t.h1[3] * l.sunDiffuse[3]);
  if (kind == LitClassKind::kShore) return;
  out.Floats(l.sunDiffuseMul[0] * r5[0], l.sunDiffuseMul[1] * r5[1], l.sunDiffuseMul[2] * r5[2],
             t.d[3]);
  const float n = ColourNormalisation(kind, t, l);
  float r8[3];
  for (int i = 0; i < 3; ++i) r8[i] = t.s[i] * l.sunSpecular[i] * l.objectColour[i] * n * 2 * t.sm;
  out.Floats(r8[0], r8[1], r8[2], t.sp);
  switch (kind) {
    case LitClassKind::kGrass:
      out.Skip();
      return;
    case LitClassKind::kSuper:
    case LitClassKind::kSkin:
      WriteSpecularFill(out, t, l);
      WriteEmissive(out, t, l);
      if (kind == LitClassKind::kSkin && skin != nullptr) WriteSkinRows(out, *skin);
      return;
    default:
      return;
  }
}

// The simple PBR colour block: the object colour multiplier stands where
// the colour product does elsewhere, and the colour goes unscaled in row 6.
void WritePbrColourBlock(ConstantRowWriter& out, const LitTerms& t, const WorldLighting& l) {
  WriteLitHead(out, t, t.r);
  const float* const lc = l.objectColour;
  out.Floats(-l.sunDirection[0], -l.sunDirection[1], -l.sunDirection[2], 0);
  out.Floats(lc[0] * t.a[0] * l.ambient[0], lc[1] * t.a[1] * l.ambient[1],
             lc[2] * t.a[2] * l.ambient[2], 0);
  out.Floats(lc[0] * l.ambient2[0], lc[1] * l.ambient2[1], lc[2] * l.ambient2[2],
             lc[3] * l.ambient2[3]);
  float r5[3];
  for (int i = 0; i < 3; ++i) r5[i] = lc[i] * t.d[i] * l.sunDiffuse[i];
  out.Floats(r5[0], r5[1], r5[2], lc[3]);
  out.Floats(t.c[0], t.c[1], t.c[2], t.c[3]);
  out.Floats(l.sunDiffuseMul[0] * r5[0], l.sunDiffuseMul[1] * r5[1], l.sunDiffuseMul[2] * r5[2],
             lc[3]);
  // No power normalisation enters here, in line with the factor of 1 that WriteLightBlock uses for
  // this kind.
  out.Floats(2 * t.sm * t.s[0] * l.sunSpecular[0] * lc[0],
             2 * t.sm * t.s[1] * l.sunSpecular[1] * lc[1],
             2 * t.sm * t.s[2] * l.sunSpecular[2] * lc[2], t.sp);
  WriteSpecularFill(out, t, l);
  // Zeros stand where super and skin write their emissive row, which keeps the row count equal to
  // super's.
  out.Floats(0, 0, 0, 0);
}

// Light colours are left out of this block: it holds the material's factors, halved, and the light
// counts as integers. Grass ends before the specular row, and skin appends the same layer rows as
// in its colour block.
void WriteLightBlock(ConstantRowWriter& out, LitClassKind kind, const LitTerms& t,
                     const WorldLightCounts& counts, const SkinLayerValues* skin) {
  WriteLitHead(out, t, t.r);
  out.Ints(static_cast<int32_t>(counts.point), static_cast<int32_t>(counts.spot), 0, 0);
  out.Floats(0.5f * t.c[0] * t.d[0], 0.5f * t.c[1] * t.d[1], 0.5f * t.c[2] * t.d[2], t.d[3]);
  out.Floats(0.5f * t.c[0] * t.h1[0], 0.5f * t.c[1] * t.h1[1], 0.5f * t.c[2] * t.h1[2],
             0.5f * t.c[3] * t.h1[3]);
  out.Ints(counts.leadingPoint != 0 || counts.leadingSpot != 0, 0, 0, 0);
  // Spot comes before point here, the reverse of the count row above.
  out.Ints(static_cast<int32_t>(counts.leadingSpot), static_cast<int32_t>(counts.leadingPoint), 0,
           0);
  if (kind == LitClassKind::kGrass) return;
  // The view's specular limit belongs to the colour passes; this one passes a limit high enough to
  // act as none.
  const float n =
      kind == LitClassKind::kSimplePbr ? 1.0f : LimitedSpecularNormalisation(t.sp, kLitNoLimit);
  out.Floats(0.5f * t.s[0] * t.sm * n, 0.5f * t.s[1] * t.sm * n, 0.5f * t.s[2] * t.sm * n, t.sp);
  if (kind == LitClassKind::kSkin && skin != nullptr) WriteSkinRows(out, *skin);
}

bool IsLitDepthPass(int32_t pass) {
  return pass == 1 || pass == 2 || pass == 3 || pass == 8;
}

}  // namespace

// The test runs in double on purpose: the float nearest to 0.999 lies slightly above the double
// 0.999, so a setting of 0.999 already becomes 0.9980392. A float comparison with 0.999f would let
// it through unchanged.
float LitAlphaReference(float alphaTest) {
  return static_cast<double>(alphaTest) > 0.999 ? kLitAlphaCeiling : alphaTest;
}

float LimitedSpecularNormalisation(float specularPow, float limit) {
  // Written as a negated comparison so that a NaN power answers 1 as well as zero and negative
  // ones.
  if (!(specularPow > 0.0f)) return 1.0f;
  return std::min(SpecularNormalisation(specularPow), limit);
}

MaterialConstants FillLitConstants(LitClassKind kind, int32_t pass, const Material& material,
                                   const WorldLighting& lighting, const WorldLightCounts& counts,
                                   float timeSeconds, const SkinLayerValues* skin) {
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  const LitTerms t = TermsOf(kind, material, lighting, timeSeconds);
  if (IsLitDepthPass(pass)) {
    // Road and shore get no depth block even with the alpha test flag set, which WritesDepthBlock
    // alone would accept.
    if (kind == LitClassKind::kRoad || kind == LitClassKind::kShore) return constants;
    if (!WritesDepthBlock(kind, material)) return constants;
    WriteDepthBlock(out, t, material);
  } else if (pass == 4 || pass == 5) {
    if (kind == LitClassKind::kSimplePbr)
      WritePbrColourBlock(out, t, lighting);
    else
      WriteColourBlock(out, kind, t, lighting, skin);
  } else if (pass == 6) {
    if (kind == LitClassKind::kShore) return constants;
    WriteLightBlock(out, kind, t, counts, skin);
  } else {
    return constants;
  }
  // Reached when a block was written; the early returns answer an empty one, which
  // MatGeneric::BindConstants takes as nothing to bind.
  out.Done();
  return constants;
}

}  // namespace zrn
