#pragma once
// Ground clutter types: the grass, flowers and stones a world's "Clutter"
// class names, each with its model, the distances its instances are shown
// at, its bending under interaction and its colour options; and one
// generated instance as the drawing takes it.

#include <array>
#include <cfloat>
#include <cstdint>

#include "core/math/color.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "models/lod_shape.h"
#include "objects/object.h"

// The drawable object of a clutter model; never placed in the world.
class GroundClutter final : public Object {
 public:
  // Marks the object's flags as those of clutter.
  static constexpr uint32_t kClutterFlag = 0x200000;

  explicit GroundClutter(LODShape* shape);
  uint32_t GetShapeFlags() const override { return Object::GetShapeFlags() | kClutterFlag; }
  uint32_t AdjustSpecialFlags(uint32_t flags) const override { return flags | kClutterFlag; }
  const Color& GetColor() const override { return colour_; }
  size_t MemorySize() const override { return sizeof(GroundClutter); }

 private:
  Color colour_{1.0f, 1.0f, 1.0f, 1.0f};
};

struct GroundClutterType {
  // The class name inside "Clutter"; surfaces name types by it.
  InternedString name;
  // Null when the model is absent or has no level.
  Ref<GroundClutter> clutter;
  Ref<LODShape> shape;
  // Instance scales between which bending fades in; FLT_MAX for types the
  // wind does not affect.
  float bendStart = FLT_MAX;
  float bendEnd = FLT_MAX;
  float scaleMin = 0;
  float scaleMax = 0;
  // Instances begin to be dropped at nearDist and are gone beyond farDist.
  float nearDist = 0;
  float farDist = 0;
  bool hasSurfaceColor = false;
  // Divides the ground colour under an instance.
  Color surfaceColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool noSatColor = false;

  // The levels drawn at a quality: (first, count); count 0 without levels.
  std::pair<int, int> LevelRange(int quality) const;
};

// One generated instance.
struct GroundClutterInfo {
  // The time that means a bend never happened.
  static constexpr float kNever = -FLT_MAX;

  Vector3 position;
  // The model axes after rotation, scale and the slope shear; and after
  // rotation and scale only.
  Matrix3 sheared;
  Matrix3 plain;
  float radius = 0;
  int32_t seed = 0;
  float slopeX = 0;
  float slopeZ = 0;
  Vector3 normal;
  Color colour{1.0f, 1.0f, 1.0f, 1.0f};
  float scale = 1;
  float bend[2] = {0, 0};
  // Seconds of the game clock.
  float bendTime = kNever;
  uint8_t random[4] = {0, 0, 0, 0};
};

// What the drawing takes of an instance.
struct ClutterDrawInstance {
  Matrix3 axes;
  Vector3 position;
  Color colour;
  // The scene's ground lighting at the instance (rain splashes).
  float lighting = 1;
  int32_t word = 0;
  const GroundClutter* objects[2] = {nullptr, nullptr};
};

// Fills the draw instance of the info at the time now (seconds of the same
// clock as the bend time) with the fade (0 fully shown).
void ConvertToInstance(const GroundClutterInfo& info, ClutterDrawInstance& out, float fade,
                       const GroundClutterType& type, float now);
// 1 / sqrt(x) from the integer estimate 0x5F3759DF with one Newton step.
float FastInverseSqrt(float x);
