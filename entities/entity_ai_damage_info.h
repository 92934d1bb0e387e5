#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/strings/rstring.h"

// Where a hit touched an entity's skinned model: the contact point (model
// space x, y, z) and the skeleton bones there with their weights.
struct EntityDamageInfo {
  struct BoneWeight {
    int32_t bone = -1;
    RString name;
    float weight = 0.0f;
  };
  std::array<float, 3> contact{};
  std::vector<BoneWeight> bones;
};
