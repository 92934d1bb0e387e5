/*
 * Keeps the textures of a sky kit and draws its clouds from them. Texels arrive in chunks, collect
 * in a staging buffer while they are contiguous, and reach the texture in one locked write that
 * turns float texels into half floats. The sky class shares its first two sky and inscatter
 * textures with the cloud class through TakeSkyTextures. The cloud class packs shader constants
 * into float arrays as its setters are called; DrawClouds completes them from the view, uploads
 * them, binds textures and state, and draws one strip. Without a device the textures stay null and
 * fills do nothing.
 */
#include "weather/sky/mat_sky_kit.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "src/postprocess/clouds_effect.h"
#include "src/render/pipeline/render_view.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

// The fields are bytes per texel as delivered, bytes per texel as stored, and whether floats
// become halves. Cloud texels are copied as they are; a sky texel comes as four floats (16 bytes)
// and is stored as four halves (8 bytes).
constexpr SkyKitTexelKind kCloudTexels{4, 4, false};
constexpr SkyKitTexelKind kSkyTexels{16, 8, true};
constexpr uint32_t kConstantMaterialFlag = 0x200000;

// The kit's names are at most 31 characters: "<stem> <index>".
struct KitName {
  char text[32];
};
// Returned by value, so the text lives until the end of the full expression that uses it: a caller
// may pass `.text` straight on, but must not keep the pointer. Longer names are cut, still
// terminated.
KitName FormatKitName(const char* stem, int32_t index) {
  KitName name{};
  std::snprintf(name.text, sizeof name.text, "%s %d", stem, index);
  return name;
}

// Counts in texels, not bytes. The cast on the first factor makes the whole product 64-bit, so
// large volumes don't overflow.
int64_t TexelTotal(const SkyKitTexture& texture) {
  return static_cast<int64_t>(texture.Width()) * texture.Height() * texture.Depth();
}

// Source and target are byte pointers with no promised alignment, hence memcpy for each float and
// half instead of a cast. For a sky texel the loop runs 16 / 4 = 4 times, reading 4 bytes and
// writing 2 each time.
void StoreTexel(uint8_t* out, const uint8_t* in, const SkyKitTexelKind& kind) {
  if (!kind.halfFloats) {
    std::memcpy(out, in, static_cast<size_t>(kind.storedSize));
    return;
  }
  for (int32_t c = 0; c < kind.sourceSize / 4; ++c) {
    float value;
    std::memcpy(&value, in + c * 4, 4);
    const uint16_t half = FloatToHalf(value);
    std::memcpy(out + c * 2, &half, 2);
  }
}

// One locked write of the texels; 0 when the copy could not be locked.
int32_t WriteDirect(SkyKitTexture& texture, int64_t first, int64_t count, const uint8_t* source,
                    const SkyKitTexelKind& kind) {
  // The lock is held until the function returns, so MarkChanged below runs while it is still in
  // place.
  SkyKitLockedTexture locked(texture);
  if (!locked.Valid()) return 0;
  // With tight packing one address is enough and the rest follows by stride. Otherwise rows or
  // slices may have gaps, so the address is asked for texel by texel, and a texel without one is
  // skipped.
  if (locked.TightlyPacked(kind.storedSize)) {
    uint8_t* const out = locked.Texel(first, kind.storedSize);
    if (out == nullptr) return 0;
    for (int64_t i = 0; i < count; ++i)
      StoreTexel(out + i * kind.storedSize, source + i * kind.sourceSize, kind);
  } else {
    for (int64_t i = 0; i < count; ++i)
      if (uint8_t* const out = locked.Texel(first + i, kind.storedSize))
        StoreTexel(out, source + i * kind.sourceSize, kind);
  }
  texture.MarkChanged();
  if (!kind.halfFloats)
    EngineLog(kLogNever, kMaterialLogChannel, "Sky kit: cloud texture written directly");
  return 1;
}

// Takes the pointer by reference and nulls it, so a second call does not release the shader twice.
void ReleaseKitShader(RendererShader*& shader) {
  if (shader != nullptr) shader->Release();
  shader = nullptr;
}

void Copy4(float* out, const float (&in)[4]) {
  std::copy(in, in + 4, out);
}

}  // namespace

// Rounds to the nearest half, ties to the even one, and keeps the sign of zero. 1.0f (0x3F800000)
// has exponent 127, which becomes 15, giving 0x3C00. 65520 lies midway between 65504 (0x7BFF) and
// the next step; 0x7BFF is odd, so it rounds up to 0x7C00, infinity.
uint16_t FloatToHalf(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const uint32_t sign = (bits >> 16) & 0x8000u;
  const uint32_t exponent = (bits >> 23) & 0xFFu;
  uint32_t mantissa = bits & 0x7FFFFFu;
  if (exponent == 0xFF)  // infinity, or a NaN kept quiet
    return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
  // Moves the exponent from the float's bias of 127 to the half's bias of 15. From 31 up the value
  // is too large for a finite half; at 0 or below it needs a subnormal half.
  const int32_t e = static_cast<int32_t>(exponent) - 127 + 15;
  if (e >= 31) return static_cast<uint16_t>(sign | 0x7C00u);
  if (e <= 0) {
    // Below 2^-25, half of the smallest subnormal, everything rounds to zero. Float zeros and
    // float subnormals end here too.
    if (e < -10) return static_cast<uint16_t>(sign);
    // A subnormal half has no implied leading one, so the float's is made explicit before
    // shifting. For 2^-24, e is -9 and the shift 23, so 0x800000 becomes 1, the smallest half.
    // Rounding 0x3FF up gives 0x400, which is correctly the smallest normal half.
    mantissa |= 0x800000u;
    const uint32_t shift = static_cast<uint32_t>(14 - e);
    uint32_t half = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1);
    const uint32_t halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (half & 1) != 0)) ++half;
    return static_cast<uint16_t>(sign | half);
  }
  uint32_t half = (static_cast<uint32_t>(e) << 10) | (mantissa >> 13);
  const uint32_t rest = mantissa & 0x1FFFu;
  // A carry out of the mantissa moves into the exponent, up to infinity.
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1) != 0)) ++half;
  return static_cast<uint16_t>(sign | half);
}

// Staged texels are still in their source format, so the count divides by the source size;
// conversion happens in the write. Returns the number of writes, 0 or 1.
int32_t FlushStaging(SkyKitTexture* texture, SkyKitStaging& staging, const SkyKitTexelKind& kind) {
  if (staging.length == 0) return 0;
  const auto count = static_cast<int64_t>(staging.length / static_cast<size_t>(kind.sourceSize));
  // Emptied before the write is tried, so texels that cannot be written are dropped and never turn
  // up in a later flush.
  staging.length = 0;
  if (texture == nullptr) return 0;
  return WriteDirect(*texture, staging.start, count, staging.bytes.data(), kind);
}

// Returns how many locked writes were made, so 0 may also mean that the texels are only staged.
// With 100 cloud texels in two chunks of 50 and room for 400 bytes, the first chunk is staged at
// start 0. The second begins at 0 + 200 / 4 = 50, so it is appended, and as 50 + 50 reaches the
// total, both go out in one write.
int32_t FillSequentially(SkyKitTexture* texture, SkyKitStaging* staging, int64_t first,
                         int64_t count, const uint8_t* source, const SkyKitTexelKind& kind,
                         bool flushAtEnd) {
  if (texture == nullptr || count <= 0 || source == nullptr) return 0;
  if (texture->DeviceTextureForUse() < 0) return 0;
  // The kit's ranges are checked against the texture: one past its end
  // writes nothing.
  const int64_t total = TexelTotal(*texture);
  // Compared as a subtraction because `first + count` could overflow. With a total of 100 and a
  // first of 90, a count of 11 exceeds the 10 left and is refused whole, not cut.
  if (first < 0 || first > total || count > total - first) return 0;
  const auto bytes = static_cast<size_t>(count) * static_cast<size_t>(kind.sourceSize);
  if (staging == nullptr) return WriteDirect(*texture, first, count, source, kind);
  int32_t writes = 0;
  const size_t capacity = staging->bytes.size();
  // Staging holds one contiguous run. A chunk that does not fit or does not start where the run
  // ends sends the staged texels out first, so writes keep the order in which the texels came.
  if (staging->length > 0) {
    const int64_t stagedEnd =
        staging->start +
        static_cast<int64_t>(staging->length / static_cast<size_t>(kind.sourceSize));
    if (staging->length + bytes > capacity || bytes > capacity || first != stagedEnd)
      writes += FlushStaging(texture, *staging, kind);
  }
  // Read after the possible flush, so it is true just when this chunk continues texels that are
  // already staged.
  const bool stagedBefore = staging->length > 0;
  // A chunk larger than the whole buffer bypasses it. Anything staged was flushed above, so it
  // cannot later overwrite these newer texels.
  if (bytes > capacity) return writes + WriteDirect(*texture, first, count, source, kind);
  // The start belongs to the run, not to the chunk, and is set only when a new run begins.
  if (staging->length == 0) staging->start = first;
  std::memcpy(staging->bytes.data() + staging->length, source, bytes);
  staging->length += bytes;
  if (flushAtEnd && stagedBefore && first + count == total)
    writes += FlushStaging(texture, *staging, kind);
  return writes;
}

// ---- MatSkyKitCloud ----

MatSkyKitCloud::MatSkyKitCloud(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(MaterialVarDef(kTypeTexture, 16, "NoiseTexture", 0, nullptr, "texture", nullptr,
                              "Noise used for the cloud weather"));
}

MatSkyKitCloud::~MatSkyKitCloud() {
  ReleaseKitShader(vertexShader_);
  ReleaseKitShader(pixelShader_);
  if (vertices_ != nullptr) vertices_->Release();
}

// Gives null without a device. FillSequentially and BindCloudTextures both accept a null texture,
// so callers need no check of their own.
SkyKitTextureRef MatSkyKitCloud::MakeTexture(const char* name, int32_t width, int32_t height,
                                             int32_t depth, int32_t format) {
  if (device_ == nullptr) return nullptr;
  auto texture = std::make_shared<SkyKitTexture>(*device_, names_);
  texture->Create(name, width, height, depth, format);
  texture->CreateSystemCopy(name, width, height, depth, format);
  return texture;
}

// Returns 0 whether or not there is a renderer, so the result does not tell if the buffer exists;
// users of vertices_ test the pointer.
int32_t MatSkyKitCloud::CreateDeviceResources(const TiXmlElement*) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return 0;
  // The elements add up to 3 + 3 + 1 + 2 + 3 = 12 floats, or 48 bytes. UploadCloudVertices copies
  // vertices as raw bytes, so order and sizes must match SkyKitCloudVertex48.
  static constexpr MaterialVertexElement kLayout[] = {
      {"POSITION", 0, kVertexFloat3}, {"TEXCOORD", 0, kVertexFloat3},
      {"TEXCOORD", 1, kVertexFloat1}, {"TEXCOORD", 2, kVertexFloat2},
      {"TEXCOORD", 3, kVertexFloat3},
  };
  declaration_ = renderer->CreateVertexDeclaration(kLayout, 5);
  // Dropping the previous buffer lets this be called again without leaking it.
  if (vertices_ != nullptr) vertices_->Release();
  vertices_ = renderer->CreateDynamicVertexBuffer(kVertexUsage, kMaxVertices, kVertexStride);
  return 0;
}

void MatSkyKitCloud::CreateShaders() {
  Load(vertexShader_, "vs_Clouds", 3, "OUT_TEX", "4");
  Load(pixelShader_, "ps_Clouds", 4, nullptr, nullptr);
}

void MatSkyKitCloud::FillDefaults(Material& material) {
  // The base fills its defaults first; the sort values and the cleared flag below must come after
  // it to hold.
  MatPostprocess::FillDefaults(material);
  material.SetSortGroup(3);
  material.SetSortBias(11);
  material.SetFlags(material.GetFlags() & ~kConstantMaterialFlag);
}

// The view is only remembered here and the material in BindMaterial; DrawGeometry passes both on.
// Both pointers are borrowed and must stay valid until that draw.
void MatSkyKitCloud::BeginPass(int32_t, const RenderView* view, int32_t) {
  view_ = view;
}

int32_t MatSkyKitCloud::BindMaterial(int32_t, int32_t, Material& material, const LightList*) {
  material_ = &material;
  return 1;
}

void MatSkyKitCloud::DrawGeometry(int32_t context, const MaterialGeometry&) {
  CloudsEffect::RenderClouds(nullptr, context, view_, material_);
}

// Staged texels are discarded first: they were meant for the old textures, and a later flush would
// put them into the new ones.
void MatSkyKitCloud::CreateCloudTextures(int32_t width, int32_t height, int32_t depth,
                                         int32_t format) {
  for (int32_t i = 0; i < 3; ++i) {
    cloudStaging_[static_cast<size_t>(i)].length = 0;
    clouds_[static_cast<size_t>(i)] =
        MakeTexture(FormatKitName("sky kit cloud", i).text, width, height, depth, format);
  }
}

void MatSkyKitCloud::CreateIlluminationTexture(int32_t width, int32_t height, int32_t depth,
                                               int32_t format) {
  illuminationStaging_.length = 0;
  illumination_ = MakeTexture("sky kit illumination", width, height, depth, format);
}

// Textures and stagings rotate together because staging i holds texels for texture i. The order 0,
// 1, 2 becomes 1, 2, 0: the second texture moves to the front, and the former first goes to index
// 2, which BindCloudTextures does not bind, so it can be refilled.
void MatSkyKitCloud::CycleCloudTextures() {
  std::rotate(clouds_.begin(), clouds_.begin() + 1, clouds_.end());
  std::rotate(cloudStaging_.begin(), cloudStaging_.begin() + 1, cloudStaging_.end());
}

void MatSkyKitCloud::FillCloudTexture(int32_t index, int64_t first, int64_t count,
                                      const uint8_t* texels) {
  if (index < 0 || index > 2) return;
  const auto i = static_cast<size_t>(index);
  FillSequentially(clouds_[i].get(), &cloudStaging_[i], first, count, texels, kCloudTexels, true);
}

// Returns 0 whatever the fill did; the write count is not passed on.
int32_t MatSkyKitCloud::FillIlluminationTexture(int64_t first, int64_t count,
                                                const uint8_t* texels) {
  FillSequentially(illumination_.get(), &illuminationStaging_, first, count, texels, kCloudTexels,
                   true);
  return 0;
}

void MatSkyKitCloud::UploadCloudVertices(const SkyKitCloudVertex48* vertices, int32_t count) {
  // A negative count becomes 0 and a count above kMaxVertices is cut to it, so the copy stays
  // within the buffer.
  const auto taken =
      static_cast<uint32_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(kMaxVertices)));
  // A null pointer leaves the earlier vertices and their count in place, while a valid pointer
  // with count 0 makes the next draw empty.
  if (vertices == nullptr) return;
  if (vertices_ != nullptr && taken > 0) {
    if (uint8_t* const out = vertices_->Map(0, taken, 0)) {
      std::memcpy(out, vertices, size_t{taken} * kVertexStride);
      vertices_->Unmap();
    }
  }
  vertexCount_ = taken;
  // Once set by a first non-empty upload, this stays set through later empty ones.
  geometryReady_ = geometryReady_ || taken > 0;
}

void MatSkyKitCloud::SetCloudTexturePairA(SkyKitTextureRef first, SkyKitTextureRef second) {
  pairA_ = {std::move(first), std::move(second)};
}

void MatSkyKitCloud::SetCloudTexturePairB(SkyKitTextureRef first, SkyKitTextureRef second) {
  pairB_ = {std::move(first), std::move(second)};
}

// Lays the values out in four-float registers: `a`, then the scalar and integer, then `b`, `c`,
// the first three of `d` with the far plane as fourth, and `e`. The fourth value of `d` is
// therefore not used.
void MatSkyKitCloud::SetCloudFrameConstants(const float (&a)[4], float scalar, const float (&b)[4],
                                            int32_t integer, const float (&c)[4],
                                            const float (&d)[4], const float (&e)[4]) {
  float* const out = frame_.data();
  Copy4(out, a);
  out[4] = scalar;
  // The integer travels as its bits, not its value: 2 is stored as 0x00000002, whereas 2.0f would
  // be 0x40000000. The light constants do the same with both their integers.
  out[5] = std::bit_cast<float>(integer);
  Copy4(out + 8, b);
  Copy4(out + 12, c);
  out[16] = d[0];
  out[17] = d[1];
  out[18] = d[2];
  out[19] = farPlane_;
  Copy4(out + 20, e);
}

// The three values and the first integer fill register 0, vector v starts at float 4 + 4v, and the
// last integer sits at 32. Vector 6 thus takes floats 28 to 31, which PixelConstants replaces.
void MatSkyKitCloud::SetCloudLightConstants(const float (&values)[3], int32_t first,
                                            const float (&vectors)[7][4], int32_t last) {
  float* const out = light_.data();
  std::copy(values, values + 3, out);
  out[3] = std::bit_cast<float>(first);
  for (int v = 0; v < 7; ++v) Copy4(out + 4 + v * 4, vectors[v]);
  out[32] = std::bit_cast<float>(last);
}

// Makes 13 registers of four floats. The stored light constants are copied first, and the values
// that depend on the view are written over or after them, so this order must stay.
std::array<float, 52> MatSkyKitCloud::PixelConstants(const RenderView* view,
                                                     const float (&screen)[2]) const {
  // Stands in when there is no view; it is a named local so that the reference below stays valid
  // to the end of the method.
  const ViewLighting none;
  const ViewLighting& l = view != nullptr ? view->lighting : none;
  std::array<float, 52> out{};
  std::copy(light_.begin(), light_.end(), out.begin());
  // The seventh light vector is the direction toward the sun.
  for (int i = 0; i < 3; ++i) out[28 + i] = -l.sunDirection[i];
  out[31] = 0;
  out[33] = screen[0];
  out[34] = screen[1];
  for (int i = 0; i < 3; ++i) out[36 + i] = l.sunDiffuse[i] * l.sunDiffuseMultiplier[i];
  out[39] = l.lightScale;
  const float* const eye = Owner().VariableVector(kMvEyePos);
  for (int i = 0; i < 3; ++i) out[40 + i] = eye[i];
  out[43] = 1;
  // The ambient light tinted by the object colour, scaled once by lightA and once by lightB, fills
  // the last two registers.
  for (int i = 0; i < 3; ++i) {
    const float p = l.ambient[i] * l.objectColourMultiplier[i];
    out[44 + i] = p * lightA[i];
    out[48 + i] = p * lightB[i];
  }
  return out;
}

// Needs a renderer, as it dereferences it unchecked; DrawClouds has tested it by then.
void MatSkyKitCloud::BindCloudTextures(int32_t context, const RenderView* view, Texture* noise) {
  MaterialRenderer& renderer = *Owner().Renderer();
  // Sets the texture on every call, but the address and filter states only when they differ from
  // what the slot has, which spares redundant state changes.
  const auto bindSlot = [&](uint32_t slot, Texture* texture, AddressMode address,
                            FilterPreset filter = FilterPreset::kTrilinear) {
    renderer.SetPixelTexture(context, slot, texture);
    const uint32_t a = renderer.AddressState(address);
    const uint32_t f = renderer.FilterState(filter);
    if (renderer.SamplerAddress(context, slot) != a) renderer.SetSamplerAddress(context, slot, a);
    if (renderer.SamplerFilter(context, slot) != f) renderer.SetSamplerFilter(context, slot, f);
  };
  const auto resolved = [](const SkyKitTextureRef& texture) {
    return texture != nullptr ? texture->ResolvedTexture() : nullptr;
  };
  bindSlot(0, resolved(clouds_[0]), AddressMode::kWrapWrapClamp);
  bindSlot(1, resolved(clouds_[1]), AddressMode::kWrapWrapClamp);
  bindSlot(2, noise, AddressMode::kWrap3D);
  bindSlot(3, resolved(illumination_), AddressMode::kBorderWhite);
  // With secondFormat_ set, slots 4 to 7 are not touched and keep whatever was bound to them.
  if (!secondFormat_) {
    const SkyKitTextureRef* const pairs[4] = {&pairA_[0], &pairA_[1], &pairB_[0], &pairB_[1]};
    for (uint32_t i = 0; i < 4; ++i)
      bindSlot(4 + i, resolved(*pairs[i]), AddressMode::kClampMirrorClamp);
  }
  // Depth is read unfiltered: blending neighbouring depths across an edge would give a distance at
  // which no surface lies.
  bindSlot(8, view != nullptr ? view->depthTexture : nullptr, AddressMode::kBorderWhite,
           FilterPreset::kPoint);
}

void MatSkyKitCloud::DrawClouds(const RenderView* view, int32_t context, const float (&screen)[2],
                                Texture* noise) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  // The far plane may have changed since the frame constants were set, so it is patched into its
  // place just before the upload.
  farPlane_ = Owner().VariableFloat(kMvFarPlane);
  frame_[19] = farPlane_;
  renderer->SetConstants(context, 1, 2, frame_.data(), kFrameRegisters);
  const std::array<float, 52> pixel = PixelConstants(view, screen);
  renderer->SetConstants(context, 0, 1, pixel.data(), 13);
  BindCloudTextures(context, view, noise);
  // 15 is the four channel bits together, so red, green, blue and alpha are all written.
  if (renderer->RenderState(context, kStateColorWriteMask) != 15)
    renderer->SetRenderState(context, kStateColorWriteMask, 15);
  renderer->SetRasterValues(context, renderer->DepthModeState(DepthMode::kTest), 0);
  if (renderer->RenderState(context, kStateDepthBias) != 0)
    renderer->SetRenderState(context, kStateDepthBias, 0);
  renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kPremultiplied));
  if (renderer->RenderState(context, kStateCullMode) != 0)
    renderer->SetRenderState(context, kStateCullMode, 0);
  renderer->SetShaders(context, vertexShader_, pixelShader_);
  // A strip of n vertices makes n - 2 triangles, so 5 give 3. The test matters because the count
  // is unsigned: 0 - 2 would wrap to a huge number.
  const uint32_t primitives = vertexCount_ >= 2 ? vertexCount_ - 2 : 0;
  if (vertices_ != nullptr && primitives > 0)
    renderer->DrawStrip(context, declaration_, vertices_, kVertexStride, primitives);
}

// The slice chooses one of the three cloud textures, and the texels go in from its start. Each
// uint32_t is one 4-byte cloud texel.
void MatSkyKitCloud::FillCloudTexture(int32_t slice, const uint32_t* texels, int32_t count) {
  FillCloudTexture(slice, 0, count, reinterpret_cast<const uint8_t*>(texels));
}

void MatSkyKitCloud::ReleaseCloudTextures() {
  for (size_t i = 0; i < 3; ++i) {
    cloudStaging_[i].length = 0;
    clouds_[i].reset();
  }
  illuminationStaging_.length = 0;
  illumination_.reset();
}

void MatSkyKitCloud::CreateSecondTextures(int32_t width, int32_t length, int32_t depth,
                                          int32_t format) {
  CreateIlluminationTexture(width, length, depth, format);
}

// There is a single illumination texture, so the index is used as the first texel to fill.
int32_t MatSkyKitCloud::FillSecondTexture(int32_t index, const uint32_t* texels, int32_t count) {
  return FillIlluminationTexture(index, count, reinterpret_cast<const uint8_t*>(texels));
}

void MatSkyKitCloud::SetVertices(const SkyKitCloudVertex48* vertices, int32_t count) {
  UploadCloudVertices(vertices, count);
}

// secondFormat_ is read at the draw, but furtherFlag_ is packed by SetShaderParameters, so a new
// second flag reaches the shader only if this is called before that.
void MatSkyKitCloud::SetVertexFlags(bool lightsOnDevice, bool secondFlag) {
  secondFormat_ = !lightsOnDevice;
  furtherFlag_ = secondFlag;
}

// Spreads the parameters over the frame and light constants. The camera's fourth component is a
// filler that the far plane replaces, and the lightning count goes into both sets.
void MatSkyKitCloud::SetShaderParameters(const SkyKitCloudShaderParameters& p) {
  const float volumeScales[4] = {p.volumeScales[0], p.volumeScales[1], p.volumeScales[2], 0};
  const float volumeOrigin[4] = {p.volumeOrigin[0], p.volumeOrigin[1], p.volumeOrigin[2], 0};
  const float scales[4] = {p.fractalScales[0], p.fractalScales[1], p.fractalScales[2], 0};
  const float camera[4] = {p.cameraPosition.x, p.cameraPosition.y, p.cameraPosition.z, 0};
  const float range[4] = {p.fogStart, p.fogInverseRange, 0, 0};
  SetCloudFrameConstants(volumeScales, p.altitudeTexCoord, volumeOrigin, p.lightningCount, scales,
                         camera, range);
  const float responses[3] = {p.directLightResponse, p.indirectLightResponse,
                              p.ambientLightResponse};
  // Starts as zeros, so the fourth component of each lightning start stays 0. The seventh vector
  // is left empty here, since PixelConstants puts the sun's direction there.
  float vectors[7][4] = {};
  vectors[0][0] = p.mieAsymmetry;
  vectors[0][1] = p.alphaSharpness;
  vectors[0][2] = p.fadeInterpolation;
  vectors[0][3] = p.lightningFixed;
  vectors[1][0] = p.sunIrradiance.r;
  vectors[1][1] = p.sunIrradiance.g;
  vectors[1][2] = p.sunIrradiance.b;
  vectors[1][3] = p.sunIrradiance.a;
  std::copy(p.lightningBrightness, p.lightningBrightness + 4, vectors[2]);
  for (int i = 0; i < 3; ++i) {
    vectors[3 + i][0] = p.lightningStart[i].x;
    vectors[3 + i][1] = p.lightningStart[i].y;
    vectors[3 + i][2] = p.lightningStart[i].z;
  }
  SetCloudLightConstants(responses, p.lightningCount, vectors, furtherFlag_ ? 1 : 0);
}

// Takes shared references to the textures that are first and second now. After the sky class
// cycles or recreates its textures this must be called again, or the clouds go on reading the
// earlier ones.
void MatSkyKitCloud::TakeSkyTextures(SkyKitSkyMaterial& sky, float, float) {
  SkyKitTextureRef first, second;
  sky.GetSkyTextures(first, second);
  SetCloudTexturePairA(first, second);
  sky.GetInscatterTextures(first, second);
  SetCloudTexturePairB(first, second);
}

// ---- MatSkyKitSky ----

MatSkyKitSky::~MatSkyKitSky() {
  ReleaseTextures();
}

void MatSkyKitSky::CreateSkyTextures(int32_t width, int32_t height, int32_t depth, int32_t format) {
  const auto make = [&](const char* name) -> SkyKitTextureRef {
    if (device_ == nullptr) return nullptr;
    auto texture = std::make_shared<SkyKitTexture>(*device_, names_);
    texture->Create(name, width, height, depth, format);
    texture->CreateSystemCopy(name, width, height, depth, format);
    return texture;
  };
  for (int32_t i = 0; i < 3; ++i) {
    const auto at = static_cast<size_t>(i);
    skyStaging_[at].length = 0;
    sky_[at] = make(FormatKitName("sky kit sky", i).text);
    inscatter_[at] = make(FormatKitName("sky kit inscatter", i).text);
  }
  inscatterStaging_.length = 0;
  // -1 says that no texture owns the shared staging, so the next inscatter fill has nothing to
  // flush.
  inscatterStaged_ = -1;
}

void MatSkyKitSky::CycleSkyTextures() {
  std::rotate(sky_.begin(), sky_.begin() + 1, sky_.end());
  std::rotate(skyStaging_.begin(), skyStaging_.begin() + 1, skyStaging_.end());
}

void MatSkyKitSky::FillSkyTexture(int32_t index, int64_t first, int64_t count,
                                  const float* texels) {
  if (index < 0 || index > 2) return;
  const auto i = static_cast<size_t>(index);
  FillSequentially(sky_[i].get(), &skyStaging_[i], first, count,
                   reinterpret_cast<const uint8_t*>(texels), kSkyTexels, true);
}

// If a chunk for texture 0 is staged and one for texture 1 arrives, the staged texels are written
// to texture 0 before index 1 takes over. Without that flush, a chunk that happened to continue
// the run would be appended and end up in the wrong texture.
void MatSkyKitSky::FillInscatterTexture(int32_t index, int64_t first, int64_t count,
                                        const float* texels) {
  if (index < 0 || index > 2) return;
  // One staging serves the three textures: another texture's texels go out first.
  if (inscatterStaged_ != index && inscatterStaged_ >= 0)
    FlushStaging(inscatter_[static_cast<size_t>(inscatterStaged_)].get(), inscatterStaging_,
                 kSkyTexels);
  inscatterStaged_ = index;
  FillSequentially(inscatter_[static_cast<size_t>(index)].get(), &inscatterStaging_, first, count,
                   reinterpret_cast<const uint8_t*>(texels), kSkyTexels, true);
}

void MatSkyKitSky::GetSkyTextures(SkyKitTextureRef& first, SkyKitTextureRef& second) {
  first = sky_[0];
  second = sky_[1];
}

void MatSkyKitSky::GetInscatterTextures(SkyKitTextureRef& first, SkyKitTextureRef& second) {
  first = inscatter_[0];
  second = inscatter_[1];
}

void MatSkyKitSky::CreateFadeTextures(int32_t width, int32_t height, int32_t depth,
                                      int32_t format) {
  CreateSkyTextures(width, height, depth, format);
}

// Both arrays must hold a whole texture, four floats per texel. The size is taken from the sky
// texture, which CreateSkyTextures makes as large as the inscatter one. A missing texture gives a
// total of 0, which FillSequentially turns away.
void MatSkyKitSky::FillFadeTextures(int32_t index, const float* loss, const float* inscatter) {
  if (index < 0 || index > 2) return;
  const SkyKitTexture* const sky = sky_[static_cast<size_t>(index)].get();
  const int64_t total = sky != nullptr ? TexelTotal(*sky) : 0;
  FillSkyTexture(index, 0, total, loss);
  FillInscatterTexture(index, 0, total, inscatter);
}

// Drops only this class's references; a texture that a cloud pair still shares lives on until that
// pair is replaced or destroyed.
void MatSkyKitSky::ReleaseTextures() {
  for (size_t i = 0; i < 3; ++i) {
    skyStaging_[i].length = 0;
    sky_[i].reset();
    inscatter_[i].reset();
  }
  inscatterStaging_.length = 0;
  inscatterStaged_ = -1;
}

namespace {

// Gives both classes a creation function of the same type, returning the base pointer, as the
// registration below needs.
template <typename ClassType>
std::unique_ptr<MaterialClass> MakeSkyKitClass(IMaterialSystem& system) {
  return std::make_unique<ClassType>(system);
}

}  // namespace

void InstallSkyKitMaterialClasses() {
  AddBuiltInMaterialClass("MatSkyKitSky", &MakeSkyKitClass<MatSkyKitSky>);
  AddBuiltInMaterialClass("MatSkyKitCloud", &MakeSkyKitClass<MatSkyKitCloud>);
}

}  // namespace zrn
