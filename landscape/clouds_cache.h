#pragma once
// What the cloud drawing keeps between frames: per cloud model the placed
// instances and the nearest of them, per cloud layer the grid rectangle,
// drift and camera position last used. The server draws nothing, so only
// the Landscape's world changes reset it.

#include <array>
#include <limits>
#include <vector>

#include "core/math/matrix4.h"

struct CloudInstance {
  Matrix4 transform{};
  float colour[4] = {1, 1, 1, 1};
};

struct CloudLayerState {
  int rect[4] = {0, 0, 0, 0};
  Vector3 drift;
  Vector3 camera;
};

struct CloudsCache {
  static constexpr int kModels = 4;
  static constexpr int kLayers = 3;
  static constexpr size_t kMaxInstances = 500;

  std::array<std::vector<CloudInstance>, kModels> instances;
  std::array<float, kModels> nearestDistance2{};
  std::array<CloudLayerState, kLayers> layers{};

  CloudsCache() { Reset(); }
  // No instances, every nearest distance the largest float.
  void Reset() {
    for (std::vector<CloudInstance>& list : instances) list.clear();
    nearestDistance2.fill(std::numeric_limits<float>::max());
    layers = {};
  }
};
