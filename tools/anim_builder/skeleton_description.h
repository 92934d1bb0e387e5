#pragma once
// The bone set of a skeleton as the sample tools share it: one JSON file
// of the skeleton's name and its bones in order, each with its parent (an
// earlier bone, or none) and its rest position in model space.
//
//   {"name": "human", "bones": [{"name": "pelvis", "parent": "",
//                                "position": [0, 1, 0]}, ...]}

#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "modelanim/skeletal/skeleton_source.h"

namespace skeleton_description {

struct Bone {
  std::string name;
  // Empty for a top-level bone.
  std::string parent;
  Vector3 position;
  // The index of the parent in the list; -1 for none.
  int parentIndex = -1;
};

struct BoneSet {
  std::string name;
  std::vector<Bone> bones;

  // -1 when the skeleton has no bone of that name.
  int FindBone(const std::string& name) const;
};

// False with the error (naming the field at fault) when the text is no
// such description: names must be lower-case letters, digits and "_",
// unique, and every parent a bone listed before its child.
bool ReadSkeleton(const std::string& json, BoneSet& skeleton, std::string& error);
// The same from a file; the error names the file.
bool ReadSkeletonFile(const std::string& path, BoneSet& skeleton, std::string& error);

// The skeleton's class for a configuration's CfgSkeletons.
std::string SkeletonClassText(const BoneSet& skeleton);
// A skeleton source of the bones, in hierarchy order.
Ref<SkeletonSource> MakeSource(const BoneSet& skeleton);

}  // namespace skeleton_description
