// The sea surface, its waves when the engine animates water, and the
// highest water at a position: the sea or the water faces of objects.

#include <cmath>

#include "core/profiler/profiler.h"
#include "core/time.h"
#include "engine/engine.h"
#include "landscape/face_height.h"
#include "landscape/landscape.h"
#include "landscape/roadway_level.h"
#include "models/lod_shape.h"
#include "objects/object.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
// The wave map's scales and the units of a full turn of the polar map.
constexpr float kWaveScale1 = 0.04f;
constexpr float kWaveScale2 = 0.02f;
constexpr float kWaveMapUnits = 50.0f;
// A full turn of 2 pi comes to about 500 units.
constexpr double kPolarUnitsPerRadian = 79.57747;

// The % operator keeps the sign of the value, so -1 by 80000 is lifted to 79999 and phases stay
// continuous across time 0. The modulus must be positive.
int64_t PositiveModulo(int64_t value, int64_t modulus) {
  const int64_t rest = value % modulus;
  return rest < 0 ? rest + modulus : rest;
}

// The two wave phases at a game time: 0 to 8 every 80 s and 0 to 1 every 5 s.
struct WavePhases {
  float slow = 0.0f;
  float fast = 0.0f;
};

// The remainder is taken in integers before the conversion to float, so a long game time costs no
// precision. At 82500 ms both remainders are 2500, which gives slow = 0.25 and fast = 0.5.
WavePhases PhasesAt(int64_t milliseconds) {
  WavePhases phases;
  phases.slow = static_cast<float>(PositiveModulo(milliseconds, 80000)) * 0.0001f;
  phases.fast = static_cast<float>(PositiveModulo(milliseconds, 5000)) * 0.0002f;
  return phases;
}

// Takes a phase in turns, shifted by half a turn: 0 gives about 0, 0.25 gives -1 and 0.75 gives 1.
float Wave(double phase) { return static_cast<float>(std::sin(phase * kTwoPi - kPi)); }

}  // namespace

bool Landscape::IsWaterAnimated() const { return _engine != nullptr && _engine->IsWaterAnimated(); }

float Landscape::GetWaveHeight() const { return _weather != nullptr ? _weather->WaveHeight() : 0.0f; }

// With animated water this is the highest level the waves can reach, since SeaSurfaceY adds two
// waves of half the wave height each.
float Landscape::GetSeaLevel() const { return IsWaterAnimated() ? _seaLevel + GetWaveHeight() : _seaLevel; }

float Landscape::SeaSurfaceY(float x, float z) const {
  if (!IsWaterAnimated()) return _seaLevel;
  const WavePhases phases = PhasesAt(GlobalGameTime.Milliseconds());
  float u = 0.0f;
  float v = 0.0f;
  WaveMapCoords(u, v, kWaveScale2 * x, kWaveScale2 * z, GetWaterSegmentSize());
  // On the plain map v is 0.02 * z and the two constants multiply to 1, so m gains one turn per 50
  // units of z.
  const float m = v * kWaveMapUnits * kWaveScale2 + phases.slow;
  const float amplitude = GetWaveHeight() * 0.5f;
  // When the slow phase wraps from 8 to 0, these two phases drop by 2 and 3 whole turns, so the
  // surface does not jump.
  const float w1 = Wave(m * 0.25);
  const float w2 = Wave(m * 0.375);
  // The two slower waves shift this phase by at most 0.32 of a turn, which bends the crests
  // running across x.
  const float w3 = Wave(w1 * 0.2 + w2 * 0.12 + (u * kWaveMapUnits * kWaveScale1 + phases.fast));
  return amplitude * w3 + _seaLevel + amplitude * Wave(m);
}

void Landscape::WaveMapCoords(float& u, float& v, float x, float z, int waterSegmentSize) const {
  if (_engine != nullptr && waterSegmentSize > 0 && _engine->UsesPolarWaveMap()) {
    PolarWaveCoords(u, v, x, z);
    return;
  }
  u = x;
  v = z;
}

void Landscape::PolarWaveCoords(float& u, float& v, float x, float z) const {
  // The centre of the land is scaled by kWaveScale2, so x and z must arrive already scaled by it.
  // For 256 cells of 50 units it lies at 128.
  const double centre = static_cast<double>(_scenery->_landRange) * 0.5 * _scenery->_landGrid * kWaveScale2;
  const double a = x - centre;
  const double b = z - centre;
  v = static_cast<float>(std::atan2(a, b) * kPolarUnitsPerRadian);
  u = static_cast<float>(std::sqrt(a * a + b * b));
}

float Landscape::GetWaveParameters(float& firstScale, float& secondScale, float& amplitude) const {
  firstScale = kWaveScale1;
  secondScale = kWaveScale2;
  amplitude = GetWaveHeight() * 0.5f;
  return amplitude;
}

// Only some elements of base are assigned and the layers are read and advanced, so the caller must
// pass initialised matrices.
void Landscape::GetWaveAnimation(Matrix4& base, Matrix4& layer1, Matrix4& layer2, Matrix4& layer3) const {
  const int64_t milliseconds = GlobalGameTime.Milliseconds();
  const WavePhases phases = PhasesAt(milliseconds);
  base.orientation(0, 0) = 2.0f;
  base.orientation(1, 1) = 1.0f;
  base.position = Vector3(phases.fast, phases.slow, 0.0f);
  const float seconds = static_cast<float>(milliseconds) * 0.001f;
  const float x = (0.03f * std::sin(seconds * 0.5f) + 0.1f * seconds) * 0.1f;
  // This is ten times the fractional part of x: 2.3 rounds 1.8 to 2, leaving 0.3 and a climb of 3.
  const float climb = 10.0f * (x - std::nearbyint(x - 0.5f));
  struct Layer {
    Matrix4* transform;
    float k1;
    float k2;
  };
  const Layer layers[] = {{&layer1, 0.3f, 0.4f}, {&layer2, 0.2f, 0.3f}, {&layer3, 0.1f, 0.2f}};
  for (const Layer& layer : layers) {
    Matrix4& t = *layer.transform;
    const Matrix3& o = t.orientation;
    // Columns: aside 0, up 1, direction 2.
    t.position.x += climb * layer.k1 * std::sqrt(o(1, 1) * o(1, 1) + o(1, 2) * o(1, 2));
    t.position.y += climb * layer.k2 * std::sqrt(o(2, 1) * o(2, 1) + o(2, 2) * o(2, 2));
    t.position.z = 0.0f;
  }
}

// Starts from the sea and lets water faces only raise the result, so a face below the sea surface
// has no effect.
float Landscape::WaterSurfaceY(const Vector3& p) {
  float result = SeaSurfaceY(p.x, p.z);
  ForEachRoadwayObject(ObjectGridRange(p, p, 0.0f), 0, [&](Object& object) {
    const RoadwayLevel roadway(object);
    if (!roadway.Usable() || !roadway.WithinRadius(p) || !roadway.HasWaterSection()) return;
    const Vector3 local = roadway.ToModel(p);
    // The up direction is brought into model space to be compared with the face normals there,
    // which spares turning each normal.
    const Vector3 up = roadway.ModelUp();
    roadway.ForEachFace(RoadwaySections::kWaterOnly, [&](const RoadwayFaceView& face) {
      // Skips faces that are nearly vertical or turned the other way. The minus sign means that
      // accepted normals point against up.
      if (-face.normal.Dot(up) < 0.1f) return;
      FaceHeight hit;
      if (!FaceHeightAtPoint(*roadway.Faces(), face.offset, roadway.Positions(), face.normal, local, &hit)) return;
      // A face that follows the terrain takes its height from the ground at p. Otherwise the hit
      // goes back to world space first, as a model height is not a world height.
      const float candidate = roadway.TerrainFollowing()
                                  ? SurfaceY(p.x, p.z)
                                  : roadway.ToWorld(Vector3(local.x, hit.height, local.z)).y;
      result = std::max(result, candidate);
    });
  });
  return result;
}
