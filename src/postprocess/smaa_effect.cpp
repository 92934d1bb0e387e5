/*
 * Runs a three-pass anti-aliasing filter over the frame and defines the material class that
 * supplies its shaders, preset and lookup textures. Render draws the edge pass into one target,
 * the weight pass into a second that reads the first, and the blending pass into whatever target
 * is current, reading both. The passes must run in that order, since each later one samples what
 * the earlier ones resolved. Shaders come from two families held by the material class, picked by
 * pass index and, for the pixel side, by preset. CreateShaders therefore has to run before Render
 * can draw anything.
 */
#include "src/postprocess/smaa_effect.h"

#include <algorithm>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/postprocess/effect_support.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

const TypeInfo SMAAEffect::kTypeInfo{"SMAAEffect"};

namespace {

// Applied with AND in FillDefaults, so it can only clear pass bits (1, 2, 3, 5, 6 and 8) and never
// sets one.
constexpr uint16_t kSmaaPassMask = 0xFE91;

// Gives null for a missing family, for variants not yet allocated and for an index past the end,
// so GetVariant is reached only with a valid index.
RendererShader* SmaaVariantAt(const ISuperShader* family, uint32_t index) {
  if (family == nullptr || !family->VariantsAllocated() || index >= family->VariantCount())
    return nullptr;
  return family->GetVariant(index);
}

// Takes over the caller's reference to the new family and drops the old one. Passing null just
// releases and empties the slot, which is how the destructor uses it.
void ReplaceSmaaFamily(ISuperShader*& slot, ISuperShader* made) {
  if (slot != nullptr) slot->Release();
  slot = made;
  if (slot != nullptr) slot->Precompile();
}

struct SmaaInputs {
  Texture* colour;
  Texture* depth;
  Texture* area;
  Texture* search;
};

// Fills slots 0 to 3 in the order colour, depth, area, search. The image filter covers the first
// two, the area filter the third, and the search texture is linear in each pass.
void BindSmaaInputs(MaterialRenderer& renderer, int32_t context, const SmaaInputs& in,
                    SamplerFilterKind imageFilter, SamplerFilterKind areaFilter) {
  Texture* const textures[] = {in.colour, in.depth, in.area, in.search};
  const SamplerFilterKind filters[] = {imageFilter, imageFilter, areaFilter,
                                       SamplerFilterKind::kLinear};
  for (uint32_t slot = 0; slot < 4; ++slot) {
    renderer.SetPixelTexture(context, slot, textures[slot]);
    SetSampler(renderer, context, slot, AddressMode::kClamp, filters[slot]);
  }
}

Texture* SmaaTexture(Material& material, uint32_t row) {
  const TextureEntry* const entry = material.GetParamTexture(row, nullptr, nullptr);
  return entry != nullptr ? entry->texture : nullptr;
}

}  // namespace

// The strides are read from the family, so the index follows its own layout. With strides of 1 and
// 3, pass 1 at preset 2 gives 1 + 6 = 7. A preset of 9 is clamped to 3, and an absent dimension
// adds nothing.
uint32_t SmaaPixelVariant(const ISuperShader& family, uint32_t pass, int32_t preset) {
  const auto p = static_cast<uint32_t>(std::clamp(preset, 0, MatSMAA::kPresets - 1));
  const auto& dimensions = family.Dimensions();
  const auto stride = [&](size_t d) {
    return d < dimensions.size() ? static_cast<uint32_t>(family.Stride(d)) : 0u;
  };
  return pass * stride(0) + p * stride(1);
}

std::array<float, 4> SmaaSizeRow(float width, float height) {
  return {1.0f / width, 1.0f / height, width, height};
}

void SMAAEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                        BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  // The cast is unchecked and relies on AcceptsMaterial having passed just above.
  const auto& materialClass = static_cast<const MatSMAA&>(*material->GetClass());
  const ISuperShader* const pixelFamily = materialClass.PixelFamily();
  if (pixelFamily == nullptr) return;
  BeginPass(*renderer, context);
  const SmaaInputs in{FrameCopy(), view.depth, SmaaTexture(*material, MatSMAA::kAreaTexture),
                      SmaaTexture(*material, MatSMAA::kSearchTexture)};
  const PassFrame frame = FrameOf(view, renderer, context);
  // Raised to 1 before the conversion so that the targets never have a zero side; fractions are
  // cut off, so 959.5 becomes 959.
  const auto width = static_cast<uint32_t>(std::max(frame.width, 1.0f));
  const auto height = static_cast<uint32_t>(std::max(frame.height, 1.0f));
  // Both targets are held at function scope because the blending pass at the end still samples
  // them.
  const HeldTarget edges(AcquireTarget(kTargetFormat, width, height, width, height, 0));
  const HeldTarget weights(AcquireTarget(kTargetFormat, width, height, width, height, 0));
  const int32_t preset = material->GetParamInt(MatSMAA::kPreset, 0);

  float vertexConstants[12] = {};
  FillScreenConstants(vertexConstants, frame.width, frame.height, frame.viewport, frame.viewport, 1,
                      1, nullptr);
  const std::array<float, 4> size = SmaaSizeRow(frame.width, frame.height);
  // The size row becomes the third vertex register (floats 8 to 11); the same four values also go
  // to pixel register 0.
  std::copy(size.begin(), size.end(), vertexConstants + 8);
  // Draws one pass. With a target, it is pushed, cleared, drawn, popped and resolved, so the next
  // pass can sample it. With null, the quad goes over the current target, which is not cleared.
  const auto pass = [&](uint32_t p, RenderTarget* into) {
    renderer->SetConstants(context, 1, 2, vertexConstants, 3);
    renderer->SetConstants(context, 0, 0, size.data(), 1);
    renderer->SetShaders(context, SmaaVariantAt(materialClass.VertexFamily(), p),
                         SmaaVariantAt(pixelFamily, SmaaPixelVariant(*pixelFamily, p, preset)));
    if (into != nullptr) {
      renderer->PushTarget(context, into);
      renderer->ClearTarget(context, 0);
    }
    renderer->DrawQuad(context);
    if (into != nullptr) {
      renderer->PopTarget(context);
      into->Resolve();
    }
  };
  if (edges.Get() != nullptr) {
    BindSmaaInputs(*renderer, context, in, SamplerFilterKind::kPoint, SamplerFilterKind::kLinear);
    pass(0, edges.Get());
  }
  if (weights.Get() != nullptr) {
    BindSmaaInputs(*renderer, context, in, SamplerFilterKind::kPoint,
                   SamplerFilterKind::kTrilinear);
    // The weight pass reads the edges in slot 4, beyond the four shared inputs.
    renderer->SetPixelTexture(context, 4, edges.Get());
    SetSampler(*renderer, context, 4, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
    pass(1, weights.Get());
  }
  // Bound again because the earlier passes left point filtering on the image and trilinear on the
  // area texture; blending samples both linearly.
  BindSmaaInputs(*renderer, context, in, SamplerFilterKind::kLinear, SamplerFilterKind::kLinear);
  renderer->SetPixelTexture(context, 4, edges.Get());
  SetSampler(*renderer, context, 4, AddressMode::kClamp, SamplerFilterKind::kLinear);
  renderer->SetPixelTexture(context, 5, weights.Get());
  SetSampler(*renderer, context, 5, AddressMode::kClamp, SamplerFilterKind::kLinear);
  pass(2, nullptr);
  // The blending pass has just changed the image, so the copy taken before it no longer matches.
  MarkFrameCopyStale();
}

// Values are fetched by MatSMAA::Row, so the parameters must be added in the order of that enum.
MatSMAA::MatSMAA(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(MaterialVarDef(kTypeInt, 0, "Preset", 0, "0", "slider", "0 3 1",
                              "Setting of effect, higher = better = slower"));
  AddParameter(MaterialVarDef(kTypeTexture, 16, "AreaTexture", 0, nullptr, "texture", nullptr,
                              "Area precalculated texture for SMAA effect"));
  AddParameter(MaterialVarDef(kTypeTexture, 16, "SearchTexture", 0, nullptr, "texture", nullptr,
                              "Search precalculated texture for SMAA effect"));
}

MatSMAA::~MatSMAA() {
  ReplaceSmaaFamily(vertex_, nullptr);
  ReplaceSmaaFamily(pixel_, nullptr);
}

// Three passes by four presets make 12 pixel variants, while the vertex variant depends on the
// pass alone. The 4 must agree with kPresets, to which SmaaPixelVariant clamps.
void MatSMAA::CreateShaders() {
  static const char* const kVertexDimensions[] = {"SMAA_PASS_INDEX[3]", nullptr};
  static const char* const kPixelDimensions[] = {"SMAA_PASS_INDEX[3]", "PRESET[4]", nullptr};
  ReplaceSmaaFamily(
      vertex_, Owner().CreateSuperShader("postprocess/vs_SMAA", 3, kVertexDimensions, nullptr));
  ReplaceSmaaFamily(pixel_,
                    Owner().CreateSuperShader("postprocess/ps_SMAA", 4, kPixelDimensions, nullptr));
}

void MatSMAA::FillDefaults(Material& material) {
  MatPostprocess::FillDefaults(material);
  for (const uint32_t row : {kAreaTexture, kSearchTexture}) {
    // A texture the material already has is kept; only empty rows fall back to black.
    if (material.Value(row) != nullptr) continue;
    // The material takes a reference of its own; the system keeps its own.
    if (Texture* const black = Owner().VariableTexture(kMvBlackTexture)) {
      black->AddRef();
      material.SetParamTexture(row, black, 0);
    }
  }
  material.SetPassMask(static_cast<uint16_t>(material.PassMask() & kSmaaPassMask));
}

}  // namespace zrn
