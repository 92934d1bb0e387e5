/*
 * Serves a small in-memory model through AnimatedModelView, so tests can shape levels and
 * selections without a model file. A test adds a level, then puts selections into it by the index
 * it got back, and the view's queries read those same public vectors. Bone names given at
 * construction answer bone lookups at once, while the skeleton object exists only after
 * MakeSkeleton. Level, selection and point indices are not range-checked, so callers must pass
 * ones that exist. A separate helper compares vectors axis by axis.
 */
#pragma once
// A model of several levels for the animated parts: each level its points
// and named selections, a memory level or none, skeleton bones by name.

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/skeleton.h"
#include "modelanim/skeletal/skeleton_source.h"

namespace parts_test {

class PartsModel final : public AnimatedModelView {
 public:
  struct Selection {
    InternedString name;
    // Indices into the points of the level that owns the selection, not into the selection itself.
    std::vector<int32_t> points;
  };
  struct Level {
    float resolution = 1.0f;
    std::vector<Vector3> points;
    std::vector<Selection> selections;
  };

  explicit PartsModel(std::vector<std::string> bones = {}) : bones_(std::move(bones)) {}

  // Adds a level; returns its index.
  int32_t AddLevel(float resolution) {
    levels.push_back({resolution, {}, {}});
    return static_cast<int32_t>(levels.size()) - 1;
  }
  // A selection of new points at the given positions.
  void AddSelection(int32_t level, const char* name, const std::vector<Vector3>& positions) {
    // The index must be one that AddLevel returned. The reference stays valid through the loop
    // because only the level's inner vectors grow, not levels.
    Level& target = levels[static_cast<size_t>(level)];
    Selection selection{InternedString(name), {}};
    for (const Vector3& position : positions) {
      // Taken before the push, so it is the index of the point about to be added: in a level that
      // already holds 3 points, two positions get 3 and 4. Equal positions still become separate
      // points.
      selection.points.push_back(static_cast<int32_t>(target.points.size()));
      target.points.push_back(position);
    }
    target.selections.push_back(std::move(selection));
  }

  // A skeleton of the model's bones, for the holder's bone lists.
  void MakeSkeleton() {
    Ref<SkeletonSource> source(new SkeletonSource(RString("parts_skeleton")));
    // Bones go in by constructor order, the order FindSkeletonBone counts in, and each has an
    // empty parent name.
    for (const std::string& bone : bones_) source->bones.Add(SkeletonBone{InternedString(bone.c_str()), InternedString("")});
    skeleton = Ref<Skeleton>(new Skeleton(InternedString("parts_skeleton"), source));
  }

  const Skeleton* GetSkeleton() const override { return skeleton.Get(); }
  int32_t FindSkeletonBone(const InternedString& name) const override {
    for (size_t i = 0; i < bones_.size(); ++i) {
      // The comparison is exact, including case, and the first of two equal names wins.
      if (bones_[i] == name.CStr()) return static_cast<int32_t>(i);
    }
    return -1;
  }
  Vector3 MemoryPoint(const char*) const override { return {}; }
  // A net count rather than a flag: it is back at 0 once every lock has been matched by an unlock.
  void LockLevel(int32_t) override { ++locks; }
  void UnlockLevel(int32_t) override { --locks; }
  const SkeletalLevelBones* LevelBones(int32_t) const override { return nullptr; }
  int32_t PointCount(int32_t level) const override { return static_cast<int32_t>(At(level).points.size()); }
  Vector3 PointPosition(int32_t level, int32_t point) const override {
    return At(level).points[static_cast<size_t>(point)];
  }
  const VertexBoneWeights* PointWeights(int32_t, int32_t) const override { return nullptr; }
  int32_t GeometryLevel() const override { return -1; }
  int32_t SelectionCount(int32_t level) const override { return static_cast<int32_t>(At(level).selections.size()); }
  // The reference points into the level's vector, so a later AddSelection on that level may
  // invalidate it.
  const InternedString& SelectionName(int32_t level, int32_t selection) const override {
    return At(level).selections[static_cast<size_t>(selection)].name;
  }
  int32_t SelectionVertexCount(int32_t level, int32_t selection) const override {
    return static_cast<int32_t>(At(level).selections[static_cast<size_t>(selection)].points.size());
  }
  int32_t SelectionVertex(int32_t level, int32_t selection, int32_t index) const override {
    return At(level).selections[static_cast<size_t>(selection)].points[static_cast<size_t>(index)];
  }
  Vector3 CentringOffset() const override { return {}; }
  bool HasComponent(int32_t, int32_t) const override { return false; }
  bool IsSkeletonAnimated() const override { return skeletonAnimated; }
  int32_t LevelCount() const override { return static_cast<int32_t>(levels.size()); }
  int32_t MemoryLevel() const override { return memoryLevel; }
  RString ModelName() const override { return RString("house"); }
  float LevelResolution(int32_t level) const override { return At(level).resolution; }
  RString LevelResolutionName(int32_t level) const override {
    char text[32];
    // Three decimals, so a resolution of 1 is named "1.000".
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(At(level).resolution));
    return RString(text);
  }

  std::vector<Level> levels;
  Ref<Skeleton> skeleton;
  // Either -1 for no memory level or the index of an added level, set directly by the test.
  int32_t memoryLevel = -1;
  bool skeletonAnimated = true;
  int locks = 0;

 private:
  const Level& At(int32_t level) const { return levels[static_cast<size_t>(level)]; }
  std::vector<std::string> bones_;
};

// The tolerance holds for each axis, not for the distance. A NaN on either side fails, since its
// comparison is false.
inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

}  // namespace parts_test
