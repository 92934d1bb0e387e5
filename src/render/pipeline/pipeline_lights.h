#pragma once
// The view's local lights: at most 64 registered per view, each once, and
// the pass that lights each layer's objects in batches of at most 64
// lights, of which at most 4 cast shadows through maps drawn in the batch.
//
// Registration may run on any render thread: a light stamped with the
// view answers its index without a lock; registering takes the spin lock
// on the list. The stamp is the lights' own view count, never 0, so a new
// light and a light of an earlier view (a world's frame value may repeat,
// and is 0 without a world) are always registered afresh. A light's index is its place in the
// records and in the light-face lists (8 + face * 64 + index).

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "resources/textures/procedural_texture.h"
#include "src/render/pipeline/pipeline_cascades.h"
#include "src/render/pipeline/pipeline_items.h"
#include "src/render/pipeline/pipeline_pass_context.h"

namespace zrn {

class LocklessStackAlloc;
class RenderTarget;
class Texture;

// What the pipeline copies of a light.
struct LightState {
  static constexpr uint8_t kPoint = 2;
  static constexpr uint8_t kSpot = 3;
  static constexpr uint8_t kSun = 4;
  static constexpr uint32_t kCastsShadows = 1u << 1;
  static constexpr uint32_t kGlobal = 1u << 5;

  uint8_t type = kPoint;
  uint32_t flags = 0;
  Vector3 position;
  Matrix3 orientation = kIdentityMatrix3;
  float cone = 0;
  float range = 0;
  uint32_t minLevel = 0;
};

// The scene's light: its state and what the pipeline stamps on it.
struct PipelineLight {
  LightState state;
  std::atomic<uint32_t> stamp{0};
  std::atomic<int32_t> index{-1};
};

struct LightRecord {
  int32_t index = -1;
  LightState light;
  // Filled by the pass for the resolve.
  std::array<float, 16> shadowMatrix{};
  Texture* shadowMap = nullptr;
};

// What registration compares a light with.
struct LightViewFacts {
  uint32_t lightLevel = 2;
  Vector3 camera;
  float targetHeight = 0;
  PlaneSet planes;
};

class PipelineLights {
 public:
  static constexpr uint32_t kMaxLights = 64;

  // Forgets the previous view's lights.
  void BeginView(const LightViewFacts& facts);
  // The light's index in the view, or -1 when it is refused.
  int32_t AddLight(PipelineLight& light, bool force);

  uint32_t Count() const { return static_cast<uint32_t>(records_.size()); }
  const LightRecord& Record(uint32_t index) const { return records_[index]; }
  LightRecord& Record(uint32_t index) { return records_[index]; }
  // Each light's type, for the merge.
  std::span<const uint8_t> Types() const { return types_; }
  // 6 bits per light (bit 6 * light + face) of the faces that can see the
  // box; false when none.
  bool GetLightFaceMask(const Box3& box, std::array<uint8_t, 48>& mask) const;
  // Packed light lists the frame memory had no room for; their lit lists
  // were not drawn.
  uint64_t RefusedPacks() const { return refusedPacks_.load(std::memory_order_relaxed); }
  void CountRefusedPack() const { refusedPacks_.fetch_add(1, std::memory_order_relaxed); }

 private:
  bool Accepts(const LightState& light) const;

  LightViewFacts facts_;
  uint32_t view_ = 0;
  std::vector<LightRecord> records_;
  std::vector<uint8_t> types_;
  std::atomic<bool> locked_{false};
  mutable std::atomic<uint64_t> refusedPacks_{0};
};

// The orientation of a point light's face f (0 to 5).
Matrix3 PointFaceOrientation(uint32_t face);

// One batch of the light-list pass, by kind.
struct LightBatch {
  static constexpr uint32_t kMaxShadowed = 4;
  static constexpr uint32_t kMaxLights = 64;

  std::vector<uint32_t> shadowedSpots;
  std::vector<uint32_t> spots;
  std::vector<uint32_t> shadowedPoints;
  std::vector<uint32_t> points;
  // Each shadowed point light's size level (0 to 3).
  std::vector<uint32_t> pointLevels;

  uint32_t Size() const {
    return static_cast<uint32_t>(shadowedSpots.size() + spots.size() + shadowedPoints.size() +
                                 points.size());
  }
  uint32_t Shadowed() const {
    return static_cast<uint32_t>(shadowedSpots.size() + shadowedPoints.size());
  }
  bool Has(uint32_t light) const;
};

// The distinct lights the merged combinations name, in first appearance,
// those not below the count left out.
std::vector<uint32_t> CombinationLights(std::span<const MergedLightCombination> combinations,
                                        uint32_t count);

// Fills the batch from lights[position] on and moves position past the
// lights it took or passed over. A light takes a shadow map while the
// budget lasts and it has casters.
struct BatchFacts {
  const PipelineLights* lights = nullptr;
  const PipelineThreadData* merged = nullptr;
  uint32_t layer = 0;
  std::array<float, 4> origin{};
};
LightBatch NextLightBatch(const BatchFacts& facts, std::span<const uint32_t> order,
                          size_t& position, uint32_t& budget);

// The packed list the lit materials read: counts, then the records of the
// shadowed and other point lights, then of the shadowed and other spots.
// From the frame memory; null when it has no room.
uint8_t* PackLightList(const LightBatch& batch, const PipelineLights& lights,
                       LocklessStackAlloc& frameMemory);

struct LightPassInput {
  PipelineLights* lights = nullptr;
  PipelineThreadData* merged = nullptr;
  LocklessStackAlloc* frameMemory = nullptr;
  std::array<RenderTarget*, 4> spotMaps{};
  std::array<RenderTarget*, 16> omniMaps{};
  Texture* rotation = nullptr;
  uint32_t mapSize = 0;
  std::array<float, 8> viewValues{1, 1, 1, 1, 1, 1, 1, 1};
};

// Lights the layer: each batch's shadow maps, their resolve into the
// shadow mask's channels, then the lit lists of the combinations that use
// a light of the batch.
void RenderLightListPass(PassContext& context, uint32_t layer, const LightPassInput& input);

// The random rotations of the point-light shadows: a program-wide
// generator state carried across regenerations.
void FillOmniShadowRotTexels(uint8_t* texels, uint32_t rowBytes);
void ResetOmniShadowRotState();

class OmniShadowRotTexture final : public ProceduralTexture {
 public:
  explicit OmniShadowRotTexture(TextureDevice& renderer);

 protected:
  void GenerateLevel(const ProceduralLevel& level) override {
    FillOmniShadowRotTexels(level.data, level.rowBytes);
  }
};

}  // namespace zrn
