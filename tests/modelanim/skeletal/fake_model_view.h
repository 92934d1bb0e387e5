/*
 * Gives animation code a model whose contents a test sets directly, without a model file. Tests
 * fill the public fields of FakeModelView and then pass it on, or put it into FakeModelLoader,
 * which gives out a copy for each load. Queries are answered from those fields or with constants,
 * and the level argument is ignored, so every level shows the same points, selections and bone
 * tables. The order of the names given to the constructor fixes the bone numbers, and
 * FakeLevelBones starts with as many bones.
 */
#pragma once
// A model as the animation code sees it, filled in by the tests: skeleton
// bones, memory points, one level's points and selections, and the
// level's bone tables (each skeleton bone its own entry).

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modelanim/skeletal/animated_model_view.h"

namespace model_view_test {

class FakeLevelBones final : public SkeletalLevelBones {
 public:
  explicit FakeLevelBones(int32_t bones) {
    entries_.resize(static_cast<size_t>(bones));
    for (int32_t bone = 0; bone < bones; ++bone) entries_[static_cast<size_t>(bone)].Add(bone);
  }
  int32_t BoneListSize() const override { return static_cast<int32_t>(entries_.size()); }
  // Null means that there is no such bone. A bone whose entries were cleared still gives a list,
  // an empty one, and callers have to handle both. The pointer leads into this object and shows
  // later changes by SetEntries.
  const AutoArray<int32_t>* EntriesOfBone(int32_t bone) const override {
    return bone >= 0 && bone < BoneListSize() ? &entries_[static_cast<size_t>(bone)] : nullptr;
  }
  // SetEntries does not change this mapping. In a table of five bones, entry 5 gives -1 even after
  // it was added to bone 2.
  int32_t SkeletonBoneOfEntry(int32_t entry) const override { return entry >= 0 && entry < BoneListSize() ? entry : -1; }
  // The bone's entries become these.
  void SetEntries(int32_t bone, std::vector<int32_t> entries) {
    // The bone must be one of those the constructor made; the table does not grow here.
    AutoArray<int32_t>& list = entries_[static_cast<size_t>(bone)];
    list.Clear();
    for (const int32_t entry : entries) list.Add(entry);
  }

 private:
  std::vector<AutoArray<int32_t>> entries_;
};

class FakeModelView final : public AnimatedModelView {
 public:
  struct Selection {
    InternedString name;
    std::vector<int32_t> vertices;
  };

  // levelBones takes its size from bones_, which works because bones_ is declared before it.
  // Members are initialised in the order of their declaration, so moving bones_ below levelBones
  // would read a vector that is not constructed yet.
  explicit FakeModelView(std::vector<std::string> bones = {}) : bones_(std::move(bones)), levelBones(static_cast<int32_t>(bones_.size())) {}

  const Skeleton* GetSkeleton() const override { return skeleton.Get(); }
  int32_t FindSkeletonBone(const InternedString& name) const override {
    for (size_t i = 0; i < bones_.size(); ++i) {
      // Compares exactly, so capitals count. With duplicate names the first bone wins.
      if (bones_[i] == name.CStr()) return static_cast<int32_t>(i);
    }
    return -1;
  }
  Vector3 MemoryPoint(const char* name) const override {
    const auto found = memoryPoints.find(name);
    // An unknown name gives the origin and no error, so a misspelt point looks like one that lies
    // at zero.
    return found != memoryPoints.end() ? found->second : Vector3();
  }
  // Counts up here and down in UnlockLevel, so locks is back at 0 once every lock has been given
  // back.
  void LockLevel(int32_t) override { ++locks; }
  void UnlockLevel(int32_t) override { --locks; }
  const SkeletalLevelBones* LevelBones(int32_t) const override { return &levelBones; }
  int32_t PointCount(int32_t) const override { return static_cast<int32_t>(points.size()); }
  // The index is not checked; it has to be below PointCount.
  Vector3 PointPosition(int32_t, int32_t point) const override { return points[static_cast<size_t>(point)]; }
  const VertexBoneWeights* PointWeights(int32_t, int32_t point) const override {
    const auto found = weights.find(point);
    // Null for a point that was given no weights, which is the state of every point until a test
    // fills the map.
    return found != weights.end() ? &found->second : nullptr;
  }
  int32_t GeometryLevel() const override { return geometryLevel; }
  int32_t SelectionCount(int32_t) const override { return static_cast<int32_t>(selections.size()); }
  const InternedString& SelectionName(int32_t, int32_t selection) const override {
    return selections[static_cast<size_t>(selection)].name;
  }
  int32_t SelectionVertexCount(int32_t, int32_t selection) const override {
    return static_cast<int32_t>(selections[static_cast<size_t>(selection)].vertices.size());
  }
  int32_t SelectionVertex(int32_t, int32_t selection, int32_t index) const override {
    return selections[static_cast<size_t>(selection)].vertices[static_cast<size_t>(index)];
  }
  Vector3 CentringOffset() const override { return centring; }
  bool HasComponent(int32_t, int32_t id) const override {
    for (const int32_t component : components) {
      if (component == id) return true;
    }
    return false;
  }

  bool IsSkeletonAnimated() const override { return true; }
  int32_t LevelCount() const override { return 1; }
  // MemoryPoint reads its own map and works in spite of this -1.
  int32_t MemoryLevel() const override { return -1; }
  RString ModelName() const override { return RString("fake"); }
  float LevelResolution(int32_t) const override { return 1.0f; }
  RString LevelResolutionName(int32_t) const override { return RString("1.000"); }

  // Null until a test sets it. GetSkeleton hands out a plain pointer, so this reference has to
  // keep the skeleton alive.
  Ref<Skeleton> skeleton;
  std::map<std::string, Vector3> memoryPoints;
  std::vector<Vector3> points;
  std::map<int32_t, VertexBoneWeights> weights;
  std::vector<Selection> selections;
  std::vector<int32_t> components;
  // Tests set this to -1 for a model without geometry.
  int32_t geometryLevel = 0;
  Vector3 centring;
  int locks = 0;

 private:
  std::vector<std::string> bones_;

 public:
  FakeLevelBones levelBones;
};

// Hands out copies of one model; none when it is null.
class FakeModelLoader final : public AnimatedModelLoader {
 public:
  std::unique_ptr<AnimatedModelView> Load(const RString& name) override {
    // Counted before the null check, so failed loads are included, and a test can see whether a
    // model was asked for again.
    ++loads;
    if (!model) return nullptr;
    // Each caller owns its copy. A change made to model later shows in the next load but not in
    // copies already given out.
    return std::make_unique<FakeModelView>(*model);
  }

  std::unique_ptr<FakeModelView> model;
  int loads = 0;
};

}  // namespace model_view_test
