#pragma once
// Which lights a drawn frame lights with: the lights that matter from the
// camera, ordered by importance and cut to 32, then spread over a grid of
// 100 m cells around the camera so that a static object takes its cell's
// short, ordered list and only a dynamic one tests every active light.
//
// Lists are byte indices into the active lights, at most 31 an object;
// cell lists are reserved for 8 and reused across frames.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/math/vector3.h"
#include "entities/lights/light_positioned_colored.h"

// What the selection reads of a registered light.
struct LightCandidate {
  Light* light = nullptr;
  bool on = false;
  Vector3 position;
  // 2: adapts its brightness to daylight; 4: produces heat haze.
  uint32_t flags = 0;
  float brightness = 0.0f;
  // Its intensity against a white reference.
  float intensity = 0.0f;
  float size = 0.0f;
  // Written by the selection for a daylight-adapting light.
  float adaptationBoost = 1.0f;
  float heatHazeRadius = 0.0f;
  float heatHazePower = 0.0f;
};

// The light's facts as a candidate; false for a light that takes no part.
bool MakeLightCandidate(Light& light, LightCandidate& candidate);

using LightIndexList = std::vector<uint8_t>;

// What the selection reads of the frame.
struct LightSelectionView {
  Vector3 camera;
  // Luminance of the main light's diffuse colour.
  float mainLuminance = 0.0f;
  float viewDistance = 0.0f;
  // Pixels per unit of tangent: the screen half-width over the left tangent.
  float pixelsPerTangent = 0.0f;
};

// 1 / sqrt(x) by the bit trick with the constant 0x5F3759DF and one Newton step.
float QuickInvSqrt(float x);

class LightSelection {
 public:
  static constexpr size_t kMaxActive = 32;
  static constexpr float kCellSize = 100.0f;
  // The sphere around a 100 m cube.
  static constexpr float kCellRadius = 86.60254f;
  // The tuning values.
  float boostScale = 3.0f;
  float minimumIntensity = 0.05f;
  float minimumProjectedSize = 150.0f;

  // Candidates copied in that light the frame, ordered and cut to 32.
  void SelectActive(std::span<LightCandidate> candidates, const LightSelectionView& view);
  // The grid over the square of half-size min(fog range, object view
  // distance, 500 near or 1500) around the camera; released without active
  // lights. groundHeight gives the terrain or sea height at x, z.
  void SelectIntoGrid(float fogMaxRange, float objectViewDistance, bool near,
                      const std::function<float(float, float)>& groundHeight);
  void Clear();
  // The active lights that make heat haze (flag 4, on, a positive radius
  // times power) add their spots to drawing, 32 at most; whether any did.
  bool CollectHeatHaze(LightDrawing& drawing) const;

  const std::vector<LightCandidate>& Active() const { return active_; }
  const LightIndexList& AllActive() const { return allActive_; }
  const LightIndexList& NoLights() const { return noLights_; }
  // The cell containing x, z, the nearest edge cell beyond the grid.
  const LightIndexList& GridLightsAt(float x, float z) const;
  void LightsAtPoint(const Vector3& point, float radius, LightIndexList& out) const;
  void LightsAtGridPoint(float x, float z, float radius, float groundY, LightIndexList& out) const;
  // Ordered by importance seen from the sphere's point nearest the camera,
  // cut to maxPerObject.
  void SortObjectLights(const Vector3& point, float radius, LightIndexList& list) const;
  size_t CellCount() const { return grid_.size(); }
  std::array<int32_t, 4> GridRect() const { return rect_; }
  int32_t maxPerObject = 31;

 private:
  Vector3 camera_;
  std::vector<LightCandidate> active_;
  LightIndexList allActive_;
  LightIndexList noLights_;
  std::vector<LightIndexList> grid_;
  std::array<int32_t, 4> rect_{0, 0, -1, -1};
};
