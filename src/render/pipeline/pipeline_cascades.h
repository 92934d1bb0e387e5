#pragma once
// The sun's shadow cascades: up to four nested light-space boxes around the
// camera's view, each drawn into its own depth map, and the test that tells
// a caster's box which cascades it must be drawn into.
//
// The sun direction is quantised so that the cascades do not swim as the
// sun moves; cascade corners are snapped to a 0.5 grid in light space. An
// object wholly inside a cascade is not drawn into the next larger one.
// Cascade c of n is mask bit n - 1 - c (key bit 27 + n - 1 - c), so the
// descending cascade list holds cascade 0's items first.

#include <array>
#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "resources/textures/procedural_texture.h"
#include "src/render/pipeline/pipeline_items.h"
#include "src/render/pipeline/pipeline_pass_context.h"
#include "src/render/pipeline/pipeline_view.h"

namespace zrn {

class RenderTarget;
class Texture;

// The camera as the passes see it: orientation columns aside, up and
// forward; frustum slopes tan(half angle) across and up.
struct PipelineCamera {
  static constexpr int32_t kPerspective = 2;

  Vector3 position;
  Matrix3 orientation = kIdentityMatrix3;
  float nearDistance = 0.1f;
  float farDistance = 0;
  float slopeAcross = 1;
  float slopeUp = 1;
  int32_t projectionType = kPerspective;
};

struct Box3 {
  Vector3 min;
  Vector3 max;
};

struct Cascade {
  PlaneSet planes;
  float width = 0;
  float height = 0;
  float depth = 0;
  // World-space centre of the box's face at its greatest depth.
  Vector3 origin;
  Box3 bounds;
  float minDepth = 0;
  bool drawn = false;
};

struct CascadeData {
  static constexpr uint32_t kMaxCascades = 4;

  uint32_t count = 0;
  uint32_t viewMask = 0;
  // Light basis rows; row 2 is the negated quantised sun direction.
  std::array<Vector3, 3> basis{};
  Vector3 sunDirection;
  std::array<float, kMaxCascades + 1> splits{};
  std::array<Cascade, kMaxCascades> cascades{};
  uint32_t sharedMask = 0;
  // The camera's own planes up to the last split.
  PlaneSet receivers;
  PipelineCamera camera;
  float depthExtent = 0;
  // Receiver planes facing the sun, and the others.
  uint32_t sunFacingMask = 0;
  uint32_t complementMask = 0;
  float shadowDistance = 0;
  // The rain mask's part: its value (above 0 when rain occluders are drawn)
  // and the direction rain falls in.
  float rainValue = 0;
  Vector3 rainFall{0, -1, 0};
};

// The camera's view volume from its near plane to the distance, relative
// to the camera: eight corners, or for other projections the eye and the
// four far corners. Answers how many.
uint32_t CameraVolumeCorners(const PipelineCamera& camera, float distance,
                             std::array<Vector3, 8>& corners);

// Elevation in steps of 1/48 degree, azimuth in steps of 1/96 degree.
Vector3 QuantiseSunDirection(const Vector3& direction);
// Rows 0 and 1 across the light, row 2 = -direction; reference the up axis
// (or, for the rain, the x axis).
std::array<Vector3, 3> LightBasis(const Vector3& direction, const Vector3& reference);

// The split distances s0 ... sn of an n-cascade view with maps of that
// size: geometric, then the first split kept within the map's limits.
std::array<float, CascadeData::kMaxCascades + 1> CascadeSplits(uint32_t count, float nearDistance,
                                                               float farDistance, uint32_t mapSize);

struct CascadeSetup {
  Vector3 sunDirection;
  uint32_t cascadeCount = 0;
  uint32_t mapSize = 0;
  // The material system's aspect ratio; no cascades unless above 0.
  float aspect = 0;
  float shadowDistance = 0;
  const Plane* clipPlane = nullptr;
};

// Sets the cascades of the view up; depthExtent comes in as the starting
// extent and goes out as the set's.
void SetupCascades(CascadeData& data, const CascadeSetup& setup, const PipelineCamera& camera,
                   const PlaneSet& shadowPlanes, float& depthExtent);

// The cascades the box must be drawn into (bit n - 1 - c for cascade c),
// and bit 7 when it matters for the rain mask.
uint32_t GetShadowMask(const CascadeData& data, const Box3& box);
inline constexpr uint32_t kRainMaskBit = 0x80;

// The next range [cursor, end) of the descending cascade list whose items
// belong to cascade c; false when there is no further range.
bool NextCascadeRange(const MeshItemSet& list, uint32_t cascade, uint32_t count, uint32_t viewMask,
                      uint32_t& cursor, uint32_t& end);

struct ShadowPassInput {
  const MeshItemSet* cascadeList = nullptr;
  // Light 0 exists and casts the sun's shadows (its flag 0x20).
  bool sunCastsShadows = false;
  bool shadowsDrawn = false;
  std::array<RenderTarget*, CascadeData::kMaxCascades> maps{};
  uint32_t mapSize = 0;
  Texture* rotation = nullptr;
  // The eight view values handed to the resolve.
  std::array<float, 8> viewValues{1, 1, 1, 1, 1, 1, 1, 1};
};

// Draws each cascade's items into its map, then resolves the maps into the
// shadow mask; without a sun shadow the mask is cleared to white.
void RenderShadowPass(PassContext& context, CascadeData& data, const ShadowPassInput& input);
void ResolveSunShadows(PassContext& context, const CascadeData& data, const ShadowPassInput& input);
void ClearShadowMask(PassContext& context);

// The 720-byte constant block of the sun resolve.
struct SunResolveConstants {
  std::array<float, 4> drawn{};
  std::array<float, 4> sunDirection{};
  std::array<float, 4> texel{};
  std::array<float, 4> fade{};
  std::array<float, 8> viewValues{};
  std::array<float, 4> scales{};
  std::array<float, 4> screen{};
  struct PerCascade {
    std::array<float, 16> shadowMatrix{};
    std::array<float, 4> previousCentre{0.5f, 0.5f, 0.5f, 0};
    std::array<float, 4> previousHalfSize{};
    std::array<float, 4> eye{};
    std::array<float, 4> range{};
  };
  std::array<PerCascade, CascadeData::kMaxCascades> cascades{};
  std::array<float, 20> spare{};
};
static_assert(sizeof(SunResolveConstants) == 720);
SunResolveConstants SunResolveBlock(const CascadeData& data, const ShadowPassInput& input,
                                    float screenWidth, float screenHeight, float viewFar);

// 32 x 32 texels of rotations that the resolves sample to spread their taps.
void FillShadowRotTexels(uint8_t* texels, uint32_t rowBytes);

class ShadowRotTexture final : public ProceduralTexture {
 public:
  explicit ShadowRotTexture(TextureDevice& renderer);

 protected:
  void GenerateLevel(const ProceduralLevel& level) override {
    FillShadowRotTexels(level.data, level.rowBytes);
  }
};

}  // namespace zrn
