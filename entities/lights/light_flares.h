#pragma once
// The flares a lit object shows of its light groups: per group, a flare at
// each light's place facing along its beam, handed to the drawing engine
// while the camera is near enough for the flare's size. A dedicated server
// has no camera and draws nothing, so it never draws one.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Engine;
struct EntityLightConfig;

struct LightFlare {
  // Model space; the direction of unit length.
  Vector3 position;
  Vector3 direction{0.0f, 0.0f, 1.0f};
  float size = 1.0f;
};

struct LightFlareGroup {
  std::vector<LightFlare> flares;
  // What the engine weighs the flare's view angle by: the cosine of half
  // the beam's opening and the flare's angle bias.
  float values[2] = {0.0f, 0.0f};
};

class LightFlares {
 public:
  // The configuration's groups in its order: a flare at each reflector's
  // flare point (its position point without one) along its beam, then one
  // group of one flare per point light, seen from every side.
  static LightFlares FromLightConfig(const EntityLightConfig& config);

  void AddGroup(LightFlareGroup group) { groups_.push_back(std::move(group)); }
  int32_t GroupCount() const { return static_cast<int32_t>(groups_.size()); }

  // Hands the engine each flare of the group, placed by the object's
  // transform, that the camera is near enough to see; returns how many.
  // None for a group out of range.
  int32_t Draw(int32_t group, const Matrix4& transform, const Vector3& camera, const char* texture,
               float callerValue, Engine& engine) const;

  // The flare's quad: centre 0.01 m back along the beam, one axis of the
  // size and one of 0.8 times it, both across the beam.
  static void FlareAxes(const Vector3& direction, float size, Vector3& axisU, Vector3& axisV);
  // A flare of this size is seen within this many metres per unit of size.
  static constexpr float kVisibleMetresPerSize = 1000.0f;

 private:
  std::vector<LightFlareGroup> groups_;
};
