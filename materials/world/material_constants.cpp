/*
 * Turns a material's parameters and a view's lighting into the constant rows of one pass. The
 * entry function reads the terms once, picks a layout by pass number and hands both to a row
 * writer. No write names its row, so the order of the write calls is the layout, and a call added
 * or moved shifts every row after it. The size is recorded at the very end; a return before that
 * leaves it at 0, which means nothing is bound.
 */
#include "materials/world/material_constants.h"

#include <algorithm>
#include <cmath>

#include "materials/material.h"
#include "materials/world/mat_generic.h"
#include "materials/world/mat_object_classes.h"

namespace zrn {
namespace {

using Colour = std::array<float, 4>;

Colour ColourOf(const Material& material, uint32_t row, const Colour& fallback) {
  float in[4] = {fallback[0], fallback[1], fallback[2], fallback[3]};
  // Starts unset, so GetParamColor has to fill all four components, also when it falls back to the
  // values in `in`.
  float out[4];
  material.GetParamColor(out, row, in);
  return {out[0], out[1], out[2], out[3]};
}

using RowWriter = ConstantRowWriter;

using Terms = MaterialTerms;

constexpr float kAlphaTestCeiling = 0.9980392f;
constexpr float kTranslucentDepthAlpha = 0.99607843f;

// Anything above 0.999 becomes the ceiling: a test of 1.0 gives 0.9980392, while 0.5 passes
// through unchanged.
float AlphaReference(float alphaTest) {
  return alphaTest > 0.999f ? kAlphaTestCeiling : alphaTest;
}

Terms TermsOf(ObjectClassKind kind, const Material& material, const WorldLighting& l,
              float timeSeconds) {
  // The normal class asks for no emissive term, so its ePrime stays 0 and its two ambient rows
  // hold ambient light alone.
  return ReadMaterialTerms(material, l, timeSeconds, kind != ObjectClassKind::kNormal,
                           &AlphaReference);
}

void WriteHead(RowWriter& out, const Terms& t, float r) {
  WriteTermsHead(out, t, r);
}

// The locals r3, r4, r5 and r8 carry the index of the row they fill, counted from 0 with the head
// as rows 0 and 1. Common ends after 7 rows (112 bytes), basic after 9 (144) and normal after 10
// (160).
void WriteColourRows(RowWriter& out, ObjectClassKind kind, const Terms& t, const WorldLighting& l,
                     const Material& material) {
  WriteHead(out, t, t.r);
  out.Floats(-l.sunDirection[0], -l.sunDirection[1], -l.sunDirection[2], 0);
  float r3[3], r4[3], r5[3];
  for (int i = 0; i < 3; ++i) {
    // With k 0.5, a 1, ambient 0.4 and ePrime 0.2 this gives 0.5 * (0.4 + 0.2) = 0.3. Row 4 leaves
    // out a, so the material's ambient colour does not reach it.
    r3[i] = t.k[i] * (t.a[i] * l.ambient[i] + t.ePrime[i]);
    r4[i] = t.k[i] * (l.ambient2[i] + t.ePrime[i]);
    r5[i] = t.d[i] * l.sunDiffuse[i] * t.k[i];
  }
  out.Floats(r3[0], r3[1], r3[2], 1);
  out.Floats(r4[0], r4[1], r4[2], l.ambient2[3] * t.k[3]);
  out.Floats(r5[0], r5[1], r5[2], t.d[3]);
  out.Floats(l.sunDiffuse[0] * t.h1[0] * t.k[0], l.sunDiffuse[1] * t.h1[1] * t.k[1],
             l.sunDiffuse[2] * t.h1[2] * t.k[2], l.sunDiffuse[3] * t.h1[3] * t.k[3]);
  if (kind == ObjectClassKind::kCommon) return;
  out.Floats(l.sunDiffuseMul[0] * r5[0], l.sunDiffuseMul[1] * r5[1], l.sunDiffuseMul[2] * r5[2],
             t.d[3]);
  float r8[3];
  // Takes the object's colour directly instead of k, so the material's main colour does not tint
  // the highlight.
  for (int i = 0; i < 3; ++i) r8[i] = 2 * t.sm * t.s[i] * l.sunSpecular[i] * l.objectColour[i];
  out.Floats(r8[0], r8[1], r8[2], t.sp);
  if (kind == ObjectClassKind::kNormal)
    out.Ints(material.GetParamBool(MatNormal::NormalRows().normSpecSrcDI) != 0, 0, 0, 0);
}

// Scales by c where the colour rows use k, so the object's colour plays no part here. Basic and
// common end after 7 rows, normal after 9.
void WriteLitRows(RowWriter& out, ObjectClassKind kind, const Terms& t,
                  const WorldLightCounts& counts, const Material& material) {
  WriteHead(out, t, t.r);
  out.Ints(static_cast<int32_t>(counts.point), static_cast<int32_t>(counts.spot), 0, 0);
  out.Floats(0.5f * t.c[0] * t.d[0], 0.5f * t.c[1] * t.d[1], 0.5f * t.c[2] * t.d[2], t.d[3]);
  out.Floats(0.5f * t.c[0] * t.h1[0], 0.5f * t.c[1] * t.h1[1], 0.5f * t.c[2] * t.h1[2],
             0.5f * t.c[3] * t.h1[3]);
  out.Ints(counts.leadingPoint != 0 || counts.leadingSpot != 0, 0, 0, 0);
  // The spot count comes first in this row, while row 2 puts the point count first.
  out.Ints(static_cast<int32_t>(counts.leadingSpot), static_cast<int32_t>(counts.leadingPoint), 0,
           0);
  if (kind != ObjectClassKind::kNormal) return;
  const float n = SpecularNormalisation(t.sp);
  out.Floats(0.5f * t.sm * n * t.s[0], 0.5f * t.sm * n * t.s[1], 0.5f * t.sm * n * t.s[2], t.sp);
  out.Ints(material.GetParamBool(MatNormal::NormalRows().normSpecSrcDI) != 0, 0, 0, 0);
}

}  // namespace

float SpecularNormalisation(float specularPow) {
  // Written as a negated comparison so that a NaN power also ends here with 1.
  if (!(specularPow > 0.0f)) return 1.0f;
  const double h = std::acos(std::pow(0.5, 1.0 / specularPow));
  const double a = h * 2 * 360 * 0.15915494;
  // A huge power rounds the cosine to 1 and the angle to 0, which would divide by zero below. A
  // power of 1 gives a half angle of 60 degrees, so 1000 / 120² is about 0.069; the default 128
  // gives about 7.04.
  if (a <= 0.0) return 1000000.0f;
  return static_cast<float>(std::min(1000.0 / (a * a), 1000000.0));
}

MaterialConstants FillMaterialConstants(ObjectClassKind kind, int32_t pass,
                                        const Material& material, const WorldLighting& lighting,
                                        const WorldLightCounts& counts, float timeSeconds) {
  MaterialConstants constants;
  RowWriter out(constants);
  const Terms t = TermsOf(kind, material, lighting, timeSeconds);
  switch (pass) {
    case 1:
    case 2:
    case 3:
    case 8: {
      // Depth passes bind constants only for an alpha test.
      if ((material.GetFlags() & kGenericAlphaTestFlag) == 0) return constants;
      float alpha = material.GetParamFloat(MatGeneric::GenericRows().alphaTest, 0.0f);
      // Raised before the ceiling is applied: a translucent material with a test of 0.5 ends at
      // 0.99607843, one with 1.0 at 0.9980392.
      if (material.SortGroup() == kSortTranslucent) alpha = std::max(alpha, kTranslucentDepthAlpha);
      WriteHead(out, t, AlphaReference(alpha));
      break;
    }
    case 4:
    case 5:
      WriteColourRows(out, kind, t, lighting, material);
      break;
    case 6:
      WriteLitRows(out, kind, t, counts, material);
      break;
    default:
      return constants;
  }
  out.Done();
  return constants;
}

MaterialTerms ReadMaterialTerms(const Material& material, const WorldLighting& l, float timeSeconds,
                                bool emissiveTerm, float (*alphaReference)(float)) {
  // The rows come from two class tables, w and g, so the material must carry the parameters of
  // both. alphaReference is called without a check and must not be null.
  const auto& w = MatWorldClass::WorldRows();
  const auto& g = MatGeneric::GenericRows();
  const Colour white{1, 1, 1, 1};
  const Colour clear{0, 0, 0, 0};
  MaterialTerms t{};
  t.c = ColourOf(material, w.color, white);
  t.d = ColourOf(material, w.diffuse, white);
  t.a = ColourOf(material, w.ambient, white);
  t.e = ColourOf(material, w.emissive, clear);
  t.s = ColourOf(material, g.specular, white);
  t.h1 = ColourOf(material, g.firstHidden, clear);
  t.h2 = ColourOf(material, g.secondHidden, white);
  for (int i = 0; i < 4; ++i) t.k[i] = t.c[i] * l.objectColour[i];
  if (emissiveTerm)
    for (int i = 0; i < 3; ++i)
      t.ePrime[i] = t.e[3] >= 1.0f ? t.e[i] * t.e[3] : t.e[i] * l.emissive[i];
  t.sm = material.GetParamFloat(g.specularMul, 1.0f);
  t.sp = material.GetParamFloat(g.specularPow, 128.0f);
  t.am = material.GetParamFloat(g.alphaMul, 1.0f);
  t.t = timeSeconds * 0.001f;
  t.b = material.GetParamInt(g.blendMode, kBlendOff) == kBlendOff ? 100000.0f : 1.0f;
  t.r = alphaReference(material.GetParamFloat(g.alphaTest, 0.0f));
  return t;
}

// The reference is an argument because depth passes compute their own, while the other passes hand
// in t.r.
void WriteTermsHead(ConstantRowWriter& out, const MaterialTerms& t, float reference) {
  out.Floats(t.t, 0, t.b, reference);
  out.Floats(t.h2[0], t.h2[1], t.h2[2], t.am);
}

}  // namespace zrn
