#pragma once
// Approach lights (a visual approach slope indicator, "CfgVehicles"
// classes whose simulation is "vasi"): seen from within 15 degrees of the
// approach line they show white above the glide slope and red below it,
// and nothing from the side or from behind. The light is a point sprite
// handed to the scene when it prepares the object for drawing; the server
// prepares nothing.

#include <cstddef>
#include <cstdint>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "models/animation_sections.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/lights/point_light.h"

class VASILightsType : public EntityAIType {
 public:
  explicit VASILightsType(const ParamEntryPtr& entry) : EntityAIType(entry) {}

  // "vasiSlope" and "enabled" (default on) after the type's own keys.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // Lights without an object id.
  Object* CreateObject(bool flag, const CreationRecord& record) override;
  Object* CreateEntity(bool flag) override { return CreateObject(flag, CreationRecord{}); }
  void InitShape() override;
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  bool IsGenericType() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(VASILightsType); }

  float Slope() const { return slope_; }
  bool Enabled() const { return enabled_; }
  const AnimationAnimatedTexture& WhiteLights() const { return white_; }
  const AnimationAnimatedTexture& RedLights() const { return red_; }
  const AnimationAnimatedTexture& OffLights() const { return off_; }

 private:
  float slope_ = 0;
  bool enabled_ = true;
  AnimationAnimatedTexture white_;
  AnimationAnimatedTexture red_;
  AnimationAnimatedTexture off_;
};

// What a camera sees of the lights.
enum class VASIZone : int32_t { kNone = 0, kWhite = 1, kRed = 2 };

// The zone of a camera given in the lights' model space (the lights look
// along -z), with the model's half extents across and up.
VASIZone VASIViewZone(Vector3 camera, float slope, float sizeX, float sizeY);

// The light's colour in a zone that shows one.
Color VASIZoneColor(VASIZone zone);
// The light's intensity under the scene's main light, before the drawing
// context's distance factor: (L(diffuse) / 2 + L(ambient)) x 5000 within
// [500, 15,000,000].
float VASIIntensity(const Color& mainDiffuse, const Color& mainAmbient);

class VASILights final : public EntityAI {
 public:
  static constexpr float kSimulationPeriod = 15.489f;

  VASILights(VASILightsType* type, const CreationRecord& record);

  bool IsAnimated(int32_t, bool) const override { return true; }
  int32_t GetAnimationDemand(int32_t) const override { return 1; }
  bool IsInActiveArea(int32_t) override { return true; }
  size_t MemorySize() const override { return sizeof(VASILights); }

  // Sets the sprite for a camera at the world position under the scene's
  // main light; false (nothing to draw) when disabled or in no zone.
  bool PrepareLight(const Vector3& camera, const Color& mainDiffuse, const Color& mainAmbient,
                    float distanceFactor) const;
  PointLight* Light() const { return light_.Get(); }
  // The sprite's brightness as last prepared.
  float LightIntensity() const { return intensity_; }

 private:
  const VASILightsType* LightsType() const;

  Ref<PointLight> light_;
  mutable float intensity_ = 0;
};
