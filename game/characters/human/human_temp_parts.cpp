/*
 * Geometry and lookup helpers for a character on the animation graph. Build resolves bone names to
 * index pairs once, and the transform query then goes from model bone to graph bone to agent
 * without names.
 */
#include "game/characters/human/human_temp_parts.h"

#include <algorithm>

gamelib::AnimPhysBox HumanControllerBox(const Vector3& minimum, const Vector3& maximum) {
  constexpr float kFloor = 0.4f;
  // The top is the height above the shape's own lowest point: y from -0.2 to 1.6 gives a box from
  // 0.4 to 1.8, while x and z are kept.
  return {Vector3(minimum.x, kFloor, minimum.z),
          Vector3(maximum.x, std::max(maximum.y - minimum.y, kFloor), maximum.z)};
}

Vector3 HumanCameraPoint(const Matrix4& transform) {
  return transform.position + transform.orientation.Up() * 2.0f - transform.orientation.Direction() * 2.0f;
}

void HumanBoneAttachments::Build(std::span<const HumanBoneAttachment> pairs, const BoneLookup& modelBone,
                                 const BoneLookup& graphBone) {
  pairs_.clear();
  pairs_.reserve(pairs.size());
  for (const HumanBoneAttachment& pair : pairs) {
    const int32_t model = modelBone(pair.proxyBone);
    const int32_t graph = graphBone(pair.graphBone);
    if (model < 0 || graph < 0) continue;
    pairs_.push_back({model, graph});
  }
}

int32_t HumanBoneAttachments::GraphBoneOf(int32_t modelBone) const {
  if (modelBone < 0) return -1;
  for (const Pair& pair : pairs_)
    if (pair.modelBone == modelBone) return pair.graphBone;
  return -1;
}

bool HumanBoneAttachments::GetBoneTransform(gamelib::AnimPhysAgent& agent, int32_t modelBone, Matrix4& out) const {
  const int32_t graph = GraphBoneOf(modelBone);
  // A negative index stops the && before the agent is asked.
  return graph >= 0 && agent.GetBoneTransform(graph, out);
}
