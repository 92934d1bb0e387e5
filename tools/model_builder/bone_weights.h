#pragma once
// The bone weights of a skinned model's level as its description gives
// them: per bone a weighted selection of the level's vertices, at most four
// bones a vertex; and the model.cfg that names the model's skeleton.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "models/named_selection.h"
#include "tools/anim_builder/skeleton_description.h"

namespace model_builder {

class BoneWeights {
 public:
  static constexpr int kMaxBonesPerVertex = 4;

  // One bone's weight (above 0, at most 1) on a vertex; false with the
  // error when the weight is outside, the vertex already has four other
  // bones or the bone weighs it twice.
  bool Add(const std::string& bone, int32_t vertex, float weight, std::string& error);
  bool Empty() const { return byBone_.empty(); }
  // Per bone, its vertices in ascending order with their weight bytes.
  std::map<std::string, std::vector<WeightedIndex>> Selections() const;

 private:
  std::map<std::string, std::map<int32_t, uint8_t>> byBone_;
  std::map<int32_t, int> bonesOfVertex_;
};

// The model's configuration: its class in CfgModels naming the skeleton
// and holding the animations class text (empty for none), and the
// skeleton's class in CfgSkeletons.
std::string ModelConfigText(const skeleton_description::BoneSet& skeleton,
                            const std::string& modelClass, const std::string& animations = "");

}  // namespace model_builder
