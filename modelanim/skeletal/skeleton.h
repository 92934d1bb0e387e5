#pragma once
// The runtime skeleton models, animations and characters share: the bone
// names of its source in hierarchy order (a bone's index is its place),
// the pivot each bone turns about and the bone that carries a weapon.

#include <cstdint>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/links/tracked_link.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"
#include "modelanim/skeletal/skeleton_source.h"

// The proxies of one model level as the proxy binding sees them.
class SkeletonProxyLevel {
 public:
  virtual ~SkeletonProxyLevel() = default;
  virtual int32_t ProxyCount() const = 0;
  virtual int32_t ProxyBone(int32_t proxy) const = 0;
  virtual void SetProxyBone(int32_t proxy, int32_t bone) = 0;
  // The sorted vertices of the proxy's own selection.
  virtual std::vector<int32_t> ProxyVertices(int32_t proxy) const = 0;
  // The sorted vertices of the level's selection of that name (any case);
  // false when the level has none.
  virtual bool BoneVertices(const char* bone, std::vector<int32_t>& vertices) const = 0;
};

class Skeleton : public RefCount, public RemoveLinks {
 public:
  // The skeleton of no name: discrete, without bones.
  Skeleton() { initialized_ = true; }
  // The bank's construction: the source of that name from the source bank.
  explicit Skeleton(const InternedString& name);
  // Over a given source.
  Skeleton(const InternedString& name, const Ref<SkeletonSource>& source);

  // Takes the source's bones and loads the pivots its parameters name.
  void Init(const Ref<SkeletonSource>& source);

  const InternedString& GetName() const { return name_; }
  int32_t BoneCount() const { return bones_.Size(); }
  bool IsDiscrete() const { return isDiscrete_; }
  bool IsInitialized() const { return initialized_; }
  const Ref<SkeletonSource>& GetSource() const { return source_; }
  // One per bone in model coordinates; empty without a pivots model.
  const AutoArray<Vector3>& Pivots() const { return pivots_; }
  // Meaningful only while Pivots is not empty.
  int32_t WeaponBoneIndex() const { return weaponBoneIndex_; }

  // The index of the bone whose interned name shares the text's block; -1
  // when none does (an equal text that is not interned is not found).
  int32_t FindBone(const RString& name) const;
  // The first bone whose name equals the text ignoring ASCII case.
  int32_t FindBoneNoCase(const char* name) const;
  // The empty string for an index outside the bones.
  const RString& GetBoneName(int32_t bone) const;

  // Every proxy of the level gets no bone.
  void ResetProxyBones(SkeletonProxyLevel& level) const;
  // Each proxy takes the highest bone whose selection lies inside the
  // proxy's own selection.
  void AssignProxyBones(SkeletonProxyLevel& level) const;

  // Filled by the collision capsules of the skeleton.
  AutoArray<InternedString> collisionVertexPattern;
  AutoArray<int32_t> collisionGeomCompPattern;

 private:
  void LoadPivots(const SkeletonSource& source);

  InternedString name_;
  AutoArray<InternedString> bones_;
  bool isDiscrete_ = true;
  bool initialized_ = false;
  Ref<SkeletonSource> source_;
  AutoArray<Vector3> pivots_;
  int32_t weaponBoneIndex_ = -1;
};
