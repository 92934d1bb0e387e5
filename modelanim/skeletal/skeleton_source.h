#pragma once
// The skeleton description a model names: its bones, each with its parent,
// in hierarchy order (every parent before its children), read once from
// the configuration or from a binarized model. Models of one skeleton share
// one source through the skeleton source bank.

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"

class ParamEntry;
class SerializeBinStream;

struct SkeletonBone {
  InternedString name;
  // Empty for a top-level bone.
  InternedString parent;
  bool operator==(const SkeletonBone&) const = default;
};

class SkeletonSource : public RefCount {
 public:
  // More bones than a sub-skeleton map can index are refused.
  static constexpr int32_t kMaxBones = 65535;
  // A child count is one byte of the hierarchy.
  static constexpr int32_t kMaxChildren = 255;
  // Deepest skeleton class inheritance followed.
  static constexpr int32_t kMaxInheritanceDepth = 64;

  // An empty source; bones added later get their parents from FindParents.
  explicit SkeletonSource(RString name) : name_(std::move(name)) {}
  // From the configuration: the class of that name among the model's own
  // skeleton classes (null for none), else none for a name beginning with
  // '$', else the global CfgSkeletons class; then the parameters and the
  // hierarchy.
  SkeletonSource(const ParamEntry* modelSkeletonClasses, RString name);

  const RString& GetName() const { return name_; }
  int32_t BoneCount() const { return bones.Size(); }
  // The bone of that name, -1 when absent.
  int32_t FindBone(const char* boneName) const;
  // The parent's bone index, -1 for a top-level bone or a parent not among
  // the bones.
  int32_t ParentIndex(int32_t bone) const;

  // Appends the bones of the class, its inherited classes' bones first.
  void LoadBones(const ParamEntry& skeletonClass);
  // The pivots model and weapon bone of CfgSkeletonParameters >> name.
  void LoadParameters();
  // One parent index per bone, reporting parents that are not bones.
  void FindParents();
  // Orders the bones parents first, dropping those the top-level bones do
  // not reach (a cycle), and records the child counts.
  void BuildHierarchy();

  // The block of a model file, both ways: a flag byte (files of version 23
  // and above; 1 below), the bones as (name, parent) pairs, then from
  // version 41 one more text. Loading finds the parents and the hierarchy
  // without reordering. False when the block does not fit the data.
  bool SerializeBin(SerializeBinStream& stream, int32_t version);

  const AutoArray<int32_t>& Parents() const { return parents_; }
  // Child counts of the nodes in pre-order, the virtual root first.
  const std::vector<uint8_t>& Hierarchy() const { return hierarchy_; }
  // The bone of each pre-order node after the root; binarized sources only.
  const AutoArray<int32_t>& HierarchyBones() const { return hierarchyBones_; }
  const InternedString& PivotsModel() const { return pivotsModel_; }
  // Lower case; empty for none.
  const InternedString& WeaponBone() const { return weaponBone_; }

  uint8_t isDiscrete = 1;
  AutoArray<SkeletonBone> bones;
  // Kept for the binarized block; not used.
  InternedString extra;

 private:
  void LoadBonesOnChain(const ParamEntry& skeletonClass, std::vector<const ParamEntry*>& chain);
  void FillParents(bool reportInvalid);
  void AddBonePair(const char* bone, const char* parent, const RString& classPath);
  // The bones the top-level bones reach, in pre-order, with the child counts;
  // false (and nothing kept) when a node has more children than its byte holds.
  bool WalkHierarchy(AutoArray<int32_t>& order);

  RString name_;
  InternedString pivotsModel_;
  InternedString weaponBone_;
  std::vector<uint8_t> hierarchy_;
  AutoArray<int32_t> hierarchyBones_;
  AutoArray<int32_t> parents_;
};

class SkeletonSourceBank {
 public:
  // The source of that name, made from the configuration on first request.
  Ref<SkeletonSource> New(const ParamEntry* modelSkeletonClasses, const char* name);
  // The source of that name while a binarized model is read: a known one
  // reads the block into a temporary and is returned as it was; otherwise a
  // new one is made from the block. Null when the block does not read.
  Ref<SkeletonSource> LoadBin(const char* name, SerializeBinStream& stream, int32_t version);
  // The known source of that name; null for none.
  Ref<SkeletonSource> Find(const char* name);

 private:
  Ref<SkeletonSource> Add(const char* name, const Ref<SkeletonSource>& made);

  std::mutex lock_;
  std::vector<Ref<SkeletonSource>> sources_;
};

SkeletonSourceBank& GetSkeletonSourceBank();
