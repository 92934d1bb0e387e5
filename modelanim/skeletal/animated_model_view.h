#pragma once
// What the moves, the limb solver and the collision capsules read of a
// model, and what the capsules write into an entity's animated copy of a
// level. The models implement both; the animation code never sees them.

#include <cstdint>
#include <memory>

#include "core/math/vector3.h"
#include "core/strings/interned_string.h"
#include "core/strings/rstring.h"
#include "modelanim/skeletal/animation_blend.h"
#include "modelanim/skeletal/skeleton.h"

// A vertex's bones: up to four pairs of a bone-list entry byte (255 for
// none) and a weight byte out of 255, entry first.
struct VertexBoneWeights {
  int32_t count = 0;
  uint8_t pairs[8] = {255, 0, 255, 0, 255, 0, 255, 0};
};

class AnimatedModelView {
 public:
  virtual ~AnimatedModelView() = default;

  // Null without a skeleton.
  virtual const Skeleton* GetSkeleton() const = 0;
  // -1 without a skeleton or such a bone.
  virtual int32_t FindSkeletonBone(const InternedString& name) const = 0;
  // The zero vector when the memory level lacks the point.
  virtual Vector3 MemoryPoint(const char* name) const = 0;

  // A level is read between these two calls.
  virtual void LockLevel(int32_t level) = 0;
  virtual void UnlockLevel(int32_t level) = 0;
  // Null for a level without skinning data.
  virtual const SkeletalLevelBones* LevelBones(int32_t level) const = 0;
  virtual int32_t PointCount(int32_t level) const = 0;
  virtual Vector3 PointPosition(int32_t level, int32_t point) const = 0;
  // Null for a point without bone weights.
  virtual const VertexBoneWeights* PointWeights(int32_t level, int32_t point) const = 0;

  // The geometry level, negative when the model has none.
  virtual int32_t GeometryLevel() const = 0;
  virtual int32_t SelectionCount(int32_t level) const = 0;
  virtual const InternedString& SelectionName(int32_t level, int32_t selection) const = 0;
  virtual int32_t SelectionVertexCount(int32_t level, int32_t selection) const = 0;
  virtual int32_t SelectionVertex(int32_t level, int32_t selection, int32_t index) const = 0;
  // Added to a vertex's position gives the model file's coordinates.
  virtual Vector3 CentringOffset() const = 0;
  // Whether the level's convex components include one of that id.
  virtual bool HasComponent(int32_t level, int32_t id) const = 0;

  // What the animated parts of a model bind their levels through.
  // Whether the model's animation kind is skeleton-animated: only such a
  // model binds its parts to bones.
  virtual bool IsSkeletonAnimated() const = 0;
  virtual int32_t LevelCount() const = 0;
  // The level that holds the named points, negative when the model has none.
  virtual int32_t MemoryLevel() const = 0;
  virtual RString ModelName() const = 0;
  virtual float LevelResolution(int32_t level) const = 0;
  // The level's resolution as the report lines name it.
  virtual RString LevelResolutionName(int32_t level) const = 0;
};

// Loads a model of its own, outside the model bank, for a while.
class AnimatedModelLoader {
 public:
  virtual ~AnimatedModelLoader() = default;
  // Null when the model does not load.
  virtual std::unique_ptr<AnimatedModelView> Load(const RString& name) = 0;
};

// An entity's animated copy of a level, as the collision capsules write it.
class CapsuleTarget {
 public:
  virtual ~CapsuleTarget() = default;
  virtual void SetAnimatedVertex(int32_t vertex, const Vector3& position) = 0;
  virtual void SetComponentEnabled(int32_t component, bool enabled) = 0;
};
