/*
 * Keeps four grids of short-lived ripples and stamps them into cached textures that a later pass
 * can sample. Init has to come first: it fills the free-cell pools and the quad list, and until
 * then layerCount_ is 0 and Advance steps nothing. Advance then ages and spawns, RenderLayers
 * turns the live ripples into vertex constants and draws them, and BindLayers hands out the
 * targets until ReleaseLayers gives them back. Start layers, cells and lifetimes come from the
 * shared random state, so the order of draws is part of the result.
 */
#include "src/postprocess/rain_ripples.h"

#include <algorithm>
#include <cmath>

#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/postprocess/effect_support.h"
#include "src/postprocess/rain_effect.h"
#include "src/postprocess/screen_blur_effects.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

namespace {

constexpr float kSpawnsPerRateSecond = 250.0f;
constexpr float kMeanLife = 0.5f;
constexpr float kLifeSpread = 0.1f;
constexpr uint32_t kLayerFormat = 87;
constexpr uint32_t kLayerWantedSize = 512;
constexpr uint32_t kLayerClearColour = 0x00808000u;
// One more than the largest draw, so Draw() * n / kDrawRange lands in 0 to n - 1. With n = 1024
// the largest draw gives 32767 * 1024 / 32768 = 1023.
constexpr uint32_t kDrawRange = 32768;

uint32_t Draw() {
  return NextRandom15(SharedRandomState());
}

}  // namespace

RainRipplesSimulator::RainRipplesSimulator() = default;

RainRipplesSimulator::~RainRipplesSimulator() {
  ReleaseLayers();
  ReleaseShaders();
}

void RainRipplesSimulator::ReleaseShaders() {
  ReleaseShader(pixelShader_);
  ReleaseShader(vertexShader_);
}

bool RainRipplesSimulator::Init() {
  quads_.clear();
  quads_.reserve(kDrawnPerLayer * 6);
  static constexpr float kCorners[6][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  // The third float is the quad's number, the same j by which FillLayerConstants places a ripple
  // in row 2 + j.
  for (uint32_t i = 0; i < kDrawnPerLayer; ++i)
    for (const auto& corner : kCorners)
      quads_.push_back({corner[0], corner[1], static_cast<float>(i)});
  cachedQuads_ = {};
  IMaterialSystem* const system = IMaterialSystem::Current();
  MaterialRenderer* const renderer = system != nullptr ? system->Renderer() : nullptr;
  if (renderer != nullptr) {
    const MaterialVertexElement element{"POSITION", 0, 6};
    declaration_ = renderer->CreateVertexDeclaration(&element, 1);
  }

  spawnRemainder_ = 0;
  layerCount_ = 0;
  for (Layer& layer : layers_) {
    layer.freeCount = 0;
    // A cell packs its two coordinates into one number: a = 3 and b = 5 give 0x0503, or 1283.
    for (uint32_t a = 0; a < kGridSize; ++a)
      for (uint32_t b = 0; b < kGridSize; ++b)
        layer.freeCells[static_cast<size_t>(layer.freeCount++)] =
            static_cast<uint16_t>((b << 8) | a);
    // Random swaps merely reorder the pool, so no cell is lost or doubled, even when p equals q.
    for (uint32_t i = 0; i < kCellCount; ++i) {
      const uint32_t p = Draw() * kCellCount / kDrawRange;
      const uint32_t q = Draw() * kCellCount / kDrawRange;
      std::swap(layer.freeCells[p], layer.freeCells[q]);
    }
    layer.ripples = {};
    layer.capacity = kFirstCapacity;
    layer.ripples.reserve(kFirstCapacity);
    ++layerCount_;
  }

  if (system != nullptr) {
    if (const auto* const rain = dynamic_cast<const MatRain*>(system->FindClass("RainEffect"))) {
      RendererShader* const vertex = rain->RippleLayerVertexShader();
      RendererShader* const pixel = rain->RippleLayerPixelShader();
      // The new references are taken before the old ones are dropped, so a repeated Init that
      // finds the same shaders cannot let go of their last reference in between.
      if (vertex != nullptr) vertex->AddRef();
      if (pixel != nullptr) pixel->AddRef();
      ReleaseShaders();
      vertexShader_ = vertex;
      pixelShader_ = pixel;
    }
  }
  return true;
}

// Hands the layers after the start layer an even share of what is left and gives the rest to the
// start layer. A count of 10 from layer 1 puts 2 in layer 2, 2 in layer 3, 3 in layer 0 and 3 in
// layer 1. A single ripple goes to the start layer, which is why Advance picks that layer at
// random.
std::array<int32_t, RainRipplesSimulator::kLayerCount> RainRipplesSimulator::SpreadSpawns(
    int32_t count, uint32_t startLayer) {
  std::array<int32_t, kLayerCount> counts{};
  int32_t left = count;
  int32_t shares = static_cast<int32_t>(kLayerCount);
  for (uint32_t k = 1; k < kLayerCount; ++k) {
    const int32_t given = left / shares;
    counts[(startLayer + k) % kLayerCount] = given;
    left -= given;
    --shares;
    if (left <= 0) break;
  }
  counts[startLayer % kLayerCount] += left;
  return counts;
}

// Draw 0 gives 0.4 s and draw 32767 gives 0.6 s; the result stays above zero, so Step can divide
// by it.
float RainRipplesSimulator::LifeOfDraw(uint32_t draw) {
  return (static_cast<float>(draw) / 32767.0f - 0.5f) * 2.0f * kLifeSpread + kMeanLife;
}

void RainRipplesSimulator::Advance(float dt, float rate) {
  std::array<int32_t, kLayerCount> counts{};
  if (rate > 0) {
    const float n = dt * rate * kSpawnsPerRateSecond + spawnRemainder_;
    // Ties to even: half a ripple is carried, not started.
    const float rounded = std::nearbyint(n);
    // The remainder lies between -0.5 and 0.5. With dt 0.01 and rate 1, n is 2.5: two ripples
    // start and 0.5 is kept, so the next frame reaches 3.
    spawnRemainder_ = n - rounded;
    const auto c = static_cast<int32_t>(rounded);
    if (c != 0) counts = SpreadSpawns(c, Draw() * kLayerCount / kDrawRange);
  }
  for (int32_t i = 0; i < layerCount_; ++i)
    Step(layers_[static_cast<size_t>(i)], dt, counts[static_cast<size_t>(i)]);
}

// Ageing comes before spawning, so cells freed in this step can be taken again and new ripples
// keep their full life until the next step.
void RainRipplesSimulator::Step(Layer& layer, float dt, int32_t spawns) {
  for (size_t i = 0; i < layer.ripples.size();) {
    Ripple& ripple = layer.ripples[i];
    ripple.life -= dt;
    if (ripple.life < 0) {
      // The cell is copied first because the last ripple overwrites this entry. The index stays
      // put so that the moved ripple is aged too.
      const uint16_t cell = ripple.cell;
      ripple = layer.ripples.back();
      layer.ripples.pop_back();
      ReturnCell(layer, cell);
    } else {
      ++i;
    }
  }
  for (int32_t k = 0; k < spawns; ++k) {
    // With an empty pool the spawn is dropped, not carried over, and no random number is used.
    if (layer.freeCount == 0) continue;
    const uint16_t cell = layer.freeCells[static_cast<size_t>(--layer.freeCount)];
    const float life = LifeOfDraw(Draw());
    Append(layer, {life, 1.0f / life, cell});
  }
}

void RainRipplesSimulator::ReturnCell(Layer& layer, uint16_t cell) {
  if (layer.freeCount >= static_cast<int32_t>(kCellCount)) return;
  if (layer.freeCount == 0) {
    layer.freeCells[0] = cell;
  } else {
    const auto p =
        static_cast<size_t>(static_cast<uint32_t>(layer.freeCount) * Draw() / kDrawRange);
    // The cell at the random place p moves to the end and the returned one takes its place: A, B,
    // C with p = 1 becomes A, returned, C, B.
    layer.freeCells[static_cast<size_t>(layer.freeCount)] = layer.freeCells[p];
    layer.freeCells[p] = cell;
  }
  ++layer.freeCount;
}

// The room grows 64, 129, 259, 519, 1039, which exceeds the 1,024 cells after four steps. The
// ripple must not be an element of the same list, since reserve may move those.
void RainRipplesSimulator::Append(Layer& layer, const Ripple& ripple) {
  if (layer.ripples.size() >= layer.capacity) {
    layer.capacity = 2 * layer.capacity + 1;
    layer.ripples.reserve(layer.capacity);
  }
  layer.ripples.push_back(ripple);
}

TargetSize RainRipplesSimulator::LayerTargetSize(uint32_t outputWidth, uint32_t outputHeight) {
  return ChooseTargetSize(kLayerWantedSize, kLayerWantedSize, outputWidth, outputHeight);
}

uint32_t RainRipplesSimulator::FillLayerConstants(uint32_t index) {
  const Layer& layer = layers_[index];
  const auto n = static_cast<uint32_t>(
      std::min<size_t>(layer.ripples.size(), static_cast<size_t>(kDrawnPerLayer)));
  constants_[4] = 1.0f / 32.0f;
  constants_[5] = 1.0f / 64.0f;
  constants_[6] = 0;
  constants_[7] = 0;
  // Rows past n keep values from an earlier layer; the draw covers 2 * n triangles and so leaves
  // them out.
  for (uint32_t j = 0; j < n; ++j) {
    const Ripple& ripple = layer.ripples[j];
    float* const row = constants_.data() + 4 * (2 + j);
    row[0] = static_cast<float>(ripple.cell & 0xff);
    row[1] = static_cast<float>(ripple.cell >> 8);
    // The share of life left: 1 at the start, 0.5 for 0.25 s left of 0.5 s.
    row[2] = ripple.life * ripple.inverseLife;
    row[3] = 0;
  }
  return n;
}

void RainRipplesSimulator::RenderLayers(MaterialRenderer& renderer, int32_t context,
                                        uint32_t outputWidth, uint32_t outputHeight,
                                        Texture* ripplesMap) {
  ReleaseLayers();
  for (CachedTargetHandle& target : targets_)
    target = PostProcessEffect::AcquireTarget(kLayerFormat, kLayerWantedSize, kLayerWantedSize,
                                              outputWidth, outputHeight, 0);
  const bool bound = renderer.BindCachedVertices(context, cachedQuads_, quads_.data(),
                                                 static_cast<uint32_t>(quads_.size()),
                                                 sizeof(quads_[0]), declaration_);
  if (vertexShader_ != nullptr && pixelShader_ != nullptr)
    renderer.SetShaders(context, vertexShader_, pixelShader_);
  const float zeros[4] = {};
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    renderer.PushTarget(context, targets_[i].target);
    // Clearing happens even with no ripple to draw, so an empty layer shows the clear colour and
    // not the target's old contents.
    renderer.ClearTarget(context, kLayerClearColour);
    renderer.SetPixelTexture(context, 0, ripplesMap);
    SetSampler(renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
    const uint32_t n = FillLayerConstants(i);
    renderer.SetConstants(context, 1, 2, constants_.data(), kConstantRegisters);
    renderer.SetConstants(context, 0, 0, zeros, 1);
    if (bound && n > 0) {
      MaterialGeometry geometry;
      geometry.primitiveType = 4;
      geometry.elementCount = 2 * n;
      geometry.firstVertex = static_cast<uint32_t>(cachedQuads_.byteOffset / sizeof(quads_[0]));
      renderer.Draw(context, geometry, false);
    }
    renderer.PopTarget(context);
  }
}

void RainRipplesSimulator::BindLayers(MaterialRenderer& renderer, int32_t context,
                                      uint32_t firstSlot) const {
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    renderer.SetPixelTexture(context, firstSlot + i, targets_[i].target);
    SetSampler(renderer, context, firstSlot + i, AddressMode::kWrap, SamplerFilterKind::kLinear);
  }
}

void RainRipplesSimulator::ReleaseLayers() {
  for (CachedTargetHandle& target : targets_)
    if (target.slot != 0) target.Reset();
}

}  // namespace zrn
