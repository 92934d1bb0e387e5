/*
 * Gathers weights bone by bone, with a count per vertex that holds the four-bone limit across all
 * bones, hands them back as byte-weighted selections, and writes the configuration text that names
 * the skeleton.
 */
#include "tools/model_builder/bone_weights.h"

#include <cmath>

namespace model_builder {

bool BoneWeights::Add(const std::string& bone, int32_t vertex, float weight, std::string& error) {
  // Written as a negated range so that a NaN weight is refused too.
  if (!(weight > 0.0f && weight <= 1.0f)) {
    error = "a weight above 0 and at most 1 is expected";
    return false;
  }
  std::map<int32_t, uint8_t>& vertices = byBone_[bone];
  if (vertices.count(vertex) != 0) {
    error = "vertex " + std::to_string(vertex) + " is weighted twice by " + bone;
    return false;
  }
  if (bonesOfVertex_[vertex] >= kMaxBonesPerVertex) {
    error = "vertex " + std::to_string(vertex) + " follows more than four bones";
    return false;
  }
  ++bonesOfVertex_[vertex];
  // Scales to a byte: 0.5 gives 127.5, which rounds to 128.
  vertices[vertex] = static_cast<uint8_t>(std::lround(weight * 255.0f));
  // A weight of 0.001 rounds to 0, which would lose the vertex its bone, so 1 is the least.
  if (vertices[vertex] == 0) vertices[vertex] = 1;
  return true;
}

std::map<std::string, std::vector<WeightedIndex>> BoneWeights::Selections() const {
  std::map<std::string, std::vector<WeightedIndex>> selections;
  for (const auto& [bone, vertices] : byBone_) {
    std::vector<WeightedIndex>& points = selections[bone];
    for (const auto& [vertex, weight] : vertices)
      points.push_back({static_cast<int16_t>(vertex), weight});
  }
  return selections;
}

std::string ModelConfigText(const skeleton_description::BoneSet& skeleton,
                            const std::string& modelClass, const std::string& animations) {
  return "class CfgSkeletons\n{\n" + skeleton_description::SkeletonClassText(skeleton) +
         "};\nclass CfgModels\n{\n  class " + modelClass + "\n  {\n    skeletonName = \"" +
         skeleton.name + "\";\n" + animations + "  };\n};\n";
}

}  // namespace model_builder
