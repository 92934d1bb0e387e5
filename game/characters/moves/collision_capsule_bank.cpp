/*
 * Serves collision capsule sets by model name and builds one only when no living set has that
 * name. A miss goes from Get through CapsuleModels to the installed source or, without one, to the
 * shape bank, whose models come back wrapped in a view that also holds the model. The source is
 * looked up anew for each set that is built against a skeleton.
 */
#include "game/characters/moves/collision_capsule_bank.h"

#include <atomic>
#include <strings.h>

#include "banks/search_paths.h"
#include "models/lod_shape.h"
#include "models/lod_shape_animated_view.h"
#include "models/shape_bank.h"

namespace collision_capsule_bank {
namespace {

// A model of the bank seen through the animation's view, held while the
// view lives.
class HeldModelView final : public AnimatedModelView {
 public:
  // The model must not be null, since the view is built from the dereferenced pointer; Load checks
  // that before it gets here.
  explicit HeldModelView(Ref<LODShape> model) : model_(std::move(model)), view_(*model_) {}

  const Skeleton* GetSkeleton() const override { return view_.GetSkeleton(); }
  int32_t FindSkeletonBone(const InternedString& name) const override { return view_.FindSkeletonBone(name); }
  Vector3 MemoryPoint(const char* name) const override { return view_.MemoryPoint(name); }
  void LockLevel(int32_t level) override { view_.LockLevel(level); }
  void UnlockLevel(int32_t level) override { view_.UnlockLevel(level); }
  const SkeletalLevelBones* LevelBones(int32_t level) const override { return view_.LevelBones(level); }
  int32_t PointCount(int32_t level) const override { return view_.PointCount(level); }
  Vector3 PointPosition(int32_t level, int32_t point) const override { return view_.PointPosition(level, point); }
  const VertexBoneWeights* PointWeights(int32_t level, int32_t point) const override {
    return view_.PointWeights(level, point);
  }
  int32_t GeometryLevel() const override { return view_.GeometryLevel(); }
  int32_t SelectionCount(int32_t level) const override { return view_.SelectionCount(level); }
  const InternedString& SelectionName(int32_t level, int32_t selection) const override {
    return view_.SelectionName(level, selection);
  }
  int32_t SelectionVertexCount(int32_t level, int32_t selection) const override {
    return view_.SelectionVertexCount(level, selection);
  }
  int32_t SelectionVertex(int32_t level, int32_t selection, int32_t index) const override {
    return view_.SelectionVertex(level, selection, index);
  }
  Vector3 CentringOffset() const override { return view_.CentringOffset(); }
  bool HasComponent(int32_t level, int32_t id) const override { return view_.HasComponent(level, id); }
  bool IsSkeletonAnimated() const override { return view_.IsSkeletonAnimated(); }
  int32_t LevelCount() const override { return view_.LevelCount(); }
  int32_t MemoryLevel() const override { return view_.MemoryLevel(); }
  RString ModelName() const override { return view_.ModelName(); }
  float LevelResolution(int32_t level) const override { return view_.LevelResolution(level); }
  RString LevelResolutionName(int32_t level) const override { return view_.LevelResolutionName(level); }

 private:
  // Declared before view_ because members are built in this order and destroyed in reverse: the
  // view needs the model at its construction and is gone before this reference is released.
  Ref<LODShape> model_;
  LODShapeAnimatedView view_;
};

class BankCapsuleModels final : public CapsuleModelSource {
 public:
  std::unique_ptr<AnimatedModelView> Load(const RString& name) override {
    Ref<LODShape> model(GShapeBank().New(NormalizeModelName(name.CStr()).CStr(), 0));
    if (!model) return nullptr;
    return std::make_unique<HeldModelView>(std::move(model));
  }
  // The reference handed to Preload is local and ends with the call, so a true answer keeps no
  // hold on the model.
  bool IsReady(const RString& name) override {
    Ref<LODShape> model;
    return GShapeBank().Preload(0, NormalizeModelName(name.CStr()).CStr(), 0, model);
  }
};

BankCapsuleModels& BankModels() {
  static BankCapsuleModels models;
  return models;
}

std::atomic<CapsuleModelSource*> gInstalledModels{nullptr};

}  // namespace
}  // namespace collision_capsule_bank

// The acquire load pairs with the release half of the exchange in InstallCapsuleModels, so a
// thread that sees a new source also sees what was written to it before it was installed.
CapsuleModelSource& CapsuleModels() {
  CapsuleModelSource* const installed = collision_capsule_bank::gInstalledModels.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : collision_capsule_bank::BankModels();
}

// The slot does not own the source; whoever installs one keeps it alive until it is replaced and
// no longer in use.
CapsuleModelSource* InstallCapsuleModels(CapsuleModelSource* source) {
  return collision_capsule_bank::gInstalledModels.exchange(source, std::memory_order_acq_rel);
}

CollisionCapsule* CollisionCapsuleBank::Find(const RString& name) const {
  for (const TrackedLink<CollisionCapsule>& link : links_) {
    // A set that has died leaves a null link, which has to be passed over before a name is read.
    CollisionCapsule* const capsule = link.Get();
    if (capsule != nullptr && strcasecmp(capsule->ShapeName().CStr(), name.CStr()) == 0) return capsule;
  }
  return nullptr;
}

Ref<CollisionCapsule> CollisionCapsuleBank::Get(const RString& name, const Skeleton* skeleton) {
  // The name alone decides a match; the skeleton matters only when a set has to be built.
  if (CollisionCapsule* const found = Find(name)) return Ref<CollisionCapsule>(found);
  Ref<CollisionCapsule> made = new CollisionCapsule(name);
  if (skeleton != nullptr) {
    made->Init(CapsuleModels(), skeleton->collisionVertexPattern, skeleton->collisionGeomCompPattern);
  }
  // With places A, dead, C a new set takes the middle one and Places stays 3; the list grows only
  // when every link in it is alive.
  for (TrackedLink<CollisionCapsule>& link : links_) {
    if (link.Get() == nullptr) {
      link = made.Get();
      return made;
    }
  }
  links_.Add(TrackedLink<CollisionCapsule>(made.Get()));
  return made;
}

CollisionCapsuleBank& TheCollisionCapsuleBank() {
  static CollisionCapsuleBank bank;
  return bank;
}
