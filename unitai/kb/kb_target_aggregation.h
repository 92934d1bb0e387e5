#pragma once
// Groups what a speaker reports of targets into a few aggregated reports:
// candidates of one side and related types close in place and time stay
// together, others are split off while the split scores better. Each
// aggregation knows its side (4 when mixed), the nearest type all its
// members derive from, the sphere round them, their time span and their
// best accuracy.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"

class EntityAIType;
class EntityType;

struct KBTargetCandidate {
  float accuracy = 0.0f;
  // 0 to 3 a side, 4 none.
  int32_t side = 4;
  // Null when the class names no entity AI type.
  const EntityAIType* type = nullptr;
  // (x, 0, z).
  Vector3 position{0.0f, 0.0f, 0.0f};
  float time = 0.0f;
};

struct KBTargetAggregation {
  int32_t side = 4;
  const EntityAIType* type = nullptr;
  Vector3 centre{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  float earliest = 0.0f;
  float latest = 0.0f;
  float bestAccuracy = 0.0f;
  // Indices into the candidates, in the order added.
  std::vector<int32_t> members;
};

// At most this many candidates are aggregated: the splitting grows with
// the cube of their number, and a script must not stall the frame. More
// are dropped with a line.
inline constexpr size_t kMaxAggregatedCandidates = 256;

// Steps from the type up to the nearest common ancestor of both, the
// smaller count; 10 without a type or a common ancestor.
int32_t KBTypeDistance(const EntityType* a, const EntityType* b);
// The types on the parent chain from the type to the root, itself counted.
int32_t KBTypeChainLength(const EntityType* type);
float KBAggregationScore(const KBTargetAggregation& aggregation);

// The aggregations, ordered by best accuracy, highest first.
std::vector<KBTargetAggregation> AggregateTargets(const std::vector<KBTargetCandidate>& candidates);
