#pragma once
// What the cloud drawing keeps between frames: per cloud model the placed
// instances and the nearest of them, per cloud layer the grid rectangle,
// drift and camera position last used.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/math/grid_rect.h"
#include "core/math/matrix4.h"

class Landscape;
class SkyScene;

struct CloudInstance {
  Matrix4 transform{};
  float colour[4] = {1, 1, 1, 1};
  // The layer it belongs to and its turn about the vertical axis.
  int32_t layer = 0;
  float rotation = 0;
};

struct CloudLayerState {
  GridRect rect;
  Vector3 drift;
  Vector3 camera;
};

// The three cloud layers: height factor (m) and drift rates in x and z.
struct CloudLayer {
  float heightFactor;
  float rateX;
  float rateZ;
};
inline constexpr CloudLayer kCloudLayers[3] = {{6000, 0.04f, 0.008f}, {4000, 0.024f, -0.004f}, {2000, 0.02f, -0.008f}};
// The side of a cloud cell in metres.
inline constexpr float kCloudCell = 6000;

struct CloudsCache {
  static constexpr int kModels = 4;
  static constexpr int kLayers = 3;
  static constexpr size_t kMaxInstances = 500;

  std::array<std::vector<CloudInstance>, kModels> instances;
  std::array<float, kModels> nearestDistance2{};
  std::array<CloudLayerState, kLayers> layers{};
  // Whether the layers hold a layout to move.
  bool built = false;

  CloudsCache() { Reset(); }
  // No instances, every nearest distance the largest float.
  void Reset() {
    for (std::vector<CloudInstance>& list : instances) list.clear();
    nearestDistance2.fill(std::numeric_limits<float>::max());
    layers = {};
    built = false;
  }
  // Moves the cached clouds with the camera and the drift, or lays them out
  // again over the rectangle (6000 m cells) when a layer's shifted
  // rectangle leaves the cached one.
  void Calculate(const Landscape& landscape, const GridRect& rect, const SkyScene& scene);
};
