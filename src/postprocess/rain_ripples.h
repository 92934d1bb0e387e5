#pragma once
// The splash rings of rain drops on wet ground: four layers of 32 x 32
// cells in which short-lived ripples start at random free cells and fade
// within 0.4 to 0.6 s, each layer stamped into a texture once per frame.
//
// A cell is either in its layer's free pool or held by exactly one live
// ripple of that layer, so a layer never holds more than its 1,024 cells.
// Spawning takes cells from the pool's end and returns go to random places,
// so a freed cell is not reused at once.

#include <array>
#include <cstdint>
#include <vector>

#include "src/postprocess/post_process_effect.h"

namespace zrn {

class MaterialRenderer;
class PostProcessEffect;
class RendererShader;
class Texture;

class RainRipplesSimulator {
 public:
  static constexpr uint32_t kLayerCount = 4;
  static constexpr uint32_t kGridSize = 32;
  static constexpr uint32_t kCellCount = kGridSize * kGridSize;
  static constexpr uint32_t kDrawnPerLayer = 180;
  static constexpr uint32_t kFirstCapacity = 64;
  static constexpr uint32_t kConstantRegisters = 2 + kDrawnPerLayer;

  struct Ripple {
    float life = 0;
    float inverseLife = 0;
    uint16_t cell = 0;
  };
  struct Layer {
    int32_t freeCount = 0;
    std::array<uint16_t, kCellCount> freeCells{};
    std::vector<Ripple> ripples;
    // The list's room: 64 at first, then 2n + 1 whenever it is full.
    uint32_t capacity = 0;
  };

  RainRipplesSimulator();
  ~RainRipplesSimulator();
  RainRipplesSimulator(const RainRipplesSimulator&) = delete;
  RainRipplesSimulator& operator=(const RainRipplesSimulator&) = delete;

  // The layers shuffled from the shared random state, the quads and the
  // layer shaders of the "RainEffect" class (kept as they were without it).
  bool Init();
  // Ages every ripple by dt and starts dt x rate x 250 new ones over the
  // layers, the fraction carried to the next frame.
  void Advance(float dt, float rate);
  // Each layer drawn into a target of the cache with the encoded ripple
  // texture; the targets are held until ReleaseLayers.
  void RenderLayers(MaterialRenderer& renderer, int32_t context, uint32_t outputWidth,
                    uint32_t outputHeight, Texture* ripplesMap);
  void BindLayers(MaterialRenderer& renderer, int32_t context, uint32_t firstSlot) const;
  void ReleaseLayers();

  int32_t LayerCount() const { return layerCount_; }
  const Layer& LayerAt(uint32_t index) const { return layers_[index]; }
  float SpawnRemainder() const { return spawnRemainder_; }
  RenderTarget* LayerTarget(uint32_t index) const { return targets_[index].target; }
  RendererShader* LayerVertexShader() const { return vertexShader_; }
  RendererShader* LayerPixelShader() const { return pixelShader_; }
  // The vertex constants of a layer's draw as they stand after the last
  // layer drawn (registers 2 + j for its first 180 ripples).
  const std::array<float, 4 * kConstantRegisters>& LayerConstants() const { return constants_; }
  // Writes the layer's registers; the number of ripples drawn.
  uint32_t FillLayerConstants(uint32_t layer);

  // The spawn counts per layer for a frame's count and start layer.
  static std::array<int32_t, kLayerCount> SpreadSpawns(int32_t count, uint32_t startLayer);
  static float LifeOfDraw(uint32_t draw);
  // The size of a layer's target for an output: the largest power-of-two
  // fraction not smaller than 512 on either side, or the output's own.
  static TargetSize LayerTargetSize(uint32_t outputWidth, uint32_t outputHeight);

 private:
  void Step(Layer& layer, float dt, int32_t spawns);
  static void ReturnCell(Layer& layer, uint16_t cell);
  static void Append(Layer& layer, const Ripple& ripple);
  void ReleaseShaders();

  RendererShader* vertexShader_ = nullptr;
  RendererShader* pixelShader_ = nullptr;
  uint32_t declaration_ = 0;
  std::vector<std::array<float, 3>> quads_;
  CachedVertices cachedQuads_;
  std::array<CachedTargetHandle, kLayerCount> targets_{};
  int32_t layerCount_ = 0;
  std::array<Layer, kLayerCount> layers_{};
  float spawnRemainder_ = 0;
  std::array<float, 4 * kConstantRegisters> constants_{};
};

}  // namespace zrn
