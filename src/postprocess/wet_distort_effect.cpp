/*
 * Distorts the screen through a mesh with random phases and mixes in a blurred copy. The material
 * class lays out the parameters in its constructor and builds the mesh in CreateDeviceResources.
 * WetDistortEffect::Render then shrinks and blurs the frame copy, packs the parameters and the
 * world time into vertex constants and draws the mesh with both images. The waves move through the
 * time in the constants alone, so the vertex buffer is not rewritten between frames.
 */
#include "src/postprocess/wet_distort_effect.h"

#include <algorithm>
#include <cstdlib>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/base_world/base_world.h"
#include "src/postprocess/effect_support.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace zrn {

const TypeInfo WetDistortEffect::kTypeInfo{"WetDistortEffect"};

namespace {

// Equal to one step of the two effect power sliders, so the first step off zero already turns the
// effect on.
constexpr float kWetThreshold = 0.005f;
constexpr float kWetKernelSigma = 2.75f;
// 32767 times this scale is 2 pi, so the largest draw lands on pi once the offset is taken off.
constexpr float kPhaseScale = 0.00019175345f;
constexpr float kPhaseOffset = 3.1415927f;
constexpr float kRowHeight = 0.02f;
constexpr float kColumnWidth = 0.0125f;
constexpr uint32_t kMeshUsage = 4;
constexpr uint32_t kMeshStride = 20;
constexpr int32_t kMostWetBlurPasses = 4;

// The first phase of row r (from 1).
uint32_t FirstPhaseOfRow(uint32_t r) {
  // A row holds 83 triples, 249 phases, one triple more than the 82 columns, because even rows
  // reach to column c + 1. Rows start at 1, 250, 499 and so on, counted from 1; the callers
  // subtract that 1 again.
  return 1 + 249 * (r - 1);
}

void AppendWetVertex(std::vector<float>& out, float x, float y, const float* phase) {
  out.insert(out.end(), {x, y, phase[0], phase[1], phase[2]});
}

int DrawCRuntimeRandom() {
  return std::rand();
}

}  // namespace

std::vector<float> WetDistortPhases(int (*draw)()) {
  std::vector<float> phases(MatWetDistort::kPhaseCount);
  for (float& phase : phases) phase = static_cast<float>(draw()) * kPhaseScale - kPhaseOffset;
  return phases;
}

// Fifty rows run down from y = 1 to 0. Odd rows start their top vertices at x = -0.0125 and their
// bottom ones half a column further right; even rows start half a column right of that, so one
// row's bottom edge is the next row's top edge and x from 0 to 1 stays covered. The last vertex
// reads up to index 1 + 249 * 50 + 3 * 82 - 1 + 2 = 12698, the end of the table. Too short a table
// gives an empty mesh.
std::vector<float> WetDistortMesh(const std::vector<float>& phases) {
  std::vector<float> out;
  if (phases.size() < MatWetDistort::kPhaseCount) return out;
  out.reserve(MatWetDistort::kMeshVertices * MatWetDistort::kVertexFloats);
  float top = 1.0f;
  float bottom = top - kRowHeight;
  for (uint32_t r = 1; r <= MatWetDistort::kMeshRows; ++r) {
    const bool odd = (r & 1u) != 0;
    float topX = odd ? -kColumnWidth : -0.5f * kColumnWidth;
    float bottomX = odd ? -0.5f * kColumnWidth : 0.0f;
    for (uint32_t c = 0; c < MatWetDistort::kMeshColumns; ++c) {
      // The bottom vertex lies on the next row's top vertex of the same
      // column after an odd row, of the next column after an even one.
      const uint32_t below = odd ? c : c + 1;
      AppendWetVertex(out, topX, top, &phases[FirstPhaseOfRow(r) + 3 * c - 1]);
      AppendWetVertex(out, bottomX, bottom, &phases[FirstPhaseOfRow(r + 1) + 3 * below - 1]);
      topX += kColumnWidth;
      bottomX += kColumnWidth;
    }
    top = bottom;
    bottom -= kRowHeight;
  }
  return out;
}

// Both edge powers are multiplied by BlurPower here: 0.5 at the top with a blur of 0.4 sends 0.2.
// The order of the values is the one the vertex shader reads, so a change here needs the same
// change there.
std::array<float, 16> WetDistortVertexRows(const Material& m, float worldTime) {
  const auto v = [&](MatWetDistort::Row row) { return m.GetParamFloat(row, 0); };
  const float blur = v(MatWetDistort::kBlurPower);
  return {worldTime,
          v(MatWetDistort::kLocalBlurPower),
          v(MatWetDistort::kEffectPowerTop) * blur,
          v(MatWetDistort::kEffectPowerBottom) * blur,
          v(MatWetDistort::kWaveSpeedX1),
          v(MatWetDistort::kWaveSpeedX2),
          v(MatWetDistort::kWaveSpeedY1),
          v(MatWetDistort::kWaveSpeedY2),
          v(MatWetDistort::kWaveAmpX1),
          v(MatWetDistort::kWaveAmpX2),
          v(MatWetDistort::kWaveAmpY1),
          v(MatWetDistort::kWaveAmpY2),
          v(MatWetDistort::kPhaseRandX),
          v(MatWetDistort::kPhaseRandY),
          v(MatWetDistort::kPhasePosX),
          v(MatWetDistort::kPhasePosY)};
}

WetDistortEffect::WetDistortEffect() {
  BuildGaussianKernel(kernel_, kKernelTaps, 0.0f, kWetKernelSigma, kGaussDivideBySum);
}

bool WetDistortEffect::IsActive(int32_t, BaseWorld* world, void* binding,
                                Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  float top = 0;
  float bottom = 0;
  if (!ReadFinite(*material, MatWetDistort::kEffectPowerTop, top) ||
      !ReadFinite(*material, MatWetDistort::kEffectPowerBottom, bottom))
    return false;
  // One edge is enough: top 0 with bottom 0.3 still runs.
  return top >= kWetThreshold || bottom >= kWetThreshold;
}

void WetDistortEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                              BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const auto& materialClass = static_cast<const MatWetDistort&>(*material->GetClass());
  BeginPass(*renderer, context);
  Texture* const image = FrameCopy();
  if (image == nullptr) return;
  const uint32_t outputWidth = renderer->OutputWidth();
  const uint32_t outputHeight = renderer->OutputHeight();
  const PassFrame frame = FrameOf(view, renderer, context);
  const auto w = static_cast<uint32_t>(std::max(frame.width, 1.0f));
  const auto h = static_cast<uint32_t>(std::max(frame.height, 1.0f));
  // The stored value is clamped before the shift: 2 gives k = 4 and turns 1920 by 1080 into 480 by
  // 270. The lower limit of 1 on each side keeps a tiny view from asking for an empty target.
  const int32_t downSize = std::clamp(material->GetParamInt(MatWetDistort::kBlurDownSize, 2), 0, 3);
  const uint32_t k = 1u << downSize;
  const uint32_t smallWidth = std::max(1u, w / k);
  const uint32_t smallHeight = std::max(1u, h / k);
  const PixelRect small{0, 0, static_cast<float>(smallWidth), static_cast<float>(smallHeight)};
  const HeldTarget blurred(AcquireTarget(image->Format(), smallWidth, smallHeight, w, h, 0));
  if (blurred.Get() == nullptr ||
      !BindScreenTriangles(*renderer, context, materialClass.SharedDeclaration()))
    return;
  // At k = 1 nothing is shrunk; the first filter pass is given the frame copy as its source
  // instead.
  if (k != 1) {
    const PixelRect whole{0, 0, static_cast<float>(w), static_cast<float>(h)};
    Downsize(*renderer, context, materialClass, image, blurred.Get(), k, whole, small, 0, true,
             nullptr);
  }
  // A material file may name any count; the slider's range bounds the work.
  const int32_t passes =
      std::clamp(material->GetParamInt(MatWetDistort::kBlurGauss, 1), 0, kMostWetBlurPasses);
  for (int32_t pass = 0; pass < passes; ++pass)
    SeparableFilter(*renderer, context, materialClass,
                    materialClass.FilterShader(kKernelTaps, false),
                    materialClass.FilterShader(kKernelTaps, true), blurred.Get(), small,
                    outputWidth, outputHeight, kernel_.taps.data(), kKernelTaps,
                    pass == 0 && k == 1 ? image : nullptr, nullptr);

  renderer->SetPixelTexture(context, 0, image);
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
  renderer->SetPixelTexture(context, 1, blurred.Get());
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kLinear);
  // Six rows of four floats: the first two are for FillScreenConstants, the other four for
  // WetDistortVertexRows, copied in from float 8 on.
  float constants[24] = {};
  const PixelRect target{0, 0, static_cast<float>(w), static_cast<float>(h)};
  FillScreenConstants(constants, static_cast<float>(outputWidth), static_cast<float>(outputHeight),
                      target, target, 1, 1, nullptr);
  // Without a world the time is 0, so the waves stand still.
  const float time = world != nullptr ? static_cast<float>(world->WorldTime()) : 0.0f;
  const std::array<float, 16> rows = WetDistortVertexRows(*material, time);
  std::copy(rows.begin(), rows.end(), constants + 8);
  renderer->SetConstants(context, 1, 2, constants, 6);
  // 8198 primitives are two fewer than the 8200 vertices, the count of one triangle strip through
  // the whole mesh.
  DrawBuffer(*renderer, context, materialClass.VertexShader(), materialClass.PixelShader(),
             materialClass.Declaration(), materialClass.Mesh(), kMeshStride,
             MatWetDistort::kMeshPrimitives);
  MarkFrameCopyStale();
}

// The calls follow the order of the Row enum, whose values IsActive, Render and
// WetDistortVertexRows use as parameter indices. A parameter added, dropped or moved here must
// change there too, or values would be read under the wrong name.
MatWetDistort::MatWetDistort(IMaterialSystem& owner) : MatPostprocess(owner) {
  const auto floatRow = [&](const char* name, const char* value, const char* range,
                            const char* tooltip) {
    AddParameter(MaterialVarDef(kTypeFloat, 0, name, 4, value, "slider", range, tooltip));
  };
  floatRow("BlurPower", "1", "0 1 0.005", "Blur power");
  floatRow("LocalBlurPower", "0.2", "0 1 0.001", "Local blur power");
  floatRow("EffectPowerTop", "0", "0 1 0.005", "Effect power on top of screen");
  floatRow("EffectPowerBottom", "0", "0 1 0.005", "Effect power on bottom of screen");
  AddParameter(
      MaterialVarDef(kTypeInt, 0, "BlurDownSize", 0, "2", "slider", "0 3 1",
                     "Downsize cofficient of blurred image (0 = none, 1 = half, 2 = quarter..."));
  AddParameter(MaterialVarDef(kTypeInt, 0, "BlurGauss", 0, "1", "slider", "1 4 1",
                              "Number of gauss bluring passes"));
  floatRow("WaveSpeedX1", "4.1", "0.5 10 0.05", "Wave 1 speed in x direction");
  floatRow("WaveSpeedX2", "3.7", "0.5 10 0.05", "Wave 2 speed in x direction");
  floatRow("WaveSpeedY1", "2.5", "0.5 10 0.05", "Wave 1 speed in y direction");
  floatRow("WaveSpeedY2", "1.85", "0.5 10 0.05", "Wave 2 speed in y direction");
  floatRow("WaveAmpX1", "0.0054", "0.001 0.02 0.0001", "Wave 1 amplitude in x direction");
  floatRow("WaveAmpX2", "0.0041", "0.001 0.02 0.0001", "Wave 2 amplitude in x direction");
  floatRow("WaveAmpY1", "0.009", "0.001 0.02 0.0001", "Wave 1 amplitude in y direction");
  floatRow("WaveAmpY2", "0.007", "0.001 0.02 0.0001", "Wave 2 amplitude in y direction");
  floatRow("PhaseRandX", "0.5", "0 1 0.005", "Weight of random vertex data on x wave phases");
  floatRow("PhaseRandY", "0.3", "0 1 0.005", "Weight of random vertex data on y wave phases");
  floatRow("PhasePosX", "10", "0 20 0.1", "Weight of vertex x position on x wave phases");
  floatRow("PhasePosY", "6", "0 20 0.1", "Weight of vertex y position on y wave phases");
}

MatWetDistort::~MatWetDistort() {
  MatWetDistort::ReleaseResources();
  ReleaseShader(vertex_);
  ReleaseShader(pixel_);
}

int32_t MatWetDistort::CreateDeviceResources(const TiXmlElement*) {
  // Drops an earlier mesh first, so a repeated call does not leak it.
  ReleaseResources();
  IRenderer* const device = CurrentRenderer();
  if (device == nullptr || !device->HasDevice()) return 0;
  if (MaterialRenderer* const renderer = Owner().Renderer()) {
    const MaterialVertexElement elements[] = {{"POSITION", 0, 16}, {"TEXCOORD", 0, 6}};
    declaration_ = renderer->CreateVertexDeclaration(elements, 2);
  }
  const std::vector<float> vertices = WetDistortMesh(WetDistortPhases(&DrawCRuntimeRandom));
  mesh_ = device->CreateVertexBuffer(vertices.data(), kMeshUsage, kMeshVertices, kMeshStride);
  // A buffer object can exist although its construction failed; releasing it nulls mesh_, which
  // turns the result below into 3.
  if (mesh_ != nullptr && mesh_->ConstructionResult() != 0) ReleaseResources();
  return mesh_ != nullptr ? 0 : 3;
}

void MatWetDistort::ReleaseResources() {
  if (mesh_ != nullptr) mesh_->Release();
  // Null marks the mesh as gone, so a second call, such as the destructor's, does not release it
  // twice.
  mesh_ = nullptr;
}

void MatWetDistort::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  Load(vertex_, "postprocess/vs_WetDistort", 3, "OUT_TEX", "3");
  Load(pixel_, "postprocess/ps_WetDistort", 4, nullptr, nullptr);
}

}  // namespace zrn
