#pragma once
// The lights of a world: one world light (the sun), static lights placed at
// a position, and dynamic lights that follow an owner entity. Scripts reach
// them through handles (a dynamic light's is its slot plus one, a static
// light's is the light itself); the renderer reads the records. Also the
// aerial fog, which tells how much light gets through a height-dependent
// exponential fog between two points.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/base_world/base_world.h"

namespace zrn {

class Entity;
class WeakPtrTracker;

enum LightType : int32_t {
  kLightAmbient = 1,
  kLightPoint = 2,
  kLightSpot = 3,
  kLightDirectional = 4,
};

namespace LightFlags {
inline constexpr uint32_t kCheap = 0x1;
inline constexpr uint32_t kCastShadow = 0x2;
inline constexpr uint32_t kWorld = 0x20;
inline constexpr uint32_t kDynamic = 0x8000000;
}  // namespace LightFlags

using LightColour = std::array<float, 4>;

struct LightParams {
  int32_t type = kLightPoint;
  uint32_t flags = 0;
  // One bit per camera index.
  uint32_t cameraMask = 0xFFFFFFFFu;
  float position[3] = {0, 0, 0};
  // The cosine of the cone's half angle.
  float coneCos = 0;
  float direction[3] = {0, 0, -1};
  float radius = 0;
  LightColour colour{};
  LightColour colour2{};
  LightColour colour3{};
  // Released when a dynamic light is removed.
  std::shared_ptr<void> attachment;
  // What the renderer reads.
  float factors[3] = {1, 1, 1};
  std::atomic<uint32_t> renderWord{0};
};

// Light memory comes from the engine's small-block allocator, not from the
// general heap: lights and their links are many, small and short-lived.
struct SmallBlockObject {
  static void* operator new(size_t size);
  static void operator delete(void* block);
};

// The world's handles are Light pointers: a light is one.
class ILight : public Light, public LightParams, public SmallBlockObject {};

class DynamicLight final : public ILight {
 public:
  explicit DynamicLight(Entity* owner);
  ~DynamicLight() override;
  // Null once the owner is deleted or gone.
  Entity* Owner() const;

 private:
  // Weak: the light outlives a deleted owner until it is removed.
  WeakPtrTracker* owner_ = nullptr;
};

class StaticLight;
// A link between a static light and a drawn component; it sits in the
// light's list and in the component's.
struct LightLink : SmallBlockObject {
  StaticLight* light = nullptr;
  LightLink* nextOfLight = nullptr;
  LightLink** backOfLight = nullptr;
  LightLink* nextOfComponent = nullptr;
  LightLink** backOfComponent = nullptr;
  void UnlinkFromComponent();
};

class StaticLight final : public ILight {
 public:
  StaticLight() = default;
  // Unlinks and frees every link from both of its lists.
  ~StaticLight() override;
  StaticLight(const StaticLight&) = delete;
  StaticLight& operator=(const StaticLight&) = delete;

  // Makes a link of this light and puts it at the head of the component's list.
  LightLink* Link(LightLink*& componentHead);
  const LightLink* Links() const { return links_; }

 private:
  LightLink* links_ = nullptr;
};

class WorldLight final : public ILight {
 public:
  float exposure = 1.0f;
  float exposureFactor = 1.0f;
  LightColour quarterColour{0.2f, 0.2f, 0.2f, 0.2f};
  LightColour quarterColour2{0.2f, 0.2f, 0.2f, 0.2f};
  LightColour white{1, 1, 1, 1};
  LightColour white2{1, 1, 1, 1};
  float shading[3] = {0.5f, 0.7f, 1.0f};
  // Negative: the exposure follows the camera.
  float fixedExposure = -1.0f;
};

class Fog {
 public:
  virtual ~Fog() = default;
  // How much of the light from `from` reaches `to`: 0 to 1.
  virtual float GetTransmittance(const Vector3& from, const Vector3& to) const = 0;
};

class AerialFog final : public Fog {
 public:
  // The default the renderer's vector is copied from at Init.
  static constexpr float kDefaultVector[4] = {0, 0, 0, 0};

  // Called by the landscape's construction.
  void Init(BaseWorld* landscape);
  float GetTransmittance(const Vector3& from, const Vector3& to) const override;

  // 1: aerial (renderFloats hold the fog colour and a second colour), 2:
  // linear (the fog colour, then the start, end and a third value).
  static constexpr int32_t kModeAerial = 1;
  static constexpr int32_t kModeLinear = 2;

  BaseWorld* landscape = nullptr;
  int32_t mode = kModeAerial;
  float renderFloats[8] = {};
  float renderVector[4] = {};
  float distanceScale = 0;
  float distanceBias = 0;
  float heightFalloff = 1e-6f;
  float density = 1e-6f;
  float exponentBias = 0;
  float heightOffset = 0;
};

// The lights the renderer gathers for one drawn component.
struct ComponentLightList {
  static constexpr int32_t kMaxLights = 64;
  int32_t count = 0;
  bool full = false;
  bool complete = false;
  const ILight* lights[kMaxLights] = {};
};

// Whether the light shines for the camera (bit cameraIndex of its mask).
bool TestLightMask(const ILight& light, int32_t cameraIndex);

// What a view offers the light gathering: its camera, its dynamic lights,
// and whether it takes a light. The server's view takes every light.
class LightView {
 public:
  virtual ~LightView() = default;
  int32_t cameraIndex = 0;
  int32_t dynamicLightCount = 0;
  const ILight* const* dynamicLights = nullptr;
  virtual bool Accepts(const ILight& /*light*/) const { return true; }
};

// What a derived world may set for its world light: when its query with
// the value 1.0 answers true, the light's direction keeps its vertical
// part as given instead of having it clamped.
class WorldLightQuery {
 public:
  virtual ~WorldLightQuery() = default;
  virtual bool Query(float value) const = 0;
};

class VisualObject;

// What a drawn component keeps of its lights.
struct LightComponent {
  static constexpr uint32_t kRefreshLights = 0x20000;
  // The visual object whose light links these are: told to release them
  // when a refresh is asked for. None: nothing to release.
  VisualObject* visual = nullptr;
  uint32_t flags = 0;
  LightLink* lightLinks = nullptr;
  uint32_t lightStamp = 0;
  uint32_t dynamicLightMask = 0;
};

}  // namespace zrn
